/*
 * Turns raw events read from a MIDI file stream into stored Events, and the returned Action tells
 * the caller to store the event, skip it or handle all notes off. Meta and system exclusive events
 * go through DecodeSystem. Bank select controllers are folded into per-channel bank state, which
 * starts from the song's defaults for the decoder's port. Two flags make sure that, when names are
 * asked for, only the first name text and the first instrument text at time 0 are dropped. Helpers
 * convert time signature clocks to clicks and back, and find a stream's port.
 */
#include "song/eventdecoder.h"

#include "song/song.h"

namespace kv {

namespace {
constexpr uint8_t kOwnPrefix[3] = {0x00, 0x00, 0x5B};

// An own record is a 0x7F meta whose first three bytes match kOwnPrefix and that has a fourth byte
// for its subtype.
bool IsOwnRecord(const RawEvent& raw)
{
    return raw.length >= 4 && raw.data[0] == kOwnPrefix[0] && raw.data[1] == kOwnPrefix[1] &&
           raw.data[2] == kOwnPrefix[2];
}

// Clocks in one beat of the denominator: 96 >> power, so 24 for quarters (power 2) and 12 for
// eighths; a power of 8 or more gives 0.
int ShiftedQuarterClocks(int denomPower)
{
    return denomPower < 8 ? (96 >> denomPower) : 0;
}
}  // namespace

// Example: 6/8 (power 3) with 12 clocks gives 12 * 6 / 12 = 6 clicks, and with 36 clocks gives 2.
// A missing clocks byte (0), a result of 0 or one that does not divide the numerator falls back to
// the numerator.
int32_t ClicksFromClocks(int numerator, int denomPower, int clocks)
{
    if (clocks == 0)
        return numerator;
    const int32_t clicks = ShiftedQuarterClocks(denomPower) * numerator / clocks;
    if (clicks == 0 || numerator % clicks != 0)
        return numerator;
    return clicks;
}

// The inverse: 6/8 with 2 clicks gives 12 * 6 / 2 = 36 clocks. An unusable clicks count is first
// replaced by the numerator.
uint8_t ClocksFromClicks(int numerator, int denomPower, int32_t clicks)
{
    if (clicks <= 0 || numerator % clicks != 0)
        clicks = numerator;
    if (clicks == 0)
        return 0;  // a 0/x signature; read back as 0 clicks again
    return uint8_t(ShiftedQuarterClocks(denomPower) * numerator / clicks);
}

// Only events at time 0 are scanned, up to the first later one. The last port meta (0x21) among
// them wins, clamped to 31; otherwise fallback is returned.
int StreamPort(std::span<const uint8_t> stream, int fallback)
{
    StreamReader reader(stream);
    RawEvent raw;
    int port = fallback;
    while (reader.Next(raw) && raw.time == 0)
        if (raw.status == 0xFF && raw.metaType == 0x21 && raw.length >= 1)
            port = raw.data[0] > 31 ? 31 : raw.data[0];
    return port;
}

EventDecoder::EventDecoder(const Song& song, int port, bool names)
    : m_song(song), m_port(port), m_names(names)
{
    ResetBanks();
}

void EventDecoder::ResetBanks()
{
    for (int ch = 0; ch < 16; ++ch)
        m_bank[ch] = DefaultBankFor(m_song, m_port, ch);
}

EventDecoder::Action EventDecoder::DecodeSystem(const RawEvent& raw, Event& out)
{
    // out is cleared first so no field of an earlier event carries over; only the time is copied.
    out = Event{};
    out.time = raw.time;
    if (raw.status == 0xFF)
        return DecodeMeta(raw, out);
    out.status = uint8_t(EventKind::SysEx);
    // The raw status byte is kept in data1, so an 0xF0 message can be told from an 0xF7 one.
    out.data1 = raw.status;
    return Action::Store;
}

EventDecoder::Action EventDecoder::DecodeMeta(const RawEvent& raw, Event& out)
{
    const uint8_t type = raw.metaType;
    if (type >= 1 && type <= 7) {
        // Types 1 and 3 share one flag, so only one of them is dropped; once a flag is set, later
        // texts of that kind are stored.
        if (m_names && raw.time == 0) {
            if ((type == 1 || type == 3) && !m_nameSkipped) {
                m_nameSkipped = true;
                return Action::Skip;
            }
            if (type == 4 && !m_instrumentSkipped) {
                m_instrumentSkipped = true;
                return Action::Skip;
            }
        }
        out.status = uint8_t(EventKind::MetaTxt);
        out.data1 = type;
        return Action::Store;
    }
    switch (type) {
        case 0x51:
            if (raw.length < 3)
                return Action::Skip;
            out.status = uint8_t(EventKind::Tempo);
            // Three big-endian bytes, such as 07 A1 20 = 500000 us; SetTempoUs clamps the value
            // into the playable range.
            out.SetTempoUs((uint32_t(raw.data[0]) << 16) | (raw.data[1] << 8) | raw.data[2]);
            return Action::Store;
        case 0x58: {
            if (raw.length < 2)
                return Action::Skip;
            // Without the clocks byte 0 is passed, which makes the clicks equal to the numerator.
            const int clocks = raw.length >= 3 ? raw.data[2] : 0;
            out.status = uint8_t(EventKind::TimeSig);
            out.data1 = raw.data[0];
            out.data2 = raw.data[1];
            out.value = ClicksFromClocks(raw.data[0], raw.data[1], clocks);
            return Action::Store;
        }
        case 0x59: {
            if (raw.length < 2)
                return Action::Skip;
            // Keys outside 7 flats..7 sharps have no name or spelling; clamp them
            // so every reader of data1 may index its 15-entry tables.
            int sf = int8_t(raw.data[0]);
            sf = sf < -7 ? -7 : (sf > 7 ? 7 : sf);
            out.status = uint8_t(EventKind::KeySig);
            out.data1 = uint8_t(sf + 7);
            out.data2 = raw.data[1] ? 1 : 0;
            return Action::Store;
        }
        case 0x7F:
            if (!IsOwnRecord(raw))
                return Action::Skip;
            if (raw.data[3] <= 0x0F) {
                out.status = uint8_t(EventKind::Own);
                out.data1 = raw.data[3];
                return Action::Store;
            }
            // Subtype 0x10 with two more bytes is a wave number, low byte first; other subtypes
            // above 0x0F are skipped.
            if (raw.data[3] == 0x10 && raw.length >= 6) {
                out.status = uint8_t(EventKind::Wave);
                out.value = raw.data[4] | (raw.data[5] << 8);
                return Action::Store;
            }
            return Action::Skip;
        default:
            return Action::Skip;
    }
}

// Controllers 0 and 32 (bank selects, folded into the program changes after
// them when the port and channel name a bank method) and 123 (all notes off).
EventDecoder::Action EventDecoder::DecodeController(const RawEvent& raw)
{
    const int ch = raw.status & 0x0F;
    if (raw.data1 == 123)
        return Action::AllNotesOff;
    // Bank selects change the channel's bank only under method 1 or 2, and are then skipped;
    // otherwise they are stored as ordinary controllers.
    const int method = BankMethodFor(m_song, m_port, ch);
    if (method == 1 || method == 2) {
        // method 1: controller 0 is the low byte; method 2: controller 32.
        const bool low = (raw.data1 == 0) == (method == 1);
        // Example under method 1 with no bank yet (-1, taken as 0): controller 0 = 5 gives 0x0005,
        // then controller 32 = 2 gives 0x0205. A result of 0x7FFF, the no-bank pattern of
        // Event::Bank, is kept as 0x7F7F instead.
        int bank = m_bank[ch] < 0 ? 0 : m_bank[ch];
        bank = low ? ((bank & 0x7F00) | raw.data2) : ((bank & 0x00FF) | (raw.data2 << 8));
        m_bank[ch] = bank == 0x7FFF ? 0x7F7F : bank;
        return Action::Skip;
    }
    return Action::Store;
}

}  // namespace kv
