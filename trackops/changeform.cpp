/*
 * Holds the state of the Track Change dialog and turns it into ChangeParams. SetWhat gives both
 * value fields the chosen kind's range and start value. The typed-text, arrow-step and combo paths
 * all go through SetValue, which calls UpdateExtra so the third field follows the new event type.
 * Params converts the shown numbers into the values the change works with.
 */
#include "trackops/changeform.h"

#include <algorithm>

#include "controls/spinlogic.h"
#include "song/event.h"
#include "song/timeedit.h"
#include "song/timetext.h"
#include "trackops/changetrack.h"
#include "trackops/controllernames.h"

namespace kv {
namespace {

// Bounds and start value that SetWhat gives both value fields for one choice.
struct ValueRange {
    int32_t lo;
    int32_t hi;
    int32_t start;
};

// The values of m_extraKind. SetWhat sets it to -1 so that the next UpdateExtra always resets the
// third field.
constexpr int kNoExtra = 0, kExtraKey = 1, kExtraController = 2;

}  // namespace

ChangeForm::ChangeForm(const TrackMenuState& state, const TimeParams& p, int patchBase)
    : m_time(p), m_patchBase(patchBase), m_region(state.lastRegion)
{
    // m_what starts as an invalid choice, so a stored choice that SetWhat rejects through its
    // default branch leaves it unchanged, and the form falls back to Channel.
    m_what = ChangeWhat(-1);
    SetWhat(state.changeWhat);
    if (m_what == ChangeWhat(-1))
        SetWhat(ChangeWhat::kChannel);
}

std::string_view ChangeForm::WhatText(int what)
{
    return ChangeWhatText(what);
}

void ChangeForm::SetWhat(ChangeWhat what)
{
    ValueRange r;
    switch (what) {
        case ChangeWhat::kChannel:
            r = {1, 16, 1};
            break;
        case ChangeWhat::kNote:
            r = {0, 127, 64};
            break;
        case ChangeWhat::kController:
            r = {0, 127, 0};
            break;
        case ChangeWhat::kPatch:
            // Patch numbers are shown offset by m_patchBase. With base 1 the fields run 1..128
            // from 64, and Params subtracts the base again.
            r = {m_patchBase, m_patchBase + 127, 64};
            break;
        case ChangeWhat::kEventType:
            r = {0, 3, 0};
            break;
        case ChangeWhat::kTextType:
            r = {1, 7, 1};
            break;
        default:
            return;
    }
    m_what = what;
    for (NumberField& f : m_value) {
        f.SetRange(r.lo, r.hi);
        f.Set(r.start);
    }
    m_extraKind = -1;
    UpdateExtra();
}

// The third field follows the new event type; it starts again only when
// what it stands for changes.
void ChangeForm::UpdateExtra()
{
    int kind = kNoExtra;
    if (m_what == ChangeWhat::kEventType) {
        if (m_value[kNew].value == int(ChangeType::kKeyPressure))
            kind = kExtraKey;
        else if (m_value[kNew].value == int(ChangeType::kController))
            kind = kExtraController;
    }
    // An unchanged kind keeps the user's third-field value, so changing the new type between types
    // of the same kind does not reset it.
    if (kind == m_extraKind)
        return;
    m_extraKind = kind;
    m_extra.SetRange(0, 127);
    m_extra.Set(kind == kExtraKey ? 60 : kind == kExtraController ? 7 : 0);
    m_extra.enabled = kind != kNoExtra;
}

void ChangeForm::SetValue(Which which, int64_t value)
{
    m_value[which].Set(value);
    UpdateExtra();
}

std::string ChangeForm::ValueText(Which which) const
{
    if (m_what == ChangeWhat::kNote)
        return NoteName(m_time, m_value[which].value, 0);
    return std::to_string(m_value[which].value);
}

std::optional<int64_t> ChangeForm::ParseValueText(std::string_view text) const
{
    if (m_what == ChangeWhat::kNote) {
        // A result equal to the fallback is taken to mean the text is no note.
        const int fallback = -1;
        const int key = ParseNote(text, fallback, m_time.middleC);
        return key == fallback ? std::nullopt : std::optional<int64_t>(key);
    }
    if (const std::optional<int32_t> n = ParseSpinNumber(text))
        return *n;
    return std::nullopt;
}

bool ChangeForm::SetValueText(Which which, std::string_view text)
{
    const std::optional<int64_t> value = ParseValueText(text);
    if (value)
        SetValue(which, *value);
    return value.has_value();
}

void ChangeForm::StepValue(Which which, int step)
{
    // Non-note fields add the step in int64_t, so the sum cannot overflow int before the field
    // takes it.
    if (m_what == ChangeWhat::kNote)
        SetValue(which, StepNoteField(m_value[which].value, step));
    else
        SetValue(which, int64_t(m_value[which].value) + step);
}

bool ChangeForm::ComboEnabled() const
{
    return m_what == ChangeWhat::kController || m_what == ChangeWhat::kEventType ||
           m_what == ChangeWhat::kTextType;
}

std::vector<std::string> ChangeForm::ComboEntries() const
{
    std::vector<std::string> entries;
    switch (m_what) {
        case ChangeWhat::kController:
            for (int n = 0; n < 128; ++n)
                entries.push_back(ControllerEntry(n));
            break;
        case ChangeWhat::kEventType:
            for (int t = 0; t < 4; ++t)
                entries.emplace_back(ChangeTypeText(t));
            break;
        case ChangeWhat::kTextType:
            for (int t = 1; t <= 7; ++t)
                entries.emplace_back(TextTypeLabel(t));
            break;
        default:
            break;
    }
    return entries;
}

int ChangeForm::ComboEntry(Which which) const
{
    // The entry index is the value's offset from the field's minimum: a Text Type value of 3, with
    // minimum 1, selects entry 2.
    return ComboEnabled() ? m_value[which].value - m_value[which].min : -1;
}

void ChangeForm::ChooseEntry(Which which, int entry)
{
    const NumberField& f = m_value[which];
    // Entries outside 0..max-min are ignored; otherwise the value becomes min + entry.
    if (ComboEnabled() && entry >= 0 && entry <= f.max - f.min)
        SetValue(which, int64_t(f.min) + entry);
}

std::string_view ChangeForm::ExtraLabel() const
{
    switch (m_extraKind) {
        case kExtraKey:
            return "for &Key:";
        case kExtraController:
            return "&for Controller:";
        default:
            return "";
    }
}

ChangeParams ChangeForm::Params() const
{
    ChangeParams p;
    p.what = m_what;
    p.oldValue = m_value[kOld].value;
    p.newValue = m_value[kNew].value;
    if (m_what == ChangeWhat::kChannel) {
        // Channels are shown as 1..16 but passed on as 0..15, so a shown 10 gives 9.
        --p.oldValue;
        --p.newValue;
    } else if (m_what == ChangeWhat::kPatch) {
        p.oldValue -= m_patchBase;
        p.newValue -= m_patchBase;
    }
    // extra is 0 when the new type takes no key or controller, whatever the disabled field holds.
    p.extra = m_extraKind == kNoExtra ? 0 : m_extra.value;
    return p;
}

}  // namespace kv
