/*
 * Narrows a 64-bit event count for the track storage's Reserve, refusing counts outside
 * 0..INT32_MAX.
 */
#include "trackops/trackroom.h"

#include <limits>

#include "song/trackstore.h"

namespace kv {

bool ReserveRoom(Song& song, int track, int64_t events)
{
    if (events < 0 || events > std::numeric_limits<int32_t>::max())
        return false;
    return Reserve(song, track, int32_t(events)) == 0;
}

}  // namespace kv
