/*
 * Builds the Punch In dialog's form from a song and writes it back. FromSong clamps From, To and
 * the track count into range and copies each track's punch flag and list text, and the setters
 * keep later edits within 0..lastTick. ApplyPunchIn checks that the form still fits the song
 * before it stores From, To and the changed flags and tells the document.
 */
#include "transport/punchin.h"

#include <algorithm>

#include "document/mididoc.h"
#include "song/scan.h"
#include "song/song.h"

namespace kv {

PunchInForm PunchInForm::FromSong(const Song& song)
{
    PunchInForm form;
    // A song whose last tick comes out negative still gets the range 0..0, so a From of -5 becomes
    // 0.
    form.lastTick = std::max(LastTickOfSong(song), int32_t(0));
    form.punchIn = std::clamp(song.from, int32_t(0), form.lastTick);
    form.punchOut = std::clamp(song.to, int32_t(0), form.lastTick);
    const int count = std::clamp(song.trackCount, 0, kMaxTracks);
    for (int i = 0; i < count; ++i) {
        const Track& t = song.tracks[i];
        form.punched.push_back(t.punchFlag != 0);
        form.entries.push_back(std::to_string(i) + ": " + t.name);
    }
    return form;
}

void PunchInForm::SetPunchIn(int32_t tick)
{
    punchIn = std::clamp(tick, int32_t(0), lastTick);
}

void PunchInForm::SetPunchOut(int32_t tick)
{
    punchOut = std::clamp(tick, int32_t(0), lastTick);
}

bool ApplyPunchIn(CMidiDoc& doc, const PunchInForm& form)
{
    Song& song = doc.song();
    if (!form.OkEnabled() || form.punchIn < 0 || form.punchOut > form.lastTick ||
        form.punched.size() != size_t(std::clamp(song.trackCount, 0, kMaxTracks)))
        return false;
    song.from = form.punchIn;
    song.to = form.punchOut;
    // The views hear of From and To before any track; after that, only tracks whose flag actually
    // differs are notified.
    doc.FromToChanged();
    for (size_t i = 0; i < form.punched.size(); ++i) {
        Track& t = song.tracks[i];
        const int32_t flag = form.punched[i] ? 1 : 0;
        if (t.punchFlag == flag)
            continue;
        t.punchFlag = flag;
        doc.TrackUpdated(int(i));
    }
    return true;
}

}  // namespace kv
