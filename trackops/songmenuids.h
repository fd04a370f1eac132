#pragma once

#include <cstdint>

namespace kv {

// The Song menu's command ids and File Import ROL (their rows are in
// windows/commandtable.cpp).
enum SongMenuCommand : int32_t {
    kCmdFileImportRol = 32960,
    kCmdSongTimebase = 32961,
    kCmdSongFitToTime = 32962,
    kCmdWavePreparation = 32963,
    kCmdAuthoringMark = 32964,
};

}  // namespace kv
