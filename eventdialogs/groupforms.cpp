/*
 * Builds the starting field values of the slide, arpeggio, group-edit and paste forms of the event
 * dialogs. Each time field runs from 0 to the largest 32-bit tick and is shown and read through
 * the song's time format. The constructors seed the fields from the caller's times, and the group
 * form also uses the timebase. The slide, group-edit and paste forms keep their own copy of the
 * time parameters for later formatting.
 */
#include "eventdialogs/groupforms.h"

#include "song/timetext.h"

namespace kv {
namespace {

constexpr int32_t kLastTick = 0x7FFFFFFF;

// The range is set before the value, so the value goes in under the field's final bounds.
NumberField Field(int32_t lo, int32_t hi, int64_t v)
{
    NumberField f;
    f.SetRange(lo, hi);
    f.Set(v);
    return f;
}

}  // namespace

std::string TimeField::Text(const TimeParams& p) const
{
    return FormatTime(p, value.value, true);
}

bool TimeField::SetText(const TimeParams& p, std::string_view text)
{
    // Empty text, or text of only spaces and tabs, returns false and keeps the old value; any
    // other text is parsed and stored.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return false;
    value.Set(ParseTime(p, text, true));
    return true;
}

EventSlideForm::EventSlideForm(const TimeParams& p, int32_t time) : m_params(p)
{
    start.value = Field(0, kLastTick, time);
    to.value = Field(0, kLastTick, time);
}

ArpeggioForm::ArpeggioForm(int32_t timebase, int32_t spacingTicks, ArpeggioOrder o)
    : order(o), m_timebase(timebase)
{
    spacing = Field(0, kLastTick, spacingTicks);
}

const char* ArpeggioForm::NoteValueName(int entry)
{
    static constexpr const char* kNames[kNoteValueCount] = {
        "Whole Note",     "Half Note",          "Quarter Note",      "Eighth Note",
        "Sixteenth Note", "Thirty-second Note", "Sixty-fourth Note",
    };
    // An entry outside 0..6 yields an empty name.
    return entry >= 0 && entry < kNoteValueCount ? kNames[entry] : "";
}

EditGroupForm::EditGroupForm(const TimeParams& p, int32_t timebase, int32_t first, int shared)
    : firstTime(first), m_params(p)
{
    start.value = Field(0, kLastTick, first);
    // A shared channel 0..15 is shown as 1..16, so 4 becomes 5; -1, meaning no shared channel,
    // becomes 0, the blank.
    channel = Field(0, 16, shared >= 0 ? shared + 1 : 0);
    transpose = Field(-127, 127, 0);
    velocityAdd = Field(-127, 127, 0);
    velocityPercent = Field(5, 200, 100);
    // The length change is bounded by one timebase either way, so a timebase of 120 gives
    // -120..120. Both percentages run 5..200 and start at 100.
    lengthAdd = Field(-timebase, timebase, 0);
    lengthPercent = Field(5, 200, 100);
}

PasteForm::PasteForm(const TimeParams& p, int32_t from) : m_params(p)
{
    start.value = Field(0, kLastTick, from);
}

}  // namespace kv
