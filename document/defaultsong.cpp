/*
 * Builds the shipped default song in memory and writes it as a song file. BuildDefaultSong resets
 * the song, creates track 0, then fills tracks 1 to 16 from kTracks, each with a name and a single
 * program change on its own channel. WriteDefaultSong runs it on a fresh Song and hands that to
 * the song file writer with backup files and the warnKV warning turned off.
 */
#include "document/defaultsong.h"

#include <array>

#include "files/songfiles.h"
#include "song/eventops.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/trackstore.h"

namespace kv {
namespace {

// One kTracks entry: the track's name and the program its opening program change selects.
struct DefaultTrack {
    const char* name;
    int program;  // General MIDI program, counted from 0
};

// Channel n + 1 for entry n; channel 10 is the General MIDI drum channel.
constexpr std::array<DefaultTrack, 16> kTracks = {{
    {"Piano", 0},
    {"Bass", 33},
    {"Guitar", 25},
    {"Strings", 48},
    {"Brass", 61},
    {"Organ", 16},
    {"Lead", 80},
    {"Pad", 88},
    {"Choir", 52},
    {"Drums", 0},
    {"Electric Piano", 4},
    {"Vibraphone", 11},
    {"Flute", 73},
    {"Saxophone", 65},
    {"Nylon Guitar", 24},
    {"Synth Bass", 38},
}};

}  // namespace

bool BuildDefaultSong(Song& song)
{
    ResetSong(song);
    if (!CreateTrackZero(song))
        return false;
    // Channel n (0 to 15) fills track n + 1, because track 0 already exists; for example, channel
    // 9 fills track 10 with "Drums".
    for (int channel = 0; channel < 16; ++channel) {
        const int track = channel + 1;
        if (!LockNotes(song, track, false))
            return false;
        Unlock(song, track, false);
        if (Reserve(song, track, 1) != 0)
            return false;
        Event program;
        program.status = uint8_t(uint8_t(EventKind::PgmChg) | channel);
        program.data1 = uint8_t(kTracks[size_t(channel)].program);
        // A bank below 0 counts as no bank, so PlayedIndex counts this change as one event rather
        // than three.
        program.SetBank(-1);
        song.tracks[track].name = kTracks[size_t(channel)].name;
        if (InsertEvent(song, track, program, -1, false) < 0)
            return false;
        TrackChanged(song, track, true);
    }
    song.currentTrack = 1;
    // Succeeds only when exactly 17 tracks exist: track 0 plus the sixteen just built.
    return song.trackCount == 17;
}

bool WriteDefaultSong(const std::string& path, int timebase)
{
    Song song;
    if (!BuildDefaultSong(song))
        return false;
    if (timebase != 0)
        song.timebase = timebase;
    SongFiles files{song, {}, {}, nullptr, -1};
    files.settings.useBak = false;
    files.settings.warnKV = false;
    files.state.documentPath = path;
    return WriteSong(files, false, false) == 0;
}

}  // namespace kv
