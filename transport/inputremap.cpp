/*
 * Turns the Remap settings and the current track into an input remap, hands it to the engine, and
 * backs the "MIDI Input Remap" form that edits those settings. BuildInputRemap starts from the
 * identity table and the thru port setting, and the mode then overrides them. ApplyInputRemap
 * sends the result and clears the engine's pending error. The form shows channels as 1..16 while
 * the settings keep 0..15, so FromSettings adds one and Store takes one away.
 */
#include "transport/inputremap.h"

#include <algorithm>

#include "engine/midilib.h"
#include "settings/settings.h"
#include "song/song.h"
#include "transport/midilibrary.h"

namespace kv {

namespace {

// The engine's id of what arrives at the inputs.
constexpr int32_t kInputStreamId = 65535;

std::array<uint8_t, 16> Identity()
{
    std::array<uint8_t, 16> table{};
    for (int i = 0; i < 16; ++i)
        table[i] = uint8_t(i);
    return table;
}

}  // namespace

InputRemap BuildInputRemap(const Settings& settings, const Song& song)
{
    InputRemap remap;
    remap.thruPort = settings.thruPort;
    remap.table = Identity();
    switch (settings.remap) {
        case kRemapFollowTrack: {
            // A current track index outside the song's tracks is clamped, so -1 reads track 0 and
            // the lookup stays inside the array.
            const int current = std::clamp(song.currentTrack, 0, kMaxTracks - 1);
            const Track& track = song.tracks[current];
            // A track playing on several channels keeps the identity table but still gives its
            // port; otherwise every incoming channel goes to the track's channel, masked to 0..15
            // (18 becomes 2).
            if (track.channelMode != kSeveralChannels)
                remap.table.fill(uint8_t(track.channel & 0x0F));
            remap.thruPort = track.port;
            break;
        }
        case kRemapByTable:
            for (int i = 0; i < 16; ++i)
                if (settings.remapCh[i] < 16)
                    remap.table[i] = settings.remapCh[i];
            break;
        default:
            break;
    }
    return remap;
}

bool ApplyInputRemap(const MidiLibrary* lib, const InputRemap& remap)
{
    if (lib == nullptr)
        return false;
    std::array<uint8_t, 16> table = remap.table;
    // Both calls are made even when the first is refused, so the thru port is still set.
    const bool remapped = lib->InputRemap(kInputStreamId, 0, table.data(), int32_t(table.size())) != 0;
    const bool ported = lib->SetOption(kOptThruPort, remap.thruPort) != 0;
    // A refusal (a port beyond the configured ones) must not surface later
    // as the error of an unrelated call.
    lib->GetError(nullptr, 0);
    return remapped && ported;
}

InputRemapForm InputRemapForm::FromSettings(const Settings& settings)
{
    InputRemapForm form;
    // A stored mode outside the three choices shows as pass-through.
    form.mode = settings.remap >= kRemapPassThrough && settings.remap <= kRemapByTable ? settings.remap
                                                                                       : kRemapPassThrough;
    for (int i = 0; i < 16; ++i)
        form.channels[i] = settings.remapCh[i] < 16 ? settings.remapCh[i] + 1 : i + 1;
    return form;
}

void InputRemapForm::SetChannel(int incoming, int32_t shown)
{
    if (incoming < 0 || incoming >= 16)
        return;
    // A typed value outside 1..16 snaps to the nearest end, so 0 becomes 1.
    channels[incoming] = std::clamp(shown, kFirstChannel, kLastChannel);
}

void InputRemapForm::Store(Settings& settings) const
{
    settings.remap = mode;
    // Only the table mode writes RemapCh, so choosing another mode leaves the stored table as it
    // was.
    if (mode != kRemapByTable)
        return;
    for (int i = 0; i < 16; ++i)
        settings.remapCh[i] = uint8_t(std::clamp(channels[i], kFirstChannel, kLastChannel) - 1);
}

}  // namespace kv
