#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <memory>

#include "document/tests/docfixture.h"
#include "song/song.h"
#include "song/trackstore.h"
#include "transport/transportcommands.h"
#include "views/ui/songviewwidget.h"

namespace kv {
namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "kv_views_ui_tests";
    static char* argv[] = {name, nullptr};
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The default song in a song view 800 x 300.
struct SkinFixture {
    QApplication& app = App();
    test::DocFixture f;
    std::unique_ptr<CSongView> core;
    std::unique_ptr<SongViewWidget> widget;
    std::vector<int32_t> commands;

    SkinFixture()
    {
        f.doc->SetDefaultSongFile(test::ShippedDefaultSong());
        EXPECT_TRUE(f.doc->OnNewDocument());
        // A controller 40 measures in, so that there is a song to scroll.
        Song& song = f.doc->song();
        EXPECT_EQ(Reserve(song, 1, 1), 0);
        Event* ev = LockNotes(song, 1, false);
        ev[0] = Event{};
        ev[0].time = 40 * 4 * song.timebase;
        ev[0].status = 0xB0;
        song.tracks[1].eventCount = 1;
        Unlock(song, 1, true);
        core = std::make_unique<CSongView>(*f.doc, nullptr);
        SongViewServices services;
        services.runCommand = [this](int32_t id) { commands.push_back(id); };
        widget = std::make_unique<SongViewWidget>(*core, services);
        widget->resize(800, 300);
        widget->show();
    }
    void Mouse(QEvent::Type type, QPoint at)
    {
        QMouseEvent e(type, at, widget->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget->viewport(), &e);
    }
};

// The skin measures its font into the core's layout, passes a click and the
// keys on, and Space goes to Play/Stop.
TEST(SongViewWidget, PassesClicksAndKeysToTheCore)
{
    SkinFixture s;
    const SongViewMetrics& m = s.core->Metrics();
    EXPECT_GT(m.cellWidth, m.charWidth);
    EXPECT_EQ(s.core->RowHeight(), m.textHeight + 2);
    const ViewRect cell = s.core->CellRect(2, 1);
    const QPoint centre(cell.x + cell.width / 2, cell.y + cell.height / 2);
    s.Mouse(QEvent::MouseButtonPress, centre);
    s.Mouse(QEvent::MouseButtonRelease, centre);
    const Song& song = s.f.doc->song();
    EXPECT_EQ(song.currentTrack, 2);
    const int32_t measure = song.to - song.from + 1;
    EXPECT_EQ(song.from, measure);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(s.widget.get(), &right);
    EXPECT_EQ(song.to, 3 * measure - 1);
    // The scroll bars show the core's first column and row.
    s.core->ScrollToColumn(3);
    EXPECT_EQ(s.widget->horizontalScrollBar()->value(), s.core->FirstColumn());
    s.widget->horizontalScrollBar()->setValue(1);
    EXPECT_EQ(s.core->FirstColumn(), 1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(s.widget.get(), &space);
    EXPECT_EQ(s.commands, std::vector<int32_t>{kCmdPlayStop});

    // The whole grid paints onto an image of the viewport's size.
    QImage image(s.widget->viewport()->size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    s.widget->Paint(painter);
    EXPECT_TRUE(painter.isActive());
}

}  // namespace
}  // namespace kv
