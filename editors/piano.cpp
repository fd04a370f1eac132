/*
 * Implements a piano-roll window that views and edits the notes of one track of the song. Mouse
 * handlers drive a small mode machine: m_mode holds either a tool (select, draw, erase) or a
 * running gesture (note drag, new-note drag, length stretch, rubber band, time or measure range),
 * and m_returnMode holds the tool that EndGesture restores when a gesture ends. Every conversion
 * between pixels, ticks and keys goes through a PianoGeometry that Geometry() builds fresh from
 * the window size, shared zoom, flags and scroll state. OnHint keeps cached state in step with
 * document changes: painted note rects, the longest-note length and the current and anchor
 * indices. Edits are handed to song-level helpers, and command ids reach the window through
 * QueryCommand, RunCommand and RunContextCommand.
 */
#include "editors/piano.h"

#include <algorithm>
#include <cstdio>

#include "clipboard/copysection.h"
#include "clipboard/pastesection.h"
#include "clipboard/sectionedits.h"
#include "document/viewtypes.h"
#include "editors/pianocolors.h"
#include "editors/pianoedits.h"
#include "editors/pianoeventcommands.h"
#include "platform/messages.h"
#include "song/mapbuild.h"
#include "song/measuretime.h"
#include "song/notify.h"
#include "song/scan.h"
#include "song/selection.h"
#include "song/song.h"
#include "song/timetext.h"
#include "song/undostep.h"
#include "trackops/ticks.h"
#include "trackops/trackcommands.h"
#include "windows/commandtable.h"

namespace kv {

namespace {

// True for the two gestures that carry a note under the mouse: moving existing notes, or placing a
// newly drawn one.
bool IsDragMode(PianoRollMode m)
{
    return m == PianoRollMode::kDragNote || m == PianoRollMode::kDragNewNote;
}

// True for the three gestures that sweep an area between the press point (m_pressX, m_pressY) and
// the mouse.
bool IsRangeMode(PianoRollMode m)
{
    return m == PianoRollMode::kRubberBand || m == PianoRollMode::kTimeRange ||
           m == PianoRollMode::kMeasureRange;
}

// Normalizes two corner points into a rect that includes both of them, so right and bottom are one
// past the larger coordinate. For example, Span(5,3,2,7) gives {2,3,6,8}.
PixelRect Span(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
}

constexpr const char* kOutside = "Outside of Window";

// The document's own hints the window follows.
constexpr int kNotifyTimeSigChanged = 10;
constexpr int kNotifyKeySigChanged = 15;
constexpr int kNotifyNoteLength = 16;
constexpr int kNotifyStepPosition = 17;

// The start of the measure after the one holding tick.
int32_t NextMeasureStart(const TimeParams& p, int32_t tick)
{
    const int32_t start = MeasureStartTick(p, tick);
    // With no time signature map, a measure is four quarters of timebase ticks each; a timebase of
    // 480 gives 1920.
    int32_t measure = p.timebase * 4;
    if (p.timeSigs && !p.timeSigs->entries.empty())
        measure = MeasureTicks(p.timeSigs->entries[size_t(FindTimeSig(*p.timeSigs, start))], p.timebase);
    // The addition is done in 64 bits and then clamped, so a measure start near the top of the
    // tick range cannot overflow.
    return ClampTick(int64_t(start) + measure);
}

}  // namespace

CPiano::CPiano(CMidiDoc& doc, PianoShared& shared, const PianoWindowFlags& flags)
    : SongWindow(doc, kPiano), m_shared(shared), m_flags(flags)
{
    // Subscribes to every hint kind that OnHint acts on, including the document's own kinds
    // defined above.
    for (int kind : {kNotifySongReplaced, kNotifyCurrentTrack, kNotifyTrackChanged, kNotifyEventsChanged,
                     kNotifyEventDeleted, kNotifyEventInserted, kNotifyPlayPosition, kNotifyShowEvent,
                     kNotifyGoToTime, kNotifySelectionChanged, kNotifyTimeSigChanged, kNotifyKeySigChanged,
                     kNotifyNoteLength, kNotifyStepPosition})
        Subscribe(kind);
    // Starts on the song's current track, or on track 1 when no track is current (currentTrack is
    // 0 or less).
    SetTracks({doc.song().currentTrack > 0 ? doc.song().currentTrack : 1});
    // The default snap is timebase/8 ticks, a thirty-second note, since a whole note is
    // 4*timebase. A timebase of 480 gives 60. The value is floored at 1 so a tiny timebase never
    // yields a zero interval.
    m_snapTicks = std::max(doc.song().timebase / 8, int32_t(1));
}

std::string CPiano::Subject() const
{
    return "Track " + std::to_string(Track());
}

void CPiano::SetClientSize(int32_t width, int32_t height)
{
    // Negative sizes are treated as 0. The scroll position is then read back from a geometry built
    // with the new size, so any adjustment the layout makes for that size is kept.
    m_width = std::max(width, int32_t(0));
    m_height = std::max(height, int32_t(0));
    SetWidthPixels(m_width);
    m_position = Geometry().Position();
}

void CPiano::SetPosition(int32_t p)
{
    // Stores the request, then replaces it with the value the geometry reports for it. ScrollRows
    // relies on this to tell from a changed m_position whether a scroll took effect.
    m_position = p;
    m_position = Geometry().Position();
}

PianoGeometry CPiano::Geometry() const
{
    // Nothing is cached here: each call builds a new layout from the current fields. A change to
    // size, zoom, flags, ruler or position therefore takes effect at the next call.
    PianoLayoutInput in;
    in.width = m_width;
    in.height = m_height;
    in.rulerBottom = m_rulerBottom;
    in.rowPixels = m_shared.yNote;
    in.quartersAcross = m_shared.xNote;
    in.velScale = m_shared.velScale;
    in.velocityStrip = m_flags.velocity;
    in.position = m_position;
    return PianoGeometry(in, TimeParamsOf(SongRef()), LeftTick());
}

NoteValue CPiano::CurrentValue() const
{
    const Settings& s = Document().settings();
    // noteLen is clamped to 0..6, so a bad stored setting cannot make the shift in NoteValueTicks
    // go out of range.
    return NoteValue{std::clamp(s.noteLen, int32_t(0), int32_t(6)), s.dotted, s.triplet};
}

int32_t CPiano::NoteValueTicks() const
{
    // Shifts a whole note (4*timebase) right by the note power. With timebase 480 and power 3 (an
    // eighth), 1920>>3 gives 240. The dotted and triplet flags do not change this value, and the
    // result is at least 1.
    return std::max((4 * SongRef().timebase) >> CurrentValue().notePower, int32_t(1));
}

int32_t CPiano::SnappedTickAt(int32_t x) const
{
    const PianoGeometry g = Geometry();
    // The interval is either m_snapTicks or, with auto snap on, one derived from the current note
    // value and its triplet flag. m_shared.snap decides whether snapping applies at all.
    const int32_t interval =
        PianoSnapInterval(m_snapTicks, m_flags.autoSnap, NoteValueTicks(), CurrentValue().triplet);
    return SnapPianoTick(g.Params(), g.XToTick(x), m_shared.snap, interval);
}

// --- scrolling -------------------------------------------------------------------

void CPiano::SetLeftMeasure(int32_t measure, bool byUser)
{
    // The measure is a zero-based index counted from the song's first measure. Returning early
    // when nothing changes avoids a redraw and, for user scrolls, avoids moving the now time.
    measure = std::clamp(measure, int32_t(0), kLastMeasure);
    if (measure == m_leftMeasure)
        return;
    const TimeParams p = TimeParamsOf(SongRef());
    MeasureTime m;
    // Builds the measure time at the song's first beat and tick 0 of that measure; its absolute
    // tick becomes the new left edge.
    SetMeasure(p, m, p.firstMeasure + measure, p.firstBeat, 0);
    m_leftMeasure = measure;
    SetLeftTick(m.absTick);
    // Only user scrolls move the document's now time and send it to that tick. BringIntoView
    // passes false, so following playback or a go-to-time hint does not feed back into the
    // document.
    if (byUser) {
        Document().SetNowTime(m.absTick);
        Document().GoToTime(false, m.absTick);
    }
    Redraw();
}

void CPiano::ScrollMeasures(Scroll how, int32_t thumb, bool byUser)
{
    const PianoGeometry g = Geometry();
    const TimeParams& p = g.Params();
    // A page is the tick width of the visible grid. The tick one page away is converted back to a
    // measure index, so the left edge lands on the measure that holds that tick.
    const int32_t widthTicks = g.Grid().RightTick() - g.Grid().LeftTick();
    const auto measureOf = [&](int64_t tick) {
        MeasureTime m;
        TickToMeasureTime(p, ClampTick(tick), m);
        return m.measure - p.firstMeasure;
    };
    switch (how) {
        case Scroll::kLineBack:
            return SetLeftMeasure(m_leftMeasure - 1, byUser);
        case Scroll::kLineForward:
            return SetLeftMeasure(m_leftMeasure + 1, byUser);
        case Scroll::kPageBack:
            // The subtraction is done in 64 bits and clamped before it is converted to a measure,
            // so paging back from the song start stays in range.
            return SetLeftMeasure(measureOf(int64_t(LeftTick()) - widthTicks), byUser);
        case Scroll::kPageForward:
            return SetLeftMeasure(measureOf(int64_t(LeftTick()) + widthTicks), byUser);
        case Scroll::kThumb:
            // For measure scrolling, the thumb value is already a measure index.
            return SetLeftMeasure(thumb, byUser);
    }
}

void CPiano::ScrollRows(Scroll how, int32_t thumb)
{
    const PianoGeometry g = Geometry();
    int32_t p = m_position;
    switch (how) {
        // m_position grows toward higher notes, so scrolling up adds to it. A line is one row and
        // a page is five rows.
        case Scroll::kLineBack:  // up: higher notes
            p += 1;
            break;
        case Scroll::kLineForward:
            p -= 1;
            break;
        case Scroll::kPageBack:
            p += 5;
            break;
        case Scroll::kPageForward:
            p -= 5;
            break;
        case Scroll::kThumb:
            // The thumb is inverted because the scroll bar's top shows the highest notes. A thumb
            // at MinPosition maps to MaxPosition, and the reverse.
            p = g.MinPosition() + g.MaxPosition() - thumb;
            break;
    }
    const int32_t old = m_position;
    SetPosition(p);
    // Redraws only if SetPosition actually accepted a new position, for example not at the end of
    // the range.
    if (m_position != old)
        Redraw();
}

void CPiano::BringIntoView(int32_t tick)
{
    const PianoGeometry g = Geometry();
    // Does nothing while the tick lies in the visible half-open span [LeftTick, RightTick).
    // Otherwise the measure holding the tick becomes the left edge, and negative ticks are treated
    // as 0.
    if (tick >= g.Grid().LeftTick() && tick < g.Grid().RightTick())
        return;
    MeasureTime m;
    TickToMeasureTime(g.Params(), std::max(tick, int32_t(0)), m);
    SetLeftMeasure(m.measure - g.Params().firstMeasure, false);
}

int32_t CPiano::MeasureScrollRange() const
{
    const TimeParams p = TimeParamsOf(SongRef());
    MeasureTime m;
    // The range covers measures up to the one holding the song's last tick, and is kept between 1
    // and kLastMeasure.
    TickToMeasureTime(p, std::max(LastTickOfSong(SongRef()), int32_t(0)), m);
    return std::clamp(m.measure - p.firstMeasure, int32_t(1), kLastMeasure);
}

std::string CPiano::KeyNameText() const
{
    const KeySigMap& map = SongRef().keySigMap;
    // With no key signatures, the name falls back to the fixed default passed here.
    if (map.entries.empty())
        return KeyName(7, false);
    // Uses the key signature in force at the left edge of the view.
    const KeySigEntry& e = map.entries[size_t(FindKeySig(map, LeftTick()))];
    return KeyName(e.key, e.minor);
}

// --- tools -------------------------------------------------------------------

void CPiano::SetTool(PianoRollMode tool)
{
    // Only the three tool modes are accepted here; gesture modes are entered by mouse handlers
    // alone.
    if (tool != PianoRollMode::kSelect && tool != PianoRollMode::kDraw && tool != PianoRollMode::kErase)
        return;
    // A tool change requested while a drag, range or stretch is running is dropped rather than
    // deferred. Setting both fields makes the new tool the one later gestures return to.
    if (m_mode != tool && !IsDragMode(m_mode) && !IsRangeMode(m_mode) &&
        m_mode != PianoRollMode::kStretchNote)
        m_mode = m_returnMode = tool;
}

void CPiano::SetNoteValue(int notePower)
{
    // The sixty-fourth is the score's; the piano roll keeps its value.
    if (notePower < 0 || notePower > 5)
        return;
    // In Draw mode a new value also clears dotted and triplet. In Select mode the selected notes
    // are re-lengthed at once to the resulting value.
    Settings& s = Document().settings();
    s.noteLen = notePower;
    if (m_mode == PianoRollMode::kDraw)
        s.dotted = s.triplet = false;
    Document().NoteLengthChanged();
    if (m_mode == PianoRollMode::kSelect)
        SetSelectedLengths(SongRef(), Track(), ChangedNoteLength(SongRef().timebase, CurrentValue()));
}

void CPiano::ToggleDotted()
{
    // Flips the dotted flag and, in Select mode, re-lengthes the selection with the triplet flag
    // left as it is.
    Settings& s = Document().settings();
    s.dotted = !s.dotted;
    Document().NoteLengthChanged();
    if (m_mode == PianoRollMode::kSelect)
        SetSelectedLengths(SongRef(), Track(), ChangedNoteLength(SongRef().timebase, CurrentValue()));
}

void CPiano::ToggleTriplet()
{
    // Flips the triplet flag and, in Select mode, re-lengthes the selection with the dotted flag
    // left as it is.
    Settings& s = Document().settings();
    s.triplet = !s.triplet;
    Document().NoteLengthChanged();
    if (m_mode == PianoRollMode::kSelect)
        SetSelectedLengths(SongRef(), Track(), ChangedNoteLength(SongRef().timebase, CurrentValue()));
}

void CPiano::SetAccidental(bool on)
{
    // In Select mode this respells the selected notes. During a drag, DragTo is replayed at the
    // last mouse point so the carried note moves to the other key of its row. That happens only
    // when the row has an alternate key, and only once the drag has passed its threshold.
    m_accidental = on;
    if (m_mode == PianoRollMode::kSelect) {
        RespellSelected(SongRef(), Track(), on);
        return;
    }
    if (IsDragMode(m_mode) && m_drag.valid) {
        const int alt = AlternateKey(m_drag.note.data1, Geometry().KeySigAt(m_drag.note.time));
        if (alt != kNoRowKey)
            DragTo(m_lastX, m_lastY);
    }
}

// --- hit tests -----------------------------------------------------------------

int32_t CPiano::NoteAt(int32_t x, int32_t y) const
{
    // Returns the index of the first note-on that is on either key of the row under the point and
    // spans the tick there. The span includes its end: a note at 100 with value 50 is hit at 150.
    // Returns -1 when the point is not on a row or no note matches.
    const PianoGeometry g = Geometry();
    const RowKeys keys = g.KeysAt(x, y);
    if (!keys.Valid())
        return -1;
    const int32_t t = g.XToTick(x);
    const kv::Track& track = SongRef().tracks[Track()];
    for (int32_t i = 0; i < track.eventCount; ++i) {
        const Event& e = track.events[size_t(i)];
        if (e.Kind() != EventKind::NoteOn)
            continue;
        // The scan stops at the first event that starts after the tick, which relies on the
        // track's events being ordered by time.
        if (e.time > t)
            break;
        if (int64_t(e.time) + e.value >= t && (e.data1 == keys.primary || e.data1 == keys.alternate))
            return i;
    }
    return -1;
}

bool CPiano::OnLengthHandle(int32_t x, int32_t y) const
{
    const kv::Track& track = SongRef().tracks[Track()];
    // A length handle exists only when exactly one event is selected and that event is a note-on.
    // The bounds checks guard against a firstSelected that is out of range.
    if (track.selectedCount != 1 || track.firstSelected < 0 || track.firstSelected >= track.eventCount)
        return false;
    const Event& e = track.events[size_t(track.firstSelected)];
    if (e.Kind() != EventKind::NoteOn)
        return false;
    const PixelRect r = Geometry().NoteRect(e);
    // The handle is a strip m_doubleClick pixels wide, just to the right of the note's rect and as
    // tall as the note.
    return PixelRect{r.right, r.top, r.right + m_doubleClick, r.bottom}.Contains(x, y);
}

// --- mouse -----------------------------------------------------------------------

void CPiano::LeftPress(int32_t x, int32_t y, PianoModifiers mods, bool doubleClick)
{
    m_lastX = x;
    m_lastY = y;
    // Pressing on the handle starts a stretch that always returns to Select. m_stretchValid stays
    // false until StretchTo accepts a point, so a press and release without a move leaves the
    // length unchanged.
    if (m_mode == PianoRollMode::kSelect && OnLengthHandle(x, y)) {
        m_mode = PianoRollMode::kStretchNote;
        m_returnMode = PianoRollMode::kSelect;
        const kv::Track& track = SongRef().tracks[Track()];
        const Event& note = track.events[size_t(track.firstSelected)];
        m_stretchValid = false;
        m_stretchLength = note.value;
        m_focus = Geometry().NoteRect(note);
        if (m_host)
            m_host->SetMouseCapture(true);
        return;
    }
    const int32_t note = NoteAt(x, y);
    // Erase on an empty place behaves like Select, so it can start a rubber band or a range.
    if (m_mode == PianoRollMode::kSelect || (m_mode == PianoRollMode::kErase && note < 0)) {
        SelectionClick(x, y, mods, false, doubleClick);
    } else if (m_mode == PianoRollMode::kDraw) {
        SelectionClick(x, y, mods, true, doubleClick);
    } else if (m_mode == PianoRollMode::kErase) {
        // Erase on a note only selects, sounds and remembers that note. LeftRelease deletes it
        // only if the button is released over the same note.
        m_eraseIndex = note;
        if (m_host)
            m_host->SetMouseCapture(true);
        SelectOne(SongRef(), Track(), note);
        Sound(SongRef().tracks[Track()].events[size_t(note)]);
        SetCurrent(note);
    }
}

void CPiano::RightPress(int32_t x, int32_t y, PianoModifiers mods)
{
    m_lastX = x;
    m_lastY = y;
    // During a drag, a right press flips the accidental and moves the carried note at once to its
    // row's other key, when the row has one.
    if (IsDragMode(m_mode)) {
        const int alt = AlternateKey(m_drag.note.data1, Geometry().KeySigAt(m_drag.note.time));
        if (alt != kNoRowKey) {
            m_accidental = !m_accidental;
            m_drag.note.data1 = uint8_t(alt);
            m_drag.moved = true;
            m_focus = Geometry().NoteRect(m_drag.note);
            ShowNoteStatus(m_drag.note);
        }
        return;
    }
    const bool tool =
        m_mode == PianoRollMode::kSelect || m_mode == PianoRollMode::kDraw || m_mode == PianoRollMode::kErase;
    // Outside a gesture, a right press in the note area acts as a plain selection click that never
    // draws, so the menu shown on release matches what is under the mouse.
    if (tool && Geometry().NoteArea().Contains(x, y))
        SelectionClick(x, y, mods, false, false);
}

void CPiano::MiddlePress()
{
    // The middle button cycles Select, then Erase, then Draw, then back to Select. It is ignored
    // while a gesture runs.
    switch (m_mode) {
        case PianoRollMode::kSelect:
            m_mode = m_returnMode = PianoRollMode::kErase;
            break;
        case PianoRollMode::kErase:
            m_mode = m_returnMode = PianoRollMode::kDraw;
            break;
        case PianoRollMode::kDraw:
            m_mode = m_returnMode = PianoRollMode::kSelect;
            break;
        default:
            break;
    }
}

void CPiano::SelectionClick(int32_t x, int32_t y, PianoModifiers mods, bool drawing, bool doubleClick)
{
    Song& song = SongRef();
    const int track = Track();
    const int32_t i = NoteAt(x, y);
    if (i < 0) {
        // In Draw mode a press on an empty place clears the selection and starts a new note
        // instead of selecting.
        if (drawing) {
            ClearAll(song, track);
            StartNewNote(x, y);
            return;
        }
        // Ctrl keeps the existing selection, so a ctrl-drag range adds to it.
        if (!mods.ctrl)
            ClearAll(song, track);
        const PianoGeometry g = Geometry();
        if (g.Ruler().Contains(x, y)) {
            // A press on the ruler selects by time, and a double click there selects whole
            // measures. A press on a key row starts a rubber band. Anywhere else only the status
            // text is updated.
            m_mode = doubleClick ? PianoRollMode::kMeasureRange : PianoRollMode::kTimeRange;
        } else if (g.KeysAt(x, y).Valid()) {
            m_mode = PianoRollMode::kRubberBand;
        } else {
            ShowSelectionStatus();
            return;
        }
        // The press x is clamped into the window, matching the clamp that RangeTo and FinishRange
        // apply to the moving end.
        m_pressX = std::clamp(x, int32_t(0), std::max(g.Width() - 1, int32_t(0)));
        m_pressY = y;
        m_focus = {};
        if (m_host)
            m_host->SetMouseCapture(true);
        // Called once at the press so the focus and status show right away, before any move.
        RangeTo(x, y);
        return;
    }
    // Shift selects the span of events from the anchor to the clicked event. This needs an anchor
    // that still lies within the track.
    if (mods.shift && !mods.ctrl && m_anchor >= 0 && m_anchor < song.tracks[track].eventCount) {
        ClearAll(song, track);
        SetRange(song, track, m_anchor, i, true);
    } else if (mods.ctrl && !mods.shift) {
        ToggleOne(song, track, i);
        m_anchor = i;
    } else if (mods.shift && mods.ctrl) {
        // Ctrl together with Shift does nothing, and returns before making the note current or
        // sounding it.
        return;
    } else {
        // A plain click on a note that is already selected keeps the whole selection, so a drag
        // then moves every selected note together.
        if (!song.tracks[track].events[size_t(i)].Selected()) {
            ClearAll(song, track);
            SelectOne(song, track, i);
            m_anchor = i;
        }
        StartDrag(i, x, y);
    }
    SetCurrent(i);
    // "Sound Event": the note clicked is heard, and a drag sounds it again
    // only when it reaches another key.
    const Event& clicked = song.tracks[track].events[size_t(i)];
    m_lastSounded = clicked.data1;
    Sound(clicked);
    if (!IsDragMode(m_mode))
        ShowSelectionStatus();
}

void CPiano::StartNewNote(int32_t x, int32_t y)
{
    const PianoGeometry g = Geometry();
    const RowKeys keys = g.KeysAt(x, y);
    if (!keys.Valid())
        return;
    const Song& song = SongRef();
    const kv::Track& track = song.tracks[Track()];
    Event e;
    e.time = SnappedTickAt(x);
    // Uses the note-on status byte. The track's channel goes in the low four bits only for
    // one-channel tracks; otherwise channel 0 is used.
    e.status = uint8_t(0x90 | (track.channelMode == kOneChannel ? (track.channel & 0x0F) : 0));
    // The alternate key of the row is used only when the accidental is on and the row has one.
    e.data1 = uint8_t(m_accidental && keys.alternate != kNoRowKey ? keys.alternate : keys.primary);
    e.data2 = uint8_t(std::clamp(Document().settings().defVelc, int32_t(1), int32_t(127)));
    e.value = NewNoteLength(song.timebase, CurrentValue(), Document().settings().perSize);
    m_drag = Drag{};
    m_drag.note = e;
    // An original of -1 marks a new note. Setting moved to true lets CommitDrag insert the note
    // even if the mouse never moves.
    m_drag.original = -1;
    m_drag.moved = true;
    m_drag.valid = true;
    m_focus = g.NoteRect(e);
    // The offsets keep the grab point within the note's rect, so the note does not jump to put its
    // corner under the mouse.
    m_drag.offsetX = x - m_focus.left;
    m_drag.offsetY = y - m_focus.top;
    m_returnMode = m_mode;
    m_mode = PianoRollMode::kDragNewNote;
    if (m_host)
        m_host->SetMouseCapture(true);
    ShowNoteStatus(e);
}

void CPiano::StartDrag(int32_t index, int32_t x, int32_t y)
{
    const Event& e = SongRef().tracks[Track()].events[size_t(index)];
    const PianoGeometry g = Geometry();
    // The accidental is set from the note's own spelling, so dragging an alternate-key note keeps
    // it on alternate keys.
    m_accidental = KeysOfRow(e.data1, g.KeySigAt(e.time)).alternate == e.data1;
    m_drag = Drag{};
    m_drag.note = e;
    m_drag.original = index;
    m_focus = g.NoteRect(e);
    m_drag.offsetX = x - m_focus.left;
    m_drag.offsetY = y - m_focus.top;
    m_drag.valid = true;
    const int32_t half = m_doubleClick / 2;
    // A square m_doubleClick pixels wide, centered on the press. With 4 and a press at (100,50) it
    // is {98,48,102,52}. DragTo ignores moves inside it, so a plain click does not nudge the note.
    m_drag.threshold = {x - half, y - half, x - half + m_doubleClick, y - half + m_doubleClick};
    m_returnMode = m_mode;
    m_mode = PianoRollMode::kDragNote;
    if (m_host)
        m_host->SetMouseCapture(true);
    ShowNoteStatus(e);
}

void CPiano::MouseMove(int32_t x, int32_t y)
{
    m_lastX = x;
    m_lastY = y;
    switch (m_mode) {
        // In Draw mode only the status changes, showing the snapped time and the name of the row's
        // primary key under the mouse.
        case PianoRollMode::kDraw: {
            const PianoGeometry g = Geometry();
            const RowKeys keys = g.KeysAt(x, y);
            if (!keys.Valid()) {
                m_status = kOutside;
                return;
            }
            const int32_t t = SnappedTickAt(x);
            m_status = "Time: " + FormatTime(g.Params(), t, true) +
                       ",\tNote: " + NoteName(g.Params(), keys.primary, t);
            return;
        }
        case PianoRollMode::kDragNote:
        case PianoRollMode::kDragNewNote:
            DragTo(x, y);
            return;
        case PianoRollMode::kStretchNote:
            StretchTo(x, y);
            return;
        case PianoRollMode::kRubberBand:
        case PianoRollMode::kTimeRange:
        case PianoRollMode::kMeasureRange:
            RangeTo(x, y);
            return;
        default:
            return;
    }
}

void CPiano::DragTo(int32_t x, int32_t y)
{
    if (!m_drag.moved && m_drag.threshold.Contains(x, y))
        return;
    m_drag.moved = true;
    const PianoGeometry g = Geometry();
    // The row is the one under the grabbed place's corner, so a note held
    // by its lower half does not jump a row; the time is the snapped tick
    // under the mouse itself.
    const int32_t cornerY = y - m_drag.offsetY;
    // A negative x is treated as 0 so a drag past the left edge snaps to the first visible tick.
    const int32_t tick = SnappedTickAt(std::max(x, int32_t(0)));
    // Adding half a row to the corner's y picks the row whose middle the note's top half covers.
    const RowKeys keys = g.KeysAtTick(tick, cornerY + g.RowPixels() / 2);
    // Outside the rows or the note area the note keeps its last valid place, but the drag is
    // marked invalid. CommitDrag and RightRelease then skip it, unless a later move makes it valid
    // again.
    m_drag.valid = keys.Valid() && g.NoteArea().Contains(x, y);
    if (!m_drag.valid) {
        m_status = kOutside;
        return;
    }
    m_drag.note.time = tick;
    m_drag.note.data1 = uint8_t(m_accidental && keys.alternate != kNoRowKey ? keys.alternate : keys.primary);
    m_focus = g.NoteRect(m_drag.note);
    ShowNoteStatus(m_drag.note);
    // Sounds the note only when its key changes, and not at every tick step.
    if (m_drag.note.data1 != m_lastSounded) {
        m_lastSounded = m_drag.note.data1;
        Sound(m_drag.note);
    }
}

void CPiano::StretchTo(int32_t x, int32_t y)
{
    const kv::Track& track = SongRef().tracks[Track()];
    const Event& e = track.events[size_t(track.firstSelected)];
    const PianoGeometry g = Geometry();
    const PixelRect r = g.NoteRect(e);
    // A length is accepted only to the right of the note's left edge and inside the note area.
    m_stretchValid = x > r.left && g.NoteArea().Contains(x, y);
    if (!m_stretchValid)
        return;
    const int32_t end = SnappedTickAt(x);
    if (int64_t(end) >= int64_t(e.time) + 2) {
        // A note's value is one less than the ticks it covers, matching ShowNoteStatus, which
        // shows value+1. A note at 480 stretched to a snapped end of 960 gets value 479. The
        // comparison is done in 64 bits to avoid overflow.
        m_stretchLength = end - e.time - 1;
    } else {
        // Left of start + 2: one snap cell less a tick (1 without snapping).
        const int32_t interval =
            PianoSnapInterval(m_snapTicks, m_flags.autoSnap, NoteValueTicks(), CurrentValue().triplet);
        m_stretchLength = m_shared.snap ? std::max(interval - 1, int32_t(1)) : 1;
    }
    Event stretched = e;
    stretched.value = m_stretchLength;
    m_focus = g.NoteRect(stretched);
    ShowNoteStatus(stretched);
}

void CPiano::RangeTo(int32_t x, int32_t y)
{
    const PianoGeometry g = Geometry();
    const PixelRect area = g.NoteArea();
    const int32_t cx = std::clamp(x, int32_t(0), std::max(g.Width() - 1, int32_t(0)));
    const TimeParams& p = g.Params();
    if (m_mode == PianoRollMode::kRubberBand) {
        // Outside the note rows the band's rect is not updated; only the status reports that the
        // mouse is outside.
        if (y < area.top || y >= area.bottom) {
            m_status = kOutside;
            return;
        }
        m_focus = Span(m_pressX, m_pressY, cx, y);
        const RowKeys a = g.KeysAt(m_pressX, m_pressY);
        const RowKeys b = g.KeysAt(cx, y);
        m_status = "Select from: " + NoteName(p, a.primary, g.XToTick(m_pressX)) + " " +
                   FormatTime(p, g.XToTick(std::min(m_pressX, cx)), true) + " to " +
                   NoteName(p, b.Valid() ? b.primary : 0, g.XToTick(cx)) + " " +
                   FormatTime(p, g.XToTick(std::max(m_pressX, cx)), true);
        return;
    }
    const int32_t lo = std::min(m_pressX, cx), hi = std::max(m_pressX, cx);
    if (m_mode == PianoRollMode::kTimeRange) {
        // A time range is a full-height band whose right edge includes the pixel under the mouse.
        m_focus = {lo, area.top, hi + 1, area.bottom};
        m_status = "Select Notes from: " + FormatTime(p, g.XToTick(lo), true) + " to " +
                   FormatTime(p, g.XToTick(hi), true);
        return;
    }
    // A measure range is widened to whole measures: from the start of the measure under the left
    // end to the start of the measure after the right end. The status shows the last tick before
    // that start.
    const int32_t first = MeasureStartTick(p, g.XToTick(lo));
    const int32_t next = NextMeasureStart(p, g.XToTick(hi));
    m_focus = {g.TickToX(first), area.top, g.TickToX(next), area.bottom};
    m_status = "Select Measures from: " + FormatTime(p, first, true) + " to " + FormatTime(p, next - 1, true);
}

void CPiano::LeftRelease(int32_t x, int32_t y)
{
    m_lastX = x;
    m_lastY = y;
    switch (m_mode) {
        case PianoRollMode::kErase: {
            // Erase mode never changes m_mode, so releasing only ends the pending press. A release
            // not over the same note beeps and deletes nothing.
            if (m_eraseIndex < 0)
                return;
            if (m_host)
                m_host->SetMouseCapture(false);
            const bool same = NoteAt(x, y) == m_eraseIndex;
            m_eraseIndex = -1;
            // The press reduced the selection to this one note, so deleting the selection removes
            // just that note.
            if (same)
                DeleteSelected();
            else if (m_host)
                m_host->Beep();
            return;
        }
        case PianoRollMode::kStretchNote: {
            const kv::Track& track = SongRef().tracks[Track()];
            // The index is read before EndGesture; ChangeNoteLength is called only if the final
            // mouse point was accepted.
            const int32_t index = track.firstSelected;
            EndGesture();
            if (m_stretchValid)
                ChangeNoteLength(SongRef(), Track(), index, m_stretchLength);
            ShowSelectionStatus();
            return;
        }
        case PianoRollMode::kDragNote:
        case PianoRollMode::kDragNewNote:
            // The gesture is ended first so the tool mode is restored before the edit and its
            // hints arrive.
            EndGesture();
            CommitDrag();
            return;
        case PianoRollMode::kRubberBand:
        case PianoRollMode::kTimeRange:
        case PianoRollMode::kMeasureRange:
            // Extends the range to the release point so FinishRange sees the final corner in
            // m_lastX and m_lastY.
            RangeTo(x, y);
            FinishRange();
            return;
        default:
            return;
    }
}

void CPiano::RightRelease(int32_t x, int32_t y)
{
    m_lastX = x;
    m_lastY = y;
    const PianoGeometry g = Geometry();
    // Stores the snapped tick under the mouse for the position menu and for Paste Here.
    m_contextTick = SnappedTickAt(x);
    if (!m_host)
        return;
    // A right click on the ruler outside a gesture opens the position menu.
    if (g.Ruler().Contains(x, y) && !IsRangeMode(m_mode) && !IsDragMode(m_mode)) {
        m_host->ShowMenu(PianoHost::Menu::kPosition, x, y);
        return;
    }
    if (IsRangeMode(m_mode)) {
        // A right click on an empty place starts a rubber band that never
        // grows; it still opens the menu, or the menu could not be reached.
        const bool click =
            std::abs(x - m_pressX) <= m_doubleClick / 2 && std::abs(y - m_pressY) <= m_doubleClick / 2;
        RangeTo(x, y);
        FinishRange();
        if (click)
            m_host->ShowMenu(SongRef().tracks[Track()].selectedCount > 0 ? PianoHost::Menu::kSelection
                                                                         : PianoHost::Menu::kEmpty,
                             x, y);
        return;
    }
    // After a valid moved drag, the drag state is kept with m_dropPending set. The Move/Copy menu
    // then calls MoveHere, CopyHere or CancelDrop. A drag that never moved or became invalid falls
    // through to the selection menu.
    if (IsDragMode(m_mode)) {
        const bool moved = m_drag.moved && m_drag.valid;
        EndGesture();
        if (moved) {
            m_dropPending = true;
            m_host->ShowMenu(PianoHost::Menu::kMoveCopy, x, y);
            return;
        }
    }
    m_host->ShowMenu(
        SongRef().tracks[Track()].selectedCount > 0 ? PianoHost::Menu::kSelection : PianoHost::Menu::kEmpty,
        x, y);
}

void CPiano::EndGesture()
{
    // The shared exit of every gesture: it releases capture, clears the feedback rect, returns to
    // the tool in m_returnMode and forgets the last sounded key.
    if (m_host)
        m_host->SetMouseCapture(false);
    m_focus = {};
    m_mode = m_returnMode;
    m_lastSounded = kNoRowKey;
}

void CPiano::CancelMode()
{
    // A stretch always returns to Select. Any gesture is ended without committing; the selection
    // and the song are left unchanged.
    if (m_mode == PianoRollMode::kStretchNote)
        m_returnMode = PianoRollMode::kSelect;
    if (IsDragMode(m_mode) || IsRangeMode(m_mode) || m_mode == PianoRollMode::kStretchNote)
        EndGesture();
    else if (m_host)
        m_host->SetMouseCapture(false);
    // Also drops a pending erase press and a pending Move/Copy drop.
    m_eraseIndex = -1;
    m_dropPending = false;
    Redraw();
}

void CPiano::CommitDrag()
{
    // A drag that never passed its threshold, or ended outside the rows, edits nothing.
    if (!m_drag.valid || !m_drag.moved) {
        ShowSelectionStatus();
        return;
    }
    Song& song = SongRef();
    if (m_drag.original < 0) {
        // DrawNewNote returns the new event's index, or a negative value when nothing was
        // inserted. The accidental is reset for the next note drawn.
        const int32_t index = DrawNewNote(song, Track(), m_drag.note);
        m_accidental = false;
        if (index >= 0)
            SetCurrent(index);
        ShowSelectionStatus();
        return;
    }
    const Event& original = song.tracks[Track()].events[size_t(m_drag.original)];
    // Moves the whole selection by the carried note's offsets from where it started. A note at 480
    // on key 60 dropped at 960 on key 62 gives +480 ticks and +2 keys.
    MoveSelected(song, Track(), m_drag.note.time - original.time,
                 int(m_drag.note.data1) - int(original.data1));
    ShowSelectionStatus();
}

void CPiano::MoveHere()
{
    if (!m_dropPending)
        return;
    // The flag is cleared first so a second menu command does nothing.
    m_dropPending = false;
    CommitDrag();
}

void CPiano::CopyHere()
{
    if (!m_dropPending)
        return;
    m_dropPending = false;
    Song& song = SongRef();
    // Copying a note that does not exist yet is the same as inserting it.
    if (m_drag.original < 0) {
        CommitDrag();
        return;
    }
    const Event& original = song.tracks[Track()].events[size_t(m_drag.original)];
    // Copies the selection by the same tick and key offsets that a move would use.
    CopySelected(song, Track(), m_drag.note.time - original.time,
                 int(m_drag.note.data1) - int(original.data1));
    ShowSelectionStatus();
}

void CPiano::CancelDrop()
{
    m_dropPending = false;
}

void CPiano::FinishRange()
{
    const PianoGeometry g = Geometry();
    const TimeParams& p = g.Params();
    // The gesture is read before EndGesture replaces m_mode with the tool.
    const PianoRollMode gesture = m_mode;
    const int32_t cx = std::clamp(m_lastX, int32_t(0), std::max(g.Width() - 1, int32_t(0)));
    const int32_t lo = std::min(m_pressX, cx), hi = std::max(m_pressX, cx);
    SelectFilter filter;
    // The filter matches only note-ons, with times taken from the x of both ends of the range.
    filter.kind = int(EventKind::NoteOn);
    filter.fromTime = g.XToTick(lo);
    filter.toTime = g.XToTick(hi);
    bool ok = true;
    if (gesture == PianoRollMode::kRubberBand) {
        // Every key of both corners' rows, whichever of a row's two keys
        // is the in-key one.
        const RowKeys a = g.KeysAt(m_pressX, m_pressY);
        const RowKeys b = g.KeysAt(cx, m_lastY);
        // Both corners must be on rows; otherwise nothing is selected, but the gesture still ends
        // and the status updates.
        ok = a.Valid() && b.Valid();
        int keys[4] = {a.primary, a.alternate, b.primary, b.alternate};
        // Starting low at 127 and high at 0 lets the loop take the min and max over every key that
        // exists.
        filter.lowData1 = 127;
        filter.highData1 = 0;
        for (int k : keys) {
            if (k == kNoRowKey)
                continue;
            filter.lowData1 = std::min(filter.lowData1, k);
            filter.highData1 = std::max(filter.highData1, k);
        }
    } else if (gesture == PianoRollMode::kMeasureRange) {
        filter.fromTime = MeasureStartTick(p, filter.fromTime);
        // The end of a measure range is the last tick before the next measure's start.
        filter.toTime = ClampTick(int64_t(NextMeasureStart(p, filter.toTime)) - 1);
    }
    EndGesture();
    Song& song = SongRef();
    const int track = Track();
    if (ok) {
        SelectMatching(song, track, filter, true);
        RecountSelection(song, track);
    }
    // Time and measure ranges also become the song's From/To span, and the document is told only
    // when that span changes.
    if (gesture != PianoRollMode::kRubberBand && (song.from != filter.fromTime || song.to != filter.toTime)) {
        song.from = filter.fromTime;
        song.to = filter.toTime;
        Document().FromToChanged();
    }
    const kv::Track& t = song.tracks[track];
    // The first selected event becomes current, or none when the range caught nothing.
    m_current = t.selectedCount > 0 ? t.firstSelected : -1;
    ShowSelectionStatus();
}

// --- keys and commands ----------------------------------------------------------

void CPiano::Transpose(int amount)
{
    // Beeps when TransposeSelected reports that it did not transpose.
    if (!TransposeSelected(SongRef(), Track(), amount) && m_host)
        m_host->Beep();
}

void CPiano::DeleteSelected()
{
    Song& song = SongRef();
    if (song.tracks[Track()].selectedCount == 0)
        return;
    // The undo step object lives until the function returns, around the deletion.
    UndoStep step(song, "Delete Event");
    DeleteSelectedEvents(song, Track());
    // Any stored index may now point at another event, so the current index is cleared.
    m_current = -1;
    ShowSelectionStatus();
}

bool CPiano::NextSelected(bool forward)
{
    Song& song = SongRef();
    const kv::Track& t = song.tracks[Track()];
    // Walks from an index in the chosen direction and stops at either end of the track.
    const auto find = [&](int32_t from) -> int32_t {
        for (int32_t i = from; i >= 0 && i < t.eventCount; i += forward ? 1 : -1)
            if (t.events[size_t(i)].Selected())
                return i;
        return -1;
    };
    // Starts just past the current event, or at the near end when there is no current event.
    int32_t found = find(m_current < 0 ? (forward ? 0 : t.eventCount - 1) : m_current + (forward ? 1 : -1));
    if (found < 0) {
        // On a miss, asks a yes/no question through song.messages. With no message sink, or a
        // nonzero answer, it gives up; a zero answer searches again from the near end.
        if (!song.messages || song.messages->AskYesNo(forward ? 308 : 342) != 0)
            return false;
        found = find(forward ? 0 : t.eventCount - 1);
    }
    if (found < 0)
        return false;
    SetCurrent(found);
    return true;
}

void CPiano::SetFromTo(int32_t from, int32_t to, bool settingTo)
{
    Song& song = SongRef();
    // Keeps From no later than To by moving the other end. Setting To below From pulls From down
    // to it, and setting From past To pushes To up to it.
    if (settingTo && to < from)
        from = to;
    if (!settingTo && from > to)
        to = from;
    if (song.from == from && song.to == to)
        return;
    song.from = from;
    song.to = to;
    Document().FromToChanged();
}

void CPiano::SetFromToCurrent(bool to)
{
    const kv::Track& t = SongRef().tracks[Track()];
    // Ignored during playback, or when there is no current event within the track.
    if (Document().IsPlaying() || m_current < 0 || m_current >= t.eventCount)
        return;
    const int32_t time = t.events[size_t(m_current)].time;
    if (to)
        SetFromTo(SongRef().from, time, true);
    else
        SetFromTo(time, SongRef().to, false);
}

std::vector<CPiano::PositionItem> CPiano::PositionMenu() const
{
    const TimeParams p = TimeParamsOf(SongRef());
    const int32_t t = m_contextTick;
    // The menu offers the clicked tick and its measure's start; for To, the second choice is the
    // last tick of that measure.
    const int32_t start = MeasureStartTick(p, t);
    const int32_t last = ClampTick(int64_t(NextMeasureStart(p, t)) - 1);
    const auto item = [&](int32_t id, const char* label, int32_t tick) {
        return PositionItem{id, std::string(label) + FormatTime(p, tick, true), tick};
    };
    // Ids run from kPlayStartAt to kPlayStartAt+5 in pairs: play start, From, then To.
    return {item(kPlayStartAt, "Play Start at ", t),   item(kPlayStartAt + 1, "Play Start at ", start),
            item(kPlayStartAt + 2, "Set From to ", t), item(kPlayStartAt + 3, "Set From to ", start),
            item(kPlayStartAt + 4, "Set To to ", t),   item(kPlayStartAt + 5, "Set To to ", last)};
}

void CPiano::RunPositionCommand(int32_t id)
{
    // The menu is rebuilt to find the tick, so this must run while m_contextTick still holds the
    // right-click tick.
    for (const PositionItem& item : PositionMenu()) {
        if (item.id != id)
            continue;
        // Integer division picks the pair. For example, kPlayStartAt+5 gives 2 and sets To to the
        // last tick of the measure.
        const int which = (id - kPlayStartAt) / 2;
        if (which == 0) {
            Document().SetNowTime(item.tick);
            Document().GoToTime(true, item.tick);
        } else if (which == 1) {
            SetFromTo(item.tick, SongRef().to, false);
        } else {
            SetFromTo(SongRef().from, item.tick, true);
        }
        return;
    }
}

CPiano::Cursor CPiano::CursorAt(int32_t x, int32_t y) const
{
    const PianoGeometry g = Geometry();
    const bool inNotes = g.NoteArea().Contains(x, y);
    const bool inRuler = g.Ruler().Contains(x, y);
    switch (m_mode) {
        case PianoRollMode::kSelect:
            if (OnLengthHandle(x, y))
                return Cursor::kSizeWE;
            return NoteAt(x, y) >= 0 ? Cursor::kOverNote : Cursor::kArrow;
        case PianoRollMode::kDraw:
            if (!inNotes)
                return Cursor::kArrow;
            return NoteAt(x, y) >= 0 ? Cursor::kOverNote : Cursor::kNoteValue;
        case PianoRollMode::kErase:
            // Shows not-allowed once the mouse leaves the pressed note, matching LeftRelease,
            // which then deletes nothing.
            if (m_eraseIndex >= 0 && NoteAt(x, y) != m_eraseIndex)
                return Cursor::kNotAllowed;
            return NoteAt(x, y) >= 0 ? Cursor::kEraser : Cursor::kEraseNothing;
        case PianoRollMode::kStretchNote:
            return m_stretchValid ? Cursor::kSizeWE : Cursor::kNotAllowed;
        case PianoRollMode::kRubberBand:
            return inNotes ? Cursor::kArrow : Cursor::kNotAllowed;
        case PianoRollMode::kTimeRange:
        case PianoRollMode::kMeasureRange:
            return inRuler ? Cursor::kArrow : Cursor::kNotAllowed;
        case PianoRollMode::kDragNote:
        case PianoRollMode::kDragNewNote:
            return inNotes ? Cursor::kOverNote : Cursor::kNotAllowed;
    }
    return Cursor::kArrow;
}

// --- status ------------------------------------------------------------------------

void CPiano::SetCurrent(int32_t index)
{
    m_current = index;
    if (index >= 0) {
        // m_announcing is set around ShowEvent so that a show-event hint coming back into OnHint
        // from this call is ignored, and does not scroll or change the current event.
        m_announcing = true;
        Document().ShowEvent(Track(), index);
        m_announcing = false;
    }
}

void CPiano::ShowNoteStatus(const Event& e)
{
    const TimeParams p = TimeParamsOf(SongRef());
    // The channel is shown 1-based, and the length as value+1 ticks, in FormatTime's false form.
    m_status = "Time: " + FormatTime(p, e.time, true) + ",\tNote: " + NoteName(p, e.data1, e.time) +
               ",\tChannel: " + std::to_string(e.Channel() + 1) + ",\tVelocity: " + std::to_string(e.data2) +
               ",\tLength: " + FormatTime(p, ClampTick(int64_t(e.value) + 1), false);
}

void CPiano::ShowSelectionStatus()
{
    const kv::Track& t = SongRef().tracks[Track()];
    // One note-on selected shows its full details; any other single event only a count.
    if (t.selectedCount == 0) {
        m_status = "No Events Selected";
    } else if (t.selectedCount > 1) {
        m_status = std::to_string(t.selectedCount) + " Events Selected";
    } else {
        const Event& e = t.events[size_t(t.firstSelected)];
        if (e.Kind() == EventKind::NoteOn)
            ShowNoteStatus(e);
        else
            m_status = "1 Event Selected";
    }
}

void CPiano::Sound(const Event& e)
{
    // Sounds only with a host and with the soundIt setting on.
    if (m_host && Document().settings().soundIt)
        m_host->SoundEvent(Track(), e);
}

void CPiano::ShowTrack(int track)
{
    // Only tracks 1 to 255 are accepted.
    if (track < 1 || track > 255)
        return;
    // A running gesture holds indices into the old track, so it is cancelled before the switch.
    if (IsDragMode(m_mode) || IsRangeMode(m_mode) || m_mode == PianoRollMode::kStretchNote)
        CancelMode();
    SetTracks({track});
    // The cached lengths and indices belong to the old track and are reset.
    m_longest = -1;
    m_anchor = m_current = -1;
    m_dropPending = false;
    ShowSelectionStatus();
    Redraw();
}

int32_t CPiano::LongestNote() const
{
    // A negative m_longest marks the cache as stale; hints that can change lengths set it to -1.
    if (m_longest >= 0)
        return m_longest;
    const kv::Track& t = SongRef().tracks[Track()];
    int32_t longest = 0;
    for (int32_t i = 0; i < t.eventCount; ++i) {
        const Event& e = t.events[size_t(i)];
        // Only note-ons count, so other events do not widen the search window in DrawnNotes.
        if (e.Kind() == EventKind::NoteOn)
            longest = std::max(longest, e.value);
    }
    m_longest = longest;
    return longest;
}

void CPiano::AddDrawn(const PianoGeometry& g, int32_t index, std::vector<DrawnNote>& out) const
{
    const Event& e = SongRef().tracks[Track()].events[size_t(index)];
    // Only events with a visible rect are listed, each with its fill color and selected state.
    if (const std::optional<PixelRect> rect = g.VisibleRect(e))
        out.push_back(DrawnNote{index, *rect, NoteFillColor(m_shared, g, e), e.Selected()});
}

std::vector<DrawnNote> CPiano::DrawnNotes() const
{
    std::vector<DrawnNote> out;
    const kv::Track& t = SongRef().tracks[Track()];
    if (!t.eventsBuilt)
        return out;
    const PianoGeometry g = Geometry();
    // The search starts the longest note's length left of the view, so notes that begin off-screen
    // but reach into it are found. A left edge of 1920 and a longest note of 960 start the search
    // at 960.
    const int32_t from = ClampTick(int64_t(g.Grid().LeftTick()) - LongestNote());
    const auto begin = t.events.begin();
    const auto end = begin + t.eventCount;
    // The binary search and the early stop below rely on the events being ordered by time.
    auto it = std::lower_bound(begin, end, from, [](const Event& e, int32_t tick) { return e.time < tick; });
    const int32_t right = g.Grid().RightTick();
    for (; it != end && it->time <= right; ++it)
        AddDrawn(g, int32_t(it - begin), out);
    return out;
}

std::vector<DrawnNote> CPiano::DrawnNotesByScan() const
{
    std::vector<DrawnNote> out;
    const kv::Track& t = SongRef().tracks[Track()];
    if (!t.eventsBuilt)
        return out;
    const PianoGeometry g = Geometry();
    // Visits every event, without relying on time order or on LongestNote.
    for (int32_t i = 0; i < t.eventCount; ++i)
        AddDrawn(g, i, out);
    return out;
}

void CPiano::OnHint(const CNotify& hint)
{
    switch (hint.kind) {
        case kNotifySongReplaced:
            // The snap is reset to timebase/8 only when the hint's argument is nonzero. Every
            // cached index and rect belongs to the old song and is dropped.
            if (hint.a)
                m_snapTicks = std::max(SongRef().timebase / 8, int32_t(1));
            m_longest = -1;
            m_painted.clear();
            m_current = m_anchor = -1;
            ShowSelectionStatus();
            Redraw();
            return;
        case kNotifyCurrentTrack: {
            const int current = SongRef().currentTrack;
            // Follows the document's current track only when m_follow is set.
            if (m_follow && current > 0 && current != Track())
                ShowTrack(current);
            return;
        }
        case kNotifyPlayPosition:
        case kNotifyStepPosition:
            SetPlayTick(hint.a);
            return;
        case kNotifyGoToTime:
            BringIntoView(hint.a);
            return;
        // Signature changes alter the grid and key spelling, so the painted rects are stale.
        case kNotifyTimeSigChanged:
        case kNotifyKeySigChanged:
            m_painted.clear();
            Redraw();
            return;
        case kNotifyNoteLength:
            if (m_host)
                m_host->NoteEntryChanged();
            return;
        default:
            break;
    }
    // The hints below are per track. A negative track applies to every window; hints for another
    // track are ignored.
    if (hint.track >= 0 && hint.track != Track())
        return;
    switch (hint.kind) {
        case kNotifyShowEvent:
            if (!m_announcing)
                ShowEventHint(hint.a);
            return;
        case kNotifySelectionChanged:
            // A non-negative argument names one event to repaint; otherwise the whole window is
            // repainted.
            if (hint.a >= 0)
                RedrawEvent(hint.a);
            else
                Redraw();
            if (!IsDragMode(m_mode))
                ShowSelectionStatus();
            return;
        case kNotifyEventDeleted: {
            // The old rect is repainted while the painted list still holds the deleted index.
            RedrawPainted(hint.a);
            // The remembered notes after it move up one place.
            std::erase_if(m_painted, [&](const DrawnNote& n) { return n.index == hint.a; });
            // Deleting event 5 turns a painted index 7 into 6.
            for (DrawnNote& n : m_painted)
                if (n.index > hint.a)
                    --n.index;
            m_current = -1;
            m_longest = -1;
            if (!IsDragMode(m_mode))
                ShowSelectionStatus();
            return;
        }
        case kNotifyEventInserted:
            // Indices at or after the inserted one shift up, so inserting at 5 turns 5 into 6
            // before the new note is repainted.
            for (DrawnNote& n : m_painted)
                if (n.index >= hint.a)
                    ++n.index;
            m_longest = -1;
            RedrawEvent(hint.a);
            return;
        default:
            // Any other hint for this track, such as a track or events change, drops all caches
            // and repaints everything.
            m_longest = -1;
            m_painted.clear();
            Redraw();
            return;
    }
}

void CPiano::Redraw()
{
    if (m_host)
        m_host->Redraw();
}

int CPiano::SelectedCount() const
{
    return SongRef().tracks[Track()].selectedCount;
}

// --- redrawing -------------------------------------------------------------------

PixelRect CPiano::NoteDamage(const PixelRect& rect) const
{
    const PianoGeometry g = Geometry();
    // Grows the rect by one pixel on each side.
    PixelRect r{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
    // Without dashes, the damage also reaches from MiddleLine()-1 to MiddleLine()+2.
    if (!m_flags.dashes) {
        r.top = std::min(r.top, g.MiddleLine() - 1);
        r.bottom = std::max(r.bottom, g.MiddleLine() + 2);
    }
    // With a velocity strip, the damage reaches down to its bottom so the note's velocity bar is
    // repainted too.
    if (g.HasVelocityStrip())
        r.bottom = std::max(r.bottom, g.VelocityStrip().bottom);
    return r;
}

void CPiano::RedrawEvent(int32_t index)
{
    const kv::Track& t = SongRef().tracks[Track()];
    if (!m_host || index < 0 || index >= t.eventCount || !t.eventsBuilt)
        return;
    // Repaints both where the note was last painted and where it is now, so a moved note leaves no
    // trace.
    RedrawPainted(index);
    if (const std::optional<PixelRect> rect = Geometry().VisibleRect(t.events[size_t(index)]))
        m_host->RedrawRect(NoteDamage(*rect));
}

void CPiano::RedrawPainted(int32_t index)
{
    if (!m_host)
        return;
    // Matches painted notes by event index; OnHint keeps those indices current across insertions
    // and deletions.
    for (const DrawnNote& n : m_painted)
        if (n.index == index)
            m_host->RedrawRect(NoteDamage(n.rect));
}

std::vector<DrawnNote> CPiano::PaintNotes()
{
    // The painted rects are recorded so that later partial redraws can invalidate exactly what is
    // on screen.
    m_painted = DrawnNotes();
    return m_painted;
}

void CPiano::ShowEventHint(int32_t index)
{
    const kv::Track& t = SongRef().tracks[Track()];
    // Starts at the given index, or at 0 when it is negative, and skips events that are not notes;
    // the first note-on found becomes current and is scrolled into view.
    for (int32_t i = std::max(index, int32_t(0)); i < t.eventCount; ++i) {
        if (t.events[size_t(i)].Kind() != EventKind::NoteOn)
            continue;
        m_current = i;
        BringIntoView(t.events[size_t(i)].time);
        RedrawEvent(i);
        return;
    }
}

// --- play line -------------------------------------------------------------------

int32_t CPiano::PlayLineX() const
{
    // Returns -1 when there is no play tick or it lies outside the visible grid.
    if (m_playTick < 0)
        return -1;
    const PianoGeometry g = Geometry();
    if (!g.Grid().IsVisible(m_playTick))
        return -1;
    return g.TickToX(m_playTick);
}

void CPiano::SetPlayTick(int32_t tick)
{
    const int32_t oldX = PlayLineX();
    m_playTick = tick;
    const PianoGeometry g = Geometry();
    // Following the position: a page turn while the mouse is not held.
    if (tick >= 0 && !g.Grid().IsVisible(tick) && !IsDragMode(m_mode) && !IsRangeMode(m_mode) &&
        m_mode != PianoRollMode::kStretchNote && m_eraseIndex < 0) {
        BringIntoView(tick);
        return;
    }
    const int32_t newX = PlayLineX();
    if (oldX == newX || !m_host)
        return;
    const PixelRect area = g.NoteArea();
    // Otherwise only the one-pixel columns of the old and new line are repainted, and only those
    // that are on screen.
    for (int32_t x : {oldX, newX})
        if (x >= 0)
            m_host->RedrawRect({x, area.top, x + 1, area.bottom});
}

// --- zoom and properties ------------------------------------------------------------

void CPiano::SetFlags(const PianoWindowFlags& flags)
{
    m_flags = flags;
    // Flags such as the velocity strip change the layout, so the position is read back and the
    // painted rects are dropped.
    m_position = Geometry().Position();
    m_painted.clear();
    Redraw();
}

bool CPiano::SetZoom(int32_t xNote, int32_t yZoom)
{
    xNote = std::clamp(xNote, kMinXNote, kMaxXNote);
    // The vertical zoom is a level that is converted to row pixels; both values are clamped first.
    const int32_t rows = RowPixelsOfZoom(std::clamp(yZoom, int32_t(0), kMaxYZoom));
    // Returns false when nothing changes, so there is no redraw or zoom notice.
    if (xNote == m_shared.xNote && rows == m_shared.yNote)
        return false;
    m_shared.xNote = xNote;
    m_shared.yNote = rows;
    m_position = Geometry().Position();
    m_painted.clear();
    Redraw();
    if (m_host)
        m_host->ZoomChanged();
    return true;
}

// --- commands ------------------------------------------------------------------------

namespace {

bool IsToolCommand(int32_t id)
{
    return id == kCmdToolSelect || id == kCmdToolDraw || id == kCmdToolErase;
}

PianoRollMode ToolOf(int32_t id)
{
    // Any id other than Draw or Erase maps to Select.
    return id == kCmdToolDraw ? PianoRollMode::kDraw
                              : (id == kCmdToolErase ? PianoRollMode::kErase : PianoRollMode::kSelect);
}

}  // namespace

std::optional<CommandState> CPiano::QueryCommand(int32_t id)
{
    const Settings& s = Document().settings();
    const int selected = SelectedCount();
    if (IsToolCommand(id))
        return CommandState{true, m_returnMode == ToolOf(id)};
    if (id >= kCmdNoteWhole && id <= kCmdNoteSixtyFourth) {
        // The piano roll has no sixty-fourth notes; the score has.
        const int power = int(id - kCmdNoteWhole);
        // Power 6 is the sixty-fourth note, which is shown but disabled.
        return CommandState{power < 6, s.noteLen == power};
    }
    if (id >= kCmdSnapWhole && id <= kCmdSnapSixtyFourth) {
        // Snap id n stands for a whole note shifted right by n; it is checked when it equals the
        // current snap ticks.
        const int32_t ticks = std::max((4 * SongRef().timebase) >> (id - kCmdSnapWhole), int32_t(1));
        return CommandState{true, m_snapTicks == ticks};
    }
    switch (id) {
        case kCmdNoteDotted:
            return CommandState{true, s.dotted};
        case kCmdNoteTriplet:
            return CommandState{true, s.triplet};
        case kCmdNoteNatural:
        case kCmdNoteAccidental: {
            const bool accidentalCmd = id == kCmdNoteAccidental;
            // In Select mode a spelling is checked only when exactly one note-on is selected and
            // its spelling matches the command.
            if (m_mode == PianoRollMode::kSelect) {
                bool accidental = false;
                bool one = false;
                const kv::Track& t = SongRef().tracks[Track()];
                if (selected == 1 && t.firstSelected >= 0 && t.firstSelected < t.eventCount) {
                    const Event& e = t.events[size_t(t.firstSelected)];
                    one = e.Kind() == EventKind::NoteOn;
                    accidental = one && KeysOfRow(e.data1, Geometry().KeySigAt(e.time)).alternate == e.data1;
                }
                return CommandState{true, one && accidental == accidentalCmd};
            }
            // In Draw mode or during a drag, the check shows the spelling that notes are being
            // placed with.
            if (m_mode == PianoRollMode::kDraw || IsDragMode(m_mode))
                return CommandState{true, m_accidental == accidentalCmd};
            return CommandState{false, false};
        }
        case kCmdSnap:
            return CommandState{true, m_shared.snap};
        case kCmdSnapAuto:
            return CommandState{true, m_flags.autoSnap};
        case kCmdPianoRollProperties:
            return CommandState{true, false};
        case kCmdEditPasteHere:
            return CommandState{m_host && m_host->SectionOnClipboard(), false};
        case kCmdSelectTracks:
            return CommandState{m_host != nullptr, false};
        case kCmdEventEdit:
        case kCmdEventChord:
        case kCmdEventArpeggio:
        case kCmdEventTieNotes:
        case kCmdEventInsert:
        case kCmdEventSlide:
            return QueryEventCommand(m_editor, id, Set(), selected);
        case kCmdEventNextSelected:
        case kCmdEventPreviousSelected:
            return CommandState{selected > 0, false};
        case kCmdSetFromTime:
        case kCmdSetToTime:
            return CommandState{m_current >= 0 && !Document().IsPlaying(), false};
        // Unknown ids return no state so the caller can look elsewhere.
        default:
            return std::nullopt;
    }
}

void CPiano::RunCommand(int32_t id)
{
    if (IsToolCommand(id)) {
        SetTool(ToolOf(id));
        return;
    }
    if (id >= kCmdNoteWhole && id <= kCmdNoteSixtyFourth) {
        SetNoteValue(int(id - kCmdNoteWhole));
        return;
    }
    if (id >= kCmdSnapWhole && id <= kCmdSnapSixtyFourth) {
        // Passes a whole note shifted right by the snap id's offset.
        SetSnapTicks((4 * SongRef().timebase) >> (id - kCmdSnapWhole));
        return;
    }
    switch (id) {
        case kCmdNoteDotted:
            ToggleDotted();
            return;
        case kCmdNoteTriplet:
            ToggleTriplet();
            return;
        case kCmdNoteNatural:
        case kCmdNoteAccidental:
            SetAccidental(id == kCmdNoteAccidental);
            return;
        case kCmdSnap:
            SetSnap(!m_shared.snap);
            return;
        case kCmdSnapAuto:
            SetAutoSnap(!m_flags.autoSnap);
            return;
        case kCmdPianoRollProperties:
            if (m_host && m_host->EditProperties())
                Redraw();
            return;
        case kCmdSelectTracks: {
            // The piano roll shows one track: the one chosen as current.
            std::vector<int> tracks = Tracks();
            int current = Track();
            bool follow = m_follow;
            // The host may change the current track and the follow flag; nothing changes when the
            // host is missing or the dialog returns false.
            if (!m_host || !m_host->SelectTracks(tracks, current, follow))
                return;
            m_follow = follow;
            ShowTrack(current);
            return;
        }
        case kCmdEditPasteHere:
            if (Clipboard* clipboard = m_host ? m_host->SelectionClipboard() : nullptr)
                PasteSelection(Document(), Tracks(), m_contextTick, false, *clipboard);
            return;
        case kCmdEventEdit:
        case kCmdEventInsert:
        case kCmdEventChord:
        case kCmdEventArpeggio:
        case kCmdEventTieNotes:
        case kCmdEventSlide:
            // Event commands act on the current event index.
            if (m_editor)
                RunEventCommand(*m_editor, id, Document(), Set(), m_current);
            return;
        case kCmdEventNextSelected:
        case kCmdEventPreviousSelected:
            NextSelected(id == kCmdEventNextSelected);
            return;
        case kCmdSetFromTime:
        case kCmdSetToTime:
            SetFromToCurrent(id == kCmdSetToTime);
            return;
        default:
            return;
    }
}

void CPiano::OfferContext(ActiveContext& context) const
{
    context.selectedTracks = Tracks();
    context.currentTrack = Track();
    context.editTarget = EditTarget::kEvents;
    // Offers this window as the events target for the context commands.
    context.events = this;
}

void CPiano::RunContextCommand(int32_t id)
{
    CMidiDoc& doc = Document();
    switch (id) {
        case kCmdEditCut:
        case kCmdEditCopy:
            if (Clipboard* clipboard = m_host ? m_host->SelectionClipboard() : nullptr)
                CopySection(doc, Tracks(), 0, 0, SectionMode::Selection, *clipboard, id == kCmdEditCut);
            return;
        case kCmdEditPaste:
            if (Clipboard* clipboard = m_host ? m_host->SelectionClipboard() : nullptr) {
                // The host pointer is passed through as the void* argument, which is why the
                // callback can cast it back to PianoHost.
                PasteAsked(
                    doc, Set(), *clipboard,
                    [](void* host, PasteForm& form) { return static_cast<PianoHost*>(host)->AskPaste(form); },
                    m_host);
            }
            return;
        case kCmdEditDelete:
        case kCmdEditClear:
            DeleteSelected();
            return;
        case kCmdMute:
            MuteTracks(doc, Tracks());
            return;
        case kCmdSolo:
            SoloTracks(doc, Tracks());
            return;
        default:
            return;
    }
}

void CPiano::OnKey(Key key)
{
    switch (key) {
        case Key::kUp:
            // The arrow keys transpose by a semitone and the page keys by an octave (12 keys).
            return Transpose(1);
        case Key::kDown:
            return Transpose(-1);
        case Key::kPageUp:
            return Transpose(12);
        case Key::kPageDown:
            return Transpose(-12);
        case Key::kEnter:
            // Enter and Insert run their commands only when QueryCommand, which answers these ids
            // with a state, reports them enabled.
            if (QueryCommand(kCmdEventEdit)->enabled)
                RunCommand(kCmdEventEdit);
            return;
        case Key::kInsert:
            if (QueryCommand(kCmdEventInsert)->enabled)
                RunCommand(kCmdEventInsert);
            return;
        case Key::kDelete:
            DeleteSelected();
            return;
        case Key::kSpace:
            if (m_host)
                m_host->PlayStop();
            return;
    }
}

}  // namespace kv
