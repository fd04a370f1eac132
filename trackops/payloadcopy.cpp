#include "trackops/payloadcopy.h"

#include <cstring>
#include <new>
#include <vector>

#include "song/song.h"
#include "song/trackstore.h"

namespace kv {

int32_t CopyPayload(Song& song, int from, int to, int32_t handle)
{
    const SubHeap& source = song.tracks[from].heap;
    if (handle == 0 || !source.IsLive(handle))
        return 0;
    const int32_t size = source.PayloadSize(handle);
    // Allocating in the same heap may move its blocks: the bytes go aside
    // first.
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(source.Payload(handle), source.Payload(handle) + size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int32_t copy = SubHeapAlloc(song, to, size);
    if (copy != 0 && size > 0)
        std::memcpy(song.tracks[to].heap.Payload(copy), bytes.data(), size_t(size));
    return copy;
}

}  // namespace kv
