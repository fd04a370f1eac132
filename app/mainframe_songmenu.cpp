// The Song menu and File Import ROL in the main window: the commands'
// object over the document, with the Qt dialogs over their forms.
#include <QTimer>

#include "app/mainframe.h"
#include "app/songdialogs.h"
#include "settings/settings.h"
#include "trackops/songmenucommands.h"

namespace kv {

void CMainFrame::CreateSongMenu()
{
    m_songDialogs = std::make_unique<QtSongMenuDialogs>(this);
    m_songMenu = std::make_unique<SongMenuCommands>(m_doc, *m_songDialogs, &m_store);
    m_songMenu->onSettingsChanged = [this] { SaveSettings(); };
    // Yes to 398 on opening a song: the dialog opens once the opening is
    // over and the song's windows show it.
    m_doc.onSongTimebase = [this] {
        QTimer::singleShot(0, this, [this] {
            m_router.Run(kCmdSongTimebase);
            RefreshCommands();
        });
    };
}

std::optional<CommandState> CMainFrame::QuerySongMenu(int32_t id) const
{
    if (!m_songMenu || !SongMenuCommands::Handles(id))
        return std::nullopt;
    return CommandState{m_songMenu->IsEnabled(id), m_songMenu->IsChecked(id)};
}

void CMainFrame::RunSongMenu(int32_t id)
{
    if (id != kCmdFileImportRol) {
        m_songMenu->Run(id);
        RefreshCommands();
        return;
    }
    // Like File New and File Open, the import replaces the song: a modified
    // one is offered for saving first, and Cancel stops the import.
    if (m_doc.IsPlaying() || !SaveModified())
        return;
    const std::string path = chooseRolFile
                                 ? chooseRolFile()
                                 : ChooseFileIn({tr("File Import ROL"), "importRolDialog",
                                                 tr("Ad lib ROL (*.rol *.ROL)"), ".rol", kSongFolder},
                                                false);
    if (path.empty())
        return;
    if (!m_songMenu->ImportRol(path))
        m_doc.OnNewDocument();
    RefreshCommands();
}

}  // namespace kv
