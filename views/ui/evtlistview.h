#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <string>

#include "views/evtlist.h"

class QMenu;
class QTimer;

namespace kv {

// What the event list's skin reaches in the rest of the program.
struct EvtListServices {
    std::function<void()> playStop;
    std::function<void(int track, const Event& e)> soundEvent;
    std::function<bool()> soundOn;
    std::function<bool()> playing;
    std::function<int32_t(int track)> lastPlayed;
    std::function<int32_t()> songPosition;
    std::function<void(int track)> showCurrentTrack;
    std::function<Clipboard*()> clipboard;
    std::function<bool(PasteForm& form)> askPaste;
    std::function<bool(SelectTracksForm& form)> selectTracks;
    std::function<bool()> editProperties;
    std::function<EvtRowNames()> names;
    // The context menu's items.
    std::function<void(QMenu& menu)> fillContextMenu;
};

// The event list's skin: rows drawn from the core's row texts in their
// colours, the scroll bar, keys and clicks passed on, the auto-scroll and
// add-mode timers.
class EvtListView : public QAbstractScrollArea, public EvtListHost {
    Q_OBJECT

public:
    EvtListView(CEvtList& list, EvtListServices services, QWidget* parent = nullptr);
    ~EvtListView() override;

    QSize sizeHint() const override;
    int RowHeight() const;
    // The row under a y of the viewport (not limited to the events).
    int32_t RowAt(int y) const;

    // --- EvtListHost -----------------------------------------------------------
    void Redraw() override;
    void ScrollRangeChanged() override;
    void PlayStop() override;
    void SoundEvent(int track, const Event& e) override;
    bool SoundOn() const override;
    bool Playing() const override;
    int32_t LastPlayed(int track) const override;
    int32_t SongPosition() const override;
    void ShowCurrentTrack(int track) override;
    Clipboard* SelectionClipboard() override;
    bool AskPaste(PasteForm& form) override;
    bool SelectTracks(SelectTracksForm& form) override;
    bool EditProperties() override;
    EvtRowNames Names() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void SyncScrollBar();
    int RowChars() const;

    CEvtList& m_list;
    EvtListServices m_services;
    QTimer* m_autoScroll = nullptr;
    QTimer* m_blink = nullptr;
    bool m_blinkOn = true;
    bool m_syncing = false;
};

}  // namespace kv
