// The main window's clipboard files: Edit Save Clipboard and Edit Load
// Clipboard.
#include <QClipboard>
#include <QGuiApplication>

#include "app/mainframe.h"
#include "clipboard/clipfile.h"
#include "platform/qt/qtclipboard.h"
#include "platform/qt/qtmessages.h"
#include "settings/settings.h"

namespace kv {

// Both clipboard-file commands share this path. The test hook `chooseClipboardFile` is asked
// first; otherwise the program's own dialog is used, starting in the settings' clipboard folder
// and adding the clipboard extension to a saved name that has none.
void CMainFrame::ClipboardFile(bool save)
{
    // Without the clipboard wrapper there is nothing to read from or write to, so the command does
    // nothing.
    if (!m_clipboard)
        return;
    std::string path;
    if (chooseClipboardFile)
        path = chooseClipboardFile(save);
    else
        path = ChooseFileIn({save ? kSaveClipboardTitle : kLoadClipboardTitle,
                             save ? "saveClipboardDialog" : "loadClipboardDialog", kClipboardFileFilter,
                             kClipboardFileExtension, kClipFolder},
                            save);
    // An empty path means the dialog was cancelled, and no file is touched.
    if (path.empty())
        return;
    if (save)
        SaveClipboardFile(path, *m_clipboard, m_messages);
    else
        LoadClipboardFile(path, *m_clipboard, m_messages);
    // A load changes what the clipboard holds, so every action's enabled and checked state is read
    // again from the route.
    RefreshCommands();
}

}  // namespace kv
