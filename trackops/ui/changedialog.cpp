/*
 * Builds the Track Change dialog over a ChangeForm whose rows are indexed by Which (kOld for the
 * original value, kNew for the new one). Each widget forwards its edit to the form and then calls
 * Refresh. Refresh rebuilds the view from the form: the chosen change, each row's number and combo
 * entries, the extra field's label and the region. The combo lists come from the form for the
 * current choice and are refilled only when that choice yields different entries.
 */
#include "trackops/ui/changedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/changeform.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

namespace {

// "C#-1", "128": the widest value the fields show.
constexpr int kValueChars = 5;

}  // namespace

ChangeDialog::ChangeDialog(ChangeForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(ChangeForm::kTitle));

    m_what = new QComboBox(this);
    m_what->setObjectName(QStringLiteral("what"));
    for (int w = 0; w < kChangeWhatCount; ++w)
        m_what->addItem(Qs(ChangeForm::WhatText(w)));
    // Indexed first by Which and then by widget (0 for the number field, 1 for the combo box), so
    // kOld and kNew must be 0 and 1.
    const char* names[2][2] = {{"oldValue", "oldEntry"}, {"newValue", "newEntry"}};
    for (const ChangeForm::Which which : {ChangeForm::kOld, ChangeForm::kNew}) {
        // Each row's accessors capture which, so one set of lambdas serves both rows; the form
        // decides how a value is shown, parsed and stepped.
        FieldAccess access{
            .field = [this, which]() -> const NumberField& { return m_form.Value(which); },
            .set = [this, which](int64_t v) { m_form.SetValue(which, v); },
            .text = [this, which] { return m_form.ValueText(which); },
            .read = [this, which](std::string_view text) { return m_form.SetValueText(which, text); },
            .step = [this, which](int step) { m_form.StepValue(which, step); },
        };
        m_value[which] = new FormSpin(std::move(access), kValueChars, this);
        m_value[which]->Spin()->setObjectName(QString::fromUtf8(names[which][0]));
        m_entry[which] = new QComboBox(this);
        m_entry[which]->setObjectName(QString::fromUtf8(names[which][1]));
        // Wide enough for the controllers' names.
        m_entry[which]->setMinimumContentsLength(24);
        m_entry[which]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    m_extra = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Extra(); },
                            .set = [this](int64_t v) { m_form.SetExtra(v); }},
                           kValueChars, this);
    m_extra->Spin()->setObjectName(QStringLiteral("extra"));
    // Created with empty text; Refresh fills it from the form's ExtraLabel.
    m_extraLabel = BuddyLabel("", m_extra->Spin(), this);
    // Wide enough for either label whenever one shows.
    m_extraLabel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("for Controller:")));
    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel("&Change:", m_what, this), 0, 0);
    grid->addWidget(m_what, 0, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(BuddyLabel("&Original Value:", m_value[ChangeForm::kOld]->Spin(), this), 1, 0);
    grid->addWidget(m_value[ChangeForm::kOld]->Spin(), 1, 1);
    grid->addWidget(m_entry[ChangeForm::kOld], 1, 2);
    grid->addWidget(BuddyLabel("&New Value:", m_value[ChangeForm::kNew]->Spin(), this), 2, 0);
    grid->addWidget(m_value[ChangeForm::kNew]->Spin(), 2, 1);
    grid->addWidget(m_entry[ChangeForm::kNew], 2, 2);
    grid->addWidget(m_extraLabel, 3, 0);
    grid->addWidget(m_extra->Spin(), 3, 1);
    grid->addWidget(BuddyLabel("&Region:", m_region, this), 4, 0);
    grid->addWidget(m_region, 4, 1, 1, 2, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The combo index is cast straight to ChangeWhat, so the entries must stay in WhatText order.
    connect(m_what, &QComboBox::currentIndexChanged, this, [this](int what) {
        m_form.SetWhat(ChangeWhat(what));
        Refresh();
    });
    for (const ChangeForm::Which which : {ChangeForm::kOld, ChangeForm::kNew}) {
        connect(m_value[which], &FormSpin::changed, this, &ChangeDialog::Refresh);
        connect(m_entry[which], &QComboBox::currentIndexChanged, this, [this, which](int entry) {
            m_form.ChooseEntry(which, entry);
            Refresh();
        });
    }
    connect(m_extra, &FormSpin::changed, this, &ChangeDialog::Refresh);
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    Refresh();
}

void ChangeDialog::Refresh()
{
    ShowEntry(m_what, int(m_form.What()));
    // Both rows share one list from the form. ShowEntries leaves a box untouched when it already
    // holds those entries, so its current index survives.
    const std::vector<std::string> entries = m_form.ComboEntries();
    for (const ChangeForm::Which which : {ChangeForm::kOld, ChangeForm::kNew}) {
        m_value[which]->Refresh();
        ShowEntries(m_entry[which], entries);
        ShowEntry(m_entry[which], m_form.ComboEntry(which));
        // The enabled state comes from the form; a disabled box still shows the entry ComboEntry
        // names, or none when that index is past the end.
        m_entry[which]->setEnabled(m_form.ComboEnabled());
    }
    m_extraLabel->setText(Qs(m_form.ExtraLabel()));
    m_extra->Refresh();
    // Like the other combos, the region is set with signals blocked, so Refresh never re-enters
    // itself.
    ShowEntry(m_region, int(m_form.GetRegion()));
}

}  // namespace kv
