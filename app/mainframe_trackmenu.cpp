// The Track menu in the main window: its commands run on the active window's
// track set (the song's selected tracks when no song window is active),
// through the Qt dialogs over the commands' forms.
#include "app/mainframe.h"
#include "song/song.h"
#include "trackops/trackcommands.h"
#include "trackops/trackmenucommands.h"
#include "trackops/ui/qttrackmenudialogs.h"
#include "windows/activecontext.h"
#include "windows/activewindow.h"

namespace kv {

void CMainFrame::CreateTrackMenu()
{
    m_trackDialogs = std::make_unique<QtTrackMenuDialogs>(this);
    m_trackMenu = std::make_unique<TrackMenuCommands>(m_doc, *m_trackDialogs);
    m_trackMenuHandler =
        std::make_unique<TrackMenuHandler>([this] { return TrackMenuContext(); }, *m_trackMenu);
}

ActiveContext CMainFrame::TrackMenuContext() const
{
    ActiveContext context = m_activeCommands->Context();
    if (!m_activeCommands->Window()) {
        const Song& song = m_doc.song();
        context.selectedTracks = SelectedTracks(song);
        context.currentTrack = song.currentTrack;
    }
    return context;
}

}  // namespace kv
