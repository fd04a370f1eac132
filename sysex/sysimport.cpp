#include "sysex/sysimport.h"

#include <cstdio>
#include <limits>
#include <new>

#include "platform/messages.h"
#include "song/song.h"
#include "song/sorttrack.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "sysex/sysexscan.h"

namespace kv {
namespace {

template <typename... A>
void Show(Song& song, int number, const A&... a)
{
    if (song.messages)
        song.messages->ShowInfo(number, a...);
}

constexpr size_t kReadPiece = 32768;

}  // namespace

bool ReadSysExFile(Song& song, const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        Show(song, 303, path);
        return false;
    }
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        Show(song, 305);
        return false;
    }
    try {
        bytes.assign(size_t(length), 0);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        Show(song, 304);
        return false;
    }
    // A file that shrinks while it is read is a failed read, not a shorter
    // dump: what is missing would silently be zeros.
    for (size_t done = 0; done < bytes.size();) {
        const size_t piece = std::min(kReadPiece, bytes.size() - done);
        if (std::fread(bytes.data() + done, 1, piece, file) != piece) {
            std::fclose(file);
            bytes.clear();
            Show(song, 305);
            return false;
        }
        done += piece;
    }
    std::fclose(file);
    return true;
}

int32_t ImportSysEx(Song& song, int track, std::vector<uint8_t> bytes, int32_t first, int32_t interval)
{
    bytes.resize(FilterSysEx(bytes.data(), bytes.size()));
    size_t count = 0;
    for (uint8_t b : bytes)
        count += b == 0xF0;
    // The step opens first: a change outside one (even the room reserved)
    // would open an unrecorded step that this one then joins.
    BeginStep(song, "Import Sysex");
    Track& t = song.tracks[track];
    if (!LockNotes(song, track, true)) {
        EndStep(song);
        return -1;
    }
    const int64_t wanted = int64_t(t.eventCount) + int64_t(count);
    if (wanted > std::numeric_limits<int32_t>::max() || Reserve(song, track, int32_t(wanted)) != 0) {
        Unlock(song, track, false);
        EndStep(song);
        Show(song, 306);
        return -1;
    }
    int64_t time = first;
    int32_t imported = 0;
    bool full = false;
    ForEachSysEx(bytes.data(), bytes.size(), [&](const uint8_t* message, size_t length) {
        // The payload is what follows the 0xF0; times past the largest tick
        // stay at it rather than wrap to the song's start.
        const int32_t handle = full ? 0 : SubHeapAlloc(song, track, int32_t(length - 1));
        if (handle == 0) {
            full = true;
            return;
        }
        std::copy(message + 1, message + length, t.heap.Payload(handle));
        Event e;
        e.time = int32_t(std::min<int64_t>(time, std::numeric_limits<int32_t>::max()));
        e.status = 0xF0;
        e.data1 = 0xF0;
        e.value = handle;
        t.events[size_t(t.eventCount++)] = e;
        ++imported;
        time += interval;
    });
    if (full)
        Show(song, 306);
    SortTrackByTime(song, track);
    Unlock(song, track, true);
    EndStep(song);
    return imported;
}

}  // namespace kv
