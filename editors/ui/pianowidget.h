#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

#include "editors/piano.h"

class QLabel;
class QMenu;
class QScrollBar;

namespace kv {

class KVSpinButton;
class PianoCanvas;

// What the piano roll's skin reaches in the rest of the program.
struct PianoServices {
    // A command of the main window (Play/Stop, a context menu's item).
    std::function<void(int32_t id)> runCommand;
    std::function<void(int track, const Event& e)> soundEvent;
    // The context menus: with events selected, without, and after a
    // right-button drag (Move Here, Copy Here, Cancel: filled here).
    std::function<void(QMenu& menu)> fillSelectionMenu;
    std::function<void(QMenu& menu)> fillEmptyMenu;
    std::function<bool()> editProperties;
    // Every other piano roll takes the shared zoom.
    std::function<void()> zoomChanged;
    std::function<Clipboard*()> clipboard;
    std::function<bool()> sectionOnClipboard;
    std::function<bool(std::vector<int>& tracks, int& current, bool& follow)> selectTracks;
    std::function<bool(PasteForm& form)> askPaste;
    // A picture of the icon table (the note-value cursor, the eraser).
    std::function<QIcon(const char* name)> icon;
    // The window closes: its settings are written.
    std::function<void(const CPiano& piano)> closed;
    // The "PRLine" colour (red + 256 x green + 65536 x blue).
    uint32_t playLineColor = 0x0000FF;
};

// The piano roll's skin: draws what the core lays out (the staff-like
// background cached as a picture, the ruler, bar lines, notes, velocity
// strip, the gesture's XOR rectangle and the XOR play line), passes the
// mouse, the keys and the scroll bars to the core, and holds the window's
// status line with its key-name pane and the two shared zoom spins.
class PianoRollWidget : public QWidget, public PianoHost {
    Q_OBJECT

public:
    PianoRollWidget(CPiano& piano, PianoServices services, QWidget* parent = nullptr);
    ~PianoRollWidget() override;

    CPiano& Piano() const { return m_piano; }
    QWidget* Canvas() const;
    QSize sizeHint() const override;
    // Draws the client area onto a painter the canvas's size; clip limits
    // the work to a part of it.
    void Paint(QPainter& painter, const QRect& clip);
    // Off: the background is drawn line by line on every paint, as when no
    // picture could be made for it.
    void SetBackgroundCache(bool on);
    // True when the last paint drew the background from its picture.
    bool BackgroundCached() const { return !m_background.isNull(); }
    // The zoom spins took the shared zoom (another window changed it).
    void SyncZoom();
    void SyncStatus();
    void ShowStatusLine(bool on);
    // The menu ShowMenu last opened, for tests: it is executed unless
    // menuRunner is set, which is given the menu instead.
    std::function<void(QMenu& menu, QPoint global)> menuRunner;

    // --- PianoHost ----------------------------------------------------------------
    void Redraw() override;
    void RedrawRect(const PixelRect& rect) override;
    void Beep() override;
    void SetMouseCapture(bool capture) override;
    void ShowMenu(Menu menu, int x, int y) override;
    void SoundEvent(int track, const Event& e) override;
    void NoteEntryChanged() override;
    void PlayStop() override;
    bool EditProperties() override;
    void ZoomChanged() override;
    Clipboard* SelectionClipboard() override;
    bool SectionOnClipboard() override;
    bool SelectTracks(std::vector<int>& tracks, int& current, bool& follow) override;
    bool AskPaste(PasteForm& form) override;

private:
    friend class PianoCanvas;
    void CanvasResized();
    void CanvasKey(QKeyEvent* event);
    void CanvasMouse(QMouseEvent* event);
    void ApplyCursor(int x, int y);
    void SyncScrollBars();
    void DrawBackground(QPainter& painter, const PianoGeometry& g);
    void PaintRuler(QPainter& painter, const PianoGeometry& g);
    void PaintBars(QPainter& painter, const PianoGeometry& g);
    void PaintNotes(QPainter& painter, const PianoGeometry& g, const QRect& clip);
    QCursor IconCursor(const char* icon, bool faded) const;

    CPiano& m_piano;
    PianoServices m_services;
    PianoCanvas* m_canvas;
    QScrollBar* m_hbar;
    QScrollBar* m_vbar;
    QWidget* m_status;
    QLabel* m_text;
    QLabel* m_keyName;
    KVSpinButton* m_xZoom;
    KVSpinButton* m_yZoom;
    QPixmap m_background;
    PianoBackgroundKey m_backgroundKey;
    bool m_cacheOn = true;
    bool m_syncing = false;
};

}  // namespace kv
