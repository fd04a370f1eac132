#pragma once

#include "score/scoresettings.h"

namespace kv {

class SettingsStore;

inline constexpr const char* kScoreSection = "Score View";

// Reads the section's keys; a missing key gives its default and a
// hand-edited value outside its range the nearest value in range (a flag
// is on for anything but 0). "chFlat" and "chSharp" keep their defaults
// unless printable (32..126).
ScoreSettings ReadScoreSettings(const SettingsStore& store, const char* app);
void WriteScoreSettings(SettingsStore& store, const char* app, const ScoreSettings& s);

}  // namespace kv
