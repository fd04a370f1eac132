#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "clipboard/clipfile.h"
#include "clipboard/copysection.h"
#include "clipboard/instance.h"
#include "clipboard/pastesection.h"
#include "clipboard/tests/clipdoc.h"
#include "files/fileops.h"
#include "files/tests/smfbuilder.h"
#include "platform/fakemessages.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Body;
using test::ClipDoc;
using test::TempDir;

Bytes SmallSong()
{
    return test::Smf(120, {Body().Note(0, 0, 60, 100, 120).End()});
}

// Section data as copied from a song with a wave in use.
Bytes SmallSection()
{
    ClipDoc d;
    d.song().waves.waves.resize(1);
    d.Set(1, {test::Wave(0, 0), test::Ctrl(10, 7, 1)});
    Bytes data;
    EXPECT_TRUE(BuildSectionData(d.song(), {1}, 0, 99, SectionMode::Section, data));
    return data;
}

// Saving and loading give back the clipboard as it was, in the format it was
// in; when both are there the section data is the one saved.
TEST(ClipboardFile, SaveAndLoadRoundTrip)
{
    TempDir dir;
    struct Case {
        const char* what;
        ClipboardFormats on;
        const char* mime;  // what comes back
        Bytes bytes;
    };
    const Case cases[] = {
        {"MIDI data", {{kMimeMidi, SmallSong()}}, kMimeMidi, SmallSong()},
        {"section data", {{kMimeSection, SmallSection()}}, kMimeSection, SmallSection()},
        {"both", {{kMimeMidi, SmallSong()}, {kMimeSection, SmallSection()}}, kMimeSection, SmallSection()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryClipboard saved, loaded;
        FakeMessages messages;
        ASSERT_TRUE(saved.Put(c.on));
        EXPECT_TRUE(CanSaveClipboard(saved));
        const std::string path = dir.File("clip.kvc");
        ASSERT_TRUE(SaveClipboardFile(path, saved, messages));
        EXPECT_EQ(test::ReadAll(path), c.bytes);
        ASSERT_TRUE(loaded.Put(kMimeMidi, {9}));
        ASSERT_TRUE(LoadClipboardFile(path, loaded, messages));
        EXPECT_EQ(loaded.formats(), (ClipboardFormats{{c.mime, c.bytes}}));
        EXPECT_TRUE(messages.numbers().empty());
    }
}

// Section data saved by another running program: its waves name waves of
// a song this one does not have, so the paste drops them.
TEST(ClipboardFile, AnotherProgramsSectionLosesItsWaves)
{
    TempDir dir;
    Bytes data = SmallSection();
    const uint32_t other = ProgramInstance() + 1;
    for (int i = 0; i < 4; ++i)
        data[16 + size_t(i)] = uint8_t(other >> (8 * i));
    test::WriteAll(dir.File("other.kvc"), data);

    ClipDoc d;
    d.song().waves.waves.resize(5);
    ASSERT_TRUE(LoadClipboardFile(dir.File("other.kvc"), d.clipboard, d.messages));
    ASSERT_TRUE(ConsumeSection(d.song(), d.clipboard, {2}, PasteOptions{}).ok);
    EXPECT_EQ(d.Events(2), (std::vector<test::Ev4>{{10, 0xB0, 7, 0}}));
}

TEST(ClipboardFile, SaveWithNothingToSave)
{
    TempDir dir;
    MemoryClipboard empty;
    FakeMessages messages;
    EXPECT_FALSE(CanSaveClipboard(empty));
    EXPECT_FALSE(SaveClipboardFile(dir.File("none.kvc"), empty, messages));
    EXPECT_EQ(messages.numbers(), std::vector<int>{294});
    EXPECT_TRUE(dir.Names().empty());
}

// A file system that takes part of the data and then reports a full disk.
class FullDisk : public FileOps {
public:
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        if (size <= 4)
            return FileOps::Write(fd, data, size);
        FileOps::Write(fd, data, 4);
        return -1;
    }
};

// A failed save is reported and the file already there stays as it was.
TEST(ClipboardFile, FailedSaveKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.File("old.kvc");
    const Bytes old = SmallSong();
    test::WriteAll(path, old);
    MemoryClipboard clipboard;
    ASSERT_TRUE(clipboard.Put(kMimeSection, SmallSection()));

    FullDisk full;
    FakeMessages messages;
    EXPECT_FALSE(SaveClipboardFile(path, clipboard, messages, &full));
    EXPECT_EQ(messages.numbers(), std::vector<int>{296});
    EXPECT_EQ(test::ReadAll(path), old);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.kvc"});

    messages.Clear();
    EXPECT_FALSE(SaveClipboardFile(dir.File("no/such/folder.kvc"), clipboard, messages));
    EXPECT_EQ(messages.numbers(), std::vector<int>{296});
}

// Files that cannot be loaded: the message, and the clipboard as it was.
TEST(ClipboardFile, LoadRefusesWhatIsNotWholeClipboardData)
{
    TempDir dir;
    const Bytes song = SmallSong();
    const Bytes section = SmallSection();
    Bytes tornTrack = song;
    tornTrack.resize(tornTrack.size() - 1);
    Bytes tornSection = section;
    tornSection.resize(tornSection.size() - 1);
    Bytes riff = test::Riff(song);
    Bytes longHeader = song;
    longHeader[4] = 0xFF;  // a header length of 4 GB
    struct Case {
        const char* what;
        Bytes bytes;
        bool write;  // false: the path is left missing
        int message;
    };
    const Case cases[] = {
        {"missing file", {}, false, 373},
        {"empty file", {}, true, 374},
        {"neither form", {'R', 'I', 'F', 'X', 0, 0, 0, 0}, true, 374},
        {"a MIDI file in a RIFF wrapper", riff, true, 374},
        {"a MIDI header alone", test::Header(1, 1, 120), true, 374},
        {"a MIDI header announcing no tracks",
         test::Cat({test::Header(1, 0, 120), test::TrackChunk(Body().End())}), true, 374},
        {"a MIDI header too short", test::Cat({test::Header(1, 1, 120, 5), test::TrackChunk(Body().End())}),
         true, 374},
        {"a MIDI header longer than the file", longHeader, true, 374},
        {"a track chunk past the end", tornTrack, true, 374},
        {"a section block past the end", tornSection, true, 374},
        {"a torn section header", Bytes{'K', 'V', '4', 'H', 1, 0}, true, 374},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File(std::string(c.what) + ".kvc");
        if (c.write)
            test::WriteAll(path, c.bytes);
        MemoryClipboard clipboard;
        ASSERT_TRUE(clipboard.Put(kMimeMidi, {7}));
        FakeMessages messages;
        EXPECT_FALSE(LoadClipboardFile(path, clipboard, messages));
        EXPECT_EQ(messages.numbers(), std::vector<int>{c.message});
        EXPECT_EQ(clipboard.formats(), (ClipboardFormats{{kMimeMidi, {7}}}));
    }
    MemoryClipboard clipboard;
    FakeMessages messages;
    EXPECT_FALSE(LoadClipboardFile(dir.path(), clipboard, messages));  // a folder
    EXPECT_EQ(messages.numbers(), std::vector<int>{373});
}

}  // namespace
}  // namespace kv
