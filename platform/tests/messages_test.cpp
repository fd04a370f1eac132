/*
 * Checks the message routines through FakeMessages, which answers each box from a script of
 * buttons and records every box shown with its number, text and style. Also covers how ShownStyle
 * picks the icon, and the progress and wait cursor state the fake keeps.
 */
#include "platform/fakemessages.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Messages, RoutinesMapButtonsToTheirResults)
{
    struct Case {
        const char* name;
        Button answer;
        // A lambda without captures, so it converts to this plain function pointer.
        int (*ask)(Messages&);
        int expected;
    };
    // OK and Yes give 0, Cancel and No give 1; a question closed with Cancel counts as No.
    const Case cases[] = {
        {"warning OK", Button::Ok, [](Messages& m) { return m.ShowWarning(259, 256, 300); }, 0},
        {"warning Cancel", Button::Cancel, [](Messages& m) { return m.ShowWarning(259, 256, 300); }, 1},
        {"question Yes", Button::Yes, [](Messages& m) { return m.AskYesNo(375); }, 0},
        {"question No", Button::No, [](Messages& m) { return m.AskYesNo(375); }, 1},
        {"question closed", Button::Cancel, [](Messages& m) { return m.AskYesNo(375); }, 1},
        {"literal question No", Button::No,
         [](Messages& m) { return m.AskYesNoText("Replace %s?", "a.mid"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMessages fake;
        fake.Answer(c.answer);
        EXPECT_EQ(c.ask(fake), c.expected);
        // Every routine shows exactly one box.
        ASSERT_EQ(fake.shown().size(), 1u);
    }
}

TEST(Messages, FakeRecordsNumbersTextsAndStylesAndAnswersInOrder)
{
    FakeMessages fake;
    fake.Answer(Button::No);
    EXPECT_EQ(fake.AskYesNo(375), 1);  // scripted No
    EXPECT_EQ(fake.AskYesNo(375), 0);  // script empty: the default Yes
    fake.ShowInfoText("Replace %s?", "song.mid");
    fake.ShowFatal(199);

    ASSERT_EQ(fake.shown().size(), 4u);
    // The literal-text box records number 0, as it has no string number.
    EXPECT_EQ(fake.numbers(), (std::vector<int>{375, 375, 0, 199}));
    EXPECT_EQ(fake.shown()[0].style, box::kYesNo | box::kIconQuestion);
    EXPECT_EQ(fake.shown()[2].text, "Replace song.mid?");
    EXPECT_EQ(fake.shown()[3].text, kMissingString);
    EXPECT_TRUE(fake.shown()[3].fatal);
}

TEST(Messages, FailuresShowTheErrorIconAndQuestionsTheQuestionIcon)
{
    struct Case {
        unsigned style;
        int number;
        const char* text;
        unsigned shown;
    };
    using namespace box;
    // From these cases: an OK-only info box whose text begins "An error occurred" gets the stop
    // icon; an OK/Cancel info box ending in '?', trailing blanks and newline ignored, gets the
    // question icon; other OK-only or empty texts stay info; any other icon, or none, is kept.
    const Case cases[] = {
        // A failure reported with ShowInfo: the error icon.
        {kOk | kIconInfo, 269, "An error occurred opening the file: a.mid", kOk | kIconStop},
        {kOk | kIconInfo, 298, "An error occurred configuring your MIDI devices.", kOk | kIconStop},
        // ShowWarning asking to continue: the question icon.
        {kOkCancel | kIconInfo, 255, "Continue to search for the header?", kOkCancel | kIconQuestion},
        {kOkCancel | kIconInfo, 0, "Continue? \n", kOkCancel | kIconQuestion},
        // A notice stays information, even one ending in '?' with OK only.
        {kOk | kIconInfo, 267, "Track zero should not contain any MIDI events", kOk | kIconInfo},
        {kOk | kIconInfo, 0, "Who knows?", kOk | kIconInfo},
        {kOkCancel | kIconInfo, 0, "", kOkCancel | kIconInfo},
        // What the caller chose otherwise is kept.
        {kYesNo | kIconQuestion, 375, "Would you like to load it?", kYesNo | kIconQuestion},
        {kOk | kIconWarning, 269, "An error occurred", kOk | kIconWarning},
        {kOk, 269, "An error occurred", kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShownStyle(c.style, c.number, c.text), c.shown);
    }
}

TEST(Messages, ProgressKeepsThePreviousMaximumOnMinusOne)
{
    FakeMessages fake;
    fake.SetProgress(10, 200);
    // A maximum of -1 moves only the position.
    fake.SetProgress(50, -1);
    EXPECT_EQ(fake.progressPosition, 50);
    EXPECT_EQ(fake.progressMaximum, 200);
    // 0 is a real maximum, not the keep value.
    fake.SetProgress(0, 0);
    EXPECT_EQ(fake.progressMaximum, 0);
    {
        // The wait cursor counts up for its scope and back down when it ends.
        WaitCursor wait(fake);
        EXPECT_EQ(fake.waitDepth, 1);
    }
    EXPECT_EQ(fake.waitDepth, 0);
}

}  // namespace
}  // namespace kv
