#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <string>
#include <vector>

#include "views/trklist.h"

class QHeaderView;
class QLineEdit;
class QMenu;
class QStandardItemModel;

namespace kv {

// What the track list's skin reaches in the rest of the program.
struct TrkListServices {
    std::function<std::string(int port, int channel, int program, int bank)> patchText;
    std::function<int(int port, int channel)> patchSetOf;
    std::function<int()> outputPortCount;
    std::function<void(int port, int channel, int program, int bank)> sendPatch;
    std::function<bool()> copyTracks;
    std::function<void()> pasteTracks;
    std::function<void()> openEventList;
    // Runs "Select Patch"; true with the patch chosen.
    std::function<bool(int port, int channel, int& program, int& bank)> selectPatch;
    // A command of the main window (Play/Stop).
    std::function<void(int32_t id)> runCommand;
    // The context menu's items.
    std::function<void(QMenu& menu)> fillContextMenu;
};

// The track list's skin: the header, the rows drawn from the core's cell
// texts, the edit field over a cell, and the keys and clicks passed on.
class TrkListView : public QAbstractScrollArea, public TrkListHost {
    Q_OBJECT

public:
    TrkListView(CTrkList& list, TrkListServices services, QWidget* parent = nullptr);
    ~TrkListView() override;

    QSize sizeHint() const override;
    int RowHeight() const;
    // The width the header needs to show a column's title whole.
    int TitleWidth(int column) const;
    QLineEdit* EditField() const { return m_edit; }
    // The row and column at a point of the viewport (-1 when none).
    int RowAt(int y) const;
    int ColumnAt(int x) const;

    // --- TrkListHost -----------------------------------------------------------
    void Redraw() override;
    void BeginEdit(int row, int column, const std::string& text, int limit) override;
    void OpenSelectPatch(int port, int channel, int program, int bank) override;
    void OpenEventList() override;
    void PlayStop() override;
    std::string PatchText(int port, int channel, int program, int bank) const override;
    int PatchSetOf(int port, int channel) const override;
    int OutputPortCount() const override;
    void SendPatch(int port, int channel, int program, int bank) override;
    bool CopyTracks() override;
    void PasteTracks() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void SyncHeader();
    void UpdateScrollRange();
    // Hides the edit field; a changed text is applied to the selected tracks.
    void EndEdit();
    // Moves the caret by rows as a list does: alone, extending from the
    // anchor with Shift, or without the selection in add mode.
    void StepCaret(int rows, Qt::KeyboardModifiers modifiers);
    void ClickRow(int row, Qt::KeyboardModifiers modifiers);
    void EnsureVisible(int row);
    int VisibleRows() const;
    std::vector<int> SelectedRows() const;

    CTrkList& m_list;
    TrkListServices m_services;
    QHeaderView* m_header = nullptr;
    QStandardItemModel* m_headerModel = nullptr;
    QLineEdit* m_edit = nullptr;
    int m_editColumn = -1;
    int m_anchor = 0;
    bool m_syncingHeader = false;
};

}  // namespace kv
