/*
 * Builds the Track Controller Fill and Track Controller Thin dialogs, each over its own form. Both
 * use the same loop: a widget's edit goes into the form, then Refresh redraws the kind combo, the
 * number label and every field from the form, so the form alone decides values and text. Fill adds
 * start and end rows indexed by Which, each a time with a value, plus a maximum read from text.
 * Thin adds the events per quarter note and the region.
 */
#include "trackops/ui/controllerdialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/controllerforms.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

namespace {

// Wide enough for either label of the number field.
int NumberLabelWidth(const QWidget* w)
{
    // Measured in the given widget's font, so the fixed-size layout keeps its width when Refresh
    // swaps the label text.
    return w->fontMetrics().horizontalAdvance(QStringLiteral("Controller #:"));
}

}  // namespace

FillDialog::FillDialog(FillForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(FillForm::kTitle));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kind"));
    for (int k = 0; k < kFillKindCount; ++k)
        m_kind->addItem(Qs(FillForm::KindText(k)));
    m_channel = NumberSpin([this]() -> const NumberField& { return m_form.Channel(); },
                           [this](int64_t v) { m_form.SetChannel(v); }, 3, "channel", this);
    m_number = NumberSpin([this]() -> const NumberField& { return m_form.Number(); },
                          [this](int64_t v) { m_form.SetNumber(v); }, 4, "number", this);
    // Starts blank; Refresh sets it to the form's NumberLabel after every change, including a
    // change of kind.
    m_numberLabel = BuddyLabel("", m_number->Spin(), this);
    m_numberLabel->setMinimumWidth(NumberLabelWidth(this));
    // Object names are indexed by Which, row 0 for the start and row 1 for the end, so kStart and
    // kEnd must be 0 and 1.
    const char* names[2][2] = {{"startTime", "startValue"}, {"endTime", "endValue"}};
    for (const FillForm::Which which : {FillForm::kStart, FillForm::kEnd}) {
        m_time[which] = TimeSpin(m_form, which, names[which][0], this);
        m_value[which] =
            NumberSpin([this, which]() -> const NumberField& { return m_form.Value(which); },
                       [this, which](int64_t v) { m_form.SetValue(which, v); }, 6, names[which][1], this);
    }
    // The maximum goes through text reading so that a blank field can mean no limit, which a plain
    // number field could not hold.
    m_max = TextSpin({.field = [this]() -> const NumberField& { return m_form.Maximum(); },
                      .set = [this](int64_t v) { m_form.SetMaximum(v); },
                      .text = [this] { return m_form.MaximumText(); },
                      .read = [this](std::string_view text) { return m_form.SetMaximumText(text); }},
                     4, "maximum", this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* group = new QGroupBox(QStringLiteral("Fill With:"), this);
    auto* kinds = new QFormLayout(group);
    kinds->addRow(BuddyLabel("&Fill Event:", m_kind, group), m_kind);
    kinds->addRow(BuddyLabel("&Channel:", m_channel->Spin(), group), m_channel->Spin());
    kinds->addRow(m_numberLabel, m_number->Spin());
    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel("&Starting Time:", m_time[0]->Spin(), this), 0, 0);
    grid->addWidget(m_time[0]->Spin(), 0, 1);
    grid->addWidget(BuddyLabel("Value:", m_value[0]->Spin(), this), 0, 2);
    grid->addWidget(m_value[0]->Spin(), 0, 3);
    grid->addWidget(BuddyLabel("&Ending Time:", m_time[1]->Spin(), this), 1, 0);
    grid->addWidget(m_time[1]->Spin(), 1, 1);
    grid->addWidget(BuddyLabel("Value:", m_value[1]->Spin(), this), 1, 2);
    grid->addWidget(m_value[1]->Spin(), 1, 3);
    // The label spans columns 0..2, so the maximum's field lines up under the two value fields in
    // column 3.
    grid->addWidget(BuddyLabel("Maximum &Number of Events To Insert:", m_max->Spin(), this), 2, 0, 1, 3);
    grid->addWidget(m_max->Spin(), 2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Each time's value follows it.
    setTabOrder(m_time[0]->Edit(), m_value[0]->Edit());
    setTabOrder(m_value[0]->Edit(), m_time[1]->Edit());
    setTabOrder(m_time[1]->Edit(), m_value[1]->Edit());
    setTabOrder(m_value[1]->Edit(), m_max->Edit());

    // The combo index is cast to FillKind, so the entries must stay in KindText order.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int kind) {
        m_form.SetKind(FillKind(kind));
        Refresh();
    });
    for (FormSpin* field : {m_channel, m_number, m_time[0], m_time[1], m_value[0], m_value[1], m_max})
        connect(field, &FormSpin::changed, this, &FillDialog::Refresh);
    Refresh();
}

void FillDialog::Refresh()
{
    ShowEntry(m_kind, int(m_form.Kind()));
    m_numberLabel->setText(Qs(m_form.NumberLabel()));
    // Every field is redrawn after any edit, so no widget shows anything but the form's current
    // value.
    for (FormSpin* field : {m_channel, m_number, m_time[0], m_time[1], m_value[0], m_value[1], m_max})
        field->Refresh();
}

void FillDialog::accept()
{
    // When the form refuses, the dialog stays open with the ending time focused and fully
    // selected.
    if (!m_form.CanAccept()) {
        m_time[FillForm::kEnd]->Edit()->setFocus(Qt::OtherFocusReason);
        m_time[FillForm::kEnd]->Edit()->selectAll();
        return;
    }
    QDialog::accept();
}

ThinDialog::ThinDialog(ThinForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(ThinForm::kTitle));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kind"));
    for (int k = 0; k < kThinKindCount; ++k)
        m_kind->addItem(Qs(ThinForm::KindText(k)));
    m_channel = NumberSpin([this]() -> const NumberField& { return m_form.Channel(); },
                           [this](int64_t v) { m_form.SetChannel(v); }, 3, "channel", this);
    m_number = NumberSpin([this]() -> const NumberField& { return m_form.Number(); },
                          [this](int64_t v) { m_form.SetNumber(v); }, 4, "number", this);
    m_numberLabel = BuddyLabel("", m_number->Spin(), this);
    // Uses the same width rule as Fill, so the label text can change without resizing the
    // fixed-size dialog.
    m_numberLabel->setMinimumWidth(NumberLabelWidth(this));
    m_perQuarter = NumberSpin([this]() -> const NumberField& { return m_form.PerQuarter(); },
                              [this](int64_t v) { m_form.SetPerQuarter(v); }, 4, "perQuarter", this);
    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* group = new QGroupBox(QStringLiteral("Event to Thin:"), this);
    auto* kinds = new QFormLayout(group);
    kinds->addRow(BuddyLabel("&Event:", m_kind, group), m_kind);
    kinds->addRow(BuddyLabel("&Channel:", m_channel->Spin(), group), m_channel->Spin());
    kinds->addRow(m_numberLabel, m_number->Spin());
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("# per &Quarter Note:", m_perQuarter->Spin(), this), m_perQuarter->Spin());
    fields->addRow(BuddyLabel("&Region:", m_region, this), m_region);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Cast to ThinKind, so the entries must stay in KindText order, as in Fill.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int kind) {
        m_form.SetKind(ThinKind(kind));
        Refresh();
    });
    for (FormSpin* field : {m_channel, m_number, m_perQuarter})
        connect(field, &FormSpin::changed, this, &ThinDialog::Refresh);
    // RegionFromIndex turns the box index into the form's Region, and Refresh then shows the
    // form's region back in the box.
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    Refresh();
}

void ThinDialog::Refresh()
{
    ShowEntry(m_kind, int(m_form.Kind()));
    m_numberLabel->setText(Qs(m_form.NumberLabel()));
    for (FormSpin* field : {m_channel, m_number, m_perQuarter})
        field->Refresh();
    // ThinDialog does not override accept, so OK closes it without a form check.
    ShowEntry(m_region, int(m_form.GetRegion()));
}

}  // namespace kv
