/*
 * Builds the MIDI Configure dialog: an Input and an Output tab, each with the chosen ports on the
 * left, the available ports on the right, and Add and Delete between them, plus a sync port choice
 * on the Input tab. Every edit goes to MidiConfigurePages, and Fill then reloads both lists of the
 * tab from it, so the lists show what the pages hold. OK hands the pages to the Apply callback.
 */
#include "transport/ui/midiconfiguredialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

using P = MidiConfigurePages;

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

MidiConfigureDialog::MidiConfigureDialog(MidiConfigurePages& pages, Apply apply, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_apply(std::move(apply))
{
    setWindowTitle(QStringLiteral("MIDI Configure"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(MakePage(P::kInputPage, "A&vailable Input Ports:", "&Input Ports:"),
                   QStringLiteral("Input"));
    m_tabs->addTab(MakePage(P::kOutputPage, "A&vailable Output Ports:", "&Output Ports"),
                   QStringLiteral("Output"));
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &MidiConfigureDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MidiConfigureDialog::reject);
    layout->addWidget(buttons);
}

// Stores the tab's widgets in the arrays at index page, so each handler below finds them through
// the captured page.
QWidget* MidiConfigureDialog::MakePage(P::Page page, const char* availableLabel, const char* portsLabel)
{
    auto* widget = new QWidget(this);
    auto* grid = new QGridLayout(widget);
    m_available[page] = new QListWidget(widget);
    m_available[page]->setObjectName(page == P::kInputPage ? "availableInputs" : "availableOutputs");
    m_ports[page] = new QListWidget(widget);
    m_ports[page]->setObjectName(page == P::kInputPage ? "inputPorts" : "outputPorts");
    auto* availableText = new QLabel(QString::fromUtf8(availableLabel), widget);
    availableText->setBuddy(m_available[page]);
    auto* portsText = new QLabel(QString::fromUtf8(portsLabel), widget);
    portsText->setBuddy(m_ports[page]);

    m_add[page] = new QPushButton(QStringLiteral("<-- &Add"), widget);
    m_add[page]->setObjectName("addButton");
    m_delete[page] = new QPushButton(QStringLiteral("&Delete"), widget);
    m_delete[page]->setObjectName("deleteButton");
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add[page]);
    middle->addWidget(m_delete[page]);
    middle->addStretch();

    // The ports chosen on the left, as the buttons' arrow shows.
    grid->addWidget(portsText, 0, 0);
    grid->addWidget(m_ports[page], 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(availableText, 0, 2);
    grid->addWidget(m_available[page], 1, 2);
    // Only the Input tab gets a sync port, so m_sync exists only once.
    if (page == P::kInputPage) {
        m_sync = new QComboBox(widget);
        m_sync->setObjectName("syncPort");
        for (const std::string& name : m_pages.SyncChoices())
            m_sync->addItem(Text(name));
        // Set before connecting, so the initial index does not call SetSyncIndex.
        m_sync->setCurrentIndex(m_pages.SyncIndex());
        connect(m_sync, &QComboBox::currentIndexChanged, this,
                [this](int index) { m_pages.SetSyncIndex(index); });
        auto* syncText = new QLabel(QStringLiteral("&Sync Port:"), widget);
        syncText->setBuddy(m_sync);
        grid->addWidget(syncText, 2, 0);
        grid->addWidget(m_sync, 3, 0);
    }

    // On a successful Add both lists are reloaded and the last chosen row is made current, which
    // also selects it and so enables Delete.
    connect(m_add[page], &QPushButton::clicked, this, [this, page] {
        if (m_pages.Add(page, m_available[page]->currentRow())) {
            Fill(page);
            m_ports[page]->setCurrentRow(m_ports[page]->count() - 1);
        }
    });
    // The Delete button is enabled only while a chosen row is selected, so the row passed is a
    // real one.
    connect(m_delete[page], &QPushButton::clicked, this, [this, page] {
        if (m_pages.Delete(page, m_ports[page]->currentRow()))
            Fill(page);
    });
    connect(m_available[page], &QListWidget::itemSelectionChanged, this,
            [this, page] { UpdateButtons(page); });
    connect(m_ports[page], &QListWidget::itemSelectionChanged, this, [this, page] { UpdateButtons(page); });
    // A double click goes through the button's click, so it takes the same Add or Delete path.
    connect(m_available[page], &QListWidget::itemDoubleClicked, m_add[page], &QPushButton::click);
    connect(m_ports[page], &QListWidget::itemDoubleClicked, m_delete[page], &QPushButton::click);
    // Runs once the handlers exist and also sets the buttons' first enabling.
    Fill(page);
    return widget;
}

void MidiConfigureDialog::Fill(P::Page page)
{
    // Clearing drops any selection, so UpdateButtons leaves both buttons off until a row is chosen
    // again.
    m_available[page]->clear();
    for (const std::string& name : m_pages.Available(page))
        m_available[page]->addItem(Text(name));
    m_ports[page]->clear();
    for (const std::string& line : m_pages.PortLines(page))
        m_ports[page]->addItem(Text(line));
    UpdateButtons(page);
}

void MidiConfigureDialog::UpdateButtons(P::Page page)
{
    m_add[page]->setEnabled(!m_available[page]->selectedItems().isEmpty());
    m_delete[page]->setEnabled(!m_ports[page]->selectedItems().isEmpty());
}

void MidiConfigureDialog::accept()
{
    // With no Apply set, OK just closes; a failing Apply keeps the dialog open with the pages as
    // edited.
    if (m_apply && !m_apply(m_pages))
        return;
    QDialog::accept();
}

}  // namespace kv
