/*
 * Holds the state of the two Track Filter dialogs and turns it into the parameter structs the
 * filter commands take. Each form starts from the menu state's last region. The channel form shows
 * channels 1..16 and subtracts one on the way out. The events form keeps the chosen kinds in a
 * FilterEventsParams, plus two 0..127 fields whose blank flag, not their value, decides whether
 * they restrict anything.
 */
#include "trackops/filterforms.h"

#include "controls/spinlogic.h"

namespace kv {
namespace {

struct Box {
    const char* text;
    FilterKind kind;
};

// Indexed by box position, so the row order is the order of the dialog's check boxes.
constexpr Box kBoxes[FilterEventsForm::kBoxCount] = {
    {"&Note On", FilterKind::kNoteOn},
    {"&Key Pressure", FilterKind::kKeyPressure},
    {"&Controller Change", FilterKind::kController},
    {"&Patch Change", FilterKind::kPatch},
    {"Ch&annel Pressure", FilterKind::kChanPressure},
    {"Pitch &Bend", FilterKind::kBend},
    {"Ke&y Signature", FilterKind::kKeySig},
    {"&Tempo Change", FilterKind::kTempo},
    {"T&ime Signature", FilterKind::kTimeSig},
    {"Te&xt Event", FilterKind::kText},
    {"&System Exclusive", FilterKind::kSysEx},
    {"&MCI Command", FilterKind::kMci},
    {"&WAVE Event", FilterKind::kWave},
    {"C&hord Event", FilterKind::kChord},
};

}  // namespace

FilterChannelForm::FilterChannelForm(const TrackMenuState& state) : m_region(state.lastRegion)
{
    for (NumberField& f : m_channel)
        f.SetRange(1, 16);
    m_channel[kFrom].Set(1);
    m_channel[kTo].Set(16);
}

FilterEventsForm::FilterEventsForm(const TrackMenuState& state) : m_region(state.lastRegion)
{
    for (NumberField& f : m_number) {
        f.SetRange(0, 127);
        // Each field stays disabled until SetChecked turns on its box.
        f.enabled = false;
    }
}

std::string_view FilterEventsForm::BoxText(int box)
{
    // An out-of-range box gets an empty label rather than a read past the table.
    return box >= 0 && box < kBoxCount ? kBoxes[box].text : "";
}

FilterKind FilterEventsForm::BoxKind(int box)
{
    return box >= 0 && box < kBoxCount ? kBoxes[box].kind : FilterKind::kNoteOn;
}

void FilterEventsForm::SetChecked(FilterKind kind, bool on)
{
    m_params.Set(kind, on);
    // Both enables are recomputed from the whole set, so toggling any box leaves each field
    // matching its own box.
    m_number[kKey].enabled = m_params.Has(FilterKind::kKeyPressure);
    m_number[kController].enabled = m_params.Has(FilterKind::kController);
}

void FilterEventsForm::SetNumber(Which which, int64_t v)
{
    m_number[which].Set(v);
    m_blank[which] = false;
}

void FilterEventsForm::SetBlank(Which which)
{
    // The stored value stays; only NumberText and Params treat the field as empty.
    m_blank[which] = true;
}

std::string FilterEventsForm::NumberText(Which which) const
{
    return m_blank[which] ? std::string() : std::to_string(m_number[which].value);
}

bool FilterEventsForm::SetNumberText(Which which, std::string_view text)
{
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        SetBlank(which);
        return true;
    }
    const std::optional<int32_t> n = ParseSpinNumber(text);
    if (n)
        SetNumber(which, *n);
    return n.has_value();
}

FilterEventsParams FilterEventsForm::Params() const
{
    FilterEventsParams p = m_params;
    // -1 is the blank, which IsFilterKind reads as any key or controller.
    p.key = m_blank[kKey] ? -1 : m_number[kKey].value;
    p.controller = m_blank[kController] ? -1 : m_number[kController].value;
    return p;
}

}  // namespace kv
