/*
 * Checks that WriteSong saves through a temporary file, so that a failed save leaves the previous
 * file, its backup and its folder as they were. FaultyOps wraps the real FileOps and makes one
 * step fail: creating the temporary, writing past a byte budget, syncing, closing, the final
 * rename or the link. Each test installs it through files.ops before calling WriteSong. Other
 * tests save through symbolic links, to pipes, folders and read-only files, and beside odd
 * backups, then check what lstat, stat and the folder listing show. Every refused or failed save
 * must report only message 275 and leave state.modified set.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "files/atomicfile.h"
#include "files/fileops.h"
#include "files/songfiles.h"
#include "files/tests/smfbuilder.h"

namespace kv::test {
namespace {

// The real file system with one step made to fail, as a full disk, an I/O
// error or a refused rename would.
class FaultyOps : public FileOps {
public:
    // Counts down as Write lets bytes through. At 0, every further Write fails with ENOSPC. With
    // 5000 and writes of 4096, the first write passes whole, the second is cut to 904 bytes, and
    // the third fails.
    int64_t writableBytes = -1;  // a full disk after this many bytes; -1 = no limit
    // Each flag below makes just its own step fail. Steps whose flag is off go to the real file
    // system.
    bool failCreate = false;
    bool failSync = false;
    bool failClose = false;
    bool failRename = false;
    bool failLink = false;

    int CreateTemp(const std::string& path, std::string& tempPath) override
    {
        return failCreate ? -1 : FileOps::CreateTemp(path, tempPath);
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        // A budget of -1 skips all of this, so the write goes to the real file system unchanged.
        if (writableBytes >= 0) {
            if (writableBytes == 0) {
                errno = ENOSPC;
                return -1;
            }
            // While budget remains, a write is shortened rather than refused, so the writer meets
            // a short write before the failing one.
            size = std::min<size_t>(size, size_t(writableBytes));
            writableBytes -= int64_t(size);
        }
        return FileOps::Write(fd, data, size);
    }
    // With failSync set the real sync is never called, and the step reports failure.
    bool Sync(int fd) override { return !failSync && FileOps::Sync(fd); }
    // The real close runs first, so the descriptor is released even when failClose reports
    // failure.
    bool Close(int fd) override { return FileOps::Close(fd) && !failClose; }
    bool Rename(const std::string& from, const std::string& to) override
    {
        // Only the final rename over the destination fails, not the backup's.
        if (failRename && from.find(".kvtmp-") != std::string::npos)
            return false;
        return FileOps::Rename(from, to);
    }
    bool Link(const std::string& from, const std::string& to) override
    {
        // With failLink set no link is made. Per the case comments, the backup step must then move
        // the file away, and a failed rename has to move it back.
        return !failLink && FileOps::Link(from, to);
    }
};

Bytes LongSong()
{
    Body notes;
    for (int i = 0; i < 2000; ++i)
        notes.Note(10, i % 16, 40 + i % 40, 100, 30);
    notes.End();
    return Smf(120, {Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(), notes});
}

TEST(AtomicSave, FailedWriteLeavesThePreviousFileUntouched)
{
    struct Case {
        const char* name;
        // Sets the one fault this case needs on a fresh FaultyOps.
        void (*arm)(FaultyOps&);
        // Whether a backup is asked for. The close case turns it off, so only the temporary's
        // close can fail.
        bool useBak;
        std::vector<std::string> after;  // the folder's files after the failed save
    };
    const Case cases[] = {
        {"disk full at once", [](FaultyOps& o) { o.writableBytes = 0; }, true, {"tune.mid"}},
        {"disk full part way", [](FaultyOps& o) { o.writableBytes = 5000; }, true, {"tune.mid"}},
        {"temporary file not created", [](FaultyOps& o) { o.failCreate = true; }, true, {"tune.mid"}},
        {"sync fails", [](FaultyOps& o) { o.failSync = true; }, true, {"tune.mid"}},
        {"close fails", [](FaultyOps& o) { o.failClose = true; }, false, {"tune.mid"}},
        // The backup is made just before the rename: it holds the previous
        // file. When it had to move the file away, the file is moved back.
        {"rename fails",
         [](FaultyOps& o) { o.failRename = true; },
         true,
         {"Backup of tune.bmid", "tune.mid"}},
        {"rename fails after the backup moved the file",
         [](FaultyOps& o) {
             o.failRename = true;
             o.failLink = true;
         },
         true,
         {"tune.mid"}},
    };
    // Eight bytes that are no MIDI file. Any byte of the new song reaching path shows as a
    // difference.
    const Bytes previous = {'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture f;
        TempDir dir;
        ASSERT_TRUE(f.Read(LongSong()));
        const std::string path = dir.File("tune.mid");
        WriteAll(path, previous);
        FaultyOps ops;
        c.arm(ops);
        f.files.ops = &ops;
        f.files.settings.useBak = c.useBak;
        f.files.state.documentPath = path;
        f.files.state.modified = true;
        // Cleared after the read, so only the save's messages are counted.
        f.messages.Clear();

        // 1 is WriteSong's failure result.
        EXPECT_EQ(WriteSong(f.files, false, false), 1);
        EXPECT_EQ(ReadAll(path), previous);
        EXPECT_EQ(dir.Names(), c.after);
        EXPECT_EQ(f.messages.numbers(), std::vector<int>{275});
        ASSERT_FALSE(f.messages.shown().empty());
        EXPECT_EQ(f.messages.shown()[0].text,
                  "An error occurred while writing the song to the file: " + path);
        // The document must still count as unsaved after the failure.
        EXPECT_TRUE(f.files.state.modified);
    }
}

// With no earlier file, running out after 100 bytes must leave neither the temporary nor a partial
// new.mid.
TEST(AtomicSave, FailedFirstSaveLeavesNoFile)
{
    SongFixture f;
    TempDir dir;
    ASSERT_TRUE(f.Read(LongSong()));
    FaultyOps ops;
    ops.writableBytes = 100;
    f.files.ops = &ops;
    f.files.state.documentPath = dir.File("new.mid");
    EXPECT_EQ(WriteSong(f.files, false, false), 1);
    EXPECT_TRUE(dir.Names().empty());
}

// The new file is written elsewhere and moved over the old one, yet it must end with the old
// file's 0640 mode. A size above 1 shows the old single byte was really replaced.
TEST(AtomicSave, ReplacedFileKeepsItsPermissions)
{
    SongFixture f;
    TempDir dir;
    ASSERT_TRUE(f.Read(LongSong()));
    const std::string path = dir.File("tune.mid");
    WriteAll(path, {'x'});
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    f.files.settings.useBak = false;
    f.files.state.documentPath = path;
    ASSERT_EQ(WriteSong(f.files, false, false), 0);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_GT(st.st_size, 1);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"tune.mid"});
}

// Saves f's song to path with backups on; the result of WriteSong.
int SaveWithBackup(SongFixture& f, const std::string& path)
{
    f.files.settings.useBak = true;
    f.files.state.documentPath = path;
    // Marked modified before each save, as an edited document would be.
    f.files.state.modified = true;
    f.messages.Clear();
    return WriteSong(f.files, false, false);
}

bool StartsAsMidiFile(const Bytes& bytes)
{
    // Compares only the first four bytes with "MThd", the standard MIDI file header tag. The size
    // test keeps the comparison within the bytes.
    return bytes.size() > 4 && std::equal(bytes.begin(), bytes.begin() + 4, "MThd");
}

TEST(AtomicSave, SavingThroughALinkReplacesTheLinksTargetAndKeepsTheLink)
{
    // Each case makes, in dir, the song file under real/ and the link(s) the
    // user opened; the save goes to "song.mid" (the last link).
    struct Case {
        const char* name;
        // A link to a link makes the chain case: song.mid points to mid.lnk, which points to
        // real/tune.mid.
        std::vector<std::pair<std::string, std::string>> links;  // link name, what it points to
        bool targetExists;
    };
    const Case cases[] = {
        {"relative link into another folder", {{"song.mid", "real/tune.mid"}}, true},
        {"absolute link", {{"song.mid", "@/real/tune.mid"}}, true},
        {"chain of two links", {{"mid.lnk", "real/tune.mid"}, {"song.mid", "mid.lnk"}}, true},
        {"link whose target does not exist yet", {{"song.mid", "real/tune.mid"}}, false},
    };
    const Bytes previous = {'p', 'r', 'e', 'v'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture f;
        TempDir dir;
        ASSERT_TRUE(f.Read(LongSong()));
        ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0755), 0);
        const std::string target = dir.File("real/tune.mid");
        if (c.targetExists)
            WriteAll(target, previous);
        for (const auto& [link, to] : c.links) {
            // A leading '@' marks an absolute target. For example, "@/real/tune.mid" becomes
            // dir.path() + "/real/tune.mid".
            const std::string dest = to[0] == '@' ? dir.path() + to.substr(1) : to;
            ASSERT_EQ(::symlink(dest.c_str(), dir.File(link).c_str()), 0);
        }
        const std::string path = dir.File("song.mid");

        ASSERT_EQ(SaveWithBackup(f, path), 0);
        struct stat st;
        // lstat, not stat, so the check is on song.mid itself: it must still be a link and not a
        // regular file written in its place.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_TRUE(StartsAsMidiFile(ReadAll(target)));
        // The backup is the target's, beside it; nothing is left beside the link.
        std::vector<std::string> real = {"tune.mid"};
        if (c.targetExists)
            real.insert(real.begin(), "Backup of tune.bmid");
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.File("real")))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, real);
        if (c.targetExists) {
            EXPECT_EQ(ReadAll(dir.File("real/Backup of tune.bmid")), previous);
        }
        // The folder holds real/ plus each link, so one entry more than there are links.
        EXPECT_EQ(dir.Names().size(), c.links.size() + 1);
    }
}

TEST(AtomicSave, PathsThatAreNotRegularFilesAreRefusedAndLeftInPlace)
{
    struct Case {
        const char* name;
        void (*make)(const TempDir&);
        // Compared with the type bits from lstat. For the link case, the link itself must remain,
        // not whatever it points to.
        mode_t type;  // what "song.mid" must still be
    };
    const Case cases[] = {
        {"named pipe", [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.File("song.mid").c_str(), 0644), 0); },
         S_IFIFO},
        {"folder", [](const TempDir& d) { ASSERT_EQ(::mkdir(d.File("song.mid").c_str(), 0755), 0); },
         S_IFDIR},
        {"link to a named pipe",
         [](const TempDir& d) {
             ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
             ASSERT_EQ(::symlink("pipe", d.File("song.mid").c_str()), 0);
         },
         S_IFLNK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture f;
        TempDir dir;
        ASSERT_TRUE(f.Read(LongSong()));
        c.make(dir);
        const std::vector<std::string> before = dir.Names();
        const std::string path = dir.File("song.mid");

        // 1 is WriteSong's failure result. Neither the pipe nor the folder may be replaced or
        // written into.
        EXPECT_EQ(SaveWithBackup(f, path), 1);
        EXPECT_EQ(f.messages.numbers(), std::vector<int>{275});
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        // No temporary or backup may be left behind by the refused save.
        EXPECT_EQ(dir.Names(), before);
        EXPECT_TRUE(f.files.state.modified);
    }
}

TEST(AtomicSave, ReadOnlySongIsRefusedAndLeftAsItWas)
{
    // Mode 0444 refuses even root, who may write anything: the bits say the
    // user did not mean the file to change.
    struct Case {
        const char* name;
        mode_t mode;
        // Whether the save goes through a relative link to the read-only file rather than to the
        // file itself.
        bool throughLink;
    };
    const Case cases[] = {
        {"read-only file", 0444, false},
        {"read and execute only", 0555, false},
        {"no access at all", 0000, false},
        {"read-only file through a link", 0444, true},
    };
    const Bytes previous = {'p', 'r', 'e', 'v'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture f;
        TempDir dir;
        ASSERT_TRUE(f.Read(LongSong()));
        const std::string file = dir.File("tune.mid");
        WriteAll(file, previous);
        // Mode 0000 is among the cases, so even reading the file back needs the restore further
        // down.
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        std::string path = file;
        if (c.throughLink) {
            path = dir.File("link.mid");
            ASSERT_EQ(::symlink("tune.mid", path.c_str()), 0);
        }
        const std::vector<std::string> before = dir.Names();

        EXPECT_EQ(SaveWithBackup(f, path), 1);
        EXPECT_EQ(f.messages.numbers(), std::vector<int>{275});
        EXPECT_EQ(dir.Names(), before);
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // 07777 keeps the special bits too, so the mode must come back exactly as set.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        ::chmod(file.c_str(), 0644);
        // Read only after the mode is set back to 0644 on the line above, since mode 0000 would
        // refuse the read.
        EXPECT_EQ(ReadAll(file), previous);
        EXPECT_TRUE(f.files.state.modified);
        // A Save As to a writable name still works.
        EXPECT_EQ(SaveWithBackup(f, dir.File("copy.mid")), 0);
    }
}

TEST(AtomicSave, OlderBackupThatIsNoRegularWritableFileIsLeftAlone)
{
    // The save goes on without a backup (backups never stop a save), and
    // what holds the backup's name is not replaced.
    struct Case {
        const char* name;
        void (*make)(const std::string& backup);
    };
    const Case cases[] = {
        {"folder", [](const std::string& b) { ASSERT_EQ(::mkdir(b.c_str(), 0755), 0); }},
        {"named pipe", [](const std::string& b) { ASSERT_EQ(::mkfifo(b.c_str(), 0644), 0); }},
        {"read-only file",
         [](const std::string& b) {
             WriteAll(b, {'o', 'l', 'd'});
             ASSERT_EQ(::chmod(b.c_str(), 0444), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFixture f;
        TempDir dir;
        ASSERT_TRUE(f.Read(LongSong()));
        const std::string path = dir.File("tune.mid");
        const std::string backup = dir.File("Backup of tune.bmid");
        WriteAll(path, {'p', 'r', 'e', 'v'});
        // Something other than a writable regular file now holds the backup's name.
        c.make(backup);
        struct stat before;
        ASSERT_EQ(::lstat(backup.c_str(), &before), 0);

        // 0 is WriteSong's success result: the save succeeds even though no backup could be made.
        EXPECT_EQ(SaveWithBackup(f, path), 0);
        EXPECT_TRUE(StartsAsMidiFile(ReadAll(path)));
        struct stat after;
        ASSERT_EQ(::lstat(backup.c_str(), &after), 0);
        // The same mode and inode show the entry under the backup's name was neither replaced nor
        // changed.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Backup of tune.bmid", "tune.mid"}));
    }
}

// An AtomicFile opened and written but never finished. Leaving the scope must remove what it
// wrote, so the folder ends empty.
TEST(AtomicSave, AbandonedFileIsRemoved)
{
    TempDir dir;
    FileOps ops;
    {
        AtomicFile file(ops);
        ASSERT_TRUE(file.Open(dir.File("a.mid")));
        const uint8_t bytes[] = {1, 2, 3};
        ASSERT_TRUE(file.Write(bytes, sizeof bytes));
    }
    EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace kv::test
