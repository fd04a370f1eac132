/*
 * Builds the Qt dialog over a SysExCustomize form, with a two-column list of requests, title and
 * request edits, New and Delete, and the librarian's settings. Each keystroke in the two edits
 * goes straight to the form. Picking another row, New, Delete and OK ask the form to commit, and
 * the dialog then redraws from the form's Rows, Title and SysExText. A fault makes Handle beep,
 * put the selection back on the form's chosen entry and focus the named field. m_showing is raised
 * while the dialog moves the selection itself, so currentItemChanged does not commit a second
 * time.
 */
#include "sysex/ui/sysexcustomizedialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"

namespace kv {

namespace {

// Builds a vertical spin button with its own edit. The edit is the focus proxy, so buddy shortcuts
// and tab land in the text. The width is five digit widths plus a fixed margin.
KVSpinButton* Spin(int32_t min, int32_t max, int32_t value, const char* name, QWidget* parent)
{
    auto* spin =
        new KVSpinButton(spin::kVertical | spin::kHasEdit | spin::kOwnEdit | spin::kOwnEditScrolls, parent);
    spin->setObjectName(QString::fromUtf8(name));
    spin->setFocusProxy(spin->Edit());
    spin->setFixedWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 28);
    spin->Setup(min, max, value);
    return spin;
}

QLabel* Buddy(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

SysExCustomizeDialog::SysExCustomizeDialog(SysExCustomize& form, SettingsStore& store, QWidget* parent)
    : QDialog(parent), m_form(form), m_store(store)
{
    setWindowTitle(QString::fromUtf8(SysExCustomize::kTitle));
    // Each entry shows its title and, after a tab, its request: two columns.
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->setMinimumWidth(440);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("title"));
    // Both edits cap typed length at the form's limits for a title and for request text.
    m_title->setMaxLength(int(kRequestTitleMax));
    m_sysEx = new QLineEdit(this);
    m_sysEx->setObjectName(QStringLiteral("sysex"));
    m_sysEx->setMaxLength(int(SysExCustomize::kSysExChars));
    auto* newButton = new QPushButton(QStringLiteral("&New"), this);
    newButton->setObjectName(QStringLiteral("new"));
    auto* deleteButton = new QPushButton(QStringLiteral("&Delete"), this);
    deleteButton->setObjectName(QStringLiteral("delete"));
    // With autoDefault off, Enter in an edit goes to the button box's OK rather than to New or
    // Delete.
    for (QPushButton* b : {newButton, deleteButton})
        b->setAutoDefault(false);

    const SysExSettings& s = m_form.Settings();
    m_extension = new QLineEdit(QString::fromStdString(s.extension), this);
    m_extension->setObjectName(QStringLiteral("extension"));
    // Three characters, as ReadSysExSettings keeps no more than three.
    m_extension->setMaxLength(3);
    m_extension->setFixedWidth(m_extension->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    m_delay = Spin(0, 1000, s.delayMs, "delay", this);
    // The port is shown 1-based, from 1 to PortCount; TakeSettings subtracts the 1 again.
    m_port = Spin(1, m_form.PortCount(), s.port + 1, "port", this);
    m_size = Spin(SysExSettings::kMinSizeK, SysExSettings::kMaxSizeK, s.sizeK, "bufferSize", this);

    auto* entry = new QFormLayout;
    entry->addRow(Buddy("&Title:", m_title, this), m_title);
    entry->addRow(Buddy("&Sys Ex:", m_sysEx, this), m_sysEx);
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(newButton);
    entryButtons->addWidget(deleteButton);
    auto* settings = new QFormLayout;
    settings->addRow(Buddy("File Extension:", m_extension, this), m_extension);
    settings->addRow(Buddy("D&elay Time (msec):", m_delay, this), m_delay);
    settings->addRow(Buddy("&Port:", m_port, this), m_port);
    settings->addRow(Buddy("&Buffer Size (K):", m_size, this), m_size);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Buddy("&List:", m_list, this));
    layout->addWidget(m_list);
    layout->addLayout(entry);
    layout->addLayout(entryButtons);
    layout->addLayout(settings);
    layout->addWidget(buttons);

    // textEdited fires only on typing, not on setText, so ShowEntry refilling the fields does not
    // feed back into the form.
    connect(m_title, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_form.SetTitle(t.toStdString()); });
    connect(m_sysEx, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_form.SetSysExText(t.toStdString()); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const int row = item ? m_list->indexOfTopLevelItem(item) : -1;
        // The signal is ignored while the dialog redraws, when no row is current, and when the row
        // is already the chosen one, as it is after Handle restores the selection.
        if (m_showing || row < 0 || row == m_form.Chosen())
            return;
        if (Handle(m_form.Choose(row)))
            ShowList();
    });
    // New commits the current entry first; only on success is the list redrawn and the title
    // focused.
    connect(newButton, &QPushButton::clicked, this, [this] {
        if (Handle(m_form.New())) {
            ShowList();
            m_title->setFocus();
        }
    });
    // Delete reports no fault, so the list is always redrawn.
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        m_form.Delete();
        ShowList();
    });
    ShowList();
}

void SysExCustomizeDialog::ShowList()
{
    // clear and setCurrentItem both fire currentItemChanged; m_showing keeps those rows from being
    // committed.
    m_showing = true;
    m_list->clear();
    for (const std::string& row : m_form.Rows())
        m_list->addTopLevelItem(new QTreeWidgetItem(QString::fromStdString(row).split(QLatin1Char('\t'))));
    SelectChosen();
    m_showing = false;
    ShowEntry();
}

void SysExCustomizeDialog::SelectChosen()
{
    // A chosen index of -1 clears the selection.
    QTreeWidgetItem* item = m_form.Chosen() >= 0 ? m_list->topLevelItem(m_form.Chosen()) : nullptr;
    m_list->setCurrentItem(item);
}

void SysExCustomizeDialog::ShowEntry()
{
    m_title->setText(QString::fromStdString(m_form.Title()));
    m_sysEx->setText(QString::fromStdString(m_form.SysExText()));
}

bool SysExCustomizeDialog::Handle(SysExCustomize::Fault fault)
{
    if (fault == SysExCustomize::Fault::None)
        return true;
    QApplication::beep();
    // Restoring the selection under m_showing undoes the user's click on another row without a
    // second Choose.
    m_showing = true;
    SelectChosen();
    m_showing = false;
    (fault == SysExCustomize::Fault::SysEx ? m_sysEx : m_title)->setFocus();
    return false;
}

void SysExCustomizeDialog::TakeSettings()
{
    SysExSettings& s = m_form.Settings();
    s.extension = m_extension->text().toStdString();
    s.delayMs = m_delay->GetValue();
    // Back to the form's 0-based port.
    s.port = m_port->GetValue() - 1;
    s.sizeK = m_size->GetValue();
}

void SysExCustomizeDialog::accept()
{
    // Settings are taken before Ok, so the store gets what is on screen; the dialog closes only
    // when Ok reports no fault.
    TakeSettings();
    if (Handle(m_form.Ok(m_store)))
        QDialog::accept();
}

}  // namespace kv
