#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kv {

// Song time in ticks from the start of the song; the timebase gives ticks per
// quarter note.
using Tick = int32_t;

// The high nibble of Event::status.
enum class EventKind : uint8_t {
    Tempo = 0x00,    // value = microseconds per quarter, data1/data2 = its low two bytes
    TimeSig = 0x10,  // data1 = numerator, data2 = denominator power, value = clicks
    MetaTxt = 0x20,  // data1 = text type 1..7, value = SubHeap handle (0 = empty)
    Own = 0x30,      // data1 = own subtype 0..15, value = SubHeap handle
    Wave = 0x40,     // value = wave number
    KeySig = 0x50,   // data1 = sharps/flats + 7, data2 = minor flag
    Error60 = 0x60,  // never stored
    Error70 = 0x70,  // never stored
    NoteOff = 0x80,  // never stored: notes carry their duration
    NoteOn = 0x90,   // data1 = key, data2 = velocity, value = duration (>= 1 once packed)
    KeyPres = 0xA0,
    CtrlChg = 0xB0,
    PgmChg = 0xC0,  // data1 = program, data2 + flags bits 0..6 = bank
    CnlPres = 0xD0,
    PtchBnd = 0xE0,  // data1 = LSB, data2 = MSB
    SysEx = 0xF0,    // data1 = 0xF0 or 0xF7 as read, value = SubHeap handle
};

inline constexpr uint8_t kSelectedFlag = 0x80;

// The tempo range a song plays: 655.35 beats per minute (6e9 / 65535,
// rounded) down to the slowest tempo a file's three bytes hold (3.58).
inline constexpr uint32_t kFastestTempoUs = 91554;
inline constexpr uint32_t kSlowestTempoUs = 0xFFFFFF;
inline constexpr uint8_t kBankHighMask = 0x7F;

// One stored event. Arrays of Events are contiguous and sorted by time; equal
// times keep their insertion order.
struct Event {
    int32_t time = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t flags = 0;
    int32_t value = 0;

    EventKind Kind() const { return EventKind(status & 0xF0); }
    int Channel() const { return status & 0x0F; }
    // Note Off to Pitch Bend: the kinds that carry a channel. System
    // exclusive (0xF0) has none, whatever its low nibble reads as.
    bool IsChannelKind() const { return status >= 0x80 && status < 0xF0; }
    // Kinds whose value names a SubHeapBlock of the track.
    bool HasPayload() const
    {
        const EventKind k = Kind();
        return k == EventKind::MetaTxt || k == EventKind::Own || k == EventKind::SysEx;
    }
    bool Selected() const { return (flags & kSelectedFlag) != 0; }
    void SetSelected(bool on) { flags = on ? (flags | kSelectedFlag) : (flags & ~kSelectedFlag); }

    // Program Change bank: 15 bits across data2 and flags bits 0..6. The
    // all-ones pattern means no bank and reads back as -1.
    int Bank() const
    {
        const int bank = data2 | ((flags & kBankHighMask) << 8);
        return bank == 0x7FFF ? -1 : bank;
    }
    void SetBank(int bank)
    {
        const int bits = bank < 0 ? 0x7FFF : (bank & 0x7FFF);
        data2 = uint8_t(bits & 0xFF);
        flags = uint8_t((flags & kSelectedFlag) | (bits >> 8));
    }
    // A tempo keeps the microseconds per quarter it was read with, so that a
    // song saved without edits writes the bytes it was read from and plays
    // for the time it did; beats per minute are only shown.
    uint32_t TempoUs() const { return uint32_t(value); }
    void SetTempoUs(uint32_t us)
    {
        us = us < kFastestTempoUs ? kFastestTempoUs : (us > kSlowestTempoUs ? kSlowestTempoUs : us);
        value = int32_t(us);
        data1 = uint8_t(us & 0xFF);
        data2 = uint8_t((us >> 8) & 0xFF);
    }
    // A typed tempo in beats per minute x 100 (12000 = 120.00), held as the
    // nearest microseconds.
    void SetTempo(int32_t bpm100);
    // Beats per minute x 100 as shown: to the nearest hundredth.
    uint16_t TempoBpm100() const;
    // The bend -8192..8191 of a pitch bend.
    int Bend() const { return (data2 * 128 + data1) - 8192; }

    bool operator==(const Event&) const = default;
};

static_assert(sizeof(Event) == 12, "Event must stay 12 bytes: arrays of them are the song");
static_assert(std::is_trivially_copyable_v<Event>);

// Labels shown wherever an event kind, text type or own subtype appears.
std::string_view EventKindLabel(EventKind kind);
std::string_view TextTypeLabel(int textType);   // 0..7
std::string_view OwnSubtypeLabel(int subtype);  // "MCI", "Chord", else the kind label

}  // namespace kv
