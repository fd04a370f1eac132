#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "trackops/runtrackop.h"
#include "trackops/songmenuids.h"

namespace kv {

class CMidiDoc;
class FitToTimeForm;
class RolPatchForm;
class SettingsStore;
class TimebaseForm;
class WavePrepForm;

// The Song menu's dialogs and "ROL Patch Assignments" as the program shows
// them: each runs modally over its form and says whether the user confirmed
// with OK. The program gives its Qt dialogs; tests answer from a script.
class SongMenuDialogs {
public:
    virtual ~SongMenuDialogs() = default;
    virtual bool Timebase(TimebaseForm& form) = 0;
    virtual bool FitToTime(FitToTimeForm& form) = 0;
    virtual bool WavePreparation(WavePrepForm& form) = 0;
    virtual bool RolPatches(RolPatchForm& form) = 0;
};

// The Song menu's commands on the document (Song Time Base, Song Fit to
// Time, Wave Preparation, the authoring mark) and the part of File Import
// ROL after its file was chosen. None runs while the song plays.
class SongMenuCommands {
public:
    SongMenuCommands(CMidiDoc& doc, SongMenuDialogs& dialogs, SettingsStore* store)
        : m_doc(doc), m_dialogs(dialogs), m_store(store)
    {
    }

    static bool Handles(int32_t id);
    bool IsEnabled(int32_t id) const;
    bool IsChecked(int32_t id) const;
    // The Song menu's commands; File Import ROL is ImportRol. False when
    // cancelled, unchanged or not enabled.
    bool Run(int32_t id);

    // File Import ROL once the user agreed to replace the song and chose
    // path: the song is reset and read in one suppressed undo step, then
    // "ROL Patch Assignments" gives the instruments their programs. False
    // when the import failed (after its message) or the dialog was
    // cancelled: the caller then makes a new song. An imported song whose
    // timebase cannot be played is offered the change (398).
    bool ImportRol(const std::string& path);

    // Where the runs' progress goes; the status bar by default.
    void SetRunOptions(const TrackRunOptions& options) { m_options = options; }
    // Called after a settings change ("WAVEPrep", the ROL answers) so the
    // program writes it.
    std::function<void()> onSettingsChanged;

private:
    bool SongTimebase();
    bool SongFitToTime();
    bool WavePreparation();
    void ToggleAuthoringMark();

    CMidiDoc& m_doc;
    SongMenuDialogs& m_dialogs;
    SettingsStore* m_store;
    TrackRunOptions m_options;
};

}  // namespace kv
