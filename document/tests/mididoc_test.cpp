/*
 * Tests the document's open, new and save paths against a DocFixture of fakes in a temporary
 * folder. WriteSongFile gives a seventeen-track song. When neither the requested file nor the
 * default song exists, the document falls back to a lone conductor track, which
 * ExpectConductorOnly checks. Failed opens are judged by the numbered messages the fake records
 * and by the song, title, path, modified mark, view hints and recent list they leave.
 */
#include <gtest/gtest.h>

#include "document/tests/docfixture.h"
#include "song/eventops.h"
#include "song/songreset.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv::test {
namespace {

// ASSERT inside a void helper only returns from the helper, so the calling test goes on after a
// failed assert. The entries are indexed only after the empty checks pass.
void ExpectConductorOnly(Song& song)
{
    ASSERT_EQ(song.trackCount, 1);
    EXPECT_EQ(song.tracks[0].name, kConductorTrackName);
    ASSERT_FALSE(song.tempoMap.entries.empty());
    ASSERT_FALSE(song.timeSigMap.entries.empty());
    // 120.00 beats per minute is 500000 microseconds per quarter.
    EXPECT_EQ(song.tempoMap.entries[0].usPerQuarter, 500000u);
    // Numerator 4 with denomPower 2 (two squared, 4) is a 4/4 signature.
    EXPECT_EQ(song.timeSigMap.entries[0].numerator, 4);
    EXPECT_EQ(song.timeSigMap.entries[0].denomPower, 2);
}

TEST(DocumentFallback, RequestedThenDefaultThenEmptySong)
{
    struct Case {
        const char* name;
        bool fileExists;
        bool defaultExists;
        bool loaded;
        int tracks;  // 17 = the default song's layout, 1 = conductor only
    };
    const Case cases[] = {
        {"file loads", true, false, true, 17},
        {"missing file, default song", false, true, false, 17},
        {"missing file, no default song", false, false, false, 1},
    };
    // Each case gets a new DocFixture, and so a new temporary folder, so no file from one case
    // reaches the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        const std::string song = f.folder.File("tune.mid");
        if (c.fileExists) {
            ASSERT_TRUE(WriteSongFile(song));
        }
        const std::string def = f.folder.File("KVP$DEF.MID");
        if (c.defaultExists) {
            ASSERT_TRUE(WriteSongFile(def));
        }
        f.doc->SetDefaultSongFile(def);
        // A fallback to the default song returns false even though a 17-track song is then loaded,
        // with an empty path and the title Untitled.
        EXPECT_EQ(f.doc->OnOpenDocument(song), c.loaded);
        EXPECT_EQ(f.doc->song().trackCount, c.tracks);
        if (c.tracks == 1) {
            ExpectConductorOnly(f.doc->song());
        }
        // Neither a load nor a fallback marks the song modified.
        EXPECT_FALSE(f.doc->IsModified());
        EXPECT_EQ(f.doc->PathName(), c.loaded ? song : "");
        EXPECT_EQ(f.doc->Title(), c.loaded ? "tune.mid" : "Untitled");
        // A missing file is reported with its name (269).
        EXPECT_EQ(f.messages.Has(269), !c.fileExists);
    }
}

TEST(DocumentFallback, NewDocumentWithoutDefaultSongIsConductorTrack)
{
    DocFixture f;
    f.doc->SetDefaultSongFile(f.folder.File("missing.mid"));
    ASSERT_TRUE(f.doc->OnNewDocument());
    ExpectConductorOnly(f.doc->song());
    EXPECT_EQ(f.doc->Title(), "Untitled");
    EXPECT_FALSE(f.doc->IsModified());
    // A missing default song on New shows no message, unlike opening a missing file.
    EXPECT_TRUE(f.messages.shown().empty());
}

TEST(DocumentFallback, ShippedDefaultSongHasSixteenNamedChannelTracks)
{
    DocFixture f;
    f.doc->SetDefaultSongFile(ShippedDefaultSong());
    ASSERT_TRUE(f.doc->OnNewDocument());
    Song& song = f.doc->song();
    ASSERT_EQ(song.trackCount, 17);
    EXPECT_EQ(song.tracks[0].name, kConductorTrackName);
    for (int i = 1; i <= 16; ++i) {
        SCOPED_TRACE(i);
        const Track& t = song.tracks[i];
        EXPECT_FALSE(t.name.empty());
        EXPECT_EQ(t.channelMode, kOneChannel);
        // Track i holds channel index i - 1, counting from 0.
        EXPECT_EQ(t.channel, i - 1);
    }
    EXPECT_EQ(song.tracks[10].name, "Drums");
    EXPECT_EQ(song.tracks[10].channel, 9);  // channel 10 counted from 1
}

TEST(DocumentOpen, BackupFilesOpenUntitledAndModified)
{
    // The extensions .bak and .bmid, in any letter case, load the song but leave no path. They
    // mark it modified and add nothing to the recent list.
    for (const char* name : {"tune.bak", "Backup of tune.bmid", "TUNE.BAK", "tune.BMid"}) {
        SCOPED_TRACE(name);
        DocFixture f;
        const std::string path = f.folder.File(name);
        ASSERT_TRUE(WriteSongFile(path));
        std::vector<std::string> recent;
        // onAddRecent is the document's hook for the recent-file list; the lambda records each
        // path passed to it.
        f.doc->onAddRecent = [&](const std::string& p) { recent.push_back(p); };
        ASSERT_TRUE(f.doc->OnOpenDocument(path));
        EXPECT_EQ(f.doc->song().trackCount, 17);
        EXPECT_EQ(f.doc->Title(), "Untitled");
        EXPECT_EQ(f.doc->PathName(), "");
        EXPECT_TRUE(f.doc->IsModified());
        EXPECT_TRUE(recent.empty());
    }
}

TEST(DocumentOpen, UnplayableTimebaseAsks398AndYesPostsSongTimebase)
{
    for (const Button answer : {Button::Yes, Button::No}) {
        DocFixture f;
        const std::string path = f.folder.File("odd.mid");
        // Timebase 100 makes the open ask 398, whose text names the value. A Yes answer calls
        // onSongTimebase once and a No answer never does; the file opens either way.
        ASSERT_TRUE(WriteSongFile(path, 100));
        int posted = 0;
        f.doc->onSongTimebase = [&] { ++posted; };
        f.messages.Answer(answer);
        ASSERT_TRUE(f.doc->OnOpenDocument(path));
        ASSERT_EQ(f.messages.numbers(), std::vector<int>{398});
        EXPECT_NE(f.messages.shown()[0].text.find("timebase of 100"), std::string::npos);
        EXPECT_EQ(posted, answer == Button::Yes ? 1 : 0);
    }
}

TEST(DocumentOpen, PlayableTimebaseDoesNotAsk)
{
    DocFixture f;
    const std::string path = f.folder.File("ok.mid");
    // Timebase 96 opens without a question and is kept as the song's timebase.
    ASSERT_TRUE(WriteSongFile(path, 96));
    ASSERT_TRUE(f.doc->OnOpenDocument(path));
    EXPECT_TRUE(f.messages.shown().empty());
    EXPECT_EQ(f.doc->song().timebase, 96);
}

TEST(DocumentOpen, RefusedWith393WhilePlaying)
{
    DocFixture f;
    const std::string path = f.folder.File("tune.mid");
    ASSERT_TRUE(WriteSongFile(path));
    f.doc->SetDefaultSongFile(f.folder.File("missing.mid"));
    f.doc->OnNewDocument();
    f.doc->SetPlaying(true);
    // While playing, OpenDocumentFile refuses with 393, and the one-track new song stays.
    EXPECT_FALSE(f.doc->OpenDocumentFile(path));
    EXPECT_EQ(f.messages.numbers(), std::vector<int>{393});
    EXPECT_EQ(f.doc->song().trackCount, 1);
}

// Hostile paths: each gives its numbered message and leaves the song.
TEST(DocumentOpen, HostilePathsGiveNumberedMessageAndKeepASong)
{
    struct Case {
        const char* name;
        int message;
    };
    const Case cases[] = {
        {"missing.mid", 269},
        {"a folder", 269},
        {"notmidi.txt", 256},  // after OK to 255, the search finds no header
        {"empty.mid", 256},    // not a MIDI file, without asking to search
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        const std::string path = f.folder.File(c.name);
        // Only the folder, text and empty cases create something; missing.mid is left absent.
        if (std::string(c.name) == "a folder")
            std::filesystem::create_directories(path);
        if (std::string(c.name) == "notmidi.txt")
            WriteBytes(path, "This is not a MIDI file at all.\n");
        if (std::string(c.name) == "empty.mid")
            WriteBytes(path, "");
        // With the default missing, OnNewDocument gives the conductor-only song, and each case
        // checks it is still there after the failed open.
        f.doc->SetDefaultSongFile(f.folder.File("no default.mid"));
        f.doc->OnNewDocument();
        EXPECT_FALSE(f.doc->OpenDocumentFile(path));
        const std::vector<int> numbers = f.messages.numbers();
        ASSERT_FALSE(numbers.empty());
        // Only the last message is compared, since the text case shows 255 before 256.
        EXPECT_EQ(numbers.back(), c.message);
        ExpectConductorOnly(f.doc->song());
        EXPECT_EQ(f.doc->Title(), "Untitled");
    }
}

TEST(DocumentOpen, FailedOpenLeavesTheOpenSongAsItWas)
{
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        std::string bytes;
        std::vector<Button> answers;
        std::vector<int> messages;
    };
    // The damaged header is built with an explicit length of 6 so the string keeps its NUL bytes;
    // built from the literal alone it would stop at the first NUL.
    const Case cases[] = {
        {"missing file", nullptr, "", {}, {269}},
        {"search for the header cancelled", "text.mid", "not a MIDI file", {Button::Cancel}, {255}},
        {"damaged header", "short.mid", std::string("MThd\0\0", 6), {}, {257}},
        {"empty file", "empty.mid", "", {}, {256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        const std::string song = f.folder.File("tune.mid");
        ASSERT_TRUE(WriteSongFile(song));
        std::vector<std::string> recent;
        f.doc->onAddRecent = [&](const std::string& p) { recent.push_back(p); };
        // This successful open adds song to the recent list, and that is the only entry expected
        // at the end.
        ASSERT_TRUE(f.doc->OpenDocumentFile(song));
        // An edit not saved yet: it must survive the failed open.
        f.doc->song().tracks[1].name = "Edited";
        f.doc->SetModifiedFlag();
        RecordingView view;
        // The view is added after the edit, so any hint it records can only come from the failed
        // open.
        f.doc->AddView(&view);
        const std::string bad = f.folder.File(c.file ? c.file : "missing.mid");
        if (c.file)
            WriteBytes(bad, c.bytes);
        // Messages from the first open are cleared, so only the failed open's numbers are
        // compared.
        f.messages.Clear();
        for (Button b : c.answers)
            f.messages.Answer(b);

        EXPECT_FALSE(f.doc->OpenDocumentFile(bad));
        EXPECT_EQ(f.messages.numbers(), c.messages);
        EXPECT_EQ(f.doc->song().trackCount, 17);
        EXPECT_EQ(f.doc->song().tracks[1].name, "Edited");
        EXPECT_EQ(f.doc->PathName(), song);
        EXPECT_EQ(f.doc->Title(), "tune.mid");
        EXPECT_TRUE(f.doc->IsModified());
        // No hint at all: a failed open announces nothing to the views.
        EXPECT_TRUE(view.hints.empty());
        EXPECT_EQ(recent, std::vector<std::string>{song});
        // The view is a local destroyed before the fixture's document, so it is removed from the
        // document first.
        f.doc->RemoveView(&view);
    }
}

TEST(DocumentOpen, PathsWithSpacesAndNonAsciiLoad)
{
    DocFixture f;
    // The name holds spaces and non-ASCII UTF-8 bytes; the title must come back byte for byte.
    const std::string path = f.folder.File("my s\xc3\xb8ng \xe6\x9b\xb2.mid");
    ASSERT_TRUE(WriteSongFile(path));
    EXPECT_TRUE(f.doc->OpenDocumentFile(path));
    EXPECT_EQ(f.doc->song().trackCount, 17);
    EXPECT_EQ(f.doc->Title(), "my s\xc3\xb8ng \xe6\x9b\xb2.mid");
    EXPECT_TRUE(f.messages.shown().empty());
}

TEST(DocumentSave, SaveMakesThePathTheDocumentsAndClearsModified)
{
    DocFixture f;
    f.doc->SetDefaultSongFile(f.folder.File("missing.mid"));
    f.doc->OnNewDocument();
    {
        // The rename is made inside an UndoStep between LockNotes and Unlock, and the document is
        // then expected to be modified.
        UndoStep step(f.doc->song(), "Rename");
        LockNotes(f.doc->song(), 0, true);
        f.doc->song().tracks[0].name = "Tempo";
        Unlock(f.doc->song(), 0, true);
    }
    EXPECT_TRUE(f.doc->IsModified());
    std::vector<std::string> recent;
    f.doc->onAddRecent = [&](const std::string& p) { recent.push_back(p); };
    const std::string path = f.folder.File("saved.mid");
    // The save makes the path the document's, clears modified and adds the path to the recent
    // list. A second fixture reads the file back to check the rename was written.
    ASSERT_TRUE(f.doc->OnSaveDocument(path));
    EXPECT_FALSE(f.doc->IsModified());
    EXPECT_EQ(f.doc->Title(), "saved.mid");
    EXPECT_EQ(recent, std::vector<std::string>{path});

    DocFixture g;
    ASSERT_TRUE(g.doc->OnOpenDocument(path));
    EXPECT_EQ(g.doc->song().tracks[0].name, "Tempo");
}

TEST(DocumentSave, FailedSaveKeepsPathAndModifiedMark)
{
    DocFixture f;
    const std::string path = f.folder.File("tune.mid");
    ASSERT_TRUE(WriteSongFile(path));
    ASSERT_TRUE(f.doc->OnOpenDocument(path));
    f.doc->SetModifiedFlag();
    // The folder does not exist, so the save fails with 275 and leaves the old path and the
    // modified mark.
    EXPECT_FALSE(f.doc->OnSaveDocument(f.folder.File("no such folder/x.mid")));
    EXPECT_TRUE(f.messages.Has(275));
    EXPECT_EQ(f.doc->PathName(), path);
    EXPECT_TRUE(f.doc->IsModified());
}

}  // namespace
}  // namespace kv::test
