/*
 * Builds the Track menu dialogs for sections of a track: split, merge, replicate, clear section,
 * and the read-only information box. Split, Replicate and Clear Section hold their values in
 * FormSpin fields bound to the form and re-read every field in Refresh after any change. Merge
 * writes each control straight into its form and has no Refresh. Replicate and Clear Section check
 * the form's CanAccept before closing with OK, and Finish gives each form-backed dialog the same
 * bottom: a stretch, the buttons and a fixed size.
 */
#include "trackops/ui/sectiondialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/sectionforms.h"
#include "trackops/trackinfo.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

namespace {

// The stretch keeps the buttons at the bottom, and SetFixedSize holds the dialog at its layout's
// size hint so it cannot be resized.
void Finish(QVBoxLayout* layout, QDialogButtonBox* buttons)
{
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace

SplitDialog::SplitDialog(SplitForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(SplitForm::kTitle));
    auto* group = new QButtonGroup(this);
    for (int m = 0; m < SplitForm::kModeCount; ++m) {
        m_mode[m] = new QRadioButton(Qs(SplitForm::ModeText(m)), this);
        // Object names mode0, mode1 and so on follow the mode index, which is also the button id.
        m_mode[m]->setObjectName(QStringLiteral("mode%1").arg(m));
        group->addButton(m_mode[m], m);
    }
    // Given text and read, the key field shows and parses the form's own text for the key rather
    // than a plain number.
    m_key = TextSpin({.field = [this]() -> const NumberField& { return m_form.Key(); },
                      .set = [this](int64_t v) { m_form.SetKey(v); },
                      .text = [this] { return m_form.KeyText(); },
                      .read = [this](std::string_view text) { return m_form.SetKeyText(text); }},
                     5, "key", this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* box = new QGroupBox(QStringLiteral("Split By:"), this);
    auto* grid = new QGridLayout(box);
    for (int m = 0; m < SplitForm::kModeCount; ++m)
        grid->addWidget(m_mode[m], m, 0);
    // Row 3, column 1 puts the key field beside whichever mode button sits in grid row 3.
    grid->addWidget(m_key->Spin(), 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    Finish(layout, buttons);

    // Only the newly checked button's toggle is acted on; its id is the mode index.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        m_form.SetMode(SplitMode(id));
        Refresh();
    });
    connect(m_key, &FormSpin::changed, this, &SplitDialog::Refresh);
    Refresh();
}

void SplitDialog::Refresh()
{
    ShowChoice({m_mode, m_mode + SplitForm::kModeCount}, int(m_form.Mode()));
    m_key->Refresh();
}

MergeDialog::MergeDialog(MergeForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(MergeForm::kTitle));
    m_tracks = new QListWidget(this);
    m_tracks->setObjectName(QStringLiteral("tracks"));
    m_tracks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_into = new QComboBox(this);
    m_into->setObjectName(QStringLiteral("into"));
    const std::vector<std::string>& entries = m_form.TrackEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        m_tracks->addItem(Qs(entries[i]));
        // The selection and the other initial states are set before the connections below, so
        // filling the controls writes nothing back into the form.
        m_tracks->item(int(i))->setSelected(m_form.Chosen(int(i)));
    }
    for (const std::string& entry : m_form.IntoEntries())
        m_into->addItem(Qs(entry));
    m_into->setCurrentIndex(m_form.Into());
    m_delete = new QCheckBox(QStringLiteral("&Delete Source Tracks"), this);
    m_delete->setObjectName(QStringLiteral("deleteSources"));
    m_delete->setChecked(m_form.DeleteSources());
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Merge Tracks:", m_tracks, this), m_tracks);
    fields->addRow(BuddyLabel("&Into Track:", m_into, this), m_into);
    fields->addRow(m_delete);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    Finish(layout, buttons);

    // Every row is written on each selection change, so the form's chosen set mirrors the whole
    // list, including rows deselected by a plain click.
    connect(m_tracks, &QListWidget::itemSelectionChanged, this, [this] {
        for (int i = 0; i < m_tracks->count(); ++i)
            m_form.SetChosen(i, m_tracks->item(i)->isSelected());
    });
    connect(m_into, &QComboBox::currentIndexChanged, this, [this](int entry) { m_form.SetInto(entry); });
    connect(m_delete, &QCheckBox::toggled, this, [this](bool on) { m_form.SetDeleteSources(on); });
}

ReplicateDialog::ReplicateDialog(ReplicateForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(ReplicateForm::kTitle));
    // Time fields are made by TimeSpin from the form and an index; copies is a plain number field
    // sized for three digits.
    m_time[ReplicateForm::kFrom] = TimeSpin(m_form, ReplicateForm::kFrom, "from", this);
    m_time[ReplicateForm::kTo] = TimeSpin(m_form, ReplicateForm::kTo, "to", this);
    m_time[ReplicateForm::kStart] = TimeSpin(m_form, ReplicateForm::kStart, "start", this);
    m_copies = NumberSpin([this]() -> const NumberField& { return m_form.Copies(); },
                          [this](int64_t v) { m_form.SetCopies(v); }, 3, "copies", this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* source = new QGroupBox(QStringLiteral("Source:"), this);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(
        new QLabel(QStringLiteral("Replicate all events that occur in the region:"), source));
    auto* range = new QFormLayout;
    range->addRow(BuddyLabel("&From:", m_time[0]->Spin(), source), m_time[0]->Spin());
    range->addRow(BuddyLabel("&To:", m_time[1]->Spin(), source), m_time[1]->Spin());
    sourceLayout->addLayout(range);
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Starting Time:", m_time[2]->Spin(), this), m_time[2]->Spin());
    fields->addRow(BuddyLabel("# of &Copies:", m_copies->Spin(), this), m_copies->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(source);
    layout->addLayout(fields);
    Finish(layout, buttons);

    for (FormSpin* field : {m_time[0], m_time[1], m_time[2], m_copies})
        connect(field, &FormSpin::changed, this, &ReplicateDialog::Refresh);
    Refresh();
}

void ReplicateDialog::Refresh()
{
    for (FormSpin* field : {m_time[0], m_time[1], m_time[2], m_copies})
        field->Refresh();
}

void ReplicateDialog::accept()
{
    // When the form refuses, the dialog stays open and the To field gets the focus with its text
    // selected, ready to be typed over.
    if (!m_form.CanAccept()) {
        m_time[ReplicateForm::kTo]->Edit()->setFocus(Qt::OtherFocusReason);
        m_time[ReplicateForm::kTo]->Edit()->selectAll();
        return;
    }
    QDialog::accept();
}

ClearSectionDialog::ClearSectionDialog(ClearSectionForm& form, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(ClearSectionForm::kTitle));
    m_time[ClearSectionForm::kFrom] = TimeSpin(m_form, ClearSectionForm::kFrom, "from", this);
    m_time[ClearSectionForm::kTo] = TimeSpin(m_form, ClearSectionForm::kTo, "to", this);
    QDialogButtonBox* buttons = MakeButtons(this);
    // Kept so that Refresh can enable OK only while the form can accept.
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&From:", m_time[0]->Spin(), this), m_time[0]->Spin());
    fields->addRow(BuddyLabel("&To:", m_time[1]->Spin(), this), m_time[1]->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Delete all events in the selected tracks that occur between:"), this));
    layout->addLayout(fields);
    Finish(layout, buttons);

    for (FormSpin* field : m_time)
        connect(field, &FormSpin::changed, this, &ClearSectionDialog::Refresh);
    Refresh();
}

void ClearSectionDialog::Refresh()
{
    for (FormSpin* field : m_time)
        field->Refresh();
    // Re-evaluated after every field change, so OK turns on as soon as the form reports it can
    // accept.
    m_ok->setEnabled(m_form.CanAccept());
}

void ClearSectionDialog::accept()
{
    // Checked again because accept can also be reached while OK is disabled, for example by a
    // direct call; it then does nothing.
    if (m_form.CanAccept())
        QDialog::accept();
}

InformationDialog::InformationDialog(const TrackInfo& info, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Qs(info.title));
    auto* layout = new QVBoxLayout(this);
    // One label per line of info, in order; an empty list leaves just the OK button.
    for (size_t i = 0; i < info.lines.size(); ++i) {
        auto* line = new QLabel(Qs(info.lines[i]), this);
        // Names are one-based: line1 is the first line.
        line->setObjectName(QStringLiteral("line%1").arg(i + 1));
        // Lets the user select and copy a line with the mouse.
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(line);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Only an OK button is made; marking it default lets Enter close the dialog.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kv
