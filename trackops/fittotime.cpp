#include "trackops/fittotime.h"

#include <algorithm>
#include <cstdint>

#include "controls/scale.h"
#include "song/song.h"
#include "song/timeconvert.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv {

uint32_t SongLengthMs(Song& song)
{
    return TickToMs(song.tempoMap, song.timebase, SongLength(song));
}

int32_t FitTempo(int32_t value, uint32_t lengthMs, uint32_t targetMs)
{
    // Unsigned: a quotient past 32 bits comes back as all ones, which the
    // clamp turns into the fastest tempo rather than a negative one.
    const uint32_t v = ScaleUnsigned(uint32_t(std::max(value, 0)), lengthMs, targetMs);
    return int32_t(std::clamp<uint32_t>(v, kFitSlowestTempo, kFitFastestTempo));
}

bool FitToTime(Song& song, uint32_t targetMs)
{
    const uint32_t lengthMs = SongLengthMs(song);
    if (targetMs == 0 || targetMs == lengthMs || song.trackCount < 1)
        return false;
    // Only a conductor with Tempo events is locked for the step, so a song
    // without them gets no undo step and no modified mark.
    const Event* first = LockNotes(song, 0, false);
    if (!first)
        return false;
    const Track& conductor = song.tracks[0];
    bool any = false;
    for (int32_t i = 0; i < conductor.eventCount && !any; ++i)
        any = first[i].Kind() == EventKind::Tempo;
    Unlock(song, 0, false);
    if (!any)
        return false;
    UndoStep step(song, "Fit To Time");
    if (!LockNotes(song, 0, true))
        return false;
    Track& t = song.tracks[0];
    for (int32_t i = 0; i < t.eventCount; ++i) {
        Event& e = t.events[size_t(i)];
        if (e.Kind() == EventKind::Tempo)
            e.SetTempo(FitTempo(e.TempoBpm100(), lengthMs, targetMs));
    }
    Unlock(song, 0, true);
    return true;
}

uint32_t ParseClockText(std::string_view text)
{
    constexpr uint64_t kMost = 0xFFFFFFFFu;
    // Both stay at most kMost x 1000 + 9, far inside 64 bits.
    uint64_t value = 0;
    uint64_t group = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            group = std::min(group * 10 + uint64_t(c - '0'), kMost);
        else if (c == ':' || c == '.') {
            value = std::min((value + group) * (c == ':' ? 60 : 1000), kMost);
            group = 0;
        }
    }
    return uint32_t(std::min(value + group, kMost));
}

}  // namespace kv
