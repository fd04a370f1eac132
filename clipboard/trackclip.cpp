#include "clipboard/trackclip.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "document/mididoc.h"
#include "files/bytesink.h"
#include "files/compactwaves.h"
#include "files/filemessages.h"
#include "files/songfiles.h"
#include "files/writesmf.h"
#include "platform/clipboard.h"
#include "platform/messages.h"
#include "song/pack.h"
#include "song/song.h"
#include "song/undostep.h"

namespace kv {
namespace {

// The clipboard's tracks, read into a song of their own first: the reader
// may stop at any chunk, and the document's song must not change until the
// tracks are whole.
struct ScratchSong {
    Song song;
    SongFiles files{song};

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

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kSmfHeaderBytes = kChunkHeaderBytes + 6;

// Where the tracks go: the current track's place, but never before the
// conductor track; past the end they are appended.
int PastePlace(const Song& song)
{
    if (song.currentTrack >= song.trackCount)
        return song.trackCount;
    return std::max(song.currentTrack, song.trackCount > 0 ? 1 : 0);
}

// The song writer's clipboard path (WriteSong to the clipboard: every track
// packed and renumbered, the waves compacted, then the file without its wave
// chunk) with the block sized once. Once the tracks are packed the size of
// the file is known; grown chunk by chunk, the block of a large song would
// be copied again for every track.
bool WriteTracks(CMidiDoc& doc, const std::vector<int>& tracks, Messages& messages,
                 std::vector<uint8_t>& data)
{
    Song& song = doc.song();
    bool packed = true;
    for (int i = 0; i < song.trackCount && packed; ++i) {
        messages.SetProgress(i, song.trackCount);
        packed = Pack(song, i, true) == 0;
    }
    messages.SetProgress(0, 0);
    if (!packed)
        return false;
    CompactWaves(song, messages);
    WaitCursor wait(messages);
    size_t size = kSmfHeaderBytes;
    for (int t : tracks)
        size += kChunkHeaderBytes + size_t(song.tracks[t].streamSize);
    try {
        data.reserve(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    VectorSink sink(data);
    return WriteSmf(sink, song, tracks, nullptr);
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
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    if (tracks.empty())
        return false;
    FileMessages messages(song);
    std::vector<uint8_t> data;
    if (!WriteTracks(doc, tracks, *messages, data) || !clipboard.Put(kMimeMidi, std::move(data))) {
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
