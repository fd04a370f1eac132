/*
 * Checks that the Qt-backed settings store keeps every Settings value across a write and a later
 * read, and that hand-written configuration files are read with defaults and range limits. Each
 * test makes a temporary directory, may write a ".conf" file into it by hand, then opens a
 * QtSettings over that directory and calls ReadSettings on it. In the first test the writing store
 * lives in its own block, so it is gone before a second store reads the same directory, as across
 * an exit and the next start.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "platform/qt/qtsettings.h"
#include "settings/settingsio.h"

namespace kv {
namespace {

constexpr const char* kFolder = "/data/Kelvane Professional/";

TEST(QtSettingsRoundTrip, EveryValueSurvivesExitAndTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Settings written;
    // Every field set here must come back equal; the remap table ends with a value unlike the
    // rest, so a table read back in the wrong order or cut short would fail the comparison.
    written.timeFmt = 1;
    written.middleC = -2;
    written.recFltr = 0;
    written.autoSaveOn = false;
    written.remapCh = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 15};
    written.sxExt = "DMP";
    written.config = "D1,1";
    written.autoSaveFile = "/x/Auto Save $1.sav";
    written.version = kSettingsVersion;
    SetDefaultFolders(written, kFolder);
    {
        QtSettings store(dir.path().toStdString());
        WriteSettings(store, written);
    }
    QtSettings store(dir.path().toStdString());
    Settings read;
    // The read is given a different default folder ("/other/") from the one the written folders
    // came from, so the equality shows that the folders were read from the store rather than
    // rebuilt from the folder argument.
    ASSERT_TRUE(ReadSettings(store, read, true, "/other/", nullptr));
    EXPECT_EQ(read, written);
}

TEST(QtSettingsRoundTrip, HandEditedFileGivesDefaultsAndRangedValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        std::ofstream file(dir.filePath("Kelvane Professional.conf").toStdString());
        file << "[Editor]\n"
                "AutoSave=-3\n"
                "TimeFmt=9\n"
                "DefVelc=loud\n"
                "RemapCh=000102\n"
                "MetNt1=300\n"
                "WarnFile=0\n";
    }
    QtSettings store(dir.path().toStdString());
    Settings s;
    ASSERT_TRUE(ReadSettings(store, s, true, kFolder, nullptr));
    // Numbers out of range are pulled into range (AutoSave -3 becomes 1, TimeFmt 9 becomes 3,
    // MetNt1 300 becomes 127), text that is not a number takes the default, and "000102" holds
    // only three table entries, so the whole default remap table is used instead.
    EXPECT_EQ(s.autoSave, 1);
    EXPECT_EQ(s.timeFmt, 3);
    EXPECT_EQ(s.defVelc, 60);
    EXPECT_EQ(s.remapCh, Settings{}.remapCh);
    EXPECT_EQ(s.metNt1, 127);
    EXPECT_FALSE(s.warnFile);
}

TEST(QtSettingsRoundTrip, RemapTableAsHexadecimalTextInAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        std::ofstream file(dir.filePath("Kelvane Professional.conf").toStdString());
        // Thirty-two hex digits give the sixteen table entries in order: the first pair "0F" is
        // entry 0 (15) and the last pair "00" is entry 15.
        file << "[Editor]\nRemapCh=0F0E0D0C0B0A09080706050403020100\n";
    }
    QtSettings store(dir.path().toStdString());
    Settings s;
    ReadSettings(store, s, true, kFolder, nullptr);
    EXPECT_EQ(s.remapCh[0], 15);
    EXPECT_EQ(s.remapCh[15], 0);
}

// QSettings reads an unquoted "D2,1" as a list of two strings; the
// configuration must come back as typed.
TEST(QtSettingsRoundTrip, HandWrittenConfigurationWithACommaIsKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The configuration is read from this second file in the directory, in its General group.
        std::ofstream file(dir.filePath("MIDI Support.conf").toStdString());
        // QSettings spells a group named General "[%General]".
        file << "[%General]\nConfig=D2,1\n";
    }
    QtSettings store(dir.path().toStdString());
    Settings s;
    ReadSettings(store, s, true, kFolder, nullptr);
    EXPECT_EQ(s.config, "D2,1");
}

}  // namespace
}  // namespace kv
