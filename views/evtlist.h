#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "trackops/trackset.h"
#include "views/evtlistindex.h"
#include "views/evtlistrows.h"
#include "windows/activecontext.h"
#include "windows/songwindow.h"

namespace kv {

class Clipboard;
class EventEditor;
class PasteForm;
class Messages;
class SelectTracksForm;

// What the event list asks of its skin and of the program.
class EvtListHost {
public:
    virtual ~EvtListHost() = default;
    // Rows, the caret or the scroll position changed: draw again.
    virtual void Redraw() = 0;
    // The number of rows changed: the scroll bar's range follows.
    virtual void ScrollRangeChanged() = 0;
    // The transport's Play/Stop (Space outside add mode).
    virtual void PlayStop() = 0;
    // "Sound Event" is on: plays the event at once.
    virtual void SoundEvent(int track, const Event& e) = 0;
    virtual bool SoundOn() const = 0;
    // While the song plays: the last event the engine played on a track
    // (-1 for none) and whether it plays at all.
    virtual bool Playing() const = 0;
    virtual int32_t LastPlayed(int track) const = 0;
    // The song position the list shows when it is reset while stopped.
    virtual int32_t SongPosition() const = 0;
    // The main window's track selector, when this list is the active view.
    virtual void ShowCurrentTrack(int track) = 0;
    // The program's clipboard; null when there is none.
    virtual Clipboard* SelectionClipboard() = 0;
    // The "Paste" dialog: true on OK with the form holding the choice.
    virtual bool AskPaste(PasteForm& form) = 0;
    // "Select Track": true on OK with the form holding the choice.
    virtual bool SelectTracks(SelectTracksForm& form) = 0;
    // "Event List Properties": true on OK (the shared properties changed).
    virtual bool EditProperties() = 0;
    virtual EvtRowNames Names() const = 0;
};

// The event list: the events of a track set as rows of text in merged time
// order, the caret and the selection driven by keys and the mouse, following
// the playing event, and the Event menu on the set. The skin draws the rows
// it gives and passes keys, clicks and the auto-scroll timer here.
class CEvtList : public SongWindow, public EventSelection {
public:
    CEvtList(CMidiDoc& doc, Messages& messages, EventEditor& editor, const TrackSet& set, bool follow);

    void SetHost(EvtListHost* host) { m_host = host; }

    // --- the set -------------------------------------------------------------
    int CurrentTrack() const { return m_current; }
    bool Follows() const { return m_follow; }
    TrackSet Set() const { return TrackSet{Tracks(), m_current}; }
    // Reset on track p: p becomes the set's current track (the set becomes p
    // alone when p is not in it), the index is rebuilt, the caret goes to
    // the first selected event or the first row.
    void Reset(int track);

    // --- rows ----------------------------------------------------------------
    int32_t RowCount();
    // The whole rows that fit; the skin sets it from its height.
    int32_t RowsShown() const { return m_rowsShown; }
    void SetRowsShown(int32_t rows);
    int32_t FirstRow() const { return TopRow(); }
    // Limited to 0..RowCount() - RowsShown().
    void ScrollTo(int32_t row);
    int32_t LastFirstRow();
    int32_t Caret() const { return m_caret; }
    int32_t Anchor() const { return m_anchor; }
    int32_t PlayingRow() const { return m_playing; }
    // The row under a y of the rows' area (y / line height + the first row
    // shown); -1 above the first row shown. Not limited to the events.
    int32_t RowAtY(int y, int lineHeight) const;
    bool AddMode() const { return m_addMode; }
    bool RowSelected(int32_t row);
    // The song's track and the event index of a row; -1 outside the rows.
    int RowTrack(int32_t row);
    int32_t RowIndex(int32_t row);
    EvtRowLayout Layout(int rowChars) const;
    EvtRowText RowText(int32_t row, int rowChars);
    // The colour slot of a row's event kind.
    int RowKindSlot(int32_t row);

    // --- keys and mouse --------------------------------------------------------
    enum class Key {
        kUp,
        kDown,
        kPageUp,
        kPageDown,
        kHome,
        kEnd,
        kSpace,
        kShiftF8,
        kEnter,
        kInsert,
        kDelete
    };
    void OnKey(Key key, bool shift);
    // A press of the left or right button on a row (y / line height + the
    // first row shown): the window takes the focus and leaves add mode.
    enum class Press { kPlain, kShift, kCtrl };
    void MousePress(int32_t row, Press how);
    // The pointer moved with the button held: to a row inside the rows
    // shown, or above (-1) or below (+1) them.
    void MouseDrag(int32_t row);
    void MouseOutside(int direction);
    // The auto-scroll timer's tick (every 50 ms while the pointer is
    // outside); false when the timer is no longer needed.
    bool AutoScrollTick();
    int AutoScrollDirection() const { return m_autoScroll; }
    void MouseRelease();
    bool Dragging() const { return m_dragging; }
    void DoubleClick();
    void EndAddMode() { m_addMode = false; }

    // --- hints the list follows, and what they do ------------------------------
    void ShowTime(Tick time);
    void PlayingEvent(int track, int32_t index);

    // --- EventSelection ------------------------------------------------------
    int SelectedEventCount() const override;

    // --- commands ------------------------------------------------------------
    std::string Subject() const override { return SongWindow::Subject(); }
    void OfferContext(ActiveContext& context) const override;
    void RunContextCommand(int32_t id) override;
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;

protected:
    void OnHint(const CNotify& hint) override;

private:
    void EnsureIndex();
    void Redraw();
    void UpdateScrollRange();
    int PositionOf(int track) const;
    // Moves the caret to row r, scrolling it into the rows shown; with sound
    // the event plays (when "Sound Event" is on) and the other views show it.
    void MoveCaret(int32_t r, bool sound);
    void DeselectAll();
    void SelectRows(int32_t a, int32_t b, bool on);
    void StepTo(int32_t r, bool shift);
    int32_t FirstSelectedRow();
    void NextSelected(bool forward);
    void FollowSongSelection();

    Messages& m_messages;
    EventEditor& m_editor;
    EvtListHost* m_host = nullptr;
    int m_current = 0;
    bool m_follow = false;
    MergedIndex m_index;
    int32_t m_rowsShown = 1;
    int32_t m_caret = 0;
    int32_t m_anchor = -1;
    int32_t m_dragEnd = -1;
    int32_t m_playing = -1;
    bool m_addMode = false;
    bool m_dragging = false;
    int m_autoScroll = 0;
};

}  // namespace kv
