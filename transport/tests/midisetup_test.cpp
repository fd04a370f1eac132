// The MIDI set-up cores without an engine: the configuration string and the
// Configure pages, the Options pages, the reset strings and their page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memorysettings.h"
#include "settings/settings.h"
#include "song/timeconvert.h"
#include "transport/midiconfigure.h"
#include "transport/midilibrary.h"
#include "transport/midioptions.h"
#include "transport/resetpage.h"
#include "transport/resettable.h"

namespace kv {
namespace {

// --- the configuration string ---------------------------------------------------

// One-character names keep the keys readable: the key is the character code.
TEST(BuildConfigString, SyncOutputsAndInputsInTheirPlaces)
{
    // 500 characters, of which only the first 31 are summed: 31 × 65 = 2015.
    const std::string long500(500, 'A');
    struct Case {
        ConfiguredDevices devices;
        std::string made;
    };
    // The string is D, then the sync key, a comma and the output keys (0 when there are none),
    // then ";" and the input keys only when there are inputs. "\xC3\xA9" sums as -61 + -87 = -148,
    // which is written as the unsigned value.
    const Case cases[] = {
        {{"", {"A"}, {}}, "D0,65"},
        // No record inputs and no sync port: no ";" at all.
        {{"", {"A", "B"}, {}}, "D0,65,66"},
        {{"", {}, {}}, "D0,0"},
        {{"a", {"A"}, {"b", "c"}}, "D97,65;98,99"},
        {{"a", {}, {"a"}}, "D97,0;97"},
        // A name is summed over its first 31 characters: 31 x 65.
        {{"", {long500}, {}}, "D0,2015"},
        // Bytes above 127 count negative; the key is written unsigned.
        {{"", {"\xC3\xA9"}, {}}, "D0," + std::to_string(uint32_t(-61 - 87))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        EXPECT_EQ(BuildConfigString(c.devices), c.made);
    }
}

TEST(MidiConfigurePages, ConfiguredDevicesLeaveTheAvailableListsAndAddDeleteRenumber)
{
    using P = MidiConfigurePages;
    MidiConfigurePages pages({"a", "b", "c"}, {"A", "B", "C"}, {"c", {"B"}, {"a"}});
    EXPECT_EQ(pages.Available(P::kOutputPage), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(pages.Available(P::kInputPage), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(pages.SyncChoices(), (std::vector<std::string>{"<none>", "a", "b", "c"}));
    EXPECT_EQ(pages.SyncIndex(), 3);

    // Add takes an index into the available list: index 1 of {A, C} is C, which is appended after
    // B.
    ASSERT_TRUE(pages.Add(P::kOutputPage, 1));  // C
    EXPECT_EQ(pages.PortLines(P::kOutputPage), (std::vector<std::string>{"1: B", "2: C"}));
    ASSERT_TRUE(pages.Delete(P::kOutputPage, 0));  // B goes back, C becomes port 1
    EXPECT_EQ(pages.PortLines(P::kOutputPage), (std::vector<std::string>{"1: C"}));
    EXPECT_EQ(pages.Available(P::kOutputPage), (std::vector<std::string>{"A", "B"}));
    // Available is {A, B} again, so index 2 is out of range and refused, as is a negative Delete
    // index.
    EXPECT_FALSE(pages.Add(P::kOutputPage, 2));
    EXPECT_FALSE(pages.Delete(P::kInputPage, -1));

    ASSERT_TRUE(pages.Delete(P::kInputPage, 0));
    pages.SetSyncIndex(0);
    // With no sync and no inputs, only C's key 67 remains and no ";" is written.
    EXPECT_EQ(pages.ConfigString(), "D0,67");
    pages.SetSyncIndex(99);  // out of range: none
    EXPECT_EQ(pages.SyncIndex(), 0);
}

// A device the configuration names but the system no longer lists stays
// chosen, so that OK reports it rather than dropping it unseen.
TEST(MidiConfigurePages, AVanishedDeviceStaysChosen)
{
    // Neither gone device is listed by the system, yet both stay in the chosen set and in the sync
    // choices.
    MidiConfigurePages pages({"a"}, {"A"}, {"gone in", {"gone out"}, {}});
    EXPECT_EQ(pages.Ports(MidiConfigurePages::kOutputPage), (std::vector<std::string>{"gone out"}));
    EXPECT_EQ(pages.SyncChoices()[size_t(pages.SyncIndex())], "gone in");
    EXPECT_EQ(pages.Chosen().sync, "gone in");
}

// --- the Options pages ------------------------------------------------------------

TEST(StartTime, ReadAsBytesFromTheRightAndClampedToTheRate)
{
    struct Case {
        const char* typed;
        uint32_t rate;
        const char* shown;
    };
    // Numbers are taken from the right as frames, seconds, minutes and hours, each clamped to its
    // range. So 25:75:80.40 at 25 frames becomes 23:59:59.24, and 29 frames are kept only at 30
    // drop. In "99999999999:1" the 1 is the frames and the large number the seconds, clamped to
    // 59. "12x:7" stops at x, leaving 12 frames.
    const Case cases[] = {
        {"25:75:80.40", kSmpte25, "23:59:59.24"},
        {"5.10", kSmpte25, "0:00:05.10"},
        {"1:02:03.04", kSmpte30, "1:02:03.04"},
        {"0:00:00.29", kSmpte24, "0:00:00.23"},
        {"0:00:00.29", kSmpte30Drop, "0:00:00.29"},
        {"", kSmpte30, "0:00:00.00"},
        // A number beyond a byte is a full field, not a carry into the next.
        {"99999999999:1", kSmpte30, "0:00:59.01"},
        {"0:300.0", kSmpte30, "0:00:59.00"},
        // At most four numbers; anything else ends the text.
        {"1:2:3:4:5", kSmpte30, "1:02:03.04"},
        {"12x:7", kSmpte30, "0:00:00.12"},
        {":5", kSmpte30, "0:00:00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Compared through FormatStartTime, so parsing and formatting must agree.
        EXPECT_EQ(FormatStartTime(ParseStartTime(c.typed, c.rate)), c.shown);
    }
}

TEST(StartTime, AnotherTimeFormatClampsTheFrames)
{
    // t holds 29 frames. A slower rate lowers them to its last frame, 23 at 24 and 24 at 25, and
    // keeps the other fields.
    const uint32_t t = ParseStartTime("1:00:00.29", kSmpte30);
    EXPECT_EQ(FormatStartTime(ClampStartTime(t, kSmpte24)), "1:00:00.23");
    EXPECT_EQ(FormatStartTime(ClampStartTime(t, kSmpte25)), "1:00:00.24");
}

TEST(MidiOptionsForm, ClockTypesSetTheBoxesAsTheClockCommandsDo)
{
    struct Case {
        int32_t type;
        bool realTime, useSPP, autoStart, sendClk;
    };
    // Every box starts on, so each row shows what the choice switches off.
    const Case cases[] = {
        {0, false, false, false, true},
        {1, true, true, false, false},
        {2, false, false, true, true},
        {3, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MidiOptionsForm form;
        form.realTime = form.useSPP = form.autoStart = form.sendClk = form.sendRT = form.sendSPP = true;
        ChooseClockType(form, c.type);
        EXPECT_EQ(form.syncMode, c.type);
        EXPECT_EQ(form.realTime, c.realTime);
        EXPECT_EQ(form.useSPP, c.useSPP);
        EXPECT_EQ(form.autoStart, c.autoStart);
        EXPECT_EQ(form.sendClk, c.sendClk);
        EXPECT_EQ(form.sendRT, c.sendClk);
    }
}

TEST(MidiOptionsForm, ResetToDefaultsKeepsTheSmpteFieldsAndOkStoresTheRate)
{
    Settings settings;
    uint32_t offset = 0x60000300;  // 0:00:03.00 at 30 frames
    // Reading splits the packed offset into the start time and the rate code.
    MidiOptionsForm form = ReadMidiOptions(settings, offset);
    EXPECT_EQ(FormatStartTime(form.startTime), "0:00:03.00");
    EXPECT_EQ(form.rateCode, kSmpte30);
    form.freeWhl = form.sendSPP = true;
    form.chase = false;
    form.syncMode = 2;
    form.startTime = ParseStartTime("1:00:00.00", form.rateCode);
    // The advanced defaults switch freeWhl and sendSPP off, chase on and syncMode to 0, but leave
    // the start time alone.
    ResetAdvancedDefaults(form);
    EXPECT_FALSE(form.freeWhl || form.sendSPP);
    EXPECT_TRUE(form.chase);
    EXPECT_EQ(form.syncMode, 0);
    EXPECT_EQ(FormatStartTime(form.startTime), "1:00:00.00");

    form.rateCode = kSmpte25;
    form.timer = 7;
    // Apply packs 1:00:00.00 at 25 frames into the offset, giving (1<<29)|(1<<24), stores the
    // timer, and answers true because the offset changed.
    EXPECT_TRUE(ApplyMidiOptions(form, settings, offset));
    EXPECT_EQ(offset, (1u << 29) | (1u << 24));
    EXPECT_EQ(settings.timer, 7);
    EXPECT_FALSE(ApplyMidiOptions(form, settings, offset)) << "the same offset is no change";
}

// --- reset strings ---------------------------------------------------------------

TEST(ResetKey, BracketsBecomeRoundSoANameCannotOpenASection)
{
    // Brackets become parentheses, then " #" and the index are appended. An empty name still gives
    // a key.
    EXPECT_EQ(ResetKey("Synth [1]", 2), "Synth (1) #2");
    EXPECT_EQ(ResetKey("]x[", 0), ")x( #0");
    EXPECT_EQ(ResetKey("", 3), " #3");
}

TEST(ResetTable, StoredStringsOverTheDefaultsAndBack)
{
    MemorySettings store;
    const std::vector<uint8_t> odd = {0xB0, 0x7B};
    const std::vector<uint8_t> big(200, 0x90);
    // An empty binary value is a stored string of length 0, which takes the place of the default.
    store.WriteBinary(kProgramAppKey, kResetsSection, ResetKey("[A]", kResetChannelAuto), {});
    store.WriteBinary(kProgramAppKey, kResetsSection, ResetKey("[A]", kResetChannelManual), odd);
    store.WriteBinary(kProgramAppKey, kResetsSection, ResetKey("B", kResetSysExManual), big);
    // Another kind of value is no reset string: the default.
    store.WriteString(kProgramAppKey, kResetsSection, ResetKey("B", kResetChannelAuto), "B0 7B 00");
    ResetTable table;
    table.SetStore(&store);
    // Port names index the table by position: "[A]" is port 0 and "B" is port 1.
    table.Load({"[A]", "B"});
    EXPECT_TRUE(table.String(0, kResetChannelAuto).empty()) << "length 0 is no bytes";
    EXPECT_EQ(table.String(0, kResetChannelManual), odd);
    // A SysEx string with nothing stored is empty, which is its default here.
    EXPECT_TRUE(table.String(0, kResetSysExAuto).empty());
    EXPECT_EQ(table.String(1, kResetChannelAuto), DefaultChannelReset(true));
    EXPECT_EQ(table.String(1, kResetChannelManual), DefaultChannelReset(false));
    EXPECT_EQ(table.String(1, kResetSysExManual), big);
    EXPECT_TRUE(table.String(2, kResetChannelAuto).empty()) << "no such port";

    MemorySettings saved;
    // Saving into a fresh store and loading it back gives every one of the kResetStrings strings
    // of both ports unchanged.
    table.SetStore(&saved);
    table.Save();
    ResetTable again;
    again.SetStore(&saved);
    again.Load({"[A]", "B"});
    for (int index = 0; index < kResetStrings; ++index) {
        EXPECT_EQ(again.String(0, index), table.String(0, index));
        EXPECT_EQ(again.String(1, index), table.String(1, index));
    }
}

TEST(ParseResetText, HexPairsBlanksAndCommentsElseRefused)
{
    struct Case {
        const char* text;
        bool ok;
        std::vector<uint8_t> bytes;
    };
    // Pairs may run together or be spaced, and ";" starts a comment that runs to the end of the
    // line. One bad digit refuses the whole text.
    const Case cases[] = {
        {"B0 7B 00", true, {0xB0, 0x7B, 0x00}},
        {"b07b00", true, {0xB0, 0x7B, 0x00}},
        {"", true, {}},
        {"  ; nothing here\n", true, {}},
        {"F0 7E 7F 09 01 F7", true, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"B0 7G", false, {}},
        {"hello", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Prefilled, so the checks show that the parse replaces the bytes on success and empties
        // them on refusal.
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(ParseResetText(c.text, bytes), c.ok);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(ResetPageForm, KeepsEachChoicesTextsAndStoresNothingWhenOneIsNotHex)
{
    ResetTable table;
    table.Load({"A", "B"});
    ResetPageForm page(table);
    EXPECT_EQ(page.PortLines(), (std::vector<std::string>{"1: A", "2: B"}));
    // The page opens on port 0's automatic channel text. The manual default is the same text with
    // "90 00 00" added.
    EXPECT_EQ(page.ChannelText(), "B0 7B 00 B0 01 00 B0 79 00 B0 40 00 E0 00 40");
    page.SetChannelText("B0 7B 00");
    // Choose takes the port and whether the manual strings are meant. The edit made just before
    // stays with port 0's automatic choice.
    page.Choose(1, true);
    EXPECT_EQ(page.ChannelText(), "B0 7B 00 B0 01 00 B0 79 00 B0 40 00 E0 00 40 90 00 00");
    page.SetSysExText("F0 7E 7F 09 01 F7");
    page.Choose(0, true);
    page.SetChannelText("");
    // ResetToDefault refills only the chosen text, here port 0's manual channel string.
    page.ResetToDefault();
    EXPECT_EQ(page.ChannelText(), "B0 7B 00 B0 01 00 B0 79 00 B0 40 00 E0 00 40 90 00 00");
    page.SetChannelText("");
    page.Choose(0, false);
    EXPECT_EQ(page.ChannelText(), "B0 7B 00") << "the edit stayed with its choice";

    page.Choose(1, false);
    page.SetSysExText("F0 ZZ");
    // Apply names the first text that is not hex by port, manual flag and SysEx flag, and in that
    // case stores nothing at all.
    const std::optional<ResetPageForm::BadText> bad = page.Apply(table);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->port, 1);
    EXPECT_FALSE(bad->manual);
    EXPECT_TRUE(bad->sysex);
    EXPECT_EQ(table.String(0, kResetChannelAuto), DefaultChannelReset(true)) << "nothing stored";

    page.SetSysExText("");
    // With every text valid, Apply returns no BadText and stores each choice's text: the short
    // automatic edit, the emptied manual one, and port 1's manual SysEx.
    ASSERT_FALSE(page.Apply(table));
    EXPECT_EQ(table.String(0, kResetChannelAuto), (std::vector<uint8_t>{0xB0, 0x7B, 0x00}));
    EXPECT_TRUE(table.String(0, kResetChannelManual).empty());
    EXPECT_EQ(table.String(1, kResetSysExManual), (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
}

}  // namespace
}  // namespace kv
