#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <functional>

#include "views/songview.h"

class QMenu;
class QTimer;

namespace kv {

// What the song view's skin reaches in the rest of the program.
struct SongViewServices {
    // A command of the main window (Play/Stop).
    std::function<void(int32_t id)> runCommand;
    // The context menu's items.
    std::function<void(QMenu& menu)> fillContextMenu;
};

// The song view's skin: draws the grid the core lays out (the fixed "#" and
// "Name" columns, the measure numbers, a mark in every cell and the play
// mark inverted in the header) and passes the mouse, the keys, the scroll
// bars and the 75 ms drag timer to the core.
class SongViewWidget : public QAbstractScrollArea, public SongViewHost {
    Q_OBJECT

public:
    SongViewWidget(CSongView& view, SongViewServices services, QWidget* parent = nullptr);
    ~SongViewWidget() override;

    QSize sizeHint() const override;
    CSongView& View() const { return m_view; }
    // Draws the grid onto a painter the size of the viewport.
    void Paint(QPainter& painter);
    // The interval of the drag's scroll timer.
    static constexpr int kScrollTimerMs = 75;

    // --- SongViewHost ----------------------------------------------------------
    void Redraw() override;
    void StartScrollTimer() override;
    void StopScrollTimer() override;
    void SetMouseCapture(bool capture) override;
    void ShowContextMenu(int x, int y) override;
    void PlayStop() override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Measure();
    void SyncScrollBars();
    void DrawMark(QPainter& painter, const QRect& cell, CellMark mark);
    // The four marks drawn once at the cell's size in the text colour; a
    // frame then copies them instead of drawing a thousand shapes.
    const QPixmap& MarkPixmap(CellMark mark);

    CSongView& m_view;
    SongViewServices m_services;
    QTimer* m_timer;
    bool m_syncing = false;
    QPixmap m_marks[4];
    QSize m_markSize;
    QRgb m_markInk = 0;
};

}  // namespace kv
