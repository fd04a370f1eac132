// The Track menu in the main window: its commands run on the active window's
// track set (the song's selected tracks when no song window is active),
// through the Qt dialogs over the commands' forms.
#include "app/mainframe.h"
#include "libraries/patchlibrary.h"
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
    m_trackMenu->SetPatchText([this](int port, int channel, int program, int bank) {
        return m_patches ? m_patches->PatchName(port, channel, program, bank, false, m_settings.patchBse)
                         : std::string();
    });
    m_trackMenuHandler =
        std::make_unique<TrackMenuHandler>([this] { return TrackMenuContext(); }, *m_trackMenu);
}

ActiveContext CMainFrame::TrackMenuContext() const
{
    ActiveContext context = m_activeCommands->Context();
    const Song& song = m_doc.song();
    if (!m_activeCommands->Window()) {
        context.selectedTracks = SelectedTracks(song);
        context.currentTrack = song.currentTrack;
    }
    // The song's rows (the main window's or the track list's) end with the
    // next-track row, which Controller Fill may fill.
    if (!m_activeCommands->Window() || context.editTarget == EditTarget::kTracks) {
        context.trackCount = song.trackCount;
        context.nextTrackSelected =
            song.trackCount < kMaxTracks && song.tracks[song.trackCount].trackSelected;
    }
    return context;
}

}  // namespace kv
