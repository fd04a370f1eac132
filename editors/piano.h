#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/pianodrawing.h"
#include "editors/pianogeometry.h"
#include "editors/pianosettings.h"
#include "windows/activecontext.h"
#include "windows/songwindow.h"

namespace kv {

class Clipboard;
class EventEditor;
class PasteForm;

// What the piano roll asks of its skin and of the program.
class PianoHost {
public:
    virtual ~PianoHost() = default;
    virtual void Redraw() = 0;
    // Only the rectangle needs drawing again; a skin that cannot tell
    // redraws everything.
    virtual void RedrawRect(const PixelRect& rect)
    {
        (void)rect;
        Redraw();
    }
    virtual void Beep() = 0;
    virtual void SetMouseCapture(bool capture) = 0;
    enum class Menu { kSelection, kEmpty, kMoveCopy, kPosition };
    virtual void ShowMenu(Menu menu, int x, int y) = 0;
    // "Sound Event": a note played on the track's port.
    virtual void SoundEvent(int track, const Event& e) = 0;
    // The note value changed (hint 16): the cursor that shows it follows.
    virtual void NoteEntryChanged() {}
    // Space: the transport's Play/Stop.
    virtual void PlayStop() {}
    // "Piano Roll Properties"; true when the user chose OK.
    virtual bool EditProperties() { return false; }
    // A zoom spin changed the shared zoom: every piano roll follows.
    virtual void ZoomChanged() {}
    // The selection clipboard and the Paste dialog (Paste...).
    virtual Clipboard* SelectionClipboard() { return nullptr; }
    // The program's own section format is on the clipboard: Paste Here can
    // paste.
    virtual bool SectionOnClipboard() { return false; }
    // "Select Track", the dialog every track-set window shares, on the
    // window's tracks, current track and follow flag; true when the user
    // chose OK, the values then holding the choice (a following window's
    // choice already made the song's selection).
    virtual bool SelectTracks(std::vector<int>& tracks, int& current, bool& follow)
    {
        (void)tracks, (void)current, (void)follow;
        return false;
    }
    virtual bool AskPaste(PasteForm& form)
    {
        (void)form;
        return false;
    }
};

enum class PianoRollMode {
    kSelect = 0,
    kDraw = 1,
    kErase = 2,
    kDragNote = 3,
    kDragNewNote = 4,
    kStretchNote = 5,
    kRubberBand = 6,
    kTimeRange = 7,
    kMeasureRange = 8,
};

struct PianoModifiers {
    bool shift = false;
    bool ctrl = false;
};

// A note as the window draws it.
struct DrawnNote {
    int32_t index = 0;
    PixelRect rect;
    uint32_t color = 0;  // red + 256 x green + 65536 x blue
    bool selected = false;
};

// The piano roll (CPiano) of one track: its layout over the staff-like
// geometry, the tools and the mouse gestures that select, draw, erase, drag,
// copy and stretch notes, and the status line's text. The skin passes the
// mouse here and draws the geometry, the notes and the focus rectangle this
// object decides. Every gesture changes the song once, on release.
class CPiano : public SongWindow, public EventSelection {
public:
    CPiano(CMidiDoc& doc, PianoShared& shared, const PianoWindowFlags& flags);

    void SetHost(PianoHost* host) { m_host = host; }
    // The Event menu's dialogs and edits (Edit, Insert, Chord, ...); none
    // leaves those commands disabled.
    void SetEventEditor(EventEditor* editor) { m_editor = editor; }
    std::string Subject() const override;
    int Track() const { return Tracks().empty() ? 1 : Tracks().front(); }
    // Shows another track (Select Track, or following the current track).
    void ShowTrack(int track);
    // "&Follow currently selected track": the window switches to the song's
    // current track whenever that changes.
    void SetFollow(bool follow) { m_follow = follow; }
    bool Follow() const { return m_follow; }

    // --- layout ------------------------------------------------------------
    void SetClientSize(int32_t width, int32_t height);
    void SetRulerBottom(int32_t bottom) { m_rulerBottom = bottom; }
    // The system's double-click size: the drag threshold and the width of
    // the length handle.
    void SetDoubleClickSize(int32_t pixels) { m_doubleClick = std::max(pixels, int32_t(1)); }
    void SetPosition(int32_t p);
    int32_t Position() const { return m_position; }
    PianoGeometry Geometry() const;

    // --- scrolling ------------------------------------------------------------
    // Horizontal in whole measures, counted from the song's first (0..9999);
    // a scroll by the user moves the song position to the new left tick so
    // the other windows follow. Vertical in rows, clamped into [m0, m1].
    enum class Scroll { kLineBack, kLineForward, kPageBack, kPageForward, kThumb };
    int32_t LeftMeasure() const { return m_leftMeasure; }
    void ScrollMeasures(Scroll how, int32_t thumb = 0, bool byUser = true);
    void ScrollRows(Scroll how, int32_t thumb = 0);
    // Scrolls so that tick's measure is at the left edge when tick is out of
    // view; the song position stays.
    void BringIntoView(int32_t tick);
    // The horizontal scroll bar's last position: the measure of the song's
    // end counted from the first, at least 1.
    int32_t MeasureScrollRange() const;
    // The key-name pane: the key signature at the left edge.
    std::string KeyNameText() const;
    const PianoWindowFlags& Flags() const { return m_flags; }
    // The properties sheet's flags for this window.
    void SetFlags(const PianoWindowFlags& flags);
    // The two zoom spins: quarters across (kMinXNote..kMaxXNote) and the
    // row height as (Y - 3) / 2, 0..kMaxYZoom. Both are shared by every
    // piano roll; false when nothing changed.
    bool SetZoom(int32_t xNote, int32_t yZoom);
    // The window's own status line: shown or hidden from the properties.
    bool StatusLineShown() const { return m_statusLine; }
    void ShowStatusLine(bool on) { m_statusLine = on; }
    // What the cached background was drawn for; a different key drops it.
    PianoBackgroundKey BackgroundKey() const { return BackgroundKeyOf(Geometry(), m_flags); }

    // --- play line -------------------------------------------------------------
    // The x of the play position's line through the note area; -1 when the
    // position is out of view or there is none.
    int32_t PlayLineX() const;
    int32_t PlayTick() const { return m_playTick; }
    void SetPlayTick(int32_t tick);
    const PianoShared& Shared() const { return m_shared; }

    // --- tools and note entry ----------------------------------------------
    PianoRollMode Mode() const { return m_mode; }
    void SetTool(PianoRollMode tool);
    void SetNoteValue(int notePower);
    void ToggleDotted();
    void ToggleTriplet();
    void SetAccidental(bool on);
    bool Accidental() const { return m_accidental; }
    void SetSnapTicks(int32_t ticks) { m_snapTicks = std::max(ticks, int32_t(1)); }
    int32_t SnapTicks() const { return m_snapTicks; }
    void SetSnap(bool on) { m_shared.snap = on; }
    void SetAutoSnap(bool on) { m_flags.autoSnap = on; }
    // The tick the mouse produces at x: snapped as the settings say.
    int32_t SnappedTickAt(int32_t x) const;

    // --- mouse ---------------------------------------------------------------
    void LeftPress(int32_t x, int32_t y, PianoModifiers mods, bool doubleClick = false);
    void RightPress(int32_t x, int32_t y, PianoModifiers mods);
    void MiddlePress();
    void MouseMove(int32_t x, int32_t y);
    void LeftRelease(int32_t x, int32_t y);
    void RightRelease(int32_t x, int32_t y);
    // Another window took the mouse: the gesture ends without a change.
    void CancelMode();
    // The Move/Copy menu's choices after a right-button drag.
    void MoveHere();
    void CopyHere();
    void CancelDrop();

    // The note event under a point: its index, -1 for none.
    int32_t NoteAt(int32_t x, int32_t y) const;
    bool OnLengthHandle(int32_t x, int32_t y) const;
    // The XOR focus rectangle of the gesture; empty when none is drawn.
    PixelRect FocusRect() const { return m_focus; }
    // The note being drawn or dragged (valid while dragging).
    const Event& DraggedNote() const { return m_drag.note; }
    int32_t CurrentNote() const { return m_current; }
    int32_t ContextTick() const { return m_contextTick; }

    // --- keys ----------------------------------------------------------------
    // Up/Down by 1, Page Up/Down by 12; a beep with nothing selected.
    void Transpose(int amount);
    void DeleteSelected();

    // F3/F4: the next (previous) selected event after the current note;
    // at the end asks 308 (342) whether to search again from the start
    // (end). False when none was found.
    bool NextSelected(bool forward);
    // F11/F12: From (To) = the current note's time, keeping From <= To.
    // Nothing while the song plays or without a current note.
    void SetFromToCurrent(bool to);

    // The ruler's position menu at the ContextTick t: "Play Start at %s"
    // (t, its measure's start), "Set From to %s" (t, the measure's start),
    // "Set To to %s" (t, the measure's last tick).
    struct PositionItem {
        int32_t id;
        std::string text;
        int32_t tick;
    };
    static constexpr int32_t kPlayStartAt = 33081;
    std::vector<PositionItem> PositionMenu() const;
    void RunPositionCommand(int32_t id);

    // The mouse cursor at a point, by the mode.
    enum class Cursor { kArrow, kSizeWE, kOverNote, kNoteValue, kEraser, kEraseNothing, kNotAllowed };
    Cursor CursorAt(int32_t x, int32_t y) const;

    std::string StatusText() const { return m_status; }

    // --- commands ----------------------------------------------------------------
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;
    void OfferContext(ActiveContext& context) const override;
    void RunContextCommand(int32_t id) override;
    int SelectedEventCount() const override { return SelectedCount(); }
    // Keys of the window that are no command of the table.
    enum class Key { kUp, kDown, kPageUp, kPageDown, kEnter, kInsert, kDelete, kSpace };
    void OnKey(Key key);

    // --- drawing ------------------------------------------------------------
    // The notes in the visible ticks, in event order. They are found by
    // time: from the first event that can still sound at the left edge (a
    // binary search back by the track's longest note) to the first that
    // starts past the right edge.
    std::vector<DrawnNote> DrawnNotes() const;
    // The same by a scan of every event, for comparison.
    std::vector<DrawnNote> DrawnNotesByScan() const;
    // The notes a paint draws; they are remembered, so that a note deleted
    // later is redrawn in the rectangle it had.
    std::vector<DrawnNote> PaintNotes();
    // What drawing a note covers: its outline, its ledger lines to the
    // middle line (dotted lines off) and its column of the velocity strip.
    PixelRect NoteDamage(const PixelRect& rect) const;
    // The longest note of the track, kept until the track changes.
    int32_t LongestNote() const;

protected:
    void OnHint(const CNotify& hint) override;

private:
    struct Drag {
        Event note;
        int32_t original = -1;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        bool moved = false;
        bool valid = false;
        PixelRect threshold;
    };

    Song& SongRef() const { return Document().song(); }
    NoteValue CurrentValue() const;
    int32_t NoteValueTicks() const;
    void SelectionClick(int32_t x, int32_t y, PianoModifiers mods, bool drawing, bool doubleClick);
    void StartNewNote(int32_t x, int32_t y);
    void StartDrag(int32_t index, int32_t x, int32_t y);
    void DragTo(int32_t x, int32_t y);
    void StretchTo(int32_t x, int32_t y);
    void RangeTo(int32_t x, int32_t y);
    void FinishRange();
    void CommitDrag();
    void EndGesture();
    void SetCurrent(int32_t index);
    void ShowNoteStatus(const Event& e);
    void ShowSelectionStatus();
    void SetFromTo(int32_t from, int32_t to, bool settingTo);
    void SetLeftMeasure(int32_t measure, bool byUser);
    int SelectedCount() const;
    void Sound(const Event& e);
    void Redraw();
    void AddDrawn(const PianoGeometry& g, int32_t index, std::vector<DrawnNote>& out) const;
    void RedrawEvent(int32_t index);
    void RedrawPainted(int32_t index);
    void ShowEventHint(int32_t index);
    TrackSet Set() const { return TrackSet{Tracks(), Track()}; }

    PianoShared& m_shared;
    PianoWindowFlags m_flags;
    PianoHost* m_host = nullptr;
    int32_t m_width = 800;
    int32_t m_height = 600;
    int32_t m_rulerBottom = 17;
    int32_t m_doubleClick = 4;
    int32_t m_position = kPianoStartRow;
    int32_t m_leftMeasure = 0;

    PianoRollMode m_mode = PianoRollMode::kSelect;
    PianoRollMode m_returnMode = PianoRollMode::kSelect;
    int32_t m_snapTicks = 15;
    bool m_accidental = false;
    Drag m_drag;
    bool m_dropPending = false;
    int32_t m_anchor = -1;
    int32_t m_current = -1;
    int32_t m_eraseIndex = -1;
    int m_lastSounded = kNoRowKey;
    int32_t m_pressX = 0;
    int32_t m_pressY = 0;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    bool m_stretchValid = false;
    int32_t m_stretchLength = 0;
    int32_t m_contextTick = 0;
    PixelRect m_focus;
    std::string m_status = "No Events Selected";
    mutable int32_t m_longest = -1;
    bool m_follow = false;
    bool m_statusLine = true;
    EventEditor* m_editor = nullptr;
    int32_t m_playTick = -1;
    bool m_announcing = false;  // a show-event hint this window sends
    std::vector<DrawnNote> m_painted;
};

}  // namespace kv
