#pragma once

#include <cstdint>
#include <optional>

#include "song/event.h"
#include "song/timemaps.h"
#include "windows/timegrid.h"

namespace kv {

// The piano roll's client area laid out like a staff: every row is one
// diatonic step, seven rows an octave, and the two keys of a black/white
// pair share a row (which pair depends on the key signature in force).
// Middle C (key 60) is centred on the middle line Ym; higher keys go up.

inline constexpr int kNoRowKey = 255;
// The vertical position a new window starts at: middle C in the middle.
inline constexpr int32_t kPianoStartRow = 37;

// What the layout is made from: the client size, the zoom settings and the
// vertical scroll position. Values come already normalised by the settings
// reader, but the layout clamps them again so that no input divides by zero
// or overflows.
struct PianoLayoutInput {
    int32_t width = 800;
    int32_t height = 600;
    int32_t rulerBottom = 17;  // the line height of the small font plus 4
    int32_t rowPixels = 5;     // Y: odd, 3 and up
    int32_t quartersAcross = 16;
    int32_t velScale = 4;  // velocity units per pixel of the velocity strip
    bool velocityStrip = false;
    int32_t position = kPianoStartRow;  // p, clamped into [m0, m1]
};

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const PixelRect&) const = default;
};

// The keys sharing the row under a point. primary is the in-key one when the
// row holds an in-key key; alternate is the other key of the row, kNoRowKey
// when the row has only one. primary is kNoRowKey off the keys.
struct RowKeys {
    int primary = kNoRowKey;
    int alternate = kNoRowKey;

    bool Valid() const { return primary != kNoRowKey; }
    bool operator==(const RowKeys&) const = default;
};

// The largest row height the layout takes: 128 keys at this height stay far
// inside 32-bit pixel arithmetic.
inline constexpr int32_t kMaxRowPixels = 255;

// "yNote" as stored to the row height used: at least 3, odd (an even value
// is raised by 1), at most kMaxRowPixels.
int32_t NormalRowPixels(int32_t yNote);

class PianoGeometry {
public:
    PianoGeometry(const PianoLayoutInput& in, const TimeParams& params, int32_t leftTick);

    const TimeParams& Params() const { return m_params; }
    const TimeGrid& Grid() const { return m_grid; }
    int32_t RowPixels() const { return m_y; }
    int32_t PixelsPerQuarter() const { return m_pixelsPerQuarter; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    PixelRect Ruler() const { return {0, 0, m_width, m_rulerBottom}; }
    PixelRect NoteArea() const { return {0, m_top, m_width, m_bottom}; }
    // From the note area's bottom to the client bottom; empty when off.
    PixelRect VelocityStrip() const;
    bool HasVelocityStrip() const { return m_velocityStrip; }
    int32_t VelScale() const { return m_velScale; }
    int32_t RowsVisible() const { return m_rows; }
    int32_t MinPosition() const { return m_m0; }
    int32_t MaxPosition() const { return m_m1; }
    int32_t Position() const { return m_position; }
    // The scroll bar shows m0 + m1 - p: up is higher notes.
    int32_t ScrollBarValue() const { return m_m0 + m_m1 - m_position; }
    int32_t MiddleLine() const { return m_ym; }

    int32_t TickToX(int32_t tick) const { return m_grid.TickToPixel(tick); }
    int32_t XToTick(int32_t x) const { return m_grid.PixelToTick(x < 0 ? 0 : x); }

    // The key signature (0..14) in force at tick.
    int KeySigAt(int32_t tick) const;
    // The top pixel of the row of key k under keySig.
    int32_t KeyTop(int key, int keySig) const;
    // A note's rectangle by the row formula; one pixel wide when its start
    // and end fall on the same pixel. Lengths past the open end stop there.
    PixelRect NoteRect(const Event& note) const;
    // True when the note is drawn: a note event that overlaps the visible
    // ticks and the note area horizontally.
    bool IsNoteVisible(const Event& note) const { return VisibleRect(note).has_value(); }
    // The note's rectangle when it is drawn.
    std::optional<PixelRect> VisibleRect(const Event& note) const;

    // The keys of the row under (x, y); none outside the note area or past
    // keys 0..127.
    RowKeys KeysAt(int32_t x, int32_t y) const;
    RowKeys KeysAtTick(int32_t tick, int32_t y) const;

private:
    TimeParams m_params;
    TimeGrid m_grid;
    int32_t m_width;
    int32_t m_height;
    int32_t m_rulerBottom;
    int32_t m_y;
    int32_t m_pixelsPerQuarter;
    int32_t m_velScale;
    bool m_velocityStrip;
    int32_t m_top = 0;
    int32_t m_bottom = 0;
    int32_t m_rows = 0;
    int32_t m_m0 = 0;
    int32_t m_m1 = 0;
    int32_t m_position = 0;
    int32_t m_ym = 0;
};

// The other key of key's row under keySig (kNoRowKey when the row has one key).
int AlternateKey(int key, int keySig);
// The keys of key's row under keySig, the in-key one (or the lower when
// neither is in key) primary.
RowKeys KeysOfRow(int key, int keySig);

// The interval a mouse tick snaps to: with AutoSnap the plain note value
// (dotted and triplet ignored); else two thirds of the snap interval when
// triplet is on; else the snap interval.
int32_t PianoSnapInterval(int32_t snapTicks, bool autoSnap, int32_t noteValueTicks, bool triplet);
// t - (t - measure start) mod interval when snapping is on, else t.
int32_t SnapPianoTick(const TimeParams& params, int32_t tick, bool snapOn, int32_t interval);

}  // namespace kv
