#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "controls/ui/kvspinbutton.h"
#include "editors/piano.h"
#include "editors/tests/pianotrack.h"
#include "editors/ui/pianowidget.h"
#include "song/mapbuild.h"
#include "song/tests/conductorevents.h"
#include "transport/transportcommands.h"

namespace kv {
namespace {

using test::Note;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "kv_editors_ui_tests";
    static char* argv[] = {name, nullptr};
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A piano roll on track 1 of a song in keySig, its canvas 800 x 600 as the
// core's own fixture lays it out: 50 pixels a quarter, rows of 5, middle C
// on y 300.
struct SkinFixture : test::PianoDoc {
    QApplication& app = App();
    PianoShared shared;
    std::unique_ptr<CPiano> core;
    std::unique_ptr<PianoRollWidget> widget;
    std::vector<int32_t> commands;
    int zoomed = 0;
    QString chosen;  // the item of the next menu to choose

    explicit SkinFixture(const std::vector<Event>& events, uint8_t keySig = 7) : PianoDoc(events)
    {
        if (keySig != 7) {
            {
                UndoStep step(song(), "fixture");
                LockNotes(song(), 0, false);
                Reserve(song(), 0, song().tracks[0].eventCount + 1);
                InsertEvent(song(), 0, KeySig(0, keySig, false), -1, false);
            }
            UpdateTimeSigMap(song());
            DiscardUndo(song());
        }
        PianoWindowFlags flags;
        flags.autoSnap = false;
        core = std::make_unique<CPiano>(*doc, shared, flags);
        core->ShowTrack(1);
        PianoServices services;
        services.runCommand = [this](int32_t id) { commands.push_back(id); };
        services.zoomChanged = [this] { ++zoomed; };
        widget = std::make_unique<PianoRollWidget>(*core, services);
        widget->menuRunner = [this](QMenu& menu, QPoint) {
            for (QAction* a : menu.actions())
                if (a->text() == chosen)
                    a->trigger();
        };
        widget->show();
        widget->Canvas()->setFixedSize(800, 600);
        widget->adjustSize();
        QApplication::processEvents();
        core->SetRulerBottom(17);
        core->SetClientSize(800, 600);
        core->SetSnapTicks(30);
    }
    // The centre of key's row (C major or F major alike for white keys).
    int32_t Y(int key) const
    {
        const PianoGeometry g = core->Geometry();
        return g.KeyTop(key, g.KeySigAt(0)) + g.RowPixels() / 2;
    }
    int32_t X(int32_t tick) const { return core->Geometry().TickToX(tick) + 1; }
    QImage Picture()
    {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        widget->Paint(painter, image.rect());
        return image;
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, widget->Canvas()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget->Canvas(), &event);
    }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, button, from, button);
        Mouse(QEvent::MouseMove, Qt::NoButton, (from + to) / 2, button);
        Mouse(QEvent::MouseMove, Qt::NoButton, to, button);
        Mouse(QEvent::MouseButtonRelease, button, to, Qt::NoButton);
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget->Canvas(), &press);
    }
};

// The background picture is made again whenever what it shows changes: a
// picture kept too long would draw the old staff over the new layout.
TEST(PianoRollWidget, CachedBackgroundPaintsAsDrawingDirectly)
{
    SkinFixture f({Note(120, 60, 64, 100), Note(480, 77, 100, 200, true)});
    struct Step {
        const char* name;
        std::function<void(CPiano&)> change;
    };
    const Step steps[] = {
        {"as opened", [](CPiano&) {}},
        {"zoomed", [](CPiano& p) { p.SetZoom(24, 3); }},
        {"rows scrolled", [](CPiano& p) { p.ScrollRows(CPiano::Scroll::kPageForward); }},
        {"alto and no dashes",
         [](CPiano& p) { p.SetFlags({.dashes = false, .alto = true, .autoSnap = false}); }},
        {"resized", [](CPiano& p) { p.SetClientSize(640, 431); }},
        {"velocity strip", [](CPiano& p) { p.SetFlags({.velocity = true, .autoSnap = false}); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        f.Picture();  // the picture of the state before
        s.change(*f.core);
        const QImage cached = f.Picture();
        EXPECT_TRUE(f.widget->BackgroundCached());
        f.widget->SetBackgroundCache(false);
        const QImage direct = f.Picture();
        EXPECT_FALSE(f.widget->BackgroundCached());
        f.widget->SetBackgroundCache(true);
        EXPECT_TRUE(cached == direct);
    }
}

// Colours as a musician reads them: loudness between the soft and the loud
// colour, a selected note inverted, a note out of the key in the accidental
// colours, a red measure line where the key changes, and the play line.
TEST(PianoRollWidget, NotesRulesAndPlayLineInTheirColours)
{
    // F major: C sharp (61) is not in the key; the key turns to C major at
    // measure 3 (tick 960, x 400).
    SkinFixture f({Note(120, 60, 0, 100), Note(240, 62, 127, 100, true), Note(360, 61, 127, 100)}, 6);
    {
        UndoStep step(f.song(), "fixture");
        LockNotes(f.song(), 0, false);
        Reserve(f.song(), 0, f.song().tracks[0].eventCount + 1);
        InsertEvent(f.song(), 0, KeySig(960, 7, false), -1, false);
    }
    UpdateTimeSigMap(f.song());
    f.core->SetPlayTick(780);  // x 325, off the beat lines
    const QImage picture = f.Picture();
    struct Case {
        const char* what;
        int x;
        int y;
        QRgb color;
    };
    const Case cases[] = {
        {"soft in-key note", f.X(120) + 10, f.Y(60), qRgb(0, 0, 0)},
        {"loud selected note: blue inverted", f.X(240) + 10, f.Y(62), qRgb(255, 255, 0)},
        {"loud note out of key", f.X(360) + 10, f.core->Geometry().KeyTop(61, 6) + 2, qRgb(255, 0, 0)},
        {"measure line at the key change", 400, 40, qRgb(255, 0, 0)},
        {"measure line without one", 200, 40, qRgb(0, 0, 0)},
        {"play line on white", 325, 41, qRgb(255, 0, 0)},
        {"paper", 310, 41, qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(picture.pixel(c.x, c.y), c.color) << std::hex << picture.pixel(c.x, c.y);
    }
    // The play line gone, the paper under it is white again.
    f.core->SetPlayTick(-1);
    EXPECT_EQ(f.Picture().pixel(325, 41), qRgb(255, 255, 255));
}

// The mouse and the keys reach the core through the canvas: a drag moves
// a note in one step, the right button's drag offers Copy Here, the middle
// button cycles the tools, Up transposes and Space plays.
TEST(PianoRollWidget, MouseAndKeysDriveTheCore)
{
    SkinFixture f({Note(120, 60, 64, 100, true)});
    const QPoint note(f.X(144), f.Y(60));
    f.Drag(Qt::LeftButton, note, note + QPoint(50, 0));  // 120 ticks later
    ASSERT_EQ(f.Events().size(), 1u);
    EXPECT_EQ(f.Events()[0].time, 240);
    EXPECT_TRUE(f.doc->journal().IsUndoAvailable());

    f.chosen = "&Copy Here";
    const QPoint moved(f.X(264), f.Y(60));
    // Three rows up, past the drag threshold (the double-click size): F.
    f.Drag(Qt::RightButton, moved, moved + QPoint(0, -15));
    ASSERT_EQ(f.Events().size(), 2u);
    EXPECT_EQ(f.Events()[0].data1, 60);
    EXPECT_EQ(f.Events()[1].data1, 65);
    EXPECT_TRUE(f.Events()[1].Selected());

    f.Key(Qt::Key_Up);
    EXPECT_EQ(f.Events()[1].data1, 66);
    f.Key(Qt::Key_Space);
    EXPECT_EQ(f.commands, std::vector<int32_t>{kCmdPlayStop});

    for (PianoRollMode next : {PianoRollMode::kErase, PianoRollMode::kDraw, PianoRollMode::kSelect}) {
        f.Mouse(QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(700, 500), Qt::MiddleButton);
        f.Mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, QPoint(700, 500), Qt::NoButton);
        EXPECT_EQ(f.core->Mode(), next);
    }
}

// A zoom spin sets the shared zoom and tells the other windows; the status
// line shows the core's texts and the key at the left edge.
TEST(PianoRollWidget, StatusLineAndZoomSpins)
{
    SkinFixture f({Note(120, 65, 64, 100)}, 6);
    auto* text = f.widget->findChild<QLabel*>("pianoStatusText");
    auto* key = f.widget->findChild<QLabel*>("pianoKeyName");
    ASSERT_TRUE(text && key);
    EXPECT_EQ(text->text(), "No Events Selected");
    EXPECT_EQ(key->text(), "F Major");
    const QPoint note(f.X(144), f.Y(65));
    f.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, note, Qt::LeftButton);
    f.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, note, Qt::NoButton);
    EXPECT_TRUE(text->text().startsWith("Time: 1.2:000,  Note: F")) << text->text().toStdString();

    auto* rows = f.widget->findChild<KVSpinButton*>("pianoVerticalZoom");
    ASSERT_NE(rows, nullptr);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(rows, &up);
    EXPECT_EQ(f.shared.yNote, 7);
    EXPECT_EQ(f.zoomed, 1);

    f.widget->ShowStatusLine(false);
    EXPECT_FALSE(f.widget->findChild<QWidget*>("pianoStatus")->isVisible());
    EXPECT_FALSE(f.core->StatusLineShown());
}

// Windows of one pixel and of 5,000 pixels paint without a fault: the
// rows that fit are drawn, and no negative row ever picks a key.
TEST(PianoRollWidget, ExtremeHeightsPaint)
{
    SkinFixture f({Note(120, 0, 64, 100), Note(240, 127, 127, 0x7FFFFFFF)});
    for (int height : {1, 5000}) {
        for (bool strip : {false, true}) {
            SCOPED_TRACE(testing::Message() << height << " " << strip);
            f.core->SetFlags({.velocity = strip, .autoSnap = false});
            f.core->SetClientSize(300, height);
            QImage image(300, height, QImage::Format_RGB32);
            QPainter painter(&image);
            f.widget->Paint(painter, image.rect());
            const PianoGeometry g = f.core->Geometry();
            EXPECT_EQ(f.core->NoteAt(150, height - 1), -1);
            if (height == 1) {
                EXPECT_EQ(g.RowsVisible(), 0);
                continue;
            }
            // Every key fits: the lowest and the highest note lie inside.
            const std::vector<DrawnNote> notes = f.core->PaintNotes();
            ASSERT_EQ(notes.size(), 2u);
            for (const DrawnNote& n : notes) {
                EXPECT_GE(n.rect.top, g.NoteArea().top);
                EXPECT_LE(n.rect.bottom, g.NoteArea().bottom);
            }
        }
    }
}

}  // namespace
}  // namespace kv
