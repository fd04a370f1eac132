/*
 * Reads everything after a song file's header into the track table. ReadFile runs ReadHeader and
 * then ReadBody on one ReadContext. ReadBody sets song-wide values only for a load at track 0,
 * sets the track count to the header's, and hands over to ReadTracks. ReadTracks turns each chunk
 * into a stream and then Events, drops clipboard Wave events, rescales to the song's timebase, and
 * reads the wave chunk in place of the last announced track when an earlier track used waves.
 * Warnings follow unless the data came from the clipboard.
 */
#include <algorithm>
#include <cstdint>

#include "controls/scale.h"
#include "files/filemessages.h"
#include "files/readcontext.h"
#include "files/songfiles.h"
#include "files/tracklists.h"
#include "platform/messages.h"
#include "song/song.h"
#include "song/trackstore.h"

namespace kv {
namespace {

// A track's Events could not be built (too many for memory): it stays in
// the song, empty, so the tracks after it keep their numbers.
void EmptyTrack(ReadContext& ctx, int i)
{
    // BuildEvents on the reset track gives it an empty Event list; message 265 names the track.
    ctx.song.tracks[i].Reset(true);
    BuildEvents(ctx.song, i);
    ctx.messages.ShowInfo(265, i);
}

// Clipboard data carries no wave chunk, so its Wave events would name waves
// of another song.
void DropWaveEvents(Song& song, int i)
{
    Event* ev = LockNotes(song, i, false);
    // A track that cannot be locked keeps its Wave events.
    if (!ev)
        return;
    Track& track = song.tracks[i];
    // remove_if keeps the other Events in order, so they stay sorted. The new eventCount is the
    // bound, and the moved-over tail is never read.
    Event* end =
        std::remove_if(ev, ev + track.eventCount, [](const Event& e) { return e.Kind() == EventKind::Wave; });
    track.eventCount = int32_t(end - ev);
    Unlock(song, i, true);
}

int32_t ScaleTicks(int32_t ticks, int32_t to, int32_t from)
{
    // Negative times become 0 before the unsigned scaling, and the result is capped at kOpenEnd.
    const uint32_t scaled = ScaleUnsigned(uint32_t(std::max(ticks, 0)), uint32_t(to), uint32_t(from));
    return scaled > uint32_t(kOpenEnd) ? kOpenEnd : int32_t(scaled);
}

// Brings a merged or pasted track from the file's timebase to the song's.
// Scaling is monotonic, so the Events stay sorted.
void RescaleTrack(Song& song, int i, int32_t fileTimebase)
{
    Event* ev = LockNotes(song, i, false);
    if (!ev)
        return;
    const int32_t count = song.tracks[i].eventCount;
    for (int32_t k = 0; k < count; ++k) {
        Event& e = ev[k];
        e.time = ScaleTicks(e.time, song.timebase, fileTimebase);
        if (e.Kind() == EventKind::NoteOn)
            e.value = std::max(ScaleTicks(e.value, song.timebase, fileTimebase), 1);
    }
    Unlock(song, i, true);
}

void ReadTracks(ReadContext& ctx)
{
    Song& song = ctx.song;
    // trackCount was set to the header's end by ReadBody; every early stop lowers it.
    for (int i = ctx.first; i < song.trackCount; ++i) {
        // Progress counts only this file's tracks.
        ctx.messages.SetProgress(i - ctx.first, song.trackCount - ctx.first);
        // The wave chunk is read only at the last announced position, and only after an earlier
        // track of this file carried wave events; that slot is then no track.
        if (i == song.trackCount - 1 && ctx.fileHasWaves) {
            ReadWaveChunk(ctx);
            --song.trackCount;
            break;
        }
        const ChunkRead read = ReadTrackChunk(ctx, i);
        if (read == ChunkRead::End) {
            // Track i is not kept; the loop after this one resets it and any later slots.
            song.trackCount = i;
            break;
        }
        // Any nonzero result is a failure to build; the track is kept empty.
        if (BuildEvents(song, i) != 0)
            EmptyTrack(ctx, i);
        const Track& track = song.tracks[i];
        if (ctx.fromClipboard && (track.contentFlags & kContentWave))
            DropWaveEvents(song, i);
        // A load at track 0 took the file's timebase in ReadBody, so only merges and pastes with a
        // different one are rescaled.
        if (ctx.fileTimebase != song.timebase)
            RescaleTrack(song, i, ctx.fileTimebase);
        if (track.contentFlags & kContentWave)
            ctx.fileHasWaves = true;
        if (i == 0)
            SetCurrentTrack(song, 0);
        if (read == ChunkRead::Partial) {
            // The file ended in this track: it is kept, and nothing after it is read.
            song.trackCount = i + 1;
            break;
        }
    }
    // Tracks the header announced but the file did not hold stay empty.
    for (int i = song.trackCount; i < ctx.endTrack; ++i)
        song.tracks[i].Reset(true);
    // Clears the progress display.
    ctx.messages.SetProgress(0, 0);
}

void ShowLoadWarnings(ReadContext& ctx)
{
    const Song& song = ctx.song;
    const FileSettings& s = ctx.files.settings;
    // With warnFile: 267 for channel events in track 0, 266 listing tempo and time-signature
    // tracks, and 276 listing key-signature tracks.
    if (s.warnFile && TrackZeroHasChannelEvents(song))
        ctx.messages.ShowInfo(267);
    if (s.warnFile) {
        const std::string tempos = TracksWithContent(song, kContentTempoTimeSig, true);
        if (!tempos.empty())
            ctx.messages.ShowInfo(266, tempos);
        const std::string keys = TracksWithContent(song, kContentKeySig, true);
        if (!keys.empty())
            ctx.messages.ShowInfo(276, keys);
    }
    if (s.warnSysEx) {
        // Tracks with SysEx are listed under message 268, controlled separately by warnSysEx.
        const std::string sysex = TracksWithContent(song, kContentSysEx, false);
        if (!sysex.empty())
            ctx.messages.ShowInfo(268, sysex);
    }
}

}  // namespace

void ReadBody(ReadContext& ctx)
{
    Song& song = ctx.song;
    // The header's format is kept on the files object after the context is gone.
    ctx.files.fileFormat = ctx.fileFormat;
    // Only a load at track 0 replaces timebase, wave lead and play range; wavePrep 2 at 120 per
    // beat gives a lead of 240 ticks.
    if (ctx.first == 0) {
        song.timebase = ctx.fileTimebase;
        song.waveLead = ctx.files.settings.wavePrep * ctx.fileTimebase;
        song.from = 0;
        song.to = kOpenEnd;
    }
    // The header's count bounds ReadTracks, which lowers it if the file holds less.
    song.trackCount = ctx.endTrack;
    ReadTracks(ctx);
    if (!ctx.fromClipboard)
        ShowLoadWarnings(ctx);
}

bool ReadFile(SongFiles& files, ByteSource& in, int first, bool fromClipboard)
{
    FileMessages messages(files.song);
    ReadContext ctx{files, files.song, *messages, in};
    // The start is clamped into 0 to kMaxTracks, so -5 loads at track 0.
    ctx.first = std::clamp(first, 0, kMaxTracks);
    ctx.fromClipboard = fromClipboard;
    // A refused header returns before ReadBody, so no track is touched.
    if (!ReadHeader(ctx))
        return false;
    ReadBody(ctx);
    return true;
}

}  // namespace kv
