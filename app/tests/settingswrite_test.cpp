// The program writes the settings the user changes when they change, and
// only those: a crash, a device missing this run or a second instance must
// not lose or undo a choice.
#include <gtest/gtest.h>

#include <QComboBox>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "app/ui/preferencessheet.h"
#include "platform/qt/tests/boxcatcher.h"

namespace kv {
namespace {

TEST(SettingsWrite, PreferencesAreStoredOnOkNotOnlyAtExit)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    OnDialog<PreferencesSheet> sheet([](PreferencesSheet& d) {
        d.findChild<QComboBox*>("timeFormat")->setCurrentIndex(0);
        return true;
    });
    s.frame().OptionsPreferences();
    ASSERT_TRUE(sheet.seen);
    EXPECT_EQ(s.store.GetInt(kProgramAppKey, "Editor", "TimeFmt", -1), 0);
}

TEST(SettingsWrite, ADeviceMissingThisRunKeepsTheConfiguredOne)
{
    Started s;
    // A device of another back-end, not there in this run.
    s.store.WriteString("MIDI Support", "General", "Config", "D0,4660");
    BoxCatcher boxes(QMessageBox::Ok);
    ASSERT_TRUE(s.program->StartUp());
    s.frame().close();
    EXPECT_EQ(s.store.GetString("MIDI Support", "General", "Config", ""), "D0,4660");
}

TEST(SettingsWrite, AnotherInstancesChoicesSurviveThisOnesExit)
{
    Started s("", Started::Store::Files);
    ASSERT_TRUE(s.program->StartUp());
    {
        QtSettings other(s.SettingsFolder().string());
        other.WriteInt(kProgramAppKey, "Editor", "TimeFmt", 0);
        other.WriteString("MIDI Support", "General", "Config", "D0,4660");
    }
    s.program->settings().middleC = -1;  // this instance's own change
    s.frame().close();
    // The store as the next start finds it.
    s.program.reset();
    s.ownStore.reset();

    QtSettings after(s.SettingsFolder().string());
    EXPECT_EQ(after.GetInt(kProgramAppKey, "Editor", "TimeFmt", -1), 0);
    EXPECT_EQ(after.GetString("MIDI Support", "General", "Config", ""), "D0,4660");
    EXPECT_EQ(after.GetInt(kProgramAppKey, "Editor", "MiddleC", 0), -1);
}

}  // namespace
}  // namespace kv
