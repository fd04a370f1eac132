/*
 * Writes test songs with the default song's writer.
 */
#include "document/tests/docfixture.h"

#include "document/defaultsong.h"

namespace kv::test {

bool WriteSongFile(const std::string& path, int timebase)
{
    return WriteDefaultSong(path, timebase);
}

}  // namespace kv::test
