// The dump requests and the librarian's settings in the settings store.
#include <gtest/gtest.h>

#include "platform/memorysettings.h"
#include "platform/settingsstore.h"
#include "sysex/sysexrequests.h"

namespace kv {
namespace {

TEST(SysExRequests, MissingListIsRebuiltFromTheBuiltIns)
{
    MemorySettings store;
    // Reading an empty store yields the 22 built-ins and writes them back: the count under
    // NumSysExec and the 22nd request under Send022.
    const std::vector<SysExRequest> list = ReadSysExRequests(store);
    ASSERT_EQ(list.size(), 22u);
    EXPECT_EQ(list[0].title, "MT-32 Patch Memory");
    EXPECT_EQ(list[0].bytes.size(), 13u);
    EXPECT_EQ(list[21].title, "FM MIDI Synth All Banks");
    EXPECT_EQ(store.GetInt(kProgramAppKey, "SysExecs", "NumSysExec", 0), 22);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(store.GetBinary(kProgramAppKey, "SysExecs", "Send022", stored));
    EXPECT_EQ(stored, list[21].bytes);
}

TEST(SysExRequests, EntriesTheDialogCannotHoldAreLeftOut)
{
    MemorySettings store;
    // The 200-byte request and the 40-character title exceed what the dialog holds, so reading
    // skips both and keeps the rest in order.
    WriteSysExRequests(store, {{"Short", {0xF0, 1, 0xF7}},
                               {"Long", std::vector<uint8_t>(200, 1)},
                               {std::string(40, 'x'), {0xF0, 0xF7}},
                               {"Kept", {0xF0, 2, 0xF7}}});
    const std::vector<SysExRequest> list = ReadSysExRequests(store);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "Short");
    EXPECT_EQ(list[1].title, "Kept");
}

TEST(SysExSettings, DefaultsAndRanges)
{
    MemorySettings store;
    SysExSettings s = ReadSysExSettings(store);
    EXPECT_EQ(s.sizeK, 64);
    EXPECT_EQ(s.delayMs, 100);
    EXPECT_EQ(s.extension, "SYX");
    // Out-of-range stored values: the delay is clamped to 1000, the extension cut to three
    // characters, and the buffer size returned as stored.
    store.WriteInt(kProgramAppKey, "Editor", "SXDelay", 5000);
    store.WriteString(kProgramAppKey, "Editor", "SXExt", "SYSX");
    store.WriteInt(kProgramAppKey, "Editor", "SysExSize", 5000);
    s = ReadSysExSettings(store);
    EXPECT_EQ(s.delayMs, 1000);
    EXPECT_EQ(s.extension, "SYS");
    EXPECT_EQ(s.sizeK, 5000);  // left for the librarian to refuse with 289
}

}  // namespace
}  // namespace kv
