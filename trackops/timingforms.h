#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "trackops/formfield.h"
#include "trackops/trackopparams.h"

namespace kv {

// The rules of the "Track Quantize", "Track Humanize" and "Track Swing"
// dialogs without a window. Each opens with the values last confirmed in
// this run and the last region, within the ranges the song's timebase gives
// (read when the dialog opens); Params() is what OK confirms.

class QuantizeForm {
public:
    static constexpr const char* kTitle = "Track Quantize";

    // The first time, the interval becomes an eighth note (timebase / 2),
    // and stays remembered as such.
    QuantizeForm(TrackMenuState& state, int32_t timebase);

    // "&Quantize to:": "Whole Note" .. "Sixty-fourth Note".
    static std::string_view NoteText(int entry);
    // The entry the ticks field matches; -1 when none does.
    int NoteEntry() const { return NoteValueEntry(m_timebase, m_ticks.value); }
    void ChooseNote(int entry);

    // "or (&ticks):" 2 .. 4 x timebase.
    const NumberField& Ticks() const { return m_ticks; }
    void SetTicks(int64_t ticks) { m_ticks.Set(ticks); }
    // "A&ccuracy %:" 1..100.
    const NumberField& Accuracy() const { return m_accuracy; }
    void SetAccuracy(int64_t percent) { m_accuracy.Set(percent); }
    // "Note Lengths should be:".
    QuantizeLengths Lengths() const { return m_lengths; }
    void SetLengths(QuantizeLengths lengths) { m_lengths = lengths; }
    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    // "There are %d ticks per quarter note."
    std::string TimebaseText() const;
    QuantizeParams Params() const;

private:
    int32_t m_timebase;
    NumberField m_ticks;
    NumberField m_accuracy;
    QuantizeLengths m_lengths;
    Region m_region;
};

class HumanizeForm {
public:
    static constexpr const char* kTitle = "Track Humanize";

    HumanizeForm(const TrackMenuState& state, int32_t timebase);

    // Under "Maximum Variation:": "&Start Time (ticks):" 0..timebase,
    // "&Velocity:" 0..127, "Note &Length (ticks):" 0..timebase.
    const NumberField& StartTime() const { return m_start; }
    void SetStartTime(int64_t ticks) { m_start.Set(ticks); }
    const NumberField& Velocity() const { return m_velocity; }
    void SetVelocity(int64_t v) { m_velocity.Set(v); }
    const NumberField& Length() const { return m_length; }
    void SetLength(int64_t ticks) { m_length.Set(ticks); }
    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    HumanizeParams Params() const;

private:
    NumberField m_start;
    NumberField m_velocity;
    NumberField m_length;
    Region m_region;
};

class SwingForm {
public:
    static constexpr const char* kTitle = "Track Swing";

    // The first time, the interval becomes a quarter note (the timebase).
    SwingForm(TrackMenuState& state, int32_t timebase);

    // "&Swing Percentage:" 25..75.
    const NumberField& Percent() const { return m_percent; }
    void SetPercent(int64_t percent) { m_percent.Set(percent); }
    // "&Based on:": "Whole Notes" .. "Sixty-fourth Notes", coupled with
    // "or (ticks):" 1 .. 4 x timebase as in Quantize.
    static std::string_view NoteText(int entry);
    int NoteEntry() const { return NoteValueEntry(m_timebase, m_ticks.value); }
    void ChooseNote(int entry);
    const NumberField& Ticks() const { return m_ticks; }
    void SetTicks(int64_t ticks) { m_ticks.Set(ticks); }
    // "Swing Note &Durations".
    bool Durations() const { return m_durations; }
    void SetDurations(bool on) { m_durations = on; }
    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    SwingParams Params() const;

private:
    int32_t m_timebase;
    NumberField m_percent;
    NumberField m_ticks;
    bool m_durations;
    Region m_region;
};

}  // namespace kv
