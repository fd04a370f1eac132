/*
 * Runs the Track Humanize dialog over a HumanizeForm that holds every value. Three plain-number
 * fields, each reaching the form through a getter and a setter, and a region box write to the form
 * as the user edits them. Every change then calls Refresh, which re-reads all the fields and the
 * region from the form, so the controls show what the form holds. The caller reads the form when
 * the dialog closes with OK.
 */
#include "trackops/ui/humanizedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/timingforms.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

HumanizeDialog::HumanizeDialog(HumanizeForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(HumanizeForm::kTitle));

    auto* variation = new QGroupBox(QStringLiteral("Maximum Variation:"), this);
    // Only field and set are given, so the field shows and reads the plain number; 4 sizes it for
    // four digits.
    m_start = new FormSpin({.field = [this]() -> const NumberField& { return m_form.StartTime(); },
                            .set = [this](int64_t v) { m_form.SetStartTime(v); }},
                           4, variation);
    m_start->Spin()->setObjectName(QStringLiteral("startTime"));
    m_velocity = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Velocity(); },
                               .set = [this](int64_t v) { m_form.SetVelocity(v); }},
                              4, variation);
    m_velocity->Spin()->setObjectName(QStringLiteral("velocity"));
    m_length = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Length(); },
                             .set = [this](int64_t v) { m_form.SetLength(v); }},
                            4, variation);
    m_length->Spin()->setObjectName(QStringLiteral("length"));
    auto* fields = new QFormLayout(variation);
    fields->addRow(BuddyLabel("&Start Time (ticks):", m_start->Spin(), variation), m_start->Spin());
    fields->addRow(BuddyLabel("&Velocity:", m_velocity->Spin(), variation), m_velocity->Spin());
    fields->addRow(BuddyLabel("Note &Length (ticks):", m_length->Spin(), variation), m_length->Spin());

    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);
    auto* regionRow = new QFormLayout;
    regionRow->addRow(BuddyLabel("&Region:", m_region, this), m_region);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(variation);
    layout->addLayout(regionRow);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A change in one field refreshes all three fields and the region, so each shows the form's
    // value after the change.
    for (FormSpin* field : {m_start, m_velocity, m_length})
        connect(field, &FormSpin::changed, this, &HumanizeDialog::Refresh);
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    // Run once after the connections so the controls start from the form's values and enabling.
    Refresh();
}

void HumanizeDialog::Refresh()
{
    for (FormSpin* field : {m_start, m_velocity, m_length})
        field->Refresh();
    ShowEntry(m_region, int(m_form.GetRegion()));
}

}  // namespace kv
