/*
 * Numbers the Track menu's nineteen command ids consecutively, 32930 through 32948, so one range
 * check tells whether a command id belongs to this menu.
 */
#pragma once

#include <cstdint>

namespace kv {

// The Track menu's command ids (their rows are in windows/commandtable.cpp).
enum TrackMenuCommand : int32_t {
    kCmdTrackAdjustments = 32930,
    kCmdTrackChange = 32931,
    kCmdTrackClearSection = 32932,
    kCmdTrackControllerFill = 32933,
    kCmdTrackControllerThin = 32934,
    kCmdTrackFilterChannel = 32935,
    kCmdTrackFilterEvents = 32936,
    kCmdTrackHumanize = 32937,
    kCmdTrackInformation = 32938,
    kCmdTrackMerge = 32939,
    kCmdTrackPatterns = 32940,
    kCmdTrackQuantize = 32941,
    kCmdTrackReplicate = 32942,
    kCmdTrackSelect = 32943,
    kCmdTrackSlide = 32944,
    kCmdTrackSplit = 32945,
    kCmdTrackSwing = 32946,
    kCmdTrackTransform = 32947,
    kCmdTrackTranspose = 32948,
};

inline constexpr int32_t kFirstTrackMenuCommand = kCmdTrackAdjustments;
inline constexpr int32_t kLastTrackMenuCommand = kCmdTrackTranspose;

// True only for ids between the first and last enumerators; it relies on the values having no
// gaps, so an id added outside that pair is missed.
inline bool IsTrackMenuCommand(int32_t id)
{
    return id >= kFirstTrackMenuCommand && id <= kLastTrackMenuCommand;
}

}  // namespace kv
