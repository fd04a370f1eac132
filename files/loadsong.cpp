/*
 * Loads a song file, merges one after the song's tracks, loads the default song, or reads a
 * clipboard block, all through ReadFile or its two halves. OpenSongFile reads only the header and
 * keeps its values in OpenedSong with the source still open. LoadOpenedSong then resets the song
 * and reads the body, so the song is reset only once a header has been accepted. LoadFile shifts a
 * merged file's Wave events past the waves the song already had, and MergeSong truncates tracks
 * and waves again when the merge fails.
 */
#include <span>

#include "files/bytesource.h"
#include "files/filemessages.h"
#include "files/readcontext.h"
#include "files/songfiles.h"
#include "platform/messages.h"
#include "song/pack.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv {
namespace {

void ResetAll(SongFiles& files)
{
    // The reset uses the file settings' time format and wave preparation.
    ResetSong(files.song, SongResetSettings{files.settings.timeFormat, files.settings.wavePrep});
}

// "FastPlay": every track packed now, so that Play need not pack.
void PackAll(Song& song, Messages& messages)
{
    for (int i = 0; i < song.trackCount; ++i) {
        // Progress counts tracks; SetProgress(0, 0) afterwards clears it.
        messages.SetProgress(i, song.trackCount);
        Pack(song, i, false);
    }
    messages.SetProgress(0, 0);
}

// A merged file numbers its waves from 0, but its waves were appended after
// the song's own: its Wave events must follow them, or they would play the
// song's waves instead.
void ShiftMergedWaves(Song& song, int first, int32_t shift)
{
    // Only tracks from first, the merged file's own, are shifted.
    for (int i = first; i < song.trackCount; ++i) {
        if (!(song.tracks[i].contentFlags & kContentWave))
            continue;
        Event* ev = LockNotes(song, i, false);
        // A track whose Events cannot be locked keeps its unshifted wave numbers.
        if (!ev)
            continue;
        for (int32_t k = 0; k < song.tracks[i].eventCount; ++k)
            if (ev[k].Kind() == EventKind::Wave)
                ev[k].value += shift;
        Unlock(song, i, true);
    }
}

}  // namespace

bool LoadFile(SongFiles& files, const std::string& path, int first)
{
    FileMessages messages(files.song);
    FileSource in;
    if (!in.Open(path)) {
        // Message 269 names the path that could not be opened.
        messages->ShowInfo(269, path);
        return false;
    }
    WaitCursor wait(*messages);
    // Counted before the read, so growth of the table shows that the file added waves.
    const int32_t wavesBefore = files.song.waves.Count();
    if (!ReadFile(files, in, first, false))
        return false;
    // Only a merge (first > 0) into a song that already had waves, and that gained more, needs the
    // shift; with no earlier waves the file's numbers already match.
    if (first > 0 && wavesBefore > 0 && files.song.waves.Count() > wavesBefore)
        ShiftMergedWaves(files.song, first, wavesBefore);
    if (files.settings.fastPlay)
        PackAll(files.song, *messages);
    return true;
}

bool OpenSongFile(SongFiles& files, const std::string& path, OpenedSong& opened)
{
    FileMessages messages(files.song);
    // Kept so that the second half can make it the document path.
    opened.path = path;
    if (!opened.in.Open(path)) {
        messages->ShowInfo(269, path);
        return false;
    }
    ReadContext ctx{files, files.song, *messages, opened.in};
    if (!ReadHeader(ctx)) {
        // The source stays open only on success; LoadOpenedSong closes it.
        opened.in.Close();
        return false;
    }
    // The second half builds a new ReadContext, so the header's values travel in OpenedSong.
    opened.tracks = ctx.endTrack;
    opened.timebase = ctx.fileTimebase;
    opened.format = ctx.fileFormat;
    return true;
}

// Loads and merges replace or append whole tracks: they run in steps that
// record nothing, so Edit Undo never half-restores a song across files.
void LoadOpenedSong(SongFiles& files, OpenedSong& opened)
{
    UndoStep step(files.song, "Load Song", true);
    // The first change to the song, made only after the header was accepted.
    ResetAll(files);
    // An opened song has the settings record its file gives, else zeros.
    files.song.documentRecord = {};
    files.state.documentPath = opened.path;
    FileMessages messages(files.song);
    WaitCursor wait(*messages);
    ReadContext ctx{files, files.song, *messages, opened.in};
    ctx.endTrack = opened.tracks;
    ctx.fileTimebase = opened.timebase;
    ctx.fileFormat = opened.format;
    ReadBody(ctx);
    opened.in.Close();
    if (files.settings.fastPlay)
        PackAll(files.song, *messages);
    // A freshly loaded song matches its file.
    files.state.modified = false;
}

bool LoadSong(SongFiles& files, const std::string& path)
{
    OpenedSong opened;
    if (!OpenSongFile(files, path, opened))
        return false;
    LoadOpenedSong(files, opened);
    return true;
}

bool MergeSong(SongFiles& files, const std::string& path)
{
    Song& song = files.song;
    UndoStep step(song, "Merge Song", true);
    // Merged tracks are appended after the current last track.
    const int start = song.trackCount;
    const size_t wavesBefore = song.waves.waves.size();
    if (!LoadFile(files, path, start)) {
        // ReadBody may already have raised trackCount to the header's count, so every slot past
        // start is reset, and the wave table is cut back to its old size.
        for (int i = start; i < kMaxTracks; ++i)
            song.tracks[i].Reset(true);
        song.trackCount = start;
        song.waves.waves.resize(wavesBefore);
        return false;
    }
    // A successful merge changes the document.
    files.state.modified = true;
    return true;
}

bool LoadDefaultSong(SongFiles& files)
{
    UndoStep step(files.song, "Load Default Song", true);
    // Reset before anything else, so a missing or failing default file leaves an empty song.
    ResetAll(files);
    FileSource in;
    // An unset or unopenable default file fails without a message.
    if (files.settings.defaultSongFile.empty() || !in.Open(files.settings.defaultSongFile))
        return false;
    if (!ReadFile(files, in, 0, false)) {
        // Reset again so that a partly read default file does not remain.
        ResetAll(files);
        return false;
    }
    files.state.modified = false;
    return true;
}

bool ReadBlock(SongFiles& files, std::span<const uint8_t> block, int first)
{
    // A null block gets message 270. An empty block with data still goes to ReadFile, whose header
    // read then fails with message 256.
    if (!block.data()) {
        FileMessages messages(files.song);
        messages->ShowInfo(270);
        return false;
    }
    MemorySource in(block);
    // true marks clipboard data: its Wave events are dropped and no load warnings are shown.
    return ReadFile(files, in, first, true);
}

}  // namespace kv
