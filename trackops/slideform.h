#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "song/timemaps.h"
#include "trackops/formfield.h"
#include "trackops/trackopparams.h"

namespace kv {

struct Song;

// The rules of the "Track Slide" dialog: "&Slide Events Starting at:" and
// "Slide to &New Time:", times 0..2147483647 shown and typed in the song's
// time format, both starting at the song's From time. Slide remembers
// nothing.
class SlideForm {
public:
    static constexpr const char* kTitle = "Track Slide";

    enum Which { kFrom = 0, kTo = 1 };

    SlideForm(const Song& song, const TimeParams& p);

    const NumberField& Time(Which which) const { return m_time[which]; }
    void SetTime(Which which, int64_t tick) { m_time[which].Set(tick); }
    std::string TimeText(Which which) const;
    // A typed time as every time field reads it. A blank text is no time:
    // false, and the time stays.
    bool SetTimeText(Which which, std::string_view text);
    // One press of an arrow on a time field showing text: the part under
    // the caret (measure, beat or tick) moves, as in every time field.
    // Returns where the caret goes in the new text.
    size_t StepTime(Which which, std::string_view text, size_t caret, int32_t step);

    SlideParams Params() const { return {m_time[kFrom].value, m_time[kTo].value}; }

private:
    TimeParams m_params;
    NumberField m_time[2];
};

// The rules of the "Track Adjustments" dialog: "&Velocity Adjust by:" and
// "&Semitones to Transpose:" -127..127, "Initial &Delay Time:"
// 0..2147483647 shown and typed as a length, "Number of &Loops:" 1..999,
// starting from the set's current track, and "Make changes &Permanent"
// off. Adjustments remember nothing.
class AdjustForm {
public:
    static constexpr const char* kTitle = "Track Adjustments";

    AdjustForm(const Song& song, const TimeParams& p, int currentTrack);

    const NumberField& Velocity() const { return m_velocity; }
    void SetVelocity(int64_t v) { m_velocity.Set(v); }
    const NumberField& Transpose() const { return m_transpose; }
    void SetTranspose(int64_t v) { m_transpose.Set(v); }
    const NumberField& Delay() const { return m_delay; }
    void SetDelay(int64_t ticks);
    std::string DelayText() const;
    // False (and the field marked invalid) when the text is no length.
    bool SetDelayText(std::string_view text);
    // One press of an arrow on the delay showing text: the beats or the
    // ticks under the caret move. A text that is no length steps from the
    // delay held. Returns where the caret goes in the new text.
    size_t StepDelay(std::string_view text, size_t caret, int32_t step);
    bool DelayValid() const { return m_delayValid; }
    const NumberField& Loops() const { return m_loops; }
    void SetLoops(int64_t v) { m_loops.Set(v); }
    bool Permanent() const { return m_permanent; }
    void SetPermanent(bool on) { m_permanent = on; }

    bool CanAccept() const { return m_delayValid; }
    AdjustParams Params() const;

private:
    TimeParams m_params;
    NumberField m_velocity;
    NumberField m_transpose;
    NumberField m_delay;
    bool m_delayValid = true;
    NumberField m_loops;
    bool m_permanent = false;
};

}  // namespace kv
