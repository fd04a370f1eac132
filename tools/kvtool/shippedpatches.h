#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "libraries/patchlibrary.h"
#include "platform/memorysettings.h"
#include "settings/programfolder.h"
#include "song/channelset.h"
#include "transport/midilibrary.h"

namespace kv::tool {

// The patch names as the program shows them before its output ports are
// known: the shipped sets on port 1, from the database file of the
// program's data folder (built there when missing).
class ShippedPatches {
public:
    explicit ShippedPatches(Messages& messages) : m_patches(messages, m_assignments, m_sets, Folder())
    {
        m_patches.EnsureDatabase(std::filesystem::path(ShareFolder(ProgramDirectory())) / "patches");
        m_patches.SetPorts({});
        m_patches.LoadAssignments();
    }

    // The patch text of a program, as the program's patch base 1 numbers it.
    std::string Name(int port, int channel, int program, int bank) const
    {
        return m_patches.PatchName(port, channel, program, bank, false, kPatchBase);
    }

    static constexpr int kPatchBase = 1;

private:
    static std::string Folder()
    {
        const std::string folder = ProgramFolder();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        return folder;
    }

    MemorySettings m_assignments;
    ChannelSetTable m_sets;
    PatchLibrary m_patches;
};

}  // namespace kv::tool
