/*
 * Dispatches the Song menu's command ids on the document. Each dialog command builds a form from
 * the song, passes it to SongMenuDialogs, and acts only when the dialog returns true and the form
 * reports a change. Toggling the authoring mark flips a song flag and marks track zero changed.
 * ImportRol resets and reads the song inside an undo step with notifications held off. It then
 * runs the patch dialog, marks the document modified, and may offer a timebase change.
 */
#include "trackops/songmenucommands.h"

#include <vector>

#include "document/mididoc.h"
#include "files/rolimport.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"
#include "song/timebase.h"
#include "song/trackstore.h"
#include "song/undostep.h"
#include "trackops/fittotime.h"
#include "trackops/rolpatchform.h"
#include "trackops/songforms.h"
#include "trackops/songtimebase.h"

namespace kv {

bool SongMenuCommands::Handles(int32_t id)
{
    // The ROL import id counts as handled, but Run has no case for it and returns false; that
    // command enters through ImportRol.
    return id == kCmdFileImportRol || id == kCmdSongTimebase || id == kCmdSongFitToTime ||
           id == kCmdWavePreparation || id == kCmdAuthoringMark;
}

bool SongMenuCommands::IsEnabled(int32_t id) const
{
    // The mark only changes what the next save writes.
    if (id == kCmdAuthoringMark)
        return true;
    // Every other handled id is disabled while the document plays, and unknown ids are never
    // enabled.
    return Handles(id) && !m_doc.IsPlaying();
}

bool SongMenuCommands::IsChecked(int32_t id) const
{
    return id == kCmdAuthoringMark && m_doc.song().authoringMark;
}

bool SongMenuCommands::Run(int32_t id)
{
    // A disabled id returns false before any dialog opens.
    if (!IsEnabled(id))
        return false;
    switch (id) {
        case kCmdSongTimebase:
            return SongTimebase();
        case kCmdSongFitToTime:
            return SongFitToTime();
        case kCmdWavePreparation:
            return WavePreparation();
        case kCmdAuthoringMark:
            ToggleAuthoringMark();
            return true;
        default:
            return false;
    }
}

bool SongMenuCommands::SongTimebase()
{
    TimebaseForm form(m_doc.song().timebase);
    // A cancelled dialog and a choice equal to the current timebase are both treated as nothing to
    // do.
    if (!m_dialogs.Timebase(form) || form.Chosen() == 0)
        return false;
    // m_options decides where the conversion reports its progress.
    ChangeTimebase(m_doc.song(), form.Chosen(), m_options);
    // Every time every window shows is in other ticks now.
    m_doc.SongReplaced(false);
    return true;
}

bool SongMenuCommands::SongFitToTime()
{
    FitToTimeForm form(m_doc.song());
    if (!m_dialogs.FitToTime(form) || form.Target() == 0)
        return false;
    // If FitToTime fails, the command returns before TempoChanged, so the views are not told of a
    // change.
    if (!FitToTime(m_doc.song(), form.Target()))
        return false;
    m_doc.TempoChanged();
    return true;
}

bool SongMenuCommands::WavePreparation()
{
    Song& song = m_doc.song();
    Settings& settings = m_doc.settings();
    WavePrepForm form(song.waveLead, song.timebase, settings.wavePrep);
    if (!m_dialogs.WavePreparation(form))
        return false;
    // The song lead and the default are applied independently; only a default change calls
    // onSettingsChanged.
    if (form.SongChange() != 0)
        SetSongWaveLead(song, form.SongChange());
    if (form.DefaultChange() != 0) {
        settings.wavePrep = form.DefaultChange();
        if (onSettingsChanged)
            onSettingsChanged();
    }
    // The command reports success when either value changed.
    return form.SongChange() != 0 || form.DefaultChange() != 0;
}

void SongMenuCommands::ToggleAuthoringMark()
{
    Song& song = m_doc.song();
    song.authoringMark = !song.authoringMark;
    // The next Pack of the conductor writes or drops the marker.
    if (song.trackCount > 0 && LockNotes(song, 0, false)) {
        Unlock(song, 0, false);
        TrackChanged(song, 0, false);
    }
}

bool SongMenuCommands::ImportRol(const std::string& path)
{
    Song& song = m_doc.song();
    const Settings& settings = m_doc.settings();
    RolOptions options;
    options.pitchWheel = settings.rolPWhl;
    options.wavePrep = settings.wavePrep;
    options.timeFormat = settings.timeFmt;
    options.remembered = m_store;
    std::vector<RolInstrument> instruments;
    bool imported = false;
    {
        // The step's scope closes before SetModifiedFlag and the final SongReplaced. The early
        // returns inside also end it.
        UndoStep step(song, "Import ROL File", true);
        // The views hear of the new song once, when it is whole.
        ++m_doc.notificationsOff;
        m_doc.autoSave().Cancel();
        // The autosave is cancelled and the document path cleared before reading, so the imported
        // song is not tied to the old file.
        m_doc.files().state.documentPath.clear();
        imported = ImportRolFile(song, path, options, instruments);
        --m_doc.notificationsOff;
        m_doc.SongReplaced(true);
        if (m_doc.onTitleChanged)
            m_doc.onTitleChanged();
        // On failure, the views and the title have already been updated for the reset song.
        if (!imported)
            return false;
        RolPatchForm form(std::move(instruments), settings.patchBse);
        if (!m_dialogs.RolPatches(form))
            return false;
        // Patches are saved only when the rolSvPat setting is on and a store was given; otherwise
        // ApplyRolPatches gets null.
        SettingsStore* save = settings.rolSvPat ? m_store : nullptr;
        ApplyRolPatches(song, form.Instruments(), save);
        if (save)
            save->Sync();
    }
    // Nothing of it is on disk yet.
    m_doc.SetModifiedFlag(true);
    m_doc.SongReplaced(false);
    // If the timebase is unplayable and messages exist, an answer of 0 opens the Song Time Base
    // dialog. Its result is ignored, and the import still returns true.
    if (!IsPlayableTimebase(song.timebase) && song.messages &&
        song.messages->AskYesNo(398, song.timebase) == 0)
        SongTimebase();
    return true;
}

}  // namespace kv
