/*
 * Builds the Track Filter Channel and Track Filter Events dialogs over their forms. They follow
 * the same flow as the other Track-menu dialogs: widgets write into the form, and Refresh shows
 * the form back without signals. Filter Channel takes a channel range and keeps OK disabled while
 * the form refuses it, instead of checking in accept. Filter Events shows one check box per event
 * kind, with the key and controller number fields placed beside boxes 1 and 2, plus the region.
 */
#include "trackops/ui/filterdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/filterforms.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

FilterChannelDialog::FilterChannelDialog(FilterChannelForm& form, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(FilterChannelForm::kTitle));
    // Both ends share accessors that capture which; only the object name depends on it.
    for (const FilterChannelForm::Which which : {FilterChannelForm::kFrom, FilterChannelForm::kTo})
        m_channel[which] = NumberSpin([this, which]() -> const NumberField& { return m_form.Channel(which); },
                                      [this, which](int64_t v) { m_form.SetChannel(which, v); }, 3,
                                      which == FilterChannelForm::kFrom ? "channelFrom" : "channelTo", this);
    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);
    // Kept so that Refresh can enable OK only while the form accepts the range.
    m_ok = buttons->button(QDialogButtonBox::Ok);

    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Delete all events on channel:", m_channel[0]->Spin(), this),
                   m_channel[0]->Spin());
    fields->addRow(BuddyLabel("&Through to channel:", m_channel[1]->Spin(), this), m_channel[1]->Spin());
    fields->addRow(BuddyLabel("&Region:", m_region, this), m_region);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (FormSpin* field : m_channel)
        connect(field, &FormSpin::changed, this, &FilterChannelDialog::Refresh);
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    Refresh();
}

void FilterChannelDialog::Refresh()
{
    for (FormSpin* field : m_channel)
        field->Refresh();
    ShowEntry(m_region, int(m_form.GetRegion()));
    // A disabled OK also stops Enter from confirming, since OK is the default button.
    m_ok->setEnabled(m_form.CanAccept());
}

FilterEventsDialog::FilterEventsDialog(FilterEventsForm& form, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(FilterEventsForm::kTitle));
    auto* group = new QGroupBox(QStringLiteral("Select the types of events to be deleted:"), this);
    auto* grid = new QGridLayout(group);
    for (int b = 0; b < FilterEventsForm::kBoxCount; ++b) {
        m_box[b] = new QCheckBox(Qs(FilterEventsForm::BoxText(b)), group);
        // Names run filter0, filter1 and so on, by box index.
        m_box[b]->setObjectName(QStringLiteral("filter%1").arg(b));
    }
    for (const FilterEventsForm::Which which : {FilterEventsForm::kKey, FilterEventsForm::kController})
        m_number[which] = TextSpin(
            {.field = [this, which]() -> const NumberField& { return m_form.Number(which); },
             .set = [this, which](int64_t v) { m_form.SetNumber(which, v); },
             .text = [this, which] { return m_form.NumberText(which); },
             .read = [this, which](std::string_view text) { return m_form.SetNumberText(which, text); }},
            4, which == FilterEventsForm::kKey ? "key" : "controller", group);
    // Two columns: the channel kinds, then the others; the number fields
    // beside their boxes.
    const int half = (FilterEventsForm::kBoxCount + 1) / 2;
    // half rounds up. With 7 boxes, half is 4: boxes 0..3 fill rows 0..3 of column 0, and boxes
    // 4..6 fill rows 0..2 of column 2, leaving column 1 for the number fields.
    for (int b = 0; b < FilterEventsForm::kBoxCount; ++b)
        grid->addWidget(m_box[b], b % half, b < half ? 0 : 2);
    // The key field sits beside box 1 and the controller field beside box 2, matching the tab
    // order set below.
    grid->addWidget(m_number[FilterEventsForm::kKey]->Spin(), 1, 1);
    grid->addWidget(m_number[FilterEventsForm::kController]->Spin(), 2, 1);
    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* regionRow = new QFormLayout;
    regionRow->addRow(BuddyLabel("&Region:", m_region, this), m_region);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(regionRow);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Tab goes from a box to its field.
    setTabOrder(m_box[1], m_number[FilterEventsForm::kKey]->Edit());
    setTabOrder(m_number[FilterEventsForm::kKey]->Edit(), m_box[2]);
    setTabOrder(m_box[2], m_number[FilterEventsForm::kController]->Edit());
    setTabOrder(m_number[FilterEventsForm::kController]->Edit(), m_box[3]);

    for (int b = 0; b < FilterEventsForm::kBoxCount; ++b)
        connect(m_box[b], &QCheckBox::toggled, this, [this, b](bool on) {
            // BoxKind maps the box index to the kind the form stores; Refresh reads the check
            // state back through the same mapping.
            m_form.SetChecked(FilterEventsForm::BoxKind(b), on);
            Refresh();
        });
    for (FormSpin* field : m_number)
        connect(field, &FormSpin::changed, this, &FilterEventsDialog::Refresh);
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    Refresh();
}

void FilterEventsDialog::Refresh()
{
    for (int b = 0; b < FilterEventsForm::kBoxCount; ++b) {
        // Blocks toggled, so setting a box from the form does not call SetChecked and Refresh
        // again.
        const QSignalBlocker blocker(m_box[b]);
        m_box[b]->setChecked(m_form.Checked(FilterEventsForm::BoxKind(b)));
    }
    for (FormSpin* field : m_number)
        field->Refresh();
    // FilterEventsDialog does not override accept, so OK closes it without a form check.
    ShowEntry(m_region, int(m_form.GetRegion()));
}

}  // namespace kv
