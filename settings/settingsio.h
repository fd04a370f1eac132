#pragma once

#include <string>

#include "settings/settings.h"

namespace kv {

class EngineSetup;
class SettingsStore;

// Reads every program-wide setting into settings. A stored "SysExSize" of 0
// first deletes the whole "Editor" section (every key back to its default).
// Missing, non-numeric and out-of-range values give defaults or the nearest
// value in range; nothing here fails. The folder list is read the first time
// only (it is kept in memory afterwards); an empty "Dir0" sets all seven
// folders under programFolder (which ends in '/'). Last, the configuration
// goes to the engine: the result is false when the engine could not be
// loaded, so start-up must end. Without an engine the result is true.
bool ReadSettings(SettingsStore& store, Settings& settings, bool firstTime, const std::string& programFolder,
                  EngineSetup* engine);

// Writes every setting ReadSettings reads, with "Version" 1286 and "Build" 42.
// The device configuration written is settings.config, the user's choice,
// never the engine's: devices missing this run drop out of the engine's
// configuration, and writing that would erase the choice.
void WriteSettings(SettingsStore& store, const Settings& settings);

// Writes only the settings that differ from asStored (what the store held
// when they were read, or last written here), then brings asStored up to
// date. Values this run never changed are left as the store has them, so
// another instance's changes to them survive.
void WriteChangedSettings(SettingsStore& store, const Settings& settings, Settings& asStored);

// The seven default folders under programFolder (ending in '/').
void SetDefaultFolders(Settings& settings, const std::string& programFolder);

}  // namespace kv
