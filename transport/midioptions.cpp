/*
 * Moves the MIDI Options values between the settings plus the song's packed SMPTE offset and the
 * sheet's form, and parses, clamps and formats the Start Time field. ReadMidiOptions fills the
 * form when the sheet opens, ChooseClockType and ResetAdvancedDefaults edit it, and
 * ApplyMidiOptions writes it back on OK. Start times pass through ClampStartTime both when typed
 * and on OK.
 */
#include "transport/midioptions.h"

#include <algorithm>
#include <cstdio>

#include "settings/settings.h"
#include "song/timeconvert.h"

namespace kv {

namespace {

// Highest frame number for a rate: 23 at 24 fps, 24 at 25 fps, and 29 for any other code.
uint32_t LastFrame(uint32_t rateCode)
{
    return rateCode == kSmpte24 ? 23 : rateCode == kSmpte25 ? 24 : 29;
}

}  // namespace

MidiOptionsForm ReadMidiOptions(const Settings& s, uint32_t smpteOffset)
{
    MidiOptionsForm form;
    form.thruPort = s.thruPort;
    form.rtPort = s.rtPort;
    form.timer = std::clamp(s.timer, kMinTimer, kMaxTimer);
    // An unknown sync mode falls back to the internal clock, 0.
    form.syncMode = s.syncMode >= 0 && s.syncMode <= 3 ? s.syncMode : 0;
    // Clears the top three bits, where ApplyMidiOptions stores the rate at bit 29, and keeps the
    // hours, minutes, seconds and frames bytes.
    form.startTime = smpteOffset & ~(7u << 29);
    form.rateCode = SmpteRateOf(smpteOffset);
    form.freeWhl = s.freeWhl;
    form.autoStart = s.autoStart;
    form.realTime = s.realTime;
    form.sendClk = s.sendClk;
    form.sendRT = s.sendRT;
    form.sendSPP = s.sendSPP;
    form.useSPP = s.useSPP;
    form.chase = s.chase;
    form.chSysex = s.chSysex;
    return form;
}

void ChooseClockType(MidiOptionsForm& form, int32_t type)
{
    // A type outside 0..3 leaves the form untouched, the sync mode included.
    if (type < 0 || type > 3)
        return;
    form.syncMode = type;
    switch (type) {
        case 1:  // external MIDI clock
            form.realTime = true;
            form.sendClk = form.sendRT = form.sendSPP = false;
            form.autoStart = false;
            break;
        case 2:  // time code
        case 3:  // external software
            form.realTime = form.useSPP = false;
            form.autoStart = true;
            break;
        default:
            form.realTime = form.useSPP = form.autoStart = false;
            break;
    }
}

void ResetAdvancedDefaults(MidiOptionsForm& form)
{
    form.freeWhl = form.autoStart = form.realTime = false;
    form.sendClk = form.sendRT = form.sendSPP = form.useSPP = false;
    form.chase = form.chSysex = true;
    form.syncMode = 0;
}

uint32_t ParseStartTime(std::string_view text, uint32_t rateCode)
{
    uint32_t value = 0;
    int numbers = 0;
    size_t i = 0;
    while (i < text.size() && numbers < 4) {
        if (text[i] < '0' || text[i] > '9')
            break;
        uint32_t number = 0;
        // Saturates at 255 digit by digit, so a long run of digits cannot overflow: "300" stops at
        // 255.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            number = std::min<uint32_t>(number * 10 + uint32_t(text[i] - '0'), 255);
        // Each new number shifts the earlier ones up a byte, so the last one typed lands in the
        // frames: "5.10" gives 5 << 8 | 10, that is 5 seconds 10 frames. An empty or non-numeric
        // text gives 0.
        value = value << 8 | number;
        ++numbers;
        if (i < text.size() && (text[i] == ':' || text[i] == '.'))
            ++i;
        else
            break;
    }
    return ClampStartTime(value, rateCode);
}

uint32_t ClampStartTime(uint32_t t, uint32_t rateCode)
{
    // The fields are read as whole bytes here, wider than their packed
    // widths, so that 75 minutes is clamped and not wrapped.
    const uint32_t hours = std::min<uint32_t>((t >> 24) & 0xFF, 23);
    const uint32_t minutes = std::min<uint32_t>((t >> 16) & 0xFF, 59);
    const uint32_t seconds = std::min<uint32_t>((t >> 8) & 0xFF, 59);
    // Only the low two bits of the code count here.
    const uint32_t frames = std::min<uint32_t>(t & 0xFF, LastFrame(rateCode & 3));
    return PackSmpte(0, hours, minutes, seconds, frames);
}

std::string FormatStartTime(uint32_t t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%u:%02u:%02u.%02u", SmpteHours(t), SmpteMinutes(t), SmpteSeconds(t),
                  SmpteFrames(t));
    return text;
}

bool ApplyMidiOptions(const MidiOptionsForm& form, Settings& s, uint32_t& smpteOffset)
{
    s.thruPort = form.thruPort;
    s.rtPort = form.rtPort;
    s.timer = std::clamp(form.timer, kMinTimer, kMaxTimer);
    s.syncMode = form.syncMode;
    s.freeWhl = form.freeWhl;
    s.autoStart = form.autoStart;
    s.realTime = form.realTime;
    s.sendClk = form.sendClk;
    s.sendRT = form.sendRT;
    s.sendSPP = form.sendSPP;
    s.useSPP = form.useSPP;
    s.chase = form.chase;
    s.chSysex = form.chSysex;
    // For 1:02:03.04 at rate 1 this is 1 << 24 | 2 << 16 | 3 << 8 | 4, plus 1 << 29. An offset
    // equal to the current one returns false, so the caller sees no change.
    const uint32_t offset = ClampStartTime(form.startTime, form.rateCode) | (form.rateCode & 3) << 29;
    if (offset == smpteOffset)
        return false;
    smpteOffset = offset;
    return true;
}

}  // namespace kv
