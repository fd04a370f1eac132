// The main frame's commands: files, drops, exit, the window layout, the
// start-up steps, Tip of the Day, About, Preferences and Patch Names.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>

#include "app/commandactions.h"
#include "app/mainframe.h"
#include "app/tipdialog.h"
#include "app/ui/helpsystem.h"
#include "app/ui/preferencessheet.h"
#include "controls/exports.h"
#include "controls/ui/kvplib.h"
#include "document/windowlayout.h"
#include "libraries/patchlibrary.h"
#include "libraries/patchnamessheet.h"
#include "libraries/ui/patchnamesdialog.h"
#include "platform/qt/qtclipboard.h"
#include "platform/qt/qtmessages.h"
#include "platform/settingsstore.h"
#include "settings/programfolder.h"
#include "settings/settingsio.h"
#include "trackops/trackmenuids.h"
#include "transport/programtransport.h"
#include "transport/recordoptions.h"
#include "transport/transportcommands.h"
#include "views/trklistcolumns.h"
#include "windows/activecontext.h"
#include "windows/commandtable.h"
#include "windows/helptopics.h"
#include "windows/ui/songwindows.h"
#include "windows/windowcommands.h"

namespace kv {
namespace {

// Open lists many MIDI-like extensions plus backups and "All Files".
constexpr const char* kOpenFilter =
    "MIDI Files (*.mid *.midi *.mff *.kar *.rmi *.smf);;RIFF MIDI Files (*.rmi);;"
    "Backup MIDI Files (*.bmid *.bak);;All Files (*)";
// Save As offers only .mid, and ChooseFile adds ".mid" to a name typed without an extension.
constexpr const char* kSaveFilter = "MIDI Files (*.mid)";

// The About box's engine line: the library's own name and interface version
// from its info block, and the file it was loaded from.
QString EngineLine(ProgramTransport* transport, const std::string& file)
{
    // Without a transport, or with its engine not loaded, no info block can be read.
    if (transport == nullptr || !transport->Engine().Loaded())
        return QObject::tr("MIDI engine: not loaded");
    uint8_t info[kMidiLibInfoSize];
    // The returned interface version packs the major number above the low byte.
    const uint32_t version = transport->Engine().GetInfo(info);
    // The name is bounded by strnlen to 12 bytes, so a name filling its field without a terminator
    // is still read safely.
    const char* name = reinterpret_cast<const char*>(info + info::kLibraryName);
    // Both version parts are shown in hexadecimal, the low one padded to two digits. For example,
    // 0x0103 reads "1.03" and 0x020A reads "2.0a".
    return QObject::tr("MIDI engine: %1 %2.%3 (%4)")
        .arg(QString::fromLatin1(name, int(strnlen(name, 12))))
        .arg(version >> 8, 0, 16)
        .arg(version & 0xFF, 2, 16, QChar('0'))
        .arg(QString::fromStdString(file));
}

}  // namespace

// --- the commands the main window takes ------------------------------------------

std::optional<CommandState> CMainFrame::QueryCommand(int32_t id)
{
    // The main window's own commands are answered first. Anything else goes, in a fixed order, to
    // the Window menu, the Song menu, the Track menu, MIDI set-up, the recording options and the
    // transport, and the first that answers wins.
    switch (id) {
        case kCmdFileNew:
        case kCmdFileOpen:
        case kCmdFileSave:
        case kCmdFileSaveAs:
        case kCmdAppExit:
        case kCmdPreferences:
        case kCmdPatchNames:
        case kCmdSavePositions:
        case kCmdRestorePositions:
        case kCmdTipOfTheDay:
        case kCmdAbout:
        case kCmdEditLoadClipboard:
        case kCmdFileExportAudio:
            return CommandState{true, false};
        case kCmdFilePrint:
        case kCmdFilePrintPreview:
            // Printing and previewing are disabled while the transport plays.
            return CommandState{!(m_transport && m_transport->IsPlaying()), false};
        case kCmdFilePageSetup:
        case kCmdFilePrintTracks:
            return CommandState{true, false};
        case kCmdEditSaveClipboard:
            // Save Clipboard needs something to save: MIDI data or a section on the clipboard, as
            // last read by ReadClipboardFormats.
            return CommandState{m_clipboardHasMidi || m_clipboardHasSection, false};
        case kCmdSysExLibrarian:
        case kCmdSysExCustomize:
            return CommandState{SysExAllowed(), false};
        case kCmdEventImportSysEx:
            // Importing system exclusive is refused only while recording; without a transport it
            // is always allowed.
            return CommandState{!m_transport || !m_transport->Core().IsRecording(), false};
        case kCmdHelpTopics:
        case kCmdContextHelp:
        case kCmdHelp:
            // The help commands are enabled only when a help system exists, and RunCommand relies
            // on that, using `m_help` without a check.
            return CommandState{m_help != nullptr, false};
        case kCmdAlwaysSavePositions:
            // The only check mark here: Always Save Positions shows whether the setting is
            // non-zero.
            return CommandState{true, m_settings.svSetting != 0};
        default:
            break;
    }
    if (m_windowMenu)
        if (std::optional<CommandState> window = m_windowMenu->QueryCommand(id))
            return window;
    if (std::optional<CommandState> song = QuerySongMenu(id))
        return song;
    // The Track menu's commands the active window passed on.
    if (m_trackMenuHandler && IsTrackMenuCommand(id))
        return m_trackMenuHandler->QueryCommand(id);
    if (std::optional<CommandState> setup = QueryMidiSetup(id))
        return setup;
    // The recording options decide their own enabling and check marks.
    if (m_recordOptions && RecordOptions::Handles(id))
        return CommandState{m_recordOptions->IsEnabled(id), m_recordOptions->IsChecked(id)};
    // Without a transport its commands stay disabled.
    if (FindTransportCommand(id) || FindSyncCommand(id))
        return CommandState{m_transport && m_transport->IsEnabled(id),
                            m_transport && m_transport->IsChecked(id)};
    // `nullopt` means none of the handlers here knows the command.
    return std::nullopt;
}

// RunCommand must dispatch to the same handler QueryCommand asked, so its default branch repeats
// that order of checks.
void CMainFrame::RunCommand(int32_t id)
{
    switch (id) {
        case kCmdFileNew:
            FileNew();
            return;
        case kCmdFileOpen:
            FileOpen();
            return;
        case kCmdFileSave:
            FileSave();
            return;
        case kCmdFileSaveAs:
            FileSaveAs();
            return;
        case kCmdAppExit:
            close();
            return;
        case kCmdPreferences:
            OptionsPreferences();
            return;
        case kCmdPatchNames:
            PatchNames();
            return;
        case kCmdSavePositions:
            SaveWindowPositionsNow();
            return;
        case kCmdRestorePositions:
            RestoreWindowPositions();
            return;
        case kCmdAlwaysSavePositions:
            // Any non-zero value becomes 0 and 0 becomes 1. SaveSettings writes the change at once
            // instead of waiting for exit.
            m_settings.svSetting = !m_settings.svSetting;
            SaveSettings();
            return;
        case kCmdTipOfTheDay:
            TipOfTheDay(false);
            return;
        case kCmdEditSaveClipboard:
        case kCmdEditLoadClipboard:
            ClipboardFile(id == kCmdEditSaveClipboard);
            return;
        case kCmdFileExportAudio:
            ExportAudio();
            return;
        case kCmdSysExLibrarian:
            SysExLibrarian();
            return;
        case kCmdSysExCustomize:
            SysExCustomize();
            return;
        case kCmdEventImportSysEx:
            ImportSysEx();
            return;
        case kCmdFilePrint:
            FilePrint();
            return;
        case kCmdFilePrintPreview:
            FilePrintPreview();
            return;
        case kCmdFilePageSetup:
            FilePageSetup();
            return;
        case kCmdFilePrintTracks:
            FilePrintTracks();
            return;
        case kCmdAbout:
            About();
            return;
        case kCmdHelpTopics:
            // Precondition: `m_help` is non-null, which QueryCommand reports as the enabling
            // condition for the three help commands.
            m_help->ShowTopic(kTopicContents);
            return;
        case kCmdContextHelp:
            m_help->EnterWhatsThis();
            return;
        case kCmdHelp:
            HelpOnActiveWindow();
            return;
        default:
            // The same chain as in QueryCommand. Sync commands are checked before transport
            // commands, though both end in the transport's OnCommand.
            if (m_windowMenu && m_windowMenu->QueryCommand(id))
                m_windowMenu->RunCommand(id);
            else if (QuerySongMenu(id))
                RunSongMenu(id);
            else if (m_trackMenuHandler && IsTrackMenuCommand(id))
                m_trackMenuHandler->RunCommand(id);
            else if (QueryMidiSetup(id))
                RunMidiSetup(id);
            else if (m_recordOptions && RecordOptions::Handles(id))
                m_recordOptions->Execute(id);
            else if (m_transport && FindSyncCommand(id))
                m_transport->OnCommand(id);
            else if (m_transport && FindTransportCommand(id))
                m_transport->OnCommand(id);
            // A command no handler claims is ignored.
            return;
    }
}

// `m_commands` is null until the actions exist, so a refresh before then does nothing.
void CMainFrame::RefreshCommands()
{
    if (m_commands)
        m_commands->Refresh();
}

// --- start-up steps ------------------------------------------------------------

bool CMainFrame::InitialiseControls()
{
    // Both start-up steps must succeed. `&&` skips RegisterClasses when Initialise fails, and the
    // failure is returned to the start-up sequence.
    return Initialise(exports::kVersion) && RegisterClasses();
}

void CMainFrame::ShowLogo()
{
    const QPixmap logo = LoadLogo();
    // With no logo image there is no splash; `m_logo` stays null and CloseLogo has nothing to do.
    if (logo.isNull())
        return;
    m_logo = new QSplashScreen(logo);
    m_logo->setObjectName("KVLogo");
    m_logo->show();
}

// Called both by the start-up sequence and by closeEvent, so it must be safe to call twice.
void CMainFrame::CloseLogo()
{
    if (m_logo) {
        m_logo->close();
        // The splash has no parent, so it is freed here through the event loop. Clearing the
        // pointer makes any later call a no-op.
        m_logo->deleteLater();
        m_logo = nullptr;
    }
}

void CMainFrame::ApplyPlacement(const WindowPlacement& p)
{
    // The normal geometry is set first, so that leaving the maximised or minimised state returns
    // to the stored rectangle.
    setGeometry(p.left, p.top, p.Width(), p.Height());
    if (p.show == WindowPlacement::kMaximised)
        showMaximized();
    else if (p.show == WindowPlacement::kMinimised)
        showMinimized();
    else
        showNormal();
}

// A null placement means nothing was stored, and the window opens maximised.
void CMainFrame::PlaceMainWindow(const WindowPlacement* placement)
{
    if (placement) {
        ApplyPlacement(*placement);
        return;
    }
    // Without a window manager (a bare X server) maximising does nothing, so
    // the window starts at the screen's full size as well.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // Maximising after the full-screen geometry gives the same size with or without a window
    // manager.
    showMaximized();
}

void CMainFrame::AcceptDrops()
{
    setAcceptDrops(true);
}

// PatchNames also calls this lazily when start-up has not created the library yet.
void CMainFrame::LoadAssignments()
{
    m_patches = std::make_unique<PatchLibrary>(m_messages, m_store, m_doc.channelSets(),
                                               std::filesystem::path(m_programFolder));
    // The patch database is looked for under the shared folder's "patches" subfolder.
    m_patches->EnsureDatabase(std::filesystem::path(m_shareFolder) / "patches");
    // The output ports come with the engine binding; until then port 0
    // carries the assignments.
    m_patches->SetPorts({});
    m_patches->LoadAssignments();
}

// Builds the placement that SaveWindowPositionsNow stores and ApplyPlacement reads back.
WindowPlacement CMainFrame::CurrentPlacement() const
{
    WindowPlacement p;
    p.show = isMaximized() ? WindowPlacement::kMaximised
                           : (isMinimized() ? WindowPlacement::kMinimised : WindowPlacement::kNormal);
    // While maximised or minimised, the normal (restored) geometry is stored, so the next start
    // restores to a usable size.
    const QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // If the normal geometry is invalid (the window never had one), the current geometry is used.
    const QRect normal = r.isValid() ? r : geometry();
    p.left = normal.left();
    p.top = normal.top();
    // `right` and `bottom` are one past the edge: left 100 and width 800 give right 900.
    p.right = normal.left() + normal.width();
    p.bottom = normal.top() + normal.height();
    return p;
}

void CMainFrame::SaveWindowPositionsNow()
{
    SaveWindowPositions(m_store, CurrentPlacement(),
                        m_windows ? m_windows->Layout() : std::vector<OpenWindow>{});
    // The toolbars' positions and visibility are kept as Qt's opaque state bytes, beside the
    // window layout in the same store.
    const QByteArray state = saveState();
    m_store.WriteBinary(kProgramAppKey, kToolbarsSection, kToolbarsKey,
                        std::vector<uint8_t>(state.begin(), state.end()));
}

void CMainFrame::RestoreWindowPositions()
{
    const WindowLayout layout = ReadWindowLayout(m_store);
    // With no stored layout, the default placement (maximised) is used.
    if (!layout.main) {
        PlaceMainWindow(nullptr);
        return;
    }
    // While maximised, the stored placement is applied as is; otherwise KeepSize is given the
    // current width and height first.
    ApplyPlacement(isMaximized() ? *layout.main : KeepSize(*layout.main, width(), height()));
    std::vector<uint8_t> state;
    // A missing toolbar state leaves the toolbars where they are.
    if (m_store.GetBinary(kProgramAppKey, kToolbarsSection, kToolbarsKey, state))
        restoreState(QByteArray(reinterpret_cast<const char*>(state.data()), qsizetype(state.size())));
    if (m_windows) {
        m_windows->Restore(layout);
        // Restoring may leave no track list open, but the song always has one.
        EnsureTrackList();
    }
}

// The start-up form of RestoreWindowPositions. The main window was already placed by
// PlaceMainWindow, so only toolbars and song windows are restored, and only when a layout was
// stored.
void CMainFrame::RestoreWindowLayout()
{
    const WindowLayout layout = ReadWindowLayout(m_store);
    if (layout.main) {
        std::vector<uint8_t> state;
        if (m_store.GetBinary(kProgramAppKey, kToolbarsSection, kToolbarsKey, state))
            restoreState(QByteArray(reinterpret_cast<const char*>(state.data()), qsizetype(state.size())));
        if (m_windows)
            m_windows->Restore(layout);
    }
    // Even with no stored layout, start-up ends with a track list open.
    if (m_windows)
        EnsureTrackList();
}

void CMainFrame::PostStartupTip()
{
    // A zero-time single shot runs once the event loop is going, after the start-up sequence has
    // returned, so the tip does not block it.
    QTimer::singleShot(0, this, [this] { TipOfTheDay(true); });
}

// --- files ---------------------------------------------------------------------

std::string CMainFrame::ChooseFile(bool save)
{
    // The test hook bypasses the dialog entirely, including remembering the folder.
    if (chooseFile)
        return chooseFile(save);
    return ChooseFileIn({save ? tr("Save As") : tr("Open"), save ? "saveAsDialog" : "openDialog",
                         save ? kSaveFilter : kOpenFilter, ".mid", kSongFolder},
                        save);
}

// Returns the chosen path in the file system's encoding, or an empty string when cancelled. On
// success the settings' folder slot for this kind of file is updated, for opens as well as saves.
std::string CMainFrame::ChooseFileIn(const FileChoice& choice, bool save)
{
    QFileDialog dialog(this, choice.title);
    dialog.setObjectName(choice.name);
    // Qt's own dialog: its filters match names whatever their case ("SONG.MID"
    // too), where a desktop's dialog may match the case as written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(choice.filter);
    // A folder that exists: given a missing one, the dialog would start in
    // its parent with the folder's name typed in as a file name.
    const std::string folder =
        DialogFolder(m_settings.folders[choice.folder], m_programFolder, QDir::homePath().toStdString());
    dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // encodeName gives the local 8-bit bytes the file system expects, rather than a UTF-16 string.
    const QByteArray chosen = QFile::encodeName(dialog.selectedFiles().first());
    std::string path(chosen.constData(), size_t(chosen.size()));
    // The extension is added only when saving and only when none was typed: "song" becomes
    // "song.mid", while "song.bak" is kept.
    if (save && std::filesystem::path(path).extension().empty())
        path += choice.extension;
    // The folder is kept with a trailing slash: "/home/u/songs/a.mid" stores "/home/u/songs/".
    m_settings.folders[choice.folder] = std::filesystem::path(path).parent_path().string() + "/";
    return path;
}

// Returns true when the caller may go on: the song is unmodified, nobody can be asked, the user
// answered No, or the save succeeded.
bool CMainFrame::SaveModified()
{
    if (!m_doc.IsModified())
        return true;
    // Nobody to ask: nothing is written that the user did not ask for. A
    // recovered automatic save file stays for the next start.
    if (m_messages.Unattended())
        return true;
    const QMessageBox::StandardButton answer =
        askSave ? askSave()
                : QMessageBox::question(this, "Kelvane Professional",
                                        tr("Save changes to %1?").arg(QString::fromStdString(m_doc.Title())),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    // Yes saves, so a Save As the user cancels makes the whole operation cancel too.
    return answer != QMessageBox::Yes || FileSave();
}

void CMainFrame::FileNew()
{
    if (SaveModified())
        m_doc.OnNewDocument();
}

// While playing, Open does nothing and shows no message. OpenFile, by contrast, reports the
// refusal.
void CMainFrame::FileOpen()
{
    if (m_doc.IsPlaying() || !SaveModified())
        return;
    const std::string path = ChooseFile(false);
    if (!path.empty())
        m_doc.OpenDocumentFile(path);
}

bool CMainFrame::OpenFile(const std::string& path)
{
    // A file from the recent list, a drop or the command line is refused while playing, with
    // information message 393.
    if (m_doc.IsPlaying()) {
        m_messages.ShowInfo(393);
        return false;
    }
    if (!SaveModified())
        return false;
    // The document's own result is returned, so a failed load reads as false.
    return m_doc.OpenDocumentFile(path);
}

bool CMainFrame::FileSave()
{
    // An untitled song has no path to save to, so Save As is used.
    if (m_doc.PathName().empty())
        return FileSaveAs();
    // A refused save (a read-only file, a full disk) has said why; the song
    // can still go somewhere else.
    return m_doc.OnSaveDocument(m_doc.PathName()) || FileSaveAs();
}

// Returns true only when some save succeeded, and false when the dialog is cancelled.
bool CMainFrame::FileSaveAs()
{
    // The dialog comes back after a refused save until the song is saved or
    // the user cancels.
    for (;;) {
        const std::string path = ChooseFile(true);
        if (path.empty())
            return false;
        if (m_doc.OnSaveDocument(path))
            return true;
    }
}

void CMainFrame::AddRecent(const std::string& path)
{
    namespace fs = std::filesystem;
    // The list must work from any folder the program starts in, and name
    // each file once however it was reached (relative, "..", a link).
    std::error_code ec;
    // If the absolute form cannot be made, the path is used as given.
    fs::path absolute = fs::absolute(path, ec);
    if (ec)
        absolute = path;
    // weakly_canonical resolves links and ".." for the parts that exist. On failure the lexically
    // normalised path is used, so "../songs/a.mid" from "/home/u/work" still becomes
    // "/home/u/songs/a.mid".
    const fs::path canonical = fs::weakly_canonical(absolute, ec);
    const std::string entry = (ec ? absolute.lexically_normal() : canonical).string();
    // Another instance may have added files since this one read the list.
    m_recent.Read(m_store);
    const std::vector<std::string> listed = m_recent.Files();
    // Other entries naming the same file (a hard link, or an older spelling) are dropped.
    // `equivalent` returns false on error, so entries for missing files stay.
    for (const std::string& other : listed)
        if (other != entry && fs::equivalent(other, entry, ec))
            m_recent.Remove(other);
    m_recent.Add(entry);
    m_recent.Write(m_store);
    // Syncing at once lets another running instance read the new list.
    m_store.Sync();
    RefreshRecentMenu();
}

// The menu has a fixed set of actions. Files beyond their number are not shown, and actions beyond
// the list are hidden.
void CMainFrame::RefreshRecentMenu()
{
    const auto& files = m_recent.Files();
    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* a = m_recentActions[i];
        if (size_t(i) < files.size()) {
            const QString name =
                QString::fromStdString(std::filesystem::path(files[size_t(i)]).filename().string());
            // The number is the access key: the first entry reads "&1 a.mid", with the full path
            // in the tooltip.
            a->setText(QString("&%1 %2").arg(i + 1).arg(name));
            a->setToolTip(QString::fromStdString(files[size_t(i)]));
            a->setVisible(true);
        } else {
            a->setVisible(false);
        }
    }
    // The separator shows only when at least one file is listed.
    if (m_recentSeparator)
        m_recentSeparator->setVisible(!files.empty());
}

void CMainFrame::RefreshTitle()
{
    setWindowTitle(QString("Kelvane Professional - %1").arg(QString::fromStdString(m_doc.Title())));
    if (m_windows)
        m_windows->RefreshTitles();
}

// Any drag carrying URLs is accepted here; non-local ones are skipped later in DropFiles.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    DropFiles(event->mimeData()->urls());
}

// When no URL is a local file, nothing is opened.
void CMainFrame::DropFiles(const QList<QUrl>& urls)
{
    // One song at a time: the first file dropped is opened.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QByteArray path = QFile::encodeName(url.toLocalFile());
        // The drop's data must not be in use while a message box runs its own
        // event loop.
        const std::string file(path.constData(), size_t(path.size()));
        // The path is copied into the lambda by value, and opening is deferred to after the drop,
        // because OpenFile may ask to save with a modal message box.
        QTimer::singleShot(0, this, [this, file] { OpenFile(file); });
        return;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A cancelled save question ignores the event, so the window stays open.
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    CloseLogo();
    // Playback is stopped before settings are written.
    if (m_transport && m_transport->IsPlaying())
        m_transport->OnCommand(kCmdStop);
    // The layout first, so the one sync in SaveSettings writes both.
    if (m_settings.svSetting)
        SaveWindowPositionsNow();
    SaveSettings();
    event->accept();
}

// Only the baseline changes here. SaveSettings compares the current settings against it but does
// not move it.
void CMainFrame::SetStoredSettings(const Settings& asStored)
{
    m_storedSettings = asStored;
}

void CMainFrame::SaveSettings()
{
    WriteChangedSettings(m_store, m_settings, m_storedSettings);
    // The shared track-list column widths are written only once initialised, so uninitialised
    // widths never overwrite the stored ones.
    if (SharedTrkListWidths().Initialised())
        SharedTrkListWidths().Write(m_store, kProgramAppKey);
    m_store.Sync();
}

// --- dialogs -------------------------------------------------------------------

void CMainFrame::TipOfTheDay(bool atStartup)
{
    // At start-up the stored tip state may turn tips off; the menu command always shows them.
    if (atStartup && !ReadTipState(m_store).show)
        return;
    std::vector<std::string> tips = LoadTips();
    if (tips.empty())
        return;
    // Only one tip dialog exists at a time; asking again while it is open shows the next tip and
    // raises the dialog.
    if (!m_tips) {
        m_tips = new TipDialog(m_store, std::move(tips), this);
        m_tips->setAttribute(Qt::WA_DeleteOnClose);
        // With delete-on-close, the dialog frees itself when closed. Clearing `m_tips` on
        // destruction makes the next call build a new one.
        connect(m_tips, &QObject::destroyed, this, [this] { m_tips = nullptr; });
        m_tips->open();
    } else {
        m_tips->NextTip();
        m_tips->raise();
    }
}

// The box and its labels live on the stack; the labels are the box's children and are freed with
// it after the modal exec.
void CMainFrame::About()
{
    QDialog box(this);
    box.setObjectName("AboutBox");
    box.setWindowTitle(tr("About Kelvane Professional"));
    auto* layout = new QVBoxLayout(&box);
    auto* picture = new QLabel(&box);
    picture->setPixmap(LoadLogo());
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* name = new QLabel(
        "<span style='font-family:\"Liberation Serif\",\"Times New Roman\",serif;"
        "font-size:20pt'>Kelvane <b>Professional</b></span>",
        &box);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    auto* version = new QLabel(tr("Version %1 for Linux").arg(KV_VERSION), &box);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    // The engine line names the library file from the settings, not a path asked of the engine.
    auto* engine = new QLabel(EngineLine(m_transport, m_settings.engineLibrary), &box);
    engine->setObjectName("engineVersion");
    engine->setAlignment(Qt::AlignCenter);
    layout->addWidget(engine);
    box.adjustSize();
    box.exec();
}

void CMainFrame::HelpOnActiveWindow()
{
    const SongWindow* active = m_windows ? m_windows->ActiveWindow() : nullptr;
    const int32_t topic = active ? ViewTypeTopic(active->ViewType()) : kTopicNone;
    // With no active window, or a view type without a topic, the main window's topic is shown.
    m_help->ShowTopic(topic != kTopicNone ? topic : kTopicMainWindow);
}

void CMainFrame::OptionsPreferences()
{
    // The values whose change matters afterwards are kept from before the dialog.
    const int32_t timeFormat = m_settings.timeFmt;
    const int32_t middleC = m_settings.middleC;
    const std::string soundFont = m_settings.soundFont;
    // A cancelled dialog leaves everything as it was and writes nothing.
    if (!kv::OptionsPreferences(this, m_settings, m_doc.song(), m_programFolder))
        return;
    // A SoundFont that does not load (400) is not kept.
    if (m_settings.soundFont != soundFont && m_transport &&
        !m_transport->Engine().ChooseSoundFont(m_settings.soundFont))
        m_settings.soundFont = soundFont;
    // Settings are saved before the patch base is applied, so the new base is stored even if
    // applying it reports trouble.
    SaveSettings();
    ApplyPatchBase();
    // Every time on screen reads differently now, even where the maps
    // themselves came out the same.
    if (m_settings.timeFmt != timeFormat || m_settings.middleC != middleC)
        m_doc.TimeSigChanged();
}

void CMainFrame::PatchNames()
{
    // The patch library may not exist yet when start-up has not reached LoadAssignments.
    if (!m_patches)
        LoadAssignments();
    // After patch names change, the sheet's callback sends kNotifySongReplaced (-1, 0) to the
    // document's views, so names shown anywhere are refreshed.
    PatchNamesSheet sheet(*m_patches, m_messages, [this] { m_doc.Notify(kNotifySongReplaced, -1, 0); });
    PatchNamesDialog dialog(sheet, this);
    dialog.exec();
}

}  // namespace kv
