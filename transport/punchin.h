#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CMidiDoc;
struct Song;

// "MIDI Punch In": the punch-in and punch-out times (the song's From and
// To) and which tracks are punched.
struct PunchInForm {
    int32_t punchIn = 0;
    int32_t punchOut = 0;
    int32_t lastTick = 0;              // both times range 0..lastTick (the last tick of measure 9999)
    std::vector<bool> punched;         // one per track, in track order
    std::vector<std::string> entries;  // the list's "%d: %s" texts

    // From and To clamped to the range, each track's punchFlag.
    static PunchInForm FromSong(const Song& song);
    void SetPunchIn(int32_t tick);
    void SetPunchOut(int32_t tick);
    // OK is enabled only while punch in comes before punch out.
    bool OkEnabled() const { return punchIn < punchOut; }
};

// OK: From, To and every track's punchFlag from the form, and the views
// told that From, To and the tracks changed. False (nothing changed) when
// OK is not enabled or the form no longer fits the song.
bool ApplyPunchIn(CMidiDoc& doc, const PunchInForm& form);

}  // namespace kv
