// Which engine file the program loads: its own copy, wherever the program
// was built or installed, and never another one in its place.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "transport/midilibrary.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// <root>/bin and <root>/lib, as a prefix the program is installed into.
struct ProgramTree {
    ProgramTree()
    {
        // ctest runs every test as a process of its own, side by side.
        static int serial = 0;
        root = fs::temp_directory_path() /
               ("kv-midilibrary-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "lib");
    }
    ~ProgramTree() { fs::remove_all(root); }
    std::string Bin() const { return (root / "bin").string() + "/"; }
    std::string In(const char* folder) const { return (root / folder / kMidiLibFileName).string(); }
    void PutEngine(const char* folder) const
    {
        fs::copy_file(KV_FAKE_ENGINE, In(folder), fs::copy_options::overwrite_existing);
    }
    void PutJunk(const char* folder) const { std::ofstream(In(folder)) << "not a library\n"; }
    fs::path root;
};

// The file an entry point of a loaded library came from.
std::string FileOf(const void* function)
{
    Dl_info info{};
    if (dladdr(function, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return fs::weakly_canonical(info.dli_fname).string();
}

TEST(OwnLibraryPaths, BesideTheProgramThenInTheLibFolderBesideItsBinFolder)
{
    struct Case {
        const char* name;
        const char* programDir;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"libkvmidi.so", "/opt/kv/bin/", {"/opt/kv/bin/libkvmidi.so", "/opt/kv/lib/libkvmidi.so"}},
        {"libkvmidi.so", "/opt/kv/bin", {"/opt/kv/bin/libkvmidi.so", "/opt/kv/lib/libkvmidi.so"}},
        {"libkvmidi.so", "/kvpro/", {"/kvpro/libkvmidi.so", "/lib/libkvmidi.so"}},
        // A name with a folder is the user's own choice, taken as it stands.
        {"/elsewhere/libkvmidi.so", "/opt/kv/bin/", {}},
        {"./libkvmidi.so", "/opt/kv/bin/", {}},
        // Without the program's own folder there is nothing of its own.
        {"libkvmidi.so", "", {}},
        {"libkvmidi.so", "bin/", {}},
        {"", "/opt/kv/bin/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + c.programDir);
        EXPECT_EQ(OwnLibraryPaths(c.name, c.programDir), c.paths);
    }
}

TEST(LibraryFileFor, TheFirstOwnCopyThatExistsElseThePlainName)
{
    struct Case {
        const char* what;
        bool beside;
        bool inLib;
        const char* expected;  // a folder of the tree, or nullptr for the plain name
    };
    const Case cases[] = {
        {"build tree", true, false, "bin"},
        {"installed tree", false, true, "lib"},
        {"both: the one beside the program", true, true, "bin"},
        {"neither: the loader's search path", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramTree tree;
        if (c.beside)
            tree.PutJunk("bin");
        if (c.inLib)
            tree.PutJunk("lib");
        EXPECT_EQ(LibraryFileFor(kMidiLibFileName, tree.Bin()),
                  c.expected ? tree.In(c.expected) : std::string(kMidiLibFileName));
    }
}

// This test program's own folder holds the real engine, and its run path
// finds it there: a load that fell back to the search path would succeed
// with the wrong file, which these tests would see.
TEST(MidiLibraryFile, AnInstalledProgramLoadsTheEngineInItsLibFolder)
{
    ProgramTree tree;
    tree.PutEngine("lib");
    MidiLibraryFile file;
    ASSERT_TRUE(file.Load(kMidiLibFileName, tree.Bin())) << file.LoadError();
    EXPECT_EQ(FileOf(reinterpret_cast<const void*>(file.Lib().GetInfo)),
              fs::weakly_canonical(tree.In("lib")));
}

TEST(MidiLibraryFile, AnOwnCopyThatDoesNotLoadIsNotReplacedByAnotherOne)
{
    struct Case {
        const char* folder;
    };
    const Case cases[] = {{"bin"}, {"lib"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ProgramTree tree;
        tree.PutJunk(c.folder);
        MidiLibraryFile file;
        EXPECT_FALSE(file.Load(kMidiLibFileName, tree.Bin()));
        EXPECT_FALSE(file.Loaded());
        EXPECT_NE(file.LoadError().find(tree.In(c.folder)), std::string::npos) << file.LoadError();
    }
}

}  // namespace
}  // namespace kv
