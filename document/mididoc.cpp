/*
 * Runs the song document. It wires the song to its notifier, undo journal, time-map hooks and
 * channel sets, keeps the list of views, and carries File New, Open, Save and the automatic save.
 * New and Open both go through LoadRequested, which loads inside a single step with m_loading set,
 * so no hint or modified mark escapes. SongReplaced then sends the kind-0 hint. SyncFileSettings
 * copies the settings and the journal's change count into m_files before each read or write, and
 * the automatic save compares that count with the saved one.
 */
#include "document/mididoc.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "files/fileops.h"
#include "platform/messages.h"
#include "settings/settingsundohost.h"
#include "song/scan.h"
#include "song/selection.h"
#include "song/songreset.h"
#include "song/timebase.h"
#include "song/timeedit.h"
#include "song/timetext.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv {

// The map builder tells the document which maps a rebuild replaced.
class CMidiDoc::MapHooks : public TimeMapBuilder {
public:
    explicit MapHooks(CMidiDoc& doc) : m_doc(doc) {}
    void MapsChanged(Song& song, unsigned changes) override
    {
        (void)song;
        // A load ends with kind 0, which rebuilds every view anyway.
        if (m_doc.m_loading)
            return;
        // During a hold a changed time-signature map only sets m_timeSigHeld; the last
        // ReleaseTimeSigChanges sends it. Key-signature and tempo changes are never held.
        if ((changes & kTimeSigMapChanged) && m_doc.m_timeSigHolds > 0)
            m_doc.m_timeSigHeld = true;
        else if (changes & kTimeSigMapChanged)
            m_doc.TimeSigChanged();
        if (changes & kKeySigMapChanged)
            m_doc.KeySigChanged();
        if (changes & kTempoMapChanged)
            m_doc.TempoChanged();
    }

private:
    CMidiDoc& m_doc;
};

// Answers the undo journal's questions about the automatic save, playback and engine refresh from
// the document's state. When refreshPlaying is unset, the refresh does nothing.
class CMidiDoc::UndoHostImpl : public SettingsUndoHost {
public:
    UndoHostImpl(CMidiDoc& doc, Settings& settings) : SettingsUndoHost(settings), m_doc(doc) {}
    bool AutoSavePending() const override { return m_doc.m_autoSave.Pending(); }
    bool StartAutoSave(int64_t dueInMs) override { return m_doc.m_autoSave.Arm(dueInMs); }
    bool IsPlaying() const override { return m_doc.m_playing; }
    void RefreshPlaying(Song&, const std::vector<int32_t>& droppedFileNumbers) override
    {
        if (m_doc.refreshPlaying)
            m_doc.refreshPlaying(droppedFileNumbers);
    }

private:
    CMidiDoc& m_doc;
};

// m_journal is built from m_undoHost.get(), which works only because m_undoHost is declared, and
// therefore built, before m_journal; m_files likewise binds m_song, which is declared earlier.
CMidiDoc::CMidiDoc(Messages& messages, Settings& settings, AutoSaveClock& clock, AutoSaveTimer& timer)
    : m_messages(messages),
      m_settings(settings),
      m_files{m_song, {}, {}, nullptr, -1},
      m_mapHooks(std::make_unique<MapHooks>(*this)),
      m_undoHost(std::make_unique<UndoHostImpl>(*this, settings)),
      m_journal(m_undoHost.get()),
      m_autoSave(messages, clock, timer)
{
    m_song.messages = &m_messages;
    m_song.notifier = this;
    m_song.undo = &m_journal;
    m_song.timeMaps = m_mapHooks.get();
    m_song.channelSets = &m_channelSets;
    m_autoSave.save = [this] { return WriteAutoSaveFile(); };
    m_autoSave.minutes = [this] { return m_settings.autoSave; };
    m_autoSave.disable = [this] { m_settings.autoSaveOn = false; };
    ResetSong(m_song, SongResetSettings{m_settings.timeFmt, m_settings.wavePrep});
}

// Members are destroyed in reverse order, so m_song outlives the journal and the map hooks; its
// pointers to them are cleared first.
CMidiDoc::~CMidiDoc()
{
    m_song.notifier = nullptr;
    m_song.undo = nullptr;
    m_song.timeMaps = nullptr;
}

void CMidiDoc::AddView(DocView* view)
{
    // A null view or one already in the list is ignored.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CMidiDoc::RemoveView(DocView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

// --- files -------------------------------------------------------------------

void CMidiDoc::SyncFileSettings()
{
    FileSettings& f = m_files.settings;
    f.warnFile = m_settings.warnFile;
    f.warnSysEx = m_settings.warnSysEx;
    f.warnKV = m_settings.warnKV;
    f.useBak = m_settings.useBAK;
    f.fastPlay = m_settings.fastPlay;
    f.wavePrep = m_settings.wavePrep;
    f.timeFormat = m_settings.timeFmt;
    f.autoSaveFile = AutoSaveFile();
    f.defaultSongFile = m_defaultSongFile;
    // WriteAutoSaveFile compares this count with savedChangeCount to decide whether anything needs
    // writing.
    m_files.state.changeCount = m_journal.ChangeCount();
}

std::string CMidiDoc::AutoSaveFile() const
{
    return m_settings.autoSaveFile;
}

void CMidiDoc::DeleteAutoSaveFile()
{
    const std::string file = AutoSaveFile();
    if (!file.empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
}

AutoSave::Result CMidiDoc::WriteAutoSaveFile()
{
    SyncFileSettings();
    // Skipped when no automatic save file is named or the journal has not changed since the last
    // load or save.
    if (m_files.settings.autoSaveFile.empty() || m_files.state.changeCount == m_files.state.savedChangeCount)
        return AutoSave::Result::Skipped;
    return WriteSong(m_files, false, true) == 0 ? AutoSave::Result::Saved : AutoSave::Result::Failed;
}

void CMidiDoc::MakeEmptySong()
{
    ResetSong(m_song, SongResetSettings{m_settings.timeFmt, m_settings.wavePrep});
    CreateTrackZero(m_song);
    m_files.state.modified = false;
}

// The fallback chain: the opened file, else the default song, else an empty
// song. Runs as one step that records nothing, with the views held back
// until the song is whole.
bool CMidiDoc::LoadRequested(OpenedSong* opened)
{
    // m_loading makes SetModified, Notify and the map hooks do nothing until the load ends.
    m_autoSave.Cancel();
    m_loading = true;
    BeginStep(m_song, opened ? kLoadSongStep : kNewSongStep, true);
    const bool ok = opened != nullptr;
    if (ok) {
        LoadOpenedSong(m_files, *opened);
    } else {
        m_files.state.documentPath.clear();
        // If the default song cannot be loaded, an empty song with track 0 takes its place.
        if (!LoadDefaultSong(m_files))
            MakeEmptySong();
    }
    EndStep(m_song);
    m_loading = false;
    m_files.state.modified = false;
    // Nothing of the new song is unsaved in the automatic save sense.
    m_files.state.changeCount = m_journal.ChangeCount();
    m_files.state.savedChangeCount = m_files.state.changeCount;
    m_autoSaveTitle = false;
    return ok;
}

bool CMidiDoc::OnNewDocument()
{
    DeleteAutoSaveFile();
    SyncFileSettings();
    LoadRequested(nullptr);
    SongReplaced(true);
    if (onTitleChanged)
        onTitleChanged();
    return true;
}

bool CMidiDoc::OnOpenDocument(const std::string& path)
{
    return Open(path, true);
}

bool CMidiDoc::Open(const std::string& path, bool fallBack)
{
    SyncFileSettings();
    OpenedSong opened;
    const bool usable = OpenSongFile(m_files, path, opened);
    // The file's problems have been shown; without the chain the song, its
    // path, its unsaved changes and its undo stay as they were.
    if (!usable && !fallBack)
        return false;
    // With fallBack, an unusable file still replaces the song with the default or empty song, and
    // the result is false.
    const bool ok = LoadRequested(usable ? &opened : nullptr);
    SongReplaced(true);
    // The automatic save file being recovered stays until the song is saved:
    // it is the only copy of that work outside memory.
    if (path != AutoSaveFile())
        DeleteAutoSaveFile();
    // Only a backup that actually loaded loses its path; such a file, or one that failed, is not
    // added to the recent list.
    if (ok && IsBackupFile(path)) {
        // Save must never overwrite the backup.
        m_files.state.documentPath.clear();
        m_files.state.modified = true;
    } else if (ok && path != AutoSaveFile() && onAddRecent) {
        onAddRecent(path);
    }
    if (onTitleChanged)
        onTitleChanged();
    // An answer of 0 to message 398 counts as the user agreeing; the question is asked only for a
    // loaded song whose timebase cannot be played.
    if (ok && !IsPlayableTimebase(m_song.timebase) && m_messages.AskYesNo(398, m_song.timebase) == 0 &&
        onSongTimebase)
        onSongTimebase();
    return ok;
}

bool CMidiDoc::OpenDocumentFile(const std::string& path)
{
    if (m_playing) {
        m_messages.ShowInfo(393);
        return false;
    }
    return Open(path, false);
}

bool CMidiDoc::OnSaveDocument(const std::string& path)
{
    SyncFileSettings();
    if (!kv::OnSaveDocument(m_files, path))
        return false;
    m_autoSaveTitle = false;
    if (onAddRecent && path != AutoSaveFile())
        onAddRecent(path);
    if (onTitleChanged)
        onTitleChanged();
    return true;
}

bool CMidiDoc::RecoverAutoSave()
{
    const std::string file = AutoSaveFile();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return false;
    // Any answer other than 0 deletes the file and declines the recovery.
    if (m_messages.AskYesNo(375) != 0) {
        std::filesystem::remove(file, ec);
        return false;
    }
    // The recovered song has no path, takes the "Auto Save" title and is marked modified. True is
    // returned whenever the user accepted, whether or not the file itself loaded.
    if (OnOpenDocument(file)) {
        m_files.state.documentPath.clear();
        m_autoSaveTitle = true;
        m_files.state.modified = true;
        if (onTitleChanged)
            onTitleChanged();
    }
    return true;
}

std::string CMidiDoc::Title() const
{
    if (m_autoSaveTitle)
        return kAutoSaveTitle;
    if (m_files.state.documentPath.empty())
        return kUntitledTitle;
    return NameOf(m_files.state.documentPath);
}

bool IsBackupFile(const std::string& path)
{
    // The extension includes its dot and is lowercased byte by byte, so ".BAK" and ".Bmid" both
    // match.
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".bmid" || ext == ".bak";
}

}  // namespace kv
