/*
 * Keeps the import dialog's first-event time and interval as two tick fields, shown and typed in
 * the song's time format. The constructor seeds them from the remembered times, deriving the
 * interval through the timebase. Times() hands the edited pair back.
 */
#include "eventdialogs/sysimportform.h"

#include "song/timeedit.h"
#include "song/timetext.h"
#include "trackops/ticks.h"

namespace kv {

SysExImportForm::SysExImportForm(const SysExImportTimes& times, int32_t timebase, const TimeParams& p)
    : m_params(p)
{
    // Both fields get the same bounds before their values are set.
    for (NumberField& f : m_time)
        f.SetRange(0, kLastTick);
    m_time[kFirst].Set(times.first);
    m_time[kInterval].Set(times.Interval(timebase));
}

std::string SysExImportForm::TimeText(Which which) const
{
    return FormatTime(m_params, m_time[which].value, true);
}

bool SysExImportForm::SetTimeText(Which which, std::string_view text)
{
    // Blank text returns false and leaves the time unchanged.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return false;
    m_time[which].Set(ParseTime(m_params, text, true));
    return true;
}

size_t SysExImportForm::StepTime(Which which, std::string_view text, size_t caret, int32_t step)
{
    // The step works from the typed text and the caret position; the resulting tick is stored and
    // the new caret is returned to the caller.
    const TimeFieldStep s = StepTimeField(m_params, text, caret, step, true);
    m_time[which].Set(s.tick);
    return s.caret;
}

}  // namespace kv
