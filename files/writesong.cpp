/*
 * Saves a song as a Standard MIDI File: to the document path, to the auto-save file, or into a
 * memory block for the clipboard. WriteSong packs every track first and gives up if any fails,
 * runs the user checks only for a document save, and compacts the waves. It then writes all tracks
 * with the wave table through an AtomicFile, or only the selected tracks without waves into a
 * buffer. A successful file write records the change count as saved; a document save also deletes
 * the auto-save file and clears the modified flag. OnSaveDocument sets the path for WriteSong and
 * puts the old one back when it fails.
 */
#include <vector>

#include "files/atomicfile.h"
#include "files/bytesink.h"
#include "files/compactwaves.h"
#include "files/filemessages.h"
#include "files/fileops.h"
#include "files/songfiles.h"
#include "files/tracklists.h"
#include "files/writesmf.h"
#include "platform/messages.h"
#include "song/pack.h"
#include "song/song.h"

namespace kv {
namespace {

// A track that cannot be packed has no stream: writing the file anyway
// would lose it, so the save fails instead.
bool PackAll(Song& song, Messages& messages)
{
    bool ok = true;
    // The loop stops at the first track for which Pack returns non-zero; the progress is reset to
    // 0 of 0 either way.
    for (int i = 0; i < song.trackCount && ok; ++i) {
        messages.SetProgress(i, song.trackCount);
        ok = Pack(song, i, true) == 0;
    }
    messages.SetProgress(0, 0);
    return ok;
}

// The checks before a document save; false when the user cancels.
bool CheckSong(const SongFiles& files, Messages& messages)
{
    const Song& song = files.song;
    const FileSettings& s = files.settings;
    if (s.warnFile) {
        const std::string tempos = TracksWithContent(song, kContentTempoTimeSig, true);
        // A yes answer cancels the save.
        if (!tempos.empty() && messages.AskYesNo(271, tempos))
            return false;
    }
    if (s.warnSysEx) {
        // These two checks only inform the user and never cancel.
        const std::string sysex = TracksWithContent(song, kContentSysEx, false);
        if (!sysex.empty())
            messages.ShowInfo(268, sysex);
    }
    if (s.warnKV) {
        const std::string own = TracksWithContent(song, kContentOwn, false);
        if (!own.empty())
            messages.ShowInfo(273, own);
    }
    // Asked only when warnFile is set and track zero has channel events; a yes answer cancels.
    return !(s.warnFile && TrackZeroHasChannelEvents(song) && messages.AskYesNo(272));
}

// Indices of all tracks, or only the selected ones: with tracks 0..2 and only 1 selected, the
// result is {1}.
std::vector<int> TracksToWrite(const Song& song, bool selectedOnly)
{
    std::vector<int> tracks;
    for (int i = 0; i < song.trackCount; ++i)
        if (!selectedOnly || song.tracks[i].trackSelected)
            tracks.push_back(i);
    return tracks;
}

bool WriteToFile(SongFiles& files, const std::string& path, bool backup)
{
    FileOps real;
    // Uses the file operations held by files when there are any, else a local FileOps.
    AtomicFile file(files.ops ? *files.ops : real);
    const std::vector<int> tracks = TracksToWrite(files.song, false);
    // Short-circuits: a failed open or write never reaches Commit, which is the only step given
    // the backup flag.
    return file.Open(path) && WriteSmf(file, files.song, tracks, &files.song.waves) && file.Commit(backup);
}

bool WriteToBlock(SongFiles& files, std::vector<uint8_t>& block)
{
    // Builds into a local buffer so that a failed write leaves block as it was.
    std::vector<uint8_t> data;
    data.reserve(1024);
    VectorSink sink(data);
    const std::vector<int> tracks = TracksToWrite(files.song, true);
    if (!WriteSmf(sink, files.song, tracks, nullptr))
        return false;
    block = std::move(data);
    return true;
}

}  // namespace

int WriteSong(SongFiles& files, bool toClipboard, bool autoSave, std::vector<uint8_t>* clipboard)
{
    SaveState& state = files.state;
    // An auto-save with nothing changed since the last save writes nothing and returns 1.
    if (autoSave && state.changeCount == state.savedChangeCount)
        return 1;
    Song& song = files.song;
    FileMessages messages(song);
    const bool documentSave = !toClipboard && !autoSave;
    const std::string& path = autoSave ? files.settings.autoSaveFile : state.documentPath;

    const bool packed = PackAll(song, *messages);
    // A cancelled check returns 1 without a failure message.
    if (packed && documentSave && !CheckSong(files, *messages))
        return 1;
    bool ok = packed;
    if (ok) {
        CompactWaves(song, *messages);
        WaitCursor wait(*messages);
        if (toClipboard)
            ok = clipboard && WriteToBlock(files, *clipboard);
        else
            ok = !path.empty() && WriteToFile(files, path, documentSave && files.settings.useBak);
    }
    if (!ok) {
        if (toClipboard)
            messages->ShowInfo(274);
        else
            messages->ShowInfo(275, path);
        return 1;
    }
    // A clipboard copy leaves the saved state untouched.
    if (toClipboard)
        return 0;
    if (documentSave) {
        if (!files.settings.autoSaveFile.empty()) {
            FileOps real;
            (files.ops ? *files.ops : real).Remove(files.settings.autoSaveFile);
        }
        state.modified = false;
    }
    // Recorded after document saves and auto-saves alike, so the next auto-save of an unchanged
    // song returns early.
    state.savedChangeCount = state.changeCount;
    return 0;
}

bool OnSaveDocument(SongFiles& files, const std::string& path)
{
    const std::string previous = files.state.documentPath;
    files.state.documentPath = path;
    // On failure the previous path is put back.
    if (WriteSong(files, false, false) != 0) {
        files.state.documentPath = previous;
        return false;
    }
    return true;
}

}  // namespace kv
