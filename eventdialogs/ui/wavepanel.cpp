/*
 * Shows a WaveForm as Qt widgets: a list of rows, a name field, a description label and Listen,
 * Copy and Save buttons. Fill rebuilds the list from the form's Rows and selects its Row, and Show
 * then copies the name and line into the widgets and enables the buttons and OK only while a wave
 * is chosen. Every list signal goes through RowChosen, which lets the form take the row and, on a
 * second choice of the load or paste row, loads or pastes and refills the list. m_filling keeps
 * Fill's own list changes away from the form.
 */
#include "eventdialogs/ui/wavepanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "eventdialogs/waveform.h"
#include "trackops/ui/dialogparts.h"

namespace kv {
namespace {

// "WAVE File" matches .wav in any case.
const QString kWaveFilter = QStringLiteral("WAVE File (*.wav *.WAV *.Wav)");

QPushButton* Button(const char* text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a focused button does not become the dialog's default, so Enter is not
    // taken by Listen, Copy or Save.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

WavePanel::WavePanel(WaveForm& form, std::function<void(bool)> okEnabled, QWidget* parent)
    : QWidget(parent), m_form(form), m_okEnabled(std::move(okEnabled))
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("waves"));
    // About six text lines tall and 36 average characters wide, so the list keeps its size in any
    // font.
    m_list->setMinimumHeight(m_list->fontMetrics().height() * 6);
    m_list->setMinimumWidth(m_list->fontMetrics().averageCharWidth() * 36);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    // Typing is capped at 59 characters; SetName still passes the text through WaveNameOf.
    m_name->setMaxLength(59);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("line"));
    m_listen = Button("&Listen", "listen", this);
    m_copy = Button("&Copy", "copy", this);
    m_save = Button("S&ave...", "save", this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuddyLabel("Available &WAVE Sounds:", m_list, this));
    layout->addWidget(m_list);
    auto* name = new QFormLayout;
    name->addRow(BuddyLabel("&Name:", m_name, this), m_name);
    layout->addLayout(name);
    layout->addWidget(m_line);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_listen);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addStretch();
    layout->addLayout(buttons);

    // A row is taken when it becomes current (arrows, click); the load and
    // paste rows act when activated (Enter, double click) or clicked.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Fill's clear and setCurrentRow emit this signal. Without the guard, re-selecting the
        // load or paste row the form already holds would count as choosing it again and open the
        // file dialog or paste.
        if (!m_filling)
            RowChosen(row);
    });
    // Enter or a double click. The current row is already the form's row, so RowChosen acts on a
    // load or paste row and only shows a wave.
    connect(m_list, &QListWidget::itemActivated, this, [this] { RowChosen(m_list->currentRow()); });
    connect(m_list, &QListWidget::itemClicked, this, [this] {
        // A click arrives once the row is current and the form's row, so RowChosen treats it as
        // chosen again and acts. Wave rows are skipped because currentRowChanged has already shown
        // them.
        if (m_form.KindOf(m_list->currentRow()) != WaveForm::RowKind::kWave)
            RowChosen(m_list->currentRow());
    });
    // textEdited fires only for the user's typing, not for setText in Show, so Show never writes
    // the name back into the form.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.SetName(text.toStdString()); });
    connect(m_listen, &QPushButton::clicked, this, [this] { m_form.Listen(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_form.Copy(); });
    connect(m_save, &QPushButton::clicked, this, &WavePanel::SaveAs);
    Fill();
}

void WavePanel::Fill()
{
    m_filling = true;
    m_list->clear();
    // Rows is asked afresh, so the paste row appears only if the clipboard holds a wave now.
    for (const std::string& row : m_form.Rows())
        m_list->addItem(QString::fromStdString(row));
    // After a load or paste the form's row is the new wave, which becomes the selection here.
    m_list->setCurrentRow(m_form.Row());
    m_filling = false;
    Show();
}

void WavePanel::Show()
{
    const bool wave = m_form.WaveChosen();
    m_name->setText(QString::fromStdString(m_form.Name()));
    m_name->setEnabled(wave);
    m_line->setText(QString::fromStdString(m_form.Line()));
    m_listen->setEnabled(wave);
    m_copy->setEnabled(wave);
    m_save->setEnabled(wave);
    // okEnabled may be empty until SetOkEnabled is called, and calling an empty std::function
    // throws.
    if (m_okEnabled)
        m_okEnabled(wave);
}

void WavePanel::RowChosen(int row)
{
    // A row of -1 comes from a cleared or empty list.
    if (row < 0)
        return;
    // Moving onto the load or paste row only shows its line; choosing it
    // again (Enter, a click) opens the file dialog or pastes.
    const bool again = row == m_form.Row();
    m_form.ChooseRow(row);
    const WaveForm::RowKind kind = m_form.KindOf(row);
    if (kind == WaveForm::RowKind::kWave || !again) {
        Show();
        return;
    }
    if (kind == WaveForm::RowKind::kLoad)
        Load();
    else
        m_form.Paste();
    // A refill follows even when loading or pasting fails, so the list matches the form's rows
    // again.
    Fill();
}

void WavePanel::Load()
{
    QFileDialog dialog(this, QStringLiteral("Open New Wave"), QString(), kWaveFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    // Cancel, or no file picked, leaves the form unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The result is not checked here; RowChosen refills the list either way.
    m_form.LoadFile(dialog.selectedFiles().front().toStdString());
}

void WavePanel::SaveAs()
{
    QFileDialog dialog(this, QStringLiteral("Save Wave"), QString(), kWaveFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    // The chosen wave's name as typed is proposed; with no suffix typed, the dialog adds .wav.
    dialog.selectFile(QString::fromStdString(m_form.ProposedFileName()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_form.Save(dialog.selectedFiles().front().toStdString());
}

}  // namespace kv
