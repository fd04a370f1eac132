/*
 * Lays out the piano roll as a staff. The constructor splits the client height into the ruler, a
 * note area of whole row pairs and an optional velocity strip. It then fixes the scroll range and
 * the middle line Ym from the row count and position. Key-to-row conversions read the key
 * signature's spelling table: KeyTop subtracts the low three bits of a key's entry, and
 * AlternateKey compares the low four bits of neighbouring entries. Row-to-key goes through
 * RowsFor. The snap helpers pick the interval a mouse tick rounds to.
 */
#include "editors/pianogeometry.h"

#include <algorithm>

#include "song/spelling.h"

namespace kv {

namespace {

// Rows above middle C's row counted from key 0's: key 60 sits on row 35.
constexpr int32_t kMiddleCStep = 35;
// The rows the vertical range spans (keys 0..127 are 75 diatonic steps).
constexpr int32_t kStepsInRange = 75;

// Rounds toward negative infinity. In KeysAtTick with a row of 5, a point 3 pixels above Ym gives
// -1/5, which is -1 here but 0 with plain division. So the point lands in the row above instead of
// middle C's.
int32_t FloorDiv(int32_t a, int32_t b)
{
    const int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int ClampKeySig(int keySig)
{
    // Signatures outside 0..14 are pinned to the ends, so SpellingFor is only ever asked for
    // 0..14.
    return std::clamp(keySig, 0, 14);
}

}  // namespace

int32_t NormalRowPixels(int32_t yNote)
{
    // Examples: 4 becomes 5, 1 becomes 3, and 300 becomes 255.
    int32_t y = std::clamp(yNote, int32_t(3), kMaxRowPixels);
    if (y % 2 == 0)
        ++y;
    return y;
}

int AlternateKey(int key, int keySig)
{
    if (key < 0 || key > 127)
        return kNoRowKey;
    const auto& s = SpellingFor(ClampKeySig(keySig));
    const int row = s[std::size_t(key % 12)] & 15;
    // The key above is checked first, so if both neighbours matched, the upper one would win. Keys
    // 127 and 0 skip the side that would leave 0..127.
    if (key < 127 && (s[std::size_t((key + 1) % 12)] & 15) == row)
        return key + 1;
    if (key > 0 && (s[std::size_t((key + 11) % 12)] & 15) == row)
        return key - 1;
    return kNoRowKey;
}

RowKeys KeysOfRow(int key, int keySig)
{
    if (key < 0 || key > 127)
        return {};
    const int alt = AlternateKey(key, keySig);
    // The pair is sorted low then high. They are swapped only when the lower key is out of key, so
    // the lower stays primary only when it is in key.
    RowKeys keys{std::min(key, alt == kNoRowKey ? key : alt),
                 alt == kNoRowKey ? kNoRowKey : std::max(key, alt)};
    if (keys.alternate != kNoRowKey && IsOutOfKey(keys.primary, keySig))
        std::swap(keys.primary, keys.alternate);
    return keys;
}

PianoGeometry::PianoGeometry(const PianoLayoutInput& in, const TimeParams& params, int32_t leftTick)
    : m_params(params),
      m_grid(params,
             kv::PixelsPerQuarter(std::max(in.width, int32_t(0)), std::max(in.quartersAcross, int32_t(1))),
             std::max(in.width, int32_t(0)), std::max(leftTick, int32_t(0))),
      m_width(std::max(in.width, int32_t(0))),
      m_height(std::max(in.height, int32_t(0))),
      m_rulerBottom(std::clamp(in.rulerBottom, int32_t(0), m_height)),
      m_y(NormalRowPixels(in.rowPixels)),
      m_pixelsPerQuarter(kv::PixelsPerQuarter(m_width, std::max(in.quartersAcross, int32_t(1)))),
      m_velScale(std::clamp(in.velScale, int32_t(1), int32_t(128))),
      m_velocityStrip(in.velocityStrip)
{
    const int32_t pair = 2 * m_y;
    m_top = m_rulerBottom;
    // Without the strip, the height left over after whole row pairs goes above the note area,
    // which then ends at the client bottom. Example: height 600, ruler 17 and row 5 give d 583,
    // top 20 and bottom 600. With the strip, d loses 128/velScale minus one pixel, and the
    // leftover falls below into the strip.
    int32_t d = m_height - m_top;
    if (m_velocityStrip)
        d = d + 1 - 128 / m_velScale;
    else
        m_top += std::max(d, int32_t(0)) % pair;
    // A window too low for the ruler (and strip) has an empty note area.
    d = std::max(d, int32_t(0));
    m_bottom = m_top + d - d % pair;
    if (m_velocityStrip)
        m_bottom = std::min(m_bottom, m_height);

    // In the example, 580/5 = 116 rows is more than the range's 75. So s is 0 and m0 = m1 = 35,
    // and there is no vertical scrolling.
    m_rows = (m_bottom - m_top) / m_y;
    // With fewer rows than the range, s rows are hidden, and the scroll range [m0, m1] spans s
    // around middle C's step: 40 rows give s 35, m0 18 and m1 53.
    const int32_t s = std::max(int32_t(0), kStepsInRange - m_rows);
    m_m0 = kMiddleCStep - s / 2;
    m_m1 = m_m0 + s;
    m_position = std::clamp(in.position, m_m0, m_m1);
    // Each step of position moves Ym by one row. In the example, p 35 gives Ym = 310 + (35 - 37) *
    // 5 = 300.
    m_ym = (m_top + m_bottom) / 2 + (m_position - kPianoStartRow) * m_y;
}

PixelRect PianoGeometry::VelocityStrip() const
{
    if (!m_velocityStrip)
        return {0, m_bottom, m_width, m_bottom};
    return {0, m_bottom, m_width, m_height};
}

int PianoGeometry::KeySigAt(int32_t tick) const
{
    if (!m_params.keySigs || m_params.keySigs->entries.empty())
        return 7;
    const int32_t i = FindKeySig(*m_params.keySigs, tick);
    return ClampKeySig(m_params.keySigs->entries[std::size_t(i)].key);
}

int32_t PianoGeometry::KeyTop(int key, int keySig) const
{
    key = std::clamp(key, 0, 127);
    const auto& s = SpellingFor(ClampKeySig(keySig));
    // r counts rows below Ym's row, seven per octave below middle C's. So lower keys get a larger
    // r and a larger y, and the top sits half a row above the row's centre.
    const int32_t r = kMiddleCStep - 7 * (key / 12) - (s[std::size_t(key % 12)] & 7);
    return r * m_y + m_ym - m_y / 2;
}

PixelRect PianoGeometry::NoteRect(const Event& note) const
{
    PixelRect r;
    r.top = KeyTop(note.data1, KeySigAt(note.time));
    r.bottom = r.top + m_y;
    r.left = TickToX(note.time);
    // Negative lengths count as 0, and the end is computed in 64 bits and capped at kOpenEnd
    // before conversion.
    const int64_t end = int64_t(note.time) + std::max(note.value, int32_t(0));
    r.right = TickToX(int32_t(std::min<int64_t>(end, kOpenEnd)));
    if (r.right == r.left)
        ++r.right;
    return r;
}

std::optional<PixelRect> PianoGeometry::VisibleRect(const Event& note) const
{
    if (note.Kind() != EventKind::NoteOn)
        return std::nullopt;
    const int64_t end = int64_t(note.time) + std::max(note.value, int32_t(0));
    // Notes are rejected first by the visible tick range, then when their rectangle lies wholly
    // left of 0 or right of the width.
    if (note.time > m_grid.RightTick() || end < m_grid.LeftTick())
        return std::nullopt;
    const PixelRect r = NoteRect(note);
    if (r.right <= 0 || r.left >= m_width)
        return std::nullopt;
    return r;
}

RowKeys PianoGeometry::KeysAt(int32_t x, int32_t y) const
{
    if (x < 0 || x >= m_width)
        return {};
    return KeysAtTick(XToTick(x), y);
}

RowKeys PianoGeometry::KeysAtTick(int32_t tick, int32_t y) const
{
    if (y < m_top || y >= m_bottom)
        return {};
    // Rows are Y pixels high and row 0 (middle C) is centred on Ym. Ym - top
    // is a whole number of rows, so this is the row formula inverted for
    // every point of the note area.
    const int32_t q = kMiddleCStep - FloorDiv(y - m_ym + m_y / 2, m_y);
    // A tall window shows rows below key 0: they hold no key.
    if (q < 0)
        return {};
    const int keySig = KeySigAt(tick);
    // Row q splits into octave q/7 and step q%7, which q >= 0 keeps non-negative. RowsFor gives
    // the step's key within the octave, plus 12 per octave.
    const int key = RowsFor(keySig)[std::size_t(q % 7)] + 12 * (q / 7);
    if (key > 127)
        return {};
    return KeysOfRow(key, keySig);
}

int32_t PianoSnapInterval(int32_t snapTicks, bool autoSnap, int32_t noteValueTicks, bool triplet)
{
    // AutoSnap takes precedence over triplet. The triplet interval is computed in 64 bits: 480
    // gives 320.
    if (autoSnap)
        return noteValueTicks;
    if (triplet)
        return int32_t(int64_t(2) * snapTicks / 3);
    return snapTicks;
}

int32_t SnapPianoTick(const TimeParams& params, int32_t tick, bool snapOn, int32_t interval)
{
    return snapOn ? SnapTick(params, tick, interval) : tick;
}

}  // namespace kv
