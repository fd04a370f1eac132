/*
 * The Song menu's four dialogs are built here, each over a form object that holds the values and
 * texts, so the widgets only show and pass on what the form decides. Every control writes into its
 * form as soon as it changes, and is then refreshed from the form, so the shown text is always the
 * form's reading of the input. Finish gives each dialog the same ending: a stretch, the buttons,
 * and a fixed size. QtSongMenuDialogs runs each dialog modally and reports only whether it was
 * accepted.
 */
#include "app/songdialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ui/kvspinbutton.h"
#include "trackops/rolpatchform.h"
#include "trackops/songforms.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {
namespace {

// With SetFixedSize the dialog takes its layout's size hint and cannot be resized, so the stretch
// only matters inside that size.
void Finish(QVBoxLayout* layout, QDialogButtonBox* buttons)
{
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

TimebaseDialog::TimebaseDialog(TimebaseForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(TimebaseForm::kTitle));
    auto* current = new QLabel(Qs(m_form.CurrentText()), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("timebase"));
    for (int i = 0; i < TimebaseForm::EntryCount(); ++i)
        m_list->addItem(Qs(TimebaseForm::EntryText(i)));
    // Tall enough for a few entries either side of the current one.
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * 8 + 2 * m_list->frameWidth());
    m_list->setCurrentRow(m_form.Entry());
    // With Entry() at -1 no row is made current and currentItem() is null, so the scroll is
    // skipped.
    if (m_form.Entry() >= 0)
        m_list->scrollToItem(m_list->currentItem(), QAbstractItemView::PositionAtCenter);
    QDialogButtonBox* buttons = MakeButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(current);
    layout->addWidget(BuddyLabel("&Timebase:", m_list, this));
    layout->addWidget(m_list);
    Finish(layout, buttons);
    m_list->setFocus();

    // The selection, not the current row: focus alone makes a row current
    // in a list without one, and that would choose a timebase by itself.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_list->selectedItems();
        // An emptied selection puts the form back at -1, meaning no timebase is chosen.
        m_form.SetEntry(chosen.isEmpty() ? -1 : m_list->row(chosen.first()));
    });
    // Activating a row accepts the dialog with the entry the selection last set.
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
}

FitToTimeDialog::FitToTimeDialog(FitToTimeForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(FitToTimeForm::kTitle));
    auto* text = new QLabel(Qs(m_form.LengthText()), this);
    text->setWordWrap(true);
    // A minimum width of 44 average characters keeps the wrapped text from being squeezed into a
    // tall, narrow label.
    text->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
    // Negative values are clamped to 0 before the conversion to unsigned, so a spin to -5 sets 0
    // instead of a wrapped, huge length. Typed text always goes to the form and is always reported
    // as read.
    m_length = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Field(); },
                             .set = [this](int64_t v) { m_form.Set(uint64_t(std::max<int64_t>(v, 0))); },
                             .text = [this] { return m_form.ClockText(); },
                             .read =
                                 [this](std::string_view typed) {
                                     m_form.Type(typed);
                                     return true;
                                 },
                             .step = [this](int steps) { m_form.Step(steps); }},
                            13, this);
    m_length->Spin()->setObjectName(QStringLiteral("length"));
    QDialogButtonBox* buttons = MakeButtons(this);
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Fit the song to:", m_length->Spin(), this), m_length->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(fields);
    Finish(layout, buttons);
    m_length->Spin()->setFocus();
    // After each change the spin is redrawn from the form, so it shows the form's clock text
    // rather than the raw input.
    connect(m_length, &FormSpin::changed, this, [this] { m_length->Refresh(); });
    m_length->Refresh();
}

WavePrepDialog::WavePrepDialog(WavePrepForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(WavePrepForm::kTitle));
    auto* text = new QLabel(QString::fromUtf8(WavePrepForm::kText), this);
    text->setWordWrap(true);
    text->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
    m_song = NumberSpin([this]() -> const NumberField& { return m_form.SongPrep(); },
                        [this](int64_t v) { m_form.SetSongPrep(v); }, 3, "songPrep", this);
    m_default = NumberSpin([this]() -> const NumberField& { return m_form.DefaultPrep(); },
                           [this](int64_t v) { m_form.SetDefaultPrep(v); }, 3, "defaultPrep", this);
    QDialogButtonBox* buttons = MakeButtons(this);
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("Prep time for this &Song:", m_song->Spin(), this), m_song->Spin());
    fields->addRow(BuddyLabel("&Default Prep Time:", m_default->Spin(), this), m_default->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(fields);
    Finish(layout, buttons);
    m_song->Spin()->setFocus();
    // Each field refreshes itself on its own change, and once here so that it opens showing the
    // form's values.
    for (FormSpin* field : {m_song, m_default}) {
        connect(field, &FormSpin::changed, field, &FormSpin::Refresh);
        field->Refresh();
    }
}

RolPatchDialog::RolPatchDialog(RolPatchForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(RolPatchForm::kTitle));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("instruments"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Instrument"), QStringLiteral("Patch")});
    // The Instrument column takes the spare width, and Patch is only as wide as its contents.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // One row per form entry; ShowRow fills in its text.
    for (int i = 0; i < m_form.EntryCount(); ++i) {
        m_list->addTopLevelItem(new QTreeWidgetItem);
        ShowRow(i);
    }
    m_list->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    m_program = NumberSpin([this]() -> const NumberField& { return m_form.Program(); },
                           [this](int64_t v) { m_form.SetProgram(v); }, 3, "program", this);
    QDialogButtonBox* buttons = MakeButtons(this);
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Patch Number:", m_program->Spin(), this), m_program->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(fields);
    Finish(layout, buttons);
    // This is set before the connections below, so the preselection does not call back into the
    // form. Without a selected entry no row is current.
    if (m_form.Selected() >= 0)
        m_list->setCurrentItem(m_list->topLevelItem(m_form.Selected()));
    m_list->setFocus();

    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A null item, as when the list has no current row, tells the form that nothing is
        // selected. The program spin is refreshed because it shows the selected entry's field.
        m_form.Select(item ? m_list->indexOfTopLevelItem(item) : -1);
        m_program->Refresh();
    });
    connect(m_program, &FormSpin::changed, this, [this] {
        // A new program number is rewritten into the selected row's Patch column. With no
        // selection ShowRow finds no item and returns.
        ShowRow(m_form.Selected());
        m_program->Refresh();
    });
    m_program->Refresh();
}

// The entry text is split on tabs into Instrument and Patch; extra fields are ignored, and a text
// with no tab fills only the first column.
void RolPatchDialog::ShowRow(int entry)
{
    QTreeWidgetItem* item = m_list->topLevelItem(entry);
    if (!item)
        return;
    const QStringList fields = Qs(m_form.EntryText(entry)).split('\t');
    for (int column = 0; column < 2 && column < fields.size(); ++column)
        item->setText(column, fields[column]);
}

// The dialogs write into the form while open, so a cancelled dialog may still have changed the
// form; the caller should act only on true, which means Accepted.
bool QtSongMenuDialogs::Timebase(TimebaseForm& form)
{
    TimebaseDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtSongMenuDialogs::FitToTime(FitToTimeForm& form)
{
    FitToTimeDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtSongMenuDialogs::WavePreparation(WavePrepForm& form)
{
    WavePrepDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtSongMenuDialogs::RolPatches(RolPatchForm& form)
{
    RolPatchDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kv
