// The main frame's window area: the song windows, the Window menu's list of
// them, and the active window's place at the head of the command route.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>

#include "app/commandactions.h"
#include "app/mainframe.h"
#include "document/viewtypes.h"
#include "platform/qt/qtclipboard.h"
#include "transport/programtransport.h"
#include "windows/activewindow.h"
#include "windows/commandtable.h"
#include "windows/icons.h"
#include "windows/songwindow.h"
#include "windows/ui/songwindows.h"
#include "windows/windowcommands.h"

namespace kv {

void CMainFrame::CreateWindowArea()
{
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName("mdiArea");
    setCentralWidget(m_mdi);
    m_clipboard = std::make_unique<QtClipboard>();
    // Paste and Save Clipboard follow what any program puts on the clipboard.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::ClipboardChanged);
    ReadClipboardFormats();
    m_windows = std::make_unique<SongWindows>(m_mdi, m_doc);
    m_windows->savedLayout = [this] { return ReadWindowLayout(m_store); };
    m_windows->kindIcon = [this](int viewType) {
        const char* name = ViewTypeIcon(viewType);
        return m_commands && name ? m_commands->Icon(name) : windowIcon();
    };
    m_windowMenu = std::make_unique<WindowMenuCommands>(m_windows->Registry(), *m_windows);
    m_activeCommands = std::make_unique<ActiveWindowCommands>([this] { return ProgramContext(); });
    connect(m_windows.get(), &SongWindows::activeWindowChanged, this, &CMainFrame::ActiveWindowChanged);
    connect(m_windows.get(), &SongWindows::windowsChanged, this, &CMainFrame::RefreshCommands);
    RegisterTrackList();
    RegisterEventList();
    RegisterSongView();
    RegisterPianoRoll();
    CreateTrackMenu();
    CreateSongMenu();
}

void CMainFrame::AddWindowList()
{
    // The open windows follow the menu's own items, listed afresh as it opens.
    if (QMenu* menu = m_commands->MenuOf(kCmdWindowCloseAll))
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { m_windows->FillWindowList(menu); });
}

void CMainFrame::ActiveWindowChanged(SongWindow* window)
{
    m_activeCommands->SetWindow(window);
    m_router.SetActiveWindow(window ? m_activeCommands.get() : nullptr);
    ShowNewTrackText(window);
    // A piano roll brought forward shows its track in the track box.
    if (window && window->ViewType() == kPiano && m_selectTrack && !window->Tracks().empty() &&
        window->Tracks().front() < m_selectTrack->count())
        m_selectTrack->setCurrentIndex(window->Tracks().front());
    RefreshCommands();
}

ActiveContext CMainFrame::ProgramContext() const
{
    ActiveContext context;
    const Song& song = m_doc.song();
    context.trackCount = song.trackCount;
    context.from = song.from;
    context.to = song.to;
    context.clipboardHasMidiFile = m_clipboardHasMidi;
    context.clipboardHasSection = m_clipboardHasSection;
    if (m_transport)
        context.transport = m_transport->Core().State();
    return context;
}

void CMainFrame::ReadClipboardFormats()
{
    m_clipboardHasMidi = m_clipboard->Has(kMimeMidi);
    m_clipboardHasSection = m_clipboard->Has(kMimeSection);
}

void CMainFrame::ClipboardChanged()
{
    ReadClipboardFormats();
    RefreshCommands();
}

}  // namespace kv
