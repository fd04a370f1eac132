#include <gtest/gtest.h>

#include "transport/patchwarning.h"

namespace kv {
namespace {

TEST(PatchWarning, ListsTheProgramsWhoseLoadedChannelsDiffer)
{
    uint16_t table[512] = {};
    table[5] = table[128 + 5] = 0x0001;  // loaded on its channel
    table[7] = 0x0003;                   // one of two channels loaded
    table[128 + 7] = 0x0001;
    table[127] = 0x8000;       // nothing loaded
    table[256 + 36] = 0x0200;  // drum keys are not listed
    EXPECT_EQ(UncachedPrograms(table, 1), " 8 128");
    EXPECT_EQ(UncachedPrograms(table, 0), " 7 127");
}

}  // namespace
}  // namespace kv
