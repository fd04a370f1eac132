#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "settings/programfolder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// An installed tree under a folder of its own: <root>/bin and, when asked
// for, <root>/share/kelvane-professional.
struct InstalledTree {
    explicit InstalledTree(bool withShare)
    {
        // ctest runs every test as a process of its own, side by side.
        static int serial = 0;
        root = fs::temp_directory_path() /
               ("kv-sharefolder-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        if (withShare)
            fs::create_directories(root / "share" / kShareFolderName);
    }
    ~InstalledTree() { fs::remove_all(root); }
    fs::path root;
};

TEST(ShareFolder, AnInstalledProgramReadsTheShareFolderBesideItsBinFolder)
{
    InstalledTree tree(true);
    const std::string share = (tree.root / "share" / kShareFolderName).string();
    struct Case {
        std::string executableFolder;
    };
    const Case cases[] = {
        {(tree.root / "bin").string()},
        {(tree.root / "bin").string() + "/"},
        {(tree.root / "bin" / ".").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executableFolder);
        EXPECT_EQ(ShareFolderFrom(c.executableFolder, "/built/in/share"), share);
    }
}

TEST(ShareFolder, ElseTheBuiltInFolder)
{
    InstalledTree bare(false);
    InstalledTree installed(true);
    struct Case {
        const char* what;
        std::string executableFolder;
    };
    const Case cases[] = {
        {"a build tree: no share folder beside bin", (bare.root / "bin").string()},
        {"unknown program folder", ""},
        // Relative to the current folder: taking it would let the folder a
        // user starts the program in decide which data it reads.
        {"relative program folder", fs::relative(installed.root / "bin").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShareFolderFrom(c.executableFolder, "/built/in/share"), "/built/in/share");
    }
}

TEST(ShareFolder, TheBuildTreeReadsTheSourceTreesShareFolder)
{
    // This test program lives in the build tree's bin/, like kvpro.
    const std::string folder = ShareFolder(KV_BIN_DIR);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "KVP$DEF.MID")) << folder;
}

}  // namespace
}  // namespace kv
