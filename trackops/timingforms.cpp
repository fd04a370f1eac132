/*
 * Builds the Quantize, Humanize and Swing forms from the remembered TrackMenuState and the song's
 * timebase, turning each remembered value into a NumberField whose range follows that timebase.
 * Quantize and Swing write a first-time interval back into the state before reading it, so that
 * default stays remembered even if the dialog is then cancelled. The note list and the ticks field
 * are tied through NoteValueTicks and NoteValueEntry, so choosing a note only sets the ticks.
 * Params() copies out the current field values.
 */
#include "trackops/timingforms.h"

#include <algorithm>

namespace kv {
namespace {

// The range is set before the value, so Set receives the value with lo..hi already in place.
NumberField Field(int64_t value, int32_t lo, int32_t hi)
{
    NumberField f;
    f.SetRange(lo, hi);
    f.Set(value);
    return f;
}

// A timebase of at least one tick, so that every range holds a value.
int32_t AtLeastOneTick(int32_t timebase)
{
    return std::max(timebase, 1);
}

}  // namespace

QuantizeForm::QuantizeForm(TrackMenuState& state, int32_t timebase) : m_timebase(AtLeastOneTick(timebase))
{
    // Zero marks an interval never set: with timebase 480 the state gets 240.
    if (state.quantize.interval == 0)
        state.quantize.interval = m_timebase / 2;
    // With timebase 480 the ticks range is 2..1920, up to a whole note.
    m_ticks = Field(state.quantize.interval, 2, std::max(4 * m_timebase, 2));
    m_accuracy = Field(state.quantize.accuracy, 1, 100);
    m_lengths = state.quantize.lengths;
    m_region = state.lastRegion;
}

std::string_view QuantizeForm::NoteText(int entry)
{
    static constexpr std::string_view kTexts[kNoteValueCount] = {
        "Whole Note",     "Half Note",          "Quarter Note",     "Eighth Note",
        "Sixteenth Note", "Thirty-second Note", "Sixty-fourth Note"};
    // Entries outside the list, such as the -1 NoteEntry gives when no note matches, give an empty
    // text.
    return entry >= 0 && entry < kNoteValueCount ? kTexts[entry] : std::string_view{};
}

void QuantizeForm::ChooseNote(int entry)
{
    // An entry outside the list leaves the ticks as they were.
    if (entry >= 0 && entry < kNoteValueCount)
        m_ticks.Set(NoteValueTicks(m_timebase, entry));
}

std::string QuantizeForm::TimebaseText() const
{
    return "There are " + std::to_string(m_timebase) + " ticks per quarter note.";
}

QuantizeParams QuantizeForm::Params() const
{
    return {m_ticks.value, m_accuracy.value, m_lengths};
}

HumanizeForm::HumanizeForm(const TrackMenuState& state, int32_t timebase)
    : m_start(Field(state.humanize.startTime, 0, AtLeastOneTick(timebase))),
      m_velocity(Field(state.humanize.velocity, 0, 127)),
      m_length(Field(state.humanize.length, 0, AtLeastOneTick(timebase))),
      m_region(state.lastRegion)
{
}

HumanizeParams HumanizeForm::Params() const
{
    return {m_start.value, m_velocity.value, m_length.value};
}

SwingForm::SwingForm(TrackMenuState& state, int32_t timebase) : m_timebase(AtLeastOneTick(timebase))
{
    if (state.swing.interval == 0)
        state.swing.interval = m_timebase;
    m_percent = Field(state.swing.percent, 25, 75);
    // Unlike Quantize the range starts at 1; with timebase 480 it is 1..1920.
    m_ticks = Field(state.swing.interval, 1, 4 * m_timebase);
    m_durations = state.swing.durations;
    m_region = state.lastRegion;
}

std::string_view SwingForm::NoteText(int entry)
{
    static constexpr std::string_view kTexts[kNoteValueCount] = {
        "Whole Notes",     "Half Notes",          "Quarter Notes",     "Eighth Notes",
        "Sixteenth Notes", "Thirty-second Notes", "Sixty-fourth Notes"};
    return entry >= 0 && entry < kNoteValueCount ? kTexts[entry] : std::string_view{};
}

void SwingForm::ChooseNote(int entry)
{
    if (entry >= 0 && entry < kNoteValueCount)
        m_ticks.Set(NoteValueTicks(m_timebase, entry));
}

SwingParams SwingForm::Params() const
{
    return {m_percent.value, m_ticks.value, m_durations};
}

}  // namespace kv
