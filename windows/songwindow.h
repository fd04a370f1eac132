#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/mididoc.h"
#include "document/windowlayout.h"
#include "windows/commandrouter.h"
#include "windows/timegrid.h"

namespace kv {

struct ActiveContext;
class WindowRegistry;

// The Qt-free core of a song window: it is one of the document's views for
// as long as it lives, keeps the window's kind, the tracks it shows, its
// zoom and scroll and its placement, and names the window. A window's skin
// owns one and draws from it; a subclass adds what its kind shows.
//
// While the window is active, commands reach it first: its own through
// QueryCommand and RunCommand (none by default), then the ones its context
// decides (see activecontext.h), which it offers with OfferContext and runs
// with RunContextCommand.
class SongWindow : public DocView, public CommandHandler {
public:
    SongWindow(CMidiDoc& doc, int viewType);
    // Leaves the document's views and the open-window list, so neither ever
    // calls a window that is gone.
    ~SongWindow() override;
    SongWindow(const SongWindow&) = delete;
    SongWindow& operator=(const SongWindow&) = delete;

    CMidiDoc& Document() const { return m_doc; }
    int ViewType() const { return m_viewType; }

    // Hints reach OnHint only for the kinds subscribed to; a window that
    // redraws on every hint would repaint for each event played.
    void Subscribe(int kind);
    bool IsSubscribed(int kind) const;
    void OnUpdate(const CNotify& hint) final;

    // The tracks the window shows, in the order given, without repeats or
    // tracks outside 0..255.
    const std::vector<int>& Tracks() const { return m_tracks; }
    void SetTracks(const std::vector<int>& tracks);

    // Horizontal zoom (pixels per quarter note, at least 1), the tick at the
    // left edge (never negative) and the width of the time area; the first
    // row shown for windows that scroll by rows.
    int32_t PixelsPerQuarter() const { return m_pixelsPerQuarter; }
    void SetPixelsPerQuarter(int32_t pixels);
    int32_t LeftTick() const { return m_leftTick; }
    void SetLeftTick(int32_t tick);
    int32_t WidthPixels() const { return m_widthPixels; }
    void SetWidthPixels(int32_t width);
    int32_t TopRow() const { return m_topRow; }
    void SetTopRow(int32_t row);
    // The time geometry at the current zoom and scroll over the song's maps
    // as they are now; make a new one after the maps change.
    TimeGrid Grid() const;

    const WindowPlacement& Placement() const { return m_placement; }
    void SetPlacement(const WindowPlacement& placement) { m_placement = placement; }
    // What the saved layout stores for this window.
    OpenWindow LayoutRecord() const { return {m_viewType, m_placement}; }
    // Takes a saved entry's placement; false (and nothing changes) for an
    // entry of another kind of window.
    bool RestoreLayout(const LayoutEntry& entry);

    // What the window shows, for its title: "Track %d" for one track,
    // "Multi-Track" for more (and for none, which a window shows while its
    // song is being replaced). Windows that show no tracks override it.
    virtual std::string Subject() const;

    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;
    // The window's part of the context: by default no selected rows, its
    // first track as the current track and nothing to edit.
    virtual void OfferContext(ActiveContext& context) const;
    // A command the context decided and found enabled.
    virtual void RunContextCommand(int32_t id) { (void)id; }

protected:
    virtual void OnHint(const CNotify& hint) { (void)hint; }

private:
    friend class WindowRegistry;

    CMidiDoc& m_doc;
    int m_viewType;
    uint32_t m_subscribed = 0;
    std::vector<int> m_tracks;
    int32_t m_pixelsPerQuarter = 24;
    int32_t m_leftTick = 0;
    int32_t m_widthPixels = 0;
    int32_t m_topRow = 0;
    WindowPlacement m_placement;
    WindowRegistry* m_registry = nullptr;
};

// A window's title: the subject joined to the song's title with " - ", the
// song's title first when the frame prefixes titles; ":n" follows when
// several windows of the window's kind are open, n counting them in the
// order they were opened, so two piano rolls on one track stay apart in the
// window list.
std::string WindowTitle(const std::string& songTitle, const std::string& subject, bool titleFirst,
                        int number);

}  // namespace kv
