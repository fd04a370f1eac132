/*
 * Reads standard MIDI track chunk data for playback. ReadDelta and ReadEvent move a PlayTrack's
 * readPos through its block and keep its running status. ReadEvent also raises eventIndex for each
 * counted event. Any truncated or damaged input ends the track by moving readPos to endPos.
 * ScanTrack runs the same readers over a whole track before it plays, collecting its tick length,
 * output port, the program's own adjustments and, for the conductor, the fastest tempo, and then
 * rewinds. UpdateHeld keeps a fixed table of 16-bit keys for sounding notes and held sustain
 * pedals so they can be released later.
 */
#include "engine/playtrack.h"

namespace kv::engine {

namespace {

// At most five bytes; the fifth ends the number whatever its top bit, so a
// run of 0xFF bytes cannot keep the reader going.
bool ReadVarLen(const uint8_t*& pos, const uint8_t* end, uint64_t* value)
{
    uint64_t v = 0;
    // Each byte adds seven bits, most significant first: 0x81 0x00 gives 1, then (1 << 7) | 0 =
    // 128. Five bytes give at most 35 bits, so the value always fits.
    for (int i = 0; i < 5; ++i) {
        // Running out partway through a number returns false with pos already at end, so a cut-off
        // delta reads as the end of the data.
        if (pos >= end)
            return false;
        uint8_t b = *pos++;
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80) || i == 4)
            break;
    }
    *value = v;
    return true;
}

bool EndTrack(PlayTrack& track)
{
    // Returning false lets callers write return EndTrack(track). With readPos at endPos, every
    // later read fails at its first check.
    track.readPos = track.endPos;
    return false;
}

int DataBytes(uint8_t status)
{
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
    // class carries two. It is only called with a status from 0x80 to 0xEF.
    uint8_t cls = status & 0xF0;
    return cls == 0xC0 || cls == 0xD0 ? 1 : 2;
}

}  // namespace

int PlayTrack::HeldCount() const
{
    // A slot of 0 is free. Keys built by UpdateHeld always have a status in the low byte, so a
    // held entry is never 0.
    int n = 0;
    for (const auto& h : heldNotes)
        n += h.load(std::memory_order_relaxed) != 0;
    return n;
}

bool ReadDelta(PlayTrack& track, int64_t* delta)
{
    uint64_t v;
    if (!ReadVarLen(track.readPos, track.endPos, &v))
        return EndTrack(track);
    *delta = static_cast<int64_t>(v);
    return true;
}

int OwnRecordType(const TrackEvent& event)
{
    // The length check keeps d[0] to d[3] inside the payload.
    if (event.kind != TrackEvent::kMeta || event.metaType != 0x7F || event.length < 4)
        return -1;
    const uint8_t* d = event.data;
    if (d[0] != 0 || d[1] != 0 || d[2] != 0x5B)
        return -1;
    return d[3];
}

bool Counted(const TrackEvent& event)
{
    switch (event.kind) {
        case TrackEvent::kSysEx:
            return true;
        case TrackEvent::kMeta: {
            uint8_t t = event.metaType;
            // Meta types 1 to 7 are the text kinds; 0x51 is tempo, 0x58 time signature and 0x59
            // key signature.
            if ((t >= 1 && t <= 7) || t == 0x51 || t == 0x58 || t == 0x59)
                return true;
            int own = OwnRecordType(event);
            return own >= 0 && (own < 2 || own == 0x10);
        }
        default: {
            uint8_t cls = event.status & 0xF0;
            // Note offs in both forms (0x80, or 0x90 with velocity 0) are not counted; every other
            // channel message is.
            return !(cls == 0x80 || (cls == 0x90 && event.data2 == 0));
        }
    }
}

bool ReadEvent(PlayTrack& track, TrackEvent* event, bool* illegal)
{
    const uint8_t* end = track.endPos;
    const uint8_t*& pos = track.readPos;
    if (pos >= end)
        return false;
    uint8_t first = *pos;
    // The event kind is chosen by the first byte: 0xFF is meta, 0xF0 or 0xF7 is system exclusive,
    // and anything else is a channel message.
    if (first == 0xFF) {
        if (end - pos < 2)
            return EndTrack(track);
        event->kind = TrackEvent::kMeta;
        event->metaType = pos[1];
        pos += 2;
        uint64_t length;
        // The length is checked against the bytes left before data is set, so a payload never runs
        // past endPos. With 10 bytes left, a length of 12 ends the track. The end-of-track meta
        // event (0x2F) is never delivered; it ends the track here.
        if (!ReadVarLen(pos, end, &length) || length > static_cast<uint64_t>(end - pos) ||
            event->metaType == 0x2F)
            return EndTrack(track);
        event->data = pos;
        event->length = static_cast<uint32_t>(length);
        pos += length;
    } else if (first == 0xF0 || first == 0xF7) {
        ++pos;
        event->kind = TrackEvent::kSysEx;
        event->status = first;
        uint64_t length;
        if (!ReadVarLen(pos, end, &length) || length > static_cast<uint64_t>(end - pos))
            return EndTrack(track);
        event->data = pos;
        event->length = static_cast<uint32_t>(length);
        pos += length;
    } else {
        // A status byte replaces the running status. A data byte (top bit clear) reuses it, so 90
        // 3C 64 3C 00 reads as two note messages with status 0x90.
        if (first & 0x80) {
            track.runningStatus = first;
            ++pos;
        }
        uint8_t status = track.runningStatus;
        // After Rewind the running status is 0, so a track that opens with a data byte lands here.
        // A system status other than 0xF0, 0xF7 or 0xFF also lands here.
        if (status < 0x80 || status > 0xEF) {
            if (illegal)
                *illegal = true;
            return EndTrack(track);
        }
        int n = DataBytes(status);
        if (end - pos < n)
            return EndTrack(track);
        event->kind = TrackEvent::kShort;
        event->status = status;
        // Data bytes with the top bit set are corrupt; masking keeps them
        // from reaching a device as status bytes.
        event->data1 = pos[0] & 0x7F;
        event->data2 = n == 2 ? pos[1] & 0x7F : 0;
        pos += n;
    }
    // eventIndex starts at -1 after Rewind, so the first counted event gets index 0.
    if (Counted(*event))
        track.eventIndex.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void Rewind(PlayTrack& track)
{
    track.readPos = track.start;
    track.eventIndex.store(-1, std::memory_order_relaxed);
    track.runningStatus = 0;
}

void ScanTrack(PlayTrack& track, int outputs, ScanResult* result)
{
    Rewind(track);
    // These defaults stay in place for a track that has no port event or own record.
    track.port = -1;
    track.startOffset = 0;
    track.loopCount = 1;
    track.transpose = 0;
    track.velocityOffset = 0;
    int64_t tick = 0;
    int64_t delta;
    TrackEvent e;
    while (ReadDelta(track, &delta)) {
        // The delta before the failing read is added before ReadEvent fails. The end-of-track
        // event's delta is therefore included in tickLength.
        tick += delta;
        if (!ReadEvent(track, &e))
            break;
        if (e.kind != TrackEvent::kMeta)
            continue;
        // Only a port event at tick 0 counts. A port number at or beyond outputs becomes port 0.
        if (e.metaType == 0x21 && tick == 0 && e.length >= 1) {
            track.port = e.data[0] < outputs ? e.data[0] : 0;
        } else if (e.metaType == 0x51 && track.conductor && e.length >= 3) {
            // Three big-endian bytes give microseconds per quarter; 07 A1 20 gives 500000. The
            // smallest non-zero value is the fastest tempo.
            uint32_t tempo = (e.data[0] << 16) | (e.data[1] << 8) | e.data[2];
            if (tempo != 0 && (result->fastestTempo == 0 || tempo < result->fastestTempo))
                result->fastestTempo = tempo;
        } else if (OwnRecordType(e) == 0x20 && e.length >= 12) {
            // Byte 4 is the transpose and byte 5 the velocity offset, both signed. Bytes 6 and 7
            // hold the loop count and bytes 8 to 11 the start offset, both little-endian.
            const uint8_t* d = e.data;
            track.transpose = static_cast<int8_t>(d[4]);
            track.velocityOffset = static_cast<int8_t>(d[5]);
            track.loopCount = d[6] | (d[7] << 8);
            uint32_t offset = d[8] | (d[9] << 8) | (d[10] << 16) | (uint32_t{d[11]} << 24);
            // A negative start offset would place the first pass before the
            // song's start.
            track.startOffset = offset > 0x7FFFFFFF ? 0 : static_cast<int32_t>(offset);
        }
    }
    track.tickLength = tick;
    // Rewinding again means playback starts at the first byte with no running status and
    // eventIndex at -1.
    Rewind(track);
}

void UpdateHeldNotes(PlayTrack& track, uint8_t status, uint8_t data1, uint8_t data2)
{
    UpdateHeld(track.heldNotes, status, data1, data2);
}

void UpdateHeld(std::atomic<uint16_t> (&heldNotes)[kHeldNotes], uint8_t status, uint8_t data1, uint8_t data2)
{
    uint8_t cls = status & 0xF0;
    uint16_t key;
    bool take;
    if (cls == 0x90 || cls == 0x80) {
        // Note on and note off both use 0x90 | channel in the low byte and the note in the high
        // byte, so the off finds its on. For example, 0x92 60 100 stores 0x3C92, and 0x82 60
        // clears it.
        key = static_cast<uint16_t>((0x90 | (status & 0x0F)) | (data1 << 8));
        take = cls == 0x90 && data2 > 0;
    } else if (cls == 0xB0 && data1 == 64) {
        key = static_cast<uint16_t>(status | (64 << 8));
        take = data2 >= 64;
    } else {
        return;
    }
    if (take) {
        for (auto& h : heldNotes)
            if (h.load(std::memory_order_relaxed) == 0) {
                h.store(key, std::memory_order_relaxed);
                return;
            }
        // When all kHeldNotes slots are taken, the new entry is dropped.
        return;
    }
    // Only the first matching slot is cleared, so two ons of the same note need two offs.
    for (auto& h : heldNotes)
        if (h.load(std::memory_order_relaxed) == key) {
            h.store(0, std::memory_order_relaxed);
            return;
        }
}

}  // namespace kv::engine
