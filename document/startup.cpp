/*
 * Runs program start-up against a StartupHost, which owns the windows, and a StartupContext, which
 * holds the store, settings, document and messages. Settings are read and the engine configured
 * before the main window is placed. A settings or engine failure closes the logo and returns
 * false.
 */
#include "document/startup.h"

#include <filesystem>

#include "document/mididoc.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "settings/enginesetup.h"
#include "settings/settingsio.h"

namespace kv {

bool StartUp(StartupHost& host, StartupContext& c)
{
    if (!host.InitialiseControls()) {
        c.messages.ShowInfo(203);
        return false;
    }
    host.CreateMainWindow();
    host.ShowLogo();
    c.doc.SetDefaultSongFile(c.defaultSongFile);
    // ReadSettings fills c.settings. The copy to asStored happens before Configure, so it keeps
    // the store's values even where the engine changes them.
    bool read = ReadSettings(c.store, c.settings, true, c.programFolder, nullptr);
    if (c.asStored)
        *c.asStored = c.settings;
    if (read && c.engine)
        read = c.engine->Configure(c.settings);
    if (!read) {
        c.messages.ShowInfo(202);
        host.CloseLogo();
        return false;
    }
    // The automatic save file and the patch database are written here.
    std::error_code ec;
    std::filesystem::create_directories(c.programFolder, ec);
    // A bare file name has an empty parent_path, so no folder is made for it. Errors land in ec
    // and are not checked.
    const std::string autoSaveFolder = std::filesystem::path(c.settings.autoSaveFile).parent_path().string();
    if (!autoSaveFolder.empty())
        std::filesystem::create_directories(autoSaveFolder, ec);

    const WindowLayout layout = ReadWindowLayout(c.store);
    host.PlaceMainWindow(layout.main ? &*layout.main : nullptr);
    host.AcceptDrops();
    host.LoadAssignments();

    if (!c.doc.RecoverAutoSave()) {
        if (!c.commandLineFile.empty())
            c.doc.OnOpenDocument(c.commandLineFile);
        else
            c.doc.OnNewDocument();
    }
    c.doc.Notify(kNotifySongReplaced, -1, 0);
    host.CloseLogo();
    host.RestoreWindowLayout();
    host.PostStartupTip();
    return true;
}

}  // namespace kv
