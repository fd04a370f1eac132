/*
 * Works out three folders: where the program writes, where its shipped data lives and where a file
 * dialog starts. The From functions take every input as an argument; ProgramFolder and ShareFolder
 * only feed them the environment and the build-time KV_SHARE_DIR.
 */
#include "settings/programfolder.h"

#include <cstdlib>
#include <filesystem>

namespace kv {

std::string ProgramFolderFrom(const char* xdgDataHome, const char* home)
{
    std::string base;
    if (xdgDataHome && xdgDataHome[0] == '/')
        base = xdgDataHome;
    else if (home && home[0] != '\0')
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    // Trailing slashes are removed but a bare "/" stays, so "/data//" gives "/data/Kelvane
    // Professional/" and "/" gives "/Kelvane Professional/".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base != "/")
        base += '/';
    return base + "Kelvane Professional/";
}

std::string ProgramFolder()
{
    return ProgramFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string ShareFolderFrom(const std::string& executableFolder, const std::string& builtIn)
{
    namespace fs = std::filesystem;
    const fs::path exe(executableFolder);
    if (!exe.is_absolute())
        return builtIn;
    std::error_code ec;
    const fs::path installed = (exe / ".." / "share" / kShareFolderName).lexically_normal();
    return fs::is_directory(installed, ec) ? installed.string() : builtIn;
}

std::string ShareFolder(const std::string& executableFolder)
{
    return ShareFolderFrom(executableFolder, KV_SHARE_DIR);
}

std::string DialogFolder(const std::string& stored, const std::string& programFolder,
                         const std::string& fallback)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (stored.empty())
        return fallback;
    if (fs::is_directory(stored, ec))
        return stored;
    // The trailing '/' makes the prefix test stop at a folder boundary, so "/home/u/KP" does not
    // cover "/home/u/KPX".
    std::string own = fs::path(programFolder).lexically_normal().string();
    if (!own.empty() && own.back() != '/')
        own += '/';
    const std::string folder = fs::path(stored).lexically_normal().string();
    const bool underOwn = !programFolder.empty() && folder.compare(0, own.size(), own) == 0;
    if (!underOwn)
        return fallback;
    // Errors here are silenced; the is_directory check that follows decides the result.
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec) ? stored : fallback;
}

}  // namespace kv
