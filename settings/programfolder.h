#pragma once

#include <string>

namespace kv {

// The folder the program writes to (the automatic save file, the default
// folders): "Kelvane Professional" in the user's data folder, ending in '/'.
// It is not created here.
std::string ProgramFolder();

// The same from the two environment values: xdgDataHome wins when it is an
// absolute path (the XDG rule: relative values are ignored), else home +
// "/.local/share"; with neither, the current folder.
std::string ProgramFolderFrom(const char* xdgDataHome, const char* home);

// The folder under <prefix>/share that holds what an installed program ships.
inline constexpr const char* kShareFolderName = "kelvane-professional";

// The folder of the read-only data the program ships (default song, patch
// sets, icons, fonts, help), without a trailing '/'. For a program in
// <prefix>/bin it is <prefix>/share/kelvane-professional when that folder
// exists, so an installed tree still works after being moved as a whole;
// otherwise builtIn. executableFolder must be absolute: a relative one would
// make the answer depend on the current folder, and gives builtIn.
std::string ShareFolderFrom(const std::string& executableFolder, const std::string& builtIn);

// The same with builtIn the share/ folder of the source tree this program was
// built from, which is what a program run from its build tree reads.
std::string ShareFolder(const std::string& executableFolder);

// The folder a file dialog starts in, given the stored folder of its kind:
// that folder when it exists. A missing folder under programFolder is one of
// the program's default folders and is made; any other missing one (a
// removed disk, a deleted folder) gives fallback. Never a path the dialog
// could take for a file name to type in.
std::string DialogFolder(const std::string& stored, const std::string& programFolder,
                         const std::string& fallback);

}  // namespace kv
