/*
 * Tests QtSettings against real files in temporary folders: values written by one object are read
 * back by a fresh one, hand-edited text that does not parse falls back to the defaults, and
 * QtSettings and QSettingsFiles each read what the other wrote.
 */
#include "platform/qt/qtsettings.h"
#include "platform/qsettingsfiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace kv {
namespace {

TEST(QtSettings, RoundTripsEveryKindThroughTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    {
        QtSettings s(folder);
        s.WriteInt(kProgramAppKey, "General", "TimeFmt", -3);
        s.WriteString(kProgramAppKey, "General", "Folder", "/home/user/songs");
        s.WriteBinary(kProgramAppKey, "Placements", "Pos0", {0, 255, 10, 13});
        s.WriteString("MIDI Support", "General", "Config", "O1=5");
    }
    QtSettings s(folder);
    EXPECT_EQ(s.GetInt(kProgramAppKey, "General", "TimeFmt", 0), -3);
    EXPECT_EQ(s.GetString(kProgramAppKey, "General", "Folder", ""), "/home/user/songs");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(s.GetBinary(kProgramAppKey, "Placements", "Pos0", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 255, 10, 13}));
    EXPECT_EQ(s.GetString("MIDI Support", "General", "Config", ""), "O1=5");
    EXPECT_FALSE(s.Has(kProgramAppKey, "General", "Config"));  // kept apart per application key
}

TEST(QtSettings, HandEditedValuesFallBackToDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Named as QtSettings names the file of an application key in the given folder, but written by
    // hand without Qt.
    QFile file(dir.path() + "/" + kProgramAppKey + ".conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // TimeFmt does not parse as an integer and Pos0 is not a binary value, while AutoSave does
    // parse, so only the unreadable values fall back.
    file.write("[Preferences]\nTimeFmt=three\nAutoSave=10\nPos0=plain text\n");
    file.close();

    QtSettings s(dir.path().toStdString());
    EXPECT_EQ(s.GetInt(kProgramAppKey, "Preferences", "TimeFmt", 3), 3);
    EXPECT_EQ(s.GetInt(kProgramAppKey, "Preferences", "AutoSave", 0), 10);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(s.GetBinary(kProgramAppKey, "Preferences", "Pos0", bytes));
}

// Tools beside the program read and write its files without Qt: what one
// side writes, the other reads alike, whichever writes.
TEST(QSettingsFiles, ReadAndWriteTheProgramsFilesAsQtDoes)
{
    struct Value {
        const char* app;
        const char* section;
        const char* key;
        std::string text;            // a string value, or
        std::vector<uint8_t> bytes;  // a binary one when text is empty
    };
    // Chosen for what an INI file must escape: spaces, quotes, an equals sign, a backslash and a
    // semicolon in text, a leading @ that QSettings otherwise uses for typed values, keys with
    // spaces and parentheses, and binary values including one of a single byte.
    const Value values[] = {
        {"MIDI Support", "General", "Config", "D0,1234;567", {}},
        {kProgramAppKey, "Resets", "Synth (1) #0", "", {0xB0, 0x7B, 0x00, 0x0A, 0x5C, 0x22, 0xFF, 0x41}},
        {kProgramAppKey, "Resets", "Synth (1) #2", "", {0x00}},
        {kProgramAppKey, "Remote Control", "Fast Forward", "90 3C", {}},
        {kProgramAppKey, "Editor", "Path", " a \"quoted\" = \\path; ", {}},
        {kProgramAppKey, "Editor", "Dir", "@odd", {}},
    };
    // In round 0 the tool writes and Qt reads; in round 1 the reverse, each in a new temporary
    // folder.
    for (int qtWrites = 0; qtWrites < 2; ++qtWrites) {
        SCOPED_TRACE(qtWrites ? "Qt writes" : "the tool writes");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString();
        {
            QtSettings qt(folder);
            QSettingsFiles tool(folder);
            SettingsStore& writer = qtWrites ? static_cast<SettingsStore&>(qt) : tool;
            for (const Value& v : values) {
                if (v.text.empty())
                    writer.WriteBinary(v.app, v.section, v.key, v.bytes);
                else
                    writer.WriteString(v.app, v.section, v.key, v.text);
            }
            writer.WriteInt(kProgramAppKey, "Editor", "Timer", -7);
            // Checked in both rounds, whether or not the tool was the writer.
            ASSERT_TRUE(tool.Save());
        }
        // Both are opened afresh after the writers were destroyed, so the reader sees only the
        // files.
        QtSettings qt(folder);
        QSettingsFiles tool(folder);
        SettingsStore& reader = qtWrites ? static_cast<SettingsStore&>(tool) : qt;
        for (const Value& v : values) {
            SCOPED_TRACE(v.key);
            if (v.text.empty()) {
                std::vector<uint8_t> bytes;
                EXPECT_TRUE(reader.GetBinary(v.app, v.section, v.key, bytes));
                EXPECT_EQ(bytes, v.bytes);
            } else {
                EXPECT_EQ(reader.GetString(v.app, v.section, v.key, "missing"), v.text);
            }
        }
        // A negative integer crosses too, written by the same writer.
        EXPECT_EQ(reader.GetInt(kProgramAppKey, "Editor", "Timer", 0), -7);
    }
}

}  // namespace
}  // namespace kv
