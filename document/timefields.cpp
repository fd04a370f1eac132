// The main toolbar's time fields and the track selection routines.
#include <algorithm>

#include "document/mididoc.h"
#include "song/songtext.h"
#include "song/timeedit.h"
#include "song/timetext.h"

namespace kv {

// While playing, the value is dropped and only FromToChanged runs. Otherwise negative ticks become
// 0, and From and To stay ordered: with From 0 and To 480, committing From 960 also sets To to
// 960. Now returns after GoToTime, without FromToChanged.
void CMidiDoc::CommitTimeField(TimeField field, int32_t tick)
{
    if (m_playing) {
        FromToChanged();
        return;
    }
    tick = std::max<int32_t>(tick, 0);
    switch (field) {
        case TimeField::Now:
            m_now = tick;
            GoToTime(false, tick);
            return;
        case TimeField::From:
            m_song.from = tick;
            m_song.to = std::max(m_song.to, tick);
            break;
        case TimeField::To:
            m_song.to = tick;
            m_song.from = std::min(m_song.from, tick);
            break;
    }
    FromToChanged();
}

CMidiDoc::FieldStep CMidiDoc::StepTimeFieldText(const std::string& text, size_t caret, int32_t step)
{
    FieldStep result;
    // While playing, the result is returned as default-constructed, without stepping.
    if (m_playing)
        return result;
    const TimeFieldStep s = StepTimeField(TimeParamsOf(m_song, m_settings.middleC), text, caret, step, true);
    result.ok = true;
    result.text = s.text;
    result.caret = s.caret;
    result.tick = s.tick;
    return result;
}

bool CMidiDoc::ParseTimeFieldText(const std::string& text, int32_t& tick) const
{
    // Empty or blank text is refused, and tick is left unchanged.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return false;
    tick = ParseTime(TimeParamsOf(m_song, m_settings.middleC), text, true);
    return true;
}

std::string CMidiDoc::FormatTimeField(int32_t tick) const
{
    return FormatTime(TimeParamsOf(m_song, m_settings.middleC), tick, true);
}

int CMidiDoc::SelectedTrackCount(bool includeNext) const
{
    int n = 0;
    for (int i = 0; i < m_song.trackCount; ++i)
        n += m_song.tracks[i].trackSelected ? 1 : 0;
    // includeNext also counts the slot just past the last track, when that slot is within
    // kMaxTracks.
    if (includeNext && m_song.trackCount < kMaxTracks && m_song.tracks[m_song.trackCount].trackSelected)
        ++n;
    return n;
}

int CMidiDoc::NextSelectedTrack(int after) const
{
    // Any after below -1 is clamped, so the search starts at track 0.
    for (int i = std::max(after + 1, 0); i < m_song.trackCount; ++i)
        if (m_song.tracks[i].trackSelected)
            return i;
    return -1;
}

std::string CMidiDoc::SelectTrackEntry(int track) const
{
    if (!IsTrackIndex(track))
        return {};
    const Track& t = m_song.tracks[track];
    // A slot is shown as used when it is below trackCount and has events, a name or an instrument;
    // the name wins over the instrument, as in "3: Piano".
    const bool used = track < m_song.trackCount && (!t.IsEmpty() || !t.name.empty() || !t.instrument.empty());
    // Built whole: a fixed buffer would cut a long name inside a character.
    const std::string number = std::to_string(track) + ": ";
    if (used)
        return number + DisplayText(t.name.empty() ? t.instrument : t.name);
    return number + "<<Empty>>";
}

void CMidiDoc::ChooseTrack(int track)
{
    // The slot one past the last track is accepted. The second argument is true when the chosen
    // track is not selected yet.
    if (!IsTrackIndex(track) || track > m_song.trackCount)
        return;
    CurrentTrackChanged(track, m_song.tracks[track].trackSelected == 0);
}

}  // namespace kv
