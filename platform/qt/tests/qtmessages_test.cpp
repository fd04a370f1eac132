/*
 * Checks QtMessages against a BoxCatcher: attended, each kind of message shows exactly one box
 * with its own icon; unattended, none shows and each call returns its box's default.
 */
#include "platform/qt/qtmessages.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/tests/boxcatcher.h"
#include "platform/qt/tests/testapp.h"

namespace kv {
namespace {

QApplication& App()
{
    return test::TestApp();
}

TEST(QtMessages, FailuresAndQuestionsShowTheirOwnIcons)
{
    App();
    struct Case {
        const char* name;
        int (*show)(Messages&);
        QMessageBox::Icon icon;
    };
    // The failure case passes a file name with its number and expects the stop icon, although it
    // goes through ShowInfo.
    const Case cases[] = {
        {"failure", [](Messages& m) { return int(m.ShowInfo(269, "a.mid")); }, QMessageBox::Critical},
        {"continue?", [](Messages& m) { return m.ShowWarning(255); }, QMessageBox::Question},
        {"yes or no", [](Messages& m) { return m.AskYesNo(375); }, QMessageBox::Question},
        {"notice", [](Messages& m) { return int(m.ShowInfo(267)); }, QMessageBox::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pair per case, so the catcher holds only this case's box, which it closes since
        // it was given no answer.
        QtMessages messages;
        BoxCatcher boxes;
        c.show(messages);
        ASSERT_EQ(boxes.caught.size(), 1u);
        EXPECT_EQ(boxes.caught[0].icon, c.icon);
    }
}

TEST(QtMessages, UnattendedAnswersEveryBoxWithItsDefaultAndShowsNone)
{
    App();
    QtMessages messages;
    messages.SetUnattended(true);
    // Set to answer No, so any box that did appear would give answers other than the defaults
    // expected below.
    BoxCatcher boxes(QMessageBox::No);
    EXPECT_EQ(messages.AskYesNo(375), 0);     // Yes
    EXPECT_EQ(messages.ShowWarning(255), 0);  // OK
    EXPECT_EQ(messages.ShowInfo(267), Button::Ok);
    EXPECT_EQ(messages.ShowTyped(box::kRetryCancel | box::kIconStop, 269, "a.mid"), Button::Retry);
    EXPECT_TRUE(boxes.caught.empty());
}

}  // namespace
}  // namespace kv
