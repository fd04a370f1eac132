#include "clipboard/trackclip.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "document/mididoc.h"
#include "files/filemessages.h"
#include "files/songfiles.h"
#include "platform/clipboard.h"
#include "platform/messages.h"
#include "song/song.h"
#include "song/undostep.h"

namespace kv {
namespace {

// The clipboard's tracks, read into a song of their own first: the reader
// may stop at any chunk, and the document's song must not change until the
// tracks are whole.
struct ScratchSong {
    Song song;
    WaveTable waves;
    SongFiles files{song, waves};

    ScratchSong(const Song& target, const FileSettings& settings)
    {
        song.messages = target.messages;
        song.channelSets = target.channelSets;
        song.timebase = target.timebase;
        // Chunks are numbered as they will be in the song, so the reader's
        // messages name the tracks the user will see.
        song.trackCount = target.trackCount;
        files.settings = settings;
    }
};

// Where the tracks go: the current track's place, but never before the
// conductor track; past the end they are appended.
int PastePlace(const Song& song)
{
    if (song.currentTrack >= song.trackCount)
        return song.trackCount;
    return std::max(song.currentTrack, song.trackCount > 0 ? 1 : 0);
}

// The song keeps its next-track row: at most 255 tracks in use.
constexpr int kMostTracks = kMaxTracks - 1;

}  // namespace

bool CopyTracks(CMidiDoc& doc, const std::vector<int>& set, Clipboard& clipboard)
{
    Song& song = doc.song();
    std::vector<int> tracks;
    for (int t : set)
        if (t >= 0 && t < song.trackCount)
            tracks.push_back(t);
    if (tracks.empty())
        return false;
    // The writer copies the selected tracks: the set stands in for the
    // selection while it writes.
    std::vector<int32_t> selection(size_t(song.trackCount));
    for (int i = 0; i < song.trackCount; ++i) {
        selection[size_t(i)] = song.tracks[i].trackSelected;
        song.tracks[i].trackSelected = 0;
    }
    for (int t : tracks)
        song.tracks[t].trackSelected = 1;
    std::vector<uint8_t> data;
    const bool written = WriteSong(doc.files(), true, false, &data) == 0;
    for (int i = 0; i < song.trackCount; ++i)
        song.tracks[i].trackSelected = selection[size_t(i)];
    if (!written)
        return false;  // the writer has shown 274
    if (!clipboard.Put(kMimeMidi, std::move(data))) {
        FileMessages messages(song);
        messages->ShowInfo(274);
        return false;
    }
    return true;
}

bool PasteTracks(CMidiDoc& doc, const Clipboard& clipboard)
{
    Song& song = doc.song();
    FileMessages messages(song);
    std::vector<uint8_t> data;
    if (!clipboard.Get(kMimeMidi, data)) {
        messages->ShowInfo(253);
        return false;
    }
    auto scratch = std::make_unique<ScratchSong>(song, doc.files().settings);
    const int first = song.trackCount;
    int count = 0;
    {
        WaitCursor wait(*messages);
        if (!ReadBlock(scratch->files, data, first))
            return false;  // the reader has said why
        count = scratch->song.trackCount - first;
    }
    if (count <= 0) {
        messages->ShowInfo(254);
        return false;
    }
    if (song.trackCount + count > kMostTracks) {
        if (song.trackCount >= kMostTracks) {
            messages->ShowInfo(254);
            return false;
        }
        if (messages->ShowWarning(259, kMostTracks, song.trackCount + count))
            return false;
        count = kMostTracks - song.trackCount;
    }

    const int place = PastePlace(song);
    const bool joined = doc.journal().StepOpen();
    BeginStep(song, "Paste Track");
    ++doc.notificationsOff;
    const bool inserted = InsertTracks(song, place, count);
    if (inserted)
        for (int k = 0; k < count; ++k)
            song.tracks[place + k] = std::move(scratch->song.tracks[first + k]);
    --doc.notificationsOff;
    // The step recorded the inserted tracks, so its end counts the change,
    // marks the song modified and arms the automatic save; forgetting it
    // afterwards is what makes the paste final.
    EndStep(song);
    if (!joined)
        DiscardUndo(song);
    SongLength(song);
    doc.SongReplaced(false);
    if (!inserted)
        messages->ShowInfo(254);
    return inserted;
}

}  // namespace kv
