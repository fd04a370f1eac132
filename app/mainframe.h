#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <string>

#include "document/mididoc.h"
#include "document/recentfiles.h"
#include "document/startup.h"
#include "editors/pianosettings.h"
#include "render/exportform.h"
#include "score/printplan.h"
#include "score/scoresettings.h"
#include "settings/settings.h"
#include "sysex/sysimport.h"
#include "windows/commandrouter.h"

class QAction;
class QComboBox;
class QLabel;
class QTimer;
class QMdiArea;
class QPrinter;
class QSplashScreen;
class QToolBar;
class QUrl;

namespace kv {

class ActiveWindowCommands;
class FeedbackSounds;
class CommandActions;
class DocumentCommands;
class HelpSystem;
class KVSpinButton;
class PatchLibrary;
class ScorePrintJob;
struct ScorePdfRequest;
class ProgramTransport;
class QtClipboard;
class QtMessages;
class SettingsStore;
class SongWindow;
class SongWindows;
class TipDialog;
class WindowMenuCommands;
struct ActiveContext;
struct TrkListServices;
struct EvtListServices;
class CEvtList;
class CPiano;
class EventEditor;
class EventSounder;
class QtEventDialogs;
class TrackMenuCommands;
class TrackMenuDialogs;
class TrackMenuHandler;
class SongMenuCommands;
class SongMenuDialogs;
class BindingOptionsEngine;
class QtRecordOptionsHost;
class RecordOptions;
class MainRemote;

// The program's main window: menus, the four toolbars, the status bar, the
// file commands, drops and the window layout. The document decides; this
// window shows and forwards. It is also the host of the start-up sequence
// and a view of the document (the Select Track list, the time fields and
// the time-signature pane follow the hints). Last in the commands' route, it
// takes the file, option, layout, help and transport commands.
class CMainFrame : public QMainWindow, public StartupHost, public DocView, public CommandHandler {
    Q_OBJECT

public:
    struct Parts {
        QtMessages& messages;
        SettingsStore& store;
        Settings& settings;
        CMidiDoc& doc;
        std::string programFolder;
        std::string shareFolder;
    };
    explicit CMainFrame(Parts parts, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // --- StartupHost ----------------------------------------------------
    bool InitialiseControls() override;
    void CreateMainWindow() override;
    void ShowLogo() override;
    void PlaceMainWindow(const WindowPlacement* placement) override;
    void AcceptDrops() override;
    void LoadAssignments() override;
    void CloseLogo() override;
    void RestoreWindowLayout() override;
    void PostStartupTip() override;

    // --- DocView -------------------------------------------------------------
    void OnUpdate(const CNotify& hint) override;

    // --- commands ------------------------------------------------------------
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;
    // Enabled and checked states of every action, from the route.
    void RefreshCommands();
    void FileNew();
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    // A file from the recent list, a drop or the command line.
    bool OpenFile(const std::string& path);
    // Files dropped on the window: the first local one is opened, once the
    // drop has ended.
    void DropFiles(const QList<QUrl>& urls);
    // Asks to save a modified song; false when the user cancelled.
    bool SaveModified();
    void SaveWindowPositionsNow();
    void RestoreWindowPositions();
    void TipOfTheDay(bool atStartup);
    void About();
    void OptionsPreferences();
    void PatchNames();
    // F1: the topic of the active song window, else of the main window.
    void HelpOnActiveWindow();

    // --- settings --------------------------------------------------------------
    // What the settings store held at start-up, before this run changed
    // anything. SaveSettings writes only what differs from it.
    void SetStoredSettings(const Settings& asStored);
    // Writes the settings this run changed, at once: called whenever the
    // user changes them and at exit.
    void SaveSettings();

    // --- transport -----------------------------------------------------------
    // The transport drives the Play Controls Toolbar and the Transport menu;
    // without one they stay disabled.
    void AttachTransport(ProgramTransport* transport);
    // A run started or ended: the actions follow, and with "UpdateTimer"
    // below 10 the play position is refreshed continuously while it lasts.
    void TransportPlayingChanged(bool playing);
    bool IdleRefreshActive() const;
    void ShowPlayTime(const std::string& text);
    // The status bar's message line: what a run reports (wave trouble).
    void ShowRunMessage(const std::string& text);
    void ShowTempo(int32_t beatsPerMinute);
    // The transport's last event played on a track (the engine's index of the
    // last event sent, or -1/-2 for none): the event lists follow it (hint
    // 13). Nothing is worked out while no event list is open.
    void TrackEventPlayed(int track, int32_t engineIndex);
    void FocusNowField();

    // The save question's answer, for tests; empty asks the user.
    std::function<QMessageBox::StandardButton()> askSave;
    // The file the Open and Save As dialogs return, for tests.
    std::function<std::string(bool save)> chooseFile;
    // The file the clipboard file dialogs return, for tests.
    std::function<std::string(bool save)> chooseClipboardFile;
    // The file File Import ROL's dialog returns, for tests.
    std::function<std::string()> chooseRolFile;
    // Fills in Export Audio's form instead of its dialog, for tests; false
    // cancels.
    std::function<bool(ExportAudioForm& form)> exportAudioForm;

    // Remote control's side in the program; null without a transport.
    MainRemote* Remote() const { return m_remote.get(); }

    QComboBox* SelectTrackList() const { return m_selectTrack; }
    KVSpinButton* FromField() const { return m_from; }
    KVSpinButton* ToField() const { return m_to; }
    KVSpinButton* NowField() const { return m_now; }
    KVSpinButton* TempoField() const { return m_tempo; }
    QLabel* TimeSigPane() const { return m_timeSigPane; }
    QAction* ActionNamed(const QString& name) const;
    const RecentFiles& Recent() const { return m_recent; }
    TipDialog* Tips() const { return m_tips; }
    HelpSystem* Help() const { return m_help; }
    WindowPlacement CurrentPlacement() const;
    // The song windows in the window area; each kind of window registers
    // its factory here.
    SongWindows& Windows() const { return *m_windows; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateToolbars();
    void CreateMainToolbar();
    void CreatePlayToolbar();
    void CreateWindowsToolbar();
    void CreatePaletteToolbar();
    void CreateStatusPanes();
    // The window area, its song windows and their place in the command route.
    void CreateWindowArea();
    void ActiveWindowChanged(SongWindow* window);
    void AddWindowList();
    // The track list: its kind, what its skin reaches, and its close rule.
    void RegisterTrackList();
    TrkListServices TrackListServices();
    bool MayCloseTrackList();
    // The event list: its kind, the event dialogs and what its skin reaches.
    void RegisterEventList();
    EvtListServices EventListServices(CEvtList& list);
    // The song view: its kind and its context menu; New Track reads as New
    // Measures while it is the active window.
    void RegisterSongView();
    void ShowNewTrackText(const SongWindow* window);
    // The piano roll: its kind, its menus, its properties and the zoom and
    // colours every piano roll shares (app/mainframe_piano.cpp).
    void RegisterPianoRoll();
    bool PianoProperties(CPiano& piano);
    void RedrawPianoRolls(bool zoom);
    // "Sound Event": a note the user selected or moved, played on its
    // track's port, ended after a moment.
    void SoundEvent(int track, const Event& e);
    // Opens a track list when none is open: the song always has one.
    void EnsureTrackList();
    // The patch base changed in the preferences.
    void ApplyPatchBase();
    // The Track menu: its commands, their dialogs and their place in the route.
    void CreateTrackMenu();
    ActiveContext TrackMenuContext() const;
    // The Song menu and File Import ROL.
    void CreateSongMenu();
    std::optional<CommandState> QuerySongMenu(int32_t id) const;
    void RunSongMenu(int32_t id);
    // The song's and the program's part of the active window's context.
    ActiveContext ProgramContext() const;
    // The formats the clipboard holds, read when it changes rather than at
    // every command query: asking another program's clipboard is a round
    // trip to the window system.
    void ReadClipboardFormats();
    void ClipboardChanged();
    KVSpinButton* CreateTimeField(QToolBar* bar, const QString& name, CMidiDoc::TimeField field);
    void TimeFieldNotify(KVSpinButton* spin, CMidiDoc::TimeField field, int code);
    void RefreshTimeFields();
    void RefreshTimeSig();
    void RefreshTimeSig(int32_t tick);
    // The tempo box from the song's tempo map at the song position.
    void RefreshTempo();
    void RebuildTrackList();
    void RefreshTrackEntry(int track);
    void AddRecentItems(QMenu* menu);
    void RefreshRecentMenu();
    void RefreshTitle();
    void AddRecent(const std::string& path);
    void ApplyPlacement(const WindowPlacement& p);
    std::string ChooseFile(bool save);
    // A file dialog of the program's own (names matched whatever their case),
    // starting in the folder the settings keep for its kind of file.
    struct FileChoice {
        QString title;
        const char* name;  // the dialog's object name
        QString filter;
        const char* extension;  // added to a saved name without one
        int folder;             // the settings' folder slot
    };
    std::string ChooseFileIn(const FileChoice& choice, bool save);
    // Edit Save Clipboard and Edit Load Clipboard.
    void ClipboardFile(bool save);
    // The toolbar's track selector over an active event list that does not
    // follow the current track: the list is reset on the track chosen, and
    // the song's current track stays. False when there is no such list.
    bool TrackSelectorToEventList(int track);
    // File Export Audio: the song rendered by kvtool in a process of its
    // own (its engine on simulated time), with progress and Cancel.
    void ExportAudio();
    // The system exclusive librarian, its Customize dialog and Import System
    // Exclusive into the current track (app/mainframe_sysex.cpp).
    bool SysExAllowed() const;
    void SysExLibrarian();
    void SysExCustomize();
    void ImportSysEx();
    // File Print, Print Preview, Page Setup and Print Tracks
    // (app/mainframe_print.cpp).
    void FilePrint();
    void FilePrintPreview();
    void FilePageSetup();
    void FilePrintTracks();
    // The score's page settings, read from the store at first use.
    ScoreSettings& PrintSettings();
    // What prints now: the tracks chosen (every track with notes until the
    // user chooses), their clefs, the texts and the settings; false (and
    // message 347) when no track is chosen.
    bool PrintRequest(ScorePdfRequest& request);
    // After a print was prepared: its messages shown once; margins moved
    // out of the printer's border are kept and stored.
    void AfterPrepare(const ScorePrintJob& job);
    // Print to a file chosen in the print dialog.
    void PrintToPdf(ScorePdfRequest& request, QPrinter& printer);
    // The MIDI set-up: Configure, Options, Remote Control and its setup
    // (app/mainframe_midisetup.cpp).
    std::optional<CommandState> QueryMidiSetup(int32_t id) const;
    void RunMidiSetup(int32_t id);
    void MidiConfigure();
    void MidiOptions();
    void RemoteSetup();
    // The output ports' names, as the engine gives them.
    std::vector<std::string> OutputPortNames() const;
    // After every new connection: what depends on the program's state.
    void Connected();
    bool RunRender(const std::vector<std::string>& arguments, const std::string& target);

    QtMessages& m_messages;
    SettingsStore& m_store;
    Settings& m_settings;
    CMidiDoc& m_doc;
    std::string m_programFolder;
    std::string m_shareFolder;
    bool m_built = false;

    QMdiArea* m_mdi = nullptr;
    QComboBox* m_selectTrack = nullptr;
    KVSpinButton* m_from = nullptr;
    KVSpinButton* m_to = nullptr;
    KVSpinButton* m_now = nullptr;
    KVSpinButton* m_tempo = nullptr;
    QLabel* m_progressPane = nullptr;
    QLabel* m_timePane = nullptr;
    QLabel* m_timeSigPane = nullptr;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentActions;
    QSplashScreen* m_logo = nullptr;
    TipDialog* m_tips = nullptr;
    RecentFiles m_recent;
    Settings m_storedSettings;
    // Import System Exclusive's times, kept for the program run.
    SysExImportTimes m_sysExImportTimes;
    std::unique_ptr<PatchLibrary> m_patches;
    ProgramTransport* m_transport = nullptr;
    CommandRouter m_router;
    std::unique_ptr<DocumentCommands> m_documentCommands;
    std::unique_ptr<QtClipboard> m_clipboard;
    bool m_clipboardHasMidi = false;
    // Export Audio's choices for this run of the program; the file name is
    // made from the song's at the first export.
    ExportAudioForm m_exportForm;
    // Printing's state for the program run.
    struct PrintState {
        bool settingsRead = false;
        ScoreSettings settings;
        PrintTexts texts;
        bool title1Set = false;  // Title 1 typed in Page Setup, else the song's title
        bool tracksChosen = false;
        std::vector<int> tracks;  // when chosen in Print Tracks
    } m_print;
    bool m_clipboardHasSection = false;
    std::unique_ptr<SongWindows> m_windows;
    std::unique_ptr<WindowMenuCommands> m_windowMenu;
    std::unique_ptr<ActiveWindowCommands> m_activeCommands;
    std::unique_ptr<TrackMenuDialogs> m_trackDialogs;
    std::unique_ptr<TrackMenuCommands> m_trackMenu;
    std::unique_ptr<TrackMenuHandler> m_trackMenuHandler;
    std::unique_ptr<SongMenuDialogs> m_songDialogs;
    std::unique_ptr<SongMenuCommands> m_songMenu;
    std::unique_ptr<BindingOptionsEngine> m_recordEngine;
    std::unique_ptr<QtRecordOptionsHost> m_recordHost;
    std::unique_ptr<RecordOptions> m_recordOptions;
    // Remote control's feedback sounds, on the wave output.
    std::unique_ptr<FeedbackSounds> m_feedback;
    std::unique_ptr<MainRemote> m_remote;
    std::unique_ptr<QtEventDialogs> m_eventDialogs;
    std::unique_ptr<EventEditor> m_eventEditor;
    std::unique_ptr<EventSounder> m_sounder;
    QTimer* m_soundTimer = nullptr;
    bool m_evtListPropertiesRead = false;
    std::unique_ptr<PianoShared> m_pianoShared;
    CommandActions* m_commands = nullptr;
    HelpSystem* m_help = nullptr;
    QTimer* m_idleRefresh = nullptr;
    bool m_updatingTracks = false;
    size_t m_fieldCaret = std::string::npos;
};

}  // namespace kv
