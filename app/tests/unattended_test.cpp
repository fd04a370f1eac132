// kvpro --quit-after-startup must end by itself whatever start-up has to
// say: nobody is there to answer a message box.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "platform/qt/tests/boxcatcher.h"

namespace kv {
namespace {

// Format 1: a note in track zero, then an empty track. Loading it shows
// message 267.
const std::vector<uint8_t> kNoteInTrackZero = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6,  0, 1,    0,    2,  0,   120,                            //
    'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60,   64, 120, 0x80, 60, 0, 0, 0xFF, 0x2F, 0,  //
    'M', 'T', 'r', 'k', 0, 0, 0, 4,  0, 0xFF, 0x2F, 0,
};

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Quoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TEST(Unattended, StartUpAnswersMessagesWithoutShowingThem)
{
    const std::filesystem::path folder = FreshTestFolder();
    const std::filesystem::path song = folder / "zero.mid";
    WriteBytes(song, kNoteInTrackZero);
    Started run(song.string());
    run.program->messages().SetUnattended(true);
    BoxCatcher boxes;
    ASSERT_TRUE(run.program->StartUp());
    EXPECT_TRUE(boxes.caught.empty());
    EXPECT_EQ(run.program->doc().PathName(), song.string());
    std::filesystem::remove_all(folder);
}

// The real program, in a home of its own. The outer timeout only stops a hung
// run from holding the test: a run that ends by itself takes a second or two.
TEST(Unattended, QuitAfterStartupEndsWhateverStartUpHadToSay)
{
    struct Case {
        const char* name;
        bool noteInTrackZero;  // message 267 at load
        bool autoSaveFile;     // message 375 at start, a modified song at exit
    };
    const Case cases[] = {
        {"track zero with channel events", true, false},
        {"an automatic save file to recover", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path home = FreshTestFolder();
        const std::filesystem::path data = home / "data";
        std::filesystem::create_directories(data / "Kelvane Professional");
        const std::filesystem::path song = home / "zero.mid";
        WriteBytes(song, kNoteInTrackZero);
        const std::filesystem::path autoSave = data / "Kelvane Professional" / "KVP$Auto.sav";
        if (c.autoSaveFile)
            WriteBytes(autoSave, kNoteInTrackZero);
        const std::string command =
            "cd " + Quoted(home.string()) + " && HOME=" + Quoted(home.string()) +
            " XDG_CONFIG_HOME=" + Quoted((home / "config").string()) +
            " XDG_DATA_HOME=" + Quoted(data.string()) +
            " QT_QPA_PLATFORM=offscreen KVMIDI_BACKENDS=virtual timeout -s KILL 240 " +
            Quoted(std::string(KV_BIN_DIR) + "/kvpro") + " --quit-after-startup" +
            (c.noteInTrackZero ? " zero.mid" : "") + " 2>" + Quoted((home / "stderr.txt").string());
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        // 137: killed by the timeout, the program waited for an answer.
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The recovered work is not thrown away unasked.
        EXPECT_EQ(std::filesystem::exists(autoSave), c.autoSaveFile);
        std::filesystem::remove_all(home);
    }
}

}  // namespace
}  // namespace kv
