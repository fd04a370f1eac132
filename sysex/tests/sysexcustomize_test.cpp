// The Customize dialog's commit rules.
#include <gtest/gtest.h>

#include "platform/memorysettings.h"
#include "platform/settingsstore.h"
#include "sysex/sysexcustomize.h"

namespace kv {
namespace {

using Fault = SysExCustomize::Fault;

// Two entries, A and B, and a port count of 4; entry 0 is chosen at start.
SysExCustomize Make()
{
    return SysExCustomize({{"A", {0xF0, 1, 0xF7}}, {"B", {0xF0, 2, 0xF7}}}, SysExSettings{}, 4);
}

TEST(SysExCustomize, AFaultyEditKeepsItsEntryAndNamesTheField)
{
    struct Case {
        const char* title;
        const char* sysEx;
        Fault fault;
    };
    const Case cases[] = {
        {"A2", "F0 03 F7", Fault::None},
        {"", "F0 03 F7", Fault::Title},
        {"A2", "", Fault::SysEx},
        {"", "F0 4G", Fault::SysEx},  // the Sys Ex field is looked at first
        {"A2", "; a comment only", Fault::SysEx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sysEx);
        // Each case uses a fresh form, so Choose(1) moves from entry 0 only when the edit commits.
        SysExCustomize form = Make();
        form.SetTitle(c.title);
        form.SetSysExText(c.sysEx);
        EXPECT_EQ(form.Choose(1), c.fault);
        // On a fault Chosen stays 0, keeping the faulty entry in place.
        EXPECT_EQ(form.Chosen(), c.fault == Fault::None ? 1 : 0);
    }
    SysExCustomize form = Make();
    form.SetTitle("A2");
    form.SetSysExText("F0 03 F7");
    ASSERT_EQ(form.Choose(1), Fault::None);
    // A row joins the title and the request with a tab, the request as hex with no spaces.
    EXPECT_EQ(form.Rows()[0], "A2\tF003F7");
    // Once entry 1 is chosen, SysExText shows B's request, each pair followed by a space.
    EXPECT_EQ(form.SysExText(), "F0 02 F7 ");
}

TEST(SysExCustomize, NewDeleteAndOkWriteTheListInOrder)
{
    SysExCustomize form = Make();
    // New appends after A and B, giving index 2 with an empty title.
    ASSERT_EQ(form.New(), Fault::None);
    EXPECT_EQ(form.Chosen(), 2);
    EXPECT_EQ(form.Title(), "");
    EXPECT_EQ(form.New(), Fault::None);  // an untouched new entry commits nothing
    form.Delete();                       // the last one: the one before is chosen
    EXPECT_EQ(form.Chosen(), 2);
    form.SetTitle("C");
    form.SetSysExText("F0 7E 7F 06 01 F7");
    ASSERT_EQ(form.Choose(0), Fault::None);
    // After C is committed by choosing 0, Delete removes A, leaving B then C.
    form.Delete();
    EXPECT_EQ(form.Title(), "B");
    // The settings are edited in place on the form; Ok writes them with the list.
    form.Settings().delayMs = 250;
    MemorySettings store;
    ASSERT_EQ(form.Ok(store), Fault::None);
    const std::vector<SysExRequest> list = ReadSysExRequests(store);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "B");
    EXPECT_EQ(list[1].title, "C");
    EXPECT_EQ(list[1].bytes.size(), 6u);
    EXPECT_EQ(ReadSysExSettings(store).delayMs, 250);
}

}  // namespace
}  // namespace kv
