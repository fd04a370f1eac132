#include "transport/midilibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace kv {

namespace {

// out must have the type the engine's list gives the ordinal.
template <uint32_t Ordinal>
bool Take(KVMidiEntryFn entry, MidiLibEntryFn<Ordinal>& out)
{
    out = reinterpret_cast<MidiLibEntryFn<Ordinal>>(entry(Ordinal));
    return out != nullptr;
}

// RTLD_NODELETE: unloading leaves the code mapped. The synthesiser's
// libraries keep worker threads (OpenMP's pool) that outlive the engine's
// shutdown; unmapping their code under them crashed the process at exit.
void* Open(const std::string& path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace

std::string ProgramDirectory()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string p(path, size_t(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

int32_t DeviceKeyOf(const std::string& name)
{
    int32_t sum = 0;
    for (size_t i = 0; i < name.size() && i < 31 && name[i] != '\0'; ++i)
        sum += static_cast<signed char>(name[i]);
    return sum;
}

std::vector<std::string> OwnLibraryPaths(const std::string& name, const std::string& programDir)
{
    if (name.empty() || name.find('/') != std::string::npos || programDir.empty() || programDir[0] != '/')
        return {};
    const std::filesystem::path dir(programDir);
    return {(dir / name).lexically_normal().string(),
            (dir / ".." / "lib" / name).lexically_normal().string()};
}

std::string LibraryFileFor(const std::string& name, const std::string& programDir)
{
    for (const std::string& path : OwnLibraryPaths(name, programDir)) {
        if (access(path.c_str(), F_OK) == 0)
            return path;
    }
    return name;
}

bool MidiLibraryFile::Load(const std::string& name)
{
    return Load(name, ProgramDirectory());
}

bool MidiLibraryFile::Load(const std::string& name, const std::string& programDir)
{
    Unload();
    m_loadError.clear();
    // One attempt only: when the program's own copy is there but does not
    // load, another copy from the search path is no remedy but an engine the
    // program was not built with.
    const std::string file = LibraryFileFor(name, programDir);
    m_handle = Open(file);
    if (m_handle == nullptr) {
        const char* why = dlerror();
        m_loadError = why ? why : "cannot load " + file;
        return false;
    }
    auto entry = reinterpret_cast<KVMidiEntryFn>(dlsym(m_handle, kMidiLibEntryName));
    if (entry == nullptr || !Bind(entry)) {
        m_loadError = entry == nullptr ? file + " has no entry " + kMidiLibEntryName
                                       : file + " lacks an entry point of the binding table";
        dlclose(m_handle);
        m_handle = nullptr;
        m_lib = MidiLibrary();
        return false;
    }
    return true;
}

void MidiLibraryFile::Unload()
{
    if (m_handle == nullptr)
        return;
    if (m_lib.Shutdown)
        m_lib.Shutdown();
    dlclose(m_handle);
    m_handle = nullptr;
    m_lib = MidiLibrary();
}

// In the order of the engine's list: the program's part required, the
// additions when present.
bool MidiLibraryFile::Bind(KVMidiEntryFn e)
{
    MidiLibrary& l = m_lib;
    bool ok = true;
#define KV_MIDILIB_REQUIRED(name, ordinal) ok &= Take<kOrd##name>(e, l.name);
#define KV_MIDILIB_OPTIONAL(name, ordinal) Take<kOrd##name>(e, l.name);
    KV_MIDILIB_PROGRAM_ENTRIES(KV_MIDILIB_REQUIRED)
    KV_MIDILIB_OPTIONAL_ENTRIES(KV_MIDILIB_OPTIONAL)
#undef KV_MIDILIB_REQUIRED
#undef KV_MIDILIB_OPTIONAL
    return ok;
}

}  // namespace kv
