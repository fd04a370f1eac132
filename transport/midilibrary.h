#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/midilib.h"

namespace kv {

// The engine's entry points the program calls, bound by ordinal from the
// library chosen at run time, one member per entry of the engine's list
// (engine/midilib.h), named as there. The binding is valid only when every
// entry of the program's part of the list resolved; the platform additions
// are optional, and a library without them still binds.
struct MidiLibrary {
#define KV_MIDILIB_MEMBER(name, ordinal) MidiLib##name##Fn name = nullptr;
    KV_MIDILIB_PROGRAM_ENTRIES(KV_MIDILIB_MEMBER)
    KV_MIDILIB_OPTIONAL_ENTRIES(KV_MIDILIB_MEMBER)
#undef KV_MIDILIB_MEMBER
};

// The loaded library file: dlopen by file name, the entry points by ordinal.
// Not copyable; unloading shuts the engine down first.
class MidiLibraryFile {
public:
    MidiLibraryFile() = default;
    ~MidiLibraryFile() { Unload(); }
    MidiLibraryFile(const MidiLibraryFile&) = delete;
    MidiLibraryFile& operator=(const MidiLibraryFile&) = delete;

    // Loads name and binds every ordinal. A plain file name is the
    // program's own copy when there is one (LibraryFileFor), else looked for
    // on the loader's search path; a name with a '/' is used as it stands.
    // False (nothing kept) when the file does not load or an ordinal of the
    // binding table is missing.
    bool Load(const std::string& name);
    // The same for a program living in programDir.
    bool Load(const std::string& name, const std::string& programDir);
    void Unload();
    bool Loaded() const { return m_handle != nullptr; }
    const MidiLibrary& Lib() const { return m_lib; }
    // Why the last Load failed, for a log; not shown to the user.
    const std::string& LoadError() const { return m_loadError; }

private:
    bool Bind(KVMidiEntryFn entry);

    void* m_handle = nullptr;
    MidiLibrary m_lib;
    std::string m_loadError;
};

// The folder of the running program, ending in '/'; empty when unknown.
std::string ProgramDirectory();

// Where the program's own copy of a library named by a plain file name may
// be, in order: beside the program (the build tree) and in ../lib from it
// (an installed tree, <prefix>/bin and <prefix>/lib). Nothing for a name
// with a '/' or a program folder that is not absolute.
std::vector<std::string> OwnLibraryPaths(const std::string& name, const std::string& programDir);

// The file to load for name: the first of OwnLibraryPaths that exists, by
// its full path, so that LD_LIBRARY_PATH cannot put another copy in its
// place; else name itself, for the loader's search path.
std::string LibraryFileFor(const std::string& name, const std::string& programDir);

// The engine's name for a device in configuration strings: the signed sum of
// the name's bytes (at most 31).
int32_t DeviceKeyOf(const std::string& name);

}  // namespace kv
