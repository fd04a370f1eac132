#pragma once

// kvtool's engine commands. They reach the MIDI engine exactly as the program
// does: the library is loaded by file name and bound through its one exported
// entry function, ordinal by ordinal.

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "engine/midilib.h"
#include "transport/midilibrary.h"

namespace kv::tool {

int RunDevices(int argc, char** argv);
int RunEngineInfo(int argc, char** argv);
int RunPlay(int argc,
            char** argv);  // kvtool play FILE [--port NAME] [--from TIME] [--to TIME] [--capture OUT]
int RunRecord(int argc, char** argv);        // kvtool record -o OUT.mid [--play SONG] ...
int RunRender(int argc, char** argv);        // kvtool render SONG -o OUT.wav|OUT.flac [...]
int RunTiming(int argc, char** argv);        // kvtool timing [--seconds N] [--load]
int RunSyncSend(int argc, char** argv);      // kvtool sync-send clock|mtc --port P ...
int RunSyncPartner(int argc, char** argv);   // kvtool sync-partner --start-at FORM:VALUE --play-from MS
int RunConfigure(int argc, char** argv);     // kvtool configure [--sync NAME] [--out NAME]... [--in NAME]...
int RunResetStrings(int argc, char** argv);  // kvtool reset-strings --port NAME [--auto-channel HEX] ...
int RunReset(int argc, char** argv);         // kvtool reset [--manual] [--capture OUT.tsv]

// The loaded engine library; unloaded (after shutting the engine down) when
// it goes out of scope.
class EngineLibrary {
public:
    EngineLibrary()
    {
        // The same file the program would load (its own copy, by full path).
        // Kept mapped after dlclose, as the program does: the synthesiser's
        // worker threads outlive the engine's shutdown.
        const std::string file = LibraryFileFor(kMidiLibFileName, ProgramDirectory());
        m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (m_handle == nullptr) {
            std::fprintf(stderr, "kvtool: cannot load the MIDI engine %s: %s\n", file.c_str(), dlerror());
            return;
        }
        m_entry = reinterpret_cast<KVMidiEntryFn>(dlsym(m_handle, kMidiLibEntryName));
        if (m_entry == nullptr)
            std::fprintf(stderr, "kvtool: %s has no entry %s\n", kMidiLibFileName, kMidiLibEntryName);
    }
    ~EngineLibrary()
    {
        if (auto shutdown = Bind<kOrdShutdown>())
            shutdown();
        if (m_handle)
            dlclose(m_handle);
    }
    EngineLibrary(const EngineLibrary&) = delete;
    EngineLibrary& operator=(const EngineLibrary&) = delete;

    bool Loaded() const { return m_entry != nullptr; }

    // The entry point of an ordinal, of the type the engine's list gives
    // it; null (with a message) when the library lacks the ordinal.
    template <uint32_t Ordinal>
    MidiLibEntryFn<Ordinal> Bind() const
    {
        if (m_entry == nullptr)
            return nullptr;
        void* function = m_entry(Ordinal);
        if (function == nullptr)
            std::fprintf(stderr, "kvtool: the MIDI engine lacks entry %u\n", Ordinal);
        return reinterpret_cast<MidiLibEntryFn<Ordinal>>(function);
    }

private:
    void* m_handle = nullptr;
    KVMidiEntryFn m_entry = nullptr;
};

}  // namespace kv::tool
