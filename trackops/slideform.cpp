/*
 * Holds the field state of the Track Slide and Track Adjustments dialogs as NumberFields with
 * ranges. It converts text through the TimeParams copied in at construction. SlideForm's two times
 * both start at the song's From time. AdjustForm starts from the current track's adjustments. It
 * tracks whether the typed delay text parsed, and CanAccept depends on that.
 */
#include "trackops/slideform.h"

#include "song/song.h"
#include "song/timeedit.h"
#include "song/timetext.h"
#include "trackops/adjustments.h"
#include "trackops/ticks.h"

namespace kv {

SlideForm::SlideForm(const Song& song, const TimeParams& p) : m_params(p)
{
    for (NumberField& f : m_time) {
        f.SetRange(0, kLastTick);
        f.Set(song.from);
    }
}

std::string SlideForm::TimeText(Which which) const
{
    return FormatTime(m_params, m_time[which].value, true);
}

bool SlideForm::SetTimeText(Which which, std::string_view text)
{
    // Only text made of spaces and tabs is refused. Any other text is handed to ParseTime and
    // stored, so the field changes.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return false;
    m_time[which].Set(ParseTime(m_params, text, true));
    return true;
}

size_t SlideForm::StepTime(Which which, std::string_view text, size_t caret, int32_t step)
{
    const TimeFieldStep s = StepTimeField(m_params, text, caret, step, true);
    // The stepped tick replaces the field value. The caller puts the caret at the returned
    // position in the re-formatted text.
    m_time[which].Set(s.tick);
    return s.caret;
}

AdjustForm::AdjustForm(const Song& song, const TimeParams& p, int currentTrack) : m_params(p)
{
    const AdjustParams start = TrackAdjustments(song, currentTrack);
    m_velocity.SetRange(-127, 127);
    m_velocity.Set(start.velocity);
    m_transpose.SetRange(-127, 127);
    m_transpose.Set(start.transpose);
    m_delay.SetRange(0, kLastTick);
    m_delay.Set(start.delay);
    m_loops.SetRange(1, 999);
    m_loops.Set(start.loops);
}

void AdjustForm::SetDelay(int64_t ticks)
{
    m_delay.Set(ticks);
    m_delayValid = true;
}

std::string AdjustForm::DelayText() const
{
    return FormatLengthText(m_params, m_delay.value);
}

bool AdjustForm::SetDelayText(std::string_view text)
{
    const std::optional<int64_t> ticks = ParseLengthText(m_params, text);
    // Unparsable text keeps the previous delay value but clears the valid flag, so CanAccept stays
    // false until a good text or a SetDelay arrives.
    m_delayValid = ticks.has_value();
    if (ticks)
        m_delay.Set(*ticks);
    return m_delayValid;
}

size_t AdjustForm::StepDelay(std::string_view text, size_t caret, int32_t step)
{
    // SetDelayText runs here for its side effect too. Text that parses is stepped as typed.
    // Otherwise the step applies to the formatted held delay, so the caret indexes that string
    // instead.
    const std::string shown = SetDelayText(text) ? std::string(text) : DelayText();
    const TimeFieldStep s = StepTimeField(m_params, shown, caret, step, false);
    // Goes through SetDelay so that stepping always marks the delay valid again.
    SetDelay(s.tick);
    return s.caret;
}

AdjustParams AdjustForm::Params() const
{
    AdjustParams p;
    p.velocity = m_velocity.value;
    p.transpose = m_transpose.value;
    p.delay = m_delay.value;
    p.loops = m_loops.value;
    p.permanent = m_permanent;
    return p;
}

}  // namespace kv
