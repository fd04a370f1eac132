/*
 * Drives the track list view with synthetic key and mouse events and checks the effect on the
 * song, the list and the recorded commands. Each fixture opens the shipped default song, sets the
 * shared column widths once per process, and builds a CTrkList and a TrkListView whose runCommand
 * only records command ids. Key sends a press straight to a widget and Type sends one press per
 * character. Click places a press just inside a cell, using the shared widths and the row height.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <memory>

#include "document/tests/docfixture.h"
#include "platform/memorysettings.h"
#include "song/song.h"
#include "transport/transportcommands.h"
#include "views/trklistcolumns.h"
#include "views/ui/trklistview.h"

namespace kv {
namespace {

// One QApplication for the whole test process, created on first use and never deleted. argc and
// argv are static because QApplication keeps references to them.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "kv_views_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

void Type(QWidget* w, const QString& text)
{
    // Each character goes as key code 0 carrying only its text, so the handlers under test must
    // act on the text.
    for (const QChar c : text)
        Key(w, 0, QString(c));
}

// The default song in a shown track list.
struct ViewFixture {
    QApplication& app = App();
    test::DocFixture f;
    std::unique_ptr<CTrkList> list;
    std::unique_ptr<TrkListView> view;
    std::vector<int32_t> commands;

    ViewFixture()
    {
        f.doc->SetDefaultSongFile(test::ShippedDefaultSong());
        EXPECT_TRUE(f.doc->OnNewDocument());
        // The widths are shared by every test and set up only once, from an empty settings store.
        if (!SharedTrkListWidths().Initialised()) {
            MemorySettings none;
            SharedTrkListWidths().Initialise(7, none, "App");
        }
        list = std::make_unique<CTrkList>(*f.doc, f.messages, 1);
        TrkListServices services;
        services.runCommand = [this](int32_t id) { commands.push_back(id); };
        view = std::make_unique<TrkListView>(*list, services);
        view->resize(900, 400);
        view->show();
        view->setFocus();
    }
    ~ViewFixture()
    {
        // The view is released before the list it shows, and both before the fixture's document.
        view.reset();
        list.reset();
    }
    Song& song() { return f.doc->song(); }
    void Click(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const TrkListWidths& w = SharedTrkListWidths();
        // Three pixels inside the column's left edge and the row's top; row 0 starts at y 0. With
        // a row height of 20, row 2 is at y 43.
        const QPointF p(w.Left(column) + 3, row * view->RowHeight() + 3);
        QMouseEvent press(QEvent::MouseButtonPress, p, view->viewport()->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, mods);
        QApplication::sendEvent(view->viewport(), &press);
    }
};

TEST(TrkListView, TypingIntoTheNextRowMakesANamedTrack)
{
    ViewFixture v;
    const int count = v.song().trackCount;
    // Row count is the empty row just past the last track.
    v.Click(count, kColName);
    EXPECT_EQ(v.list->CurrentColumn(), kColName);
    EXPECT_TRUE(v.list->RowSelected(count));
    Type(v.view.get(), "S");
    ASSERT_TRUE(v.view->EditField()->isVisible());
    Type(v.view->EditField(), "trings");
    EXPECT_EQ(v.view->EditField()->text(), "Strings") << "the first letter replaced the cell's text";
    Key(v.view->EditField(), Qt::Key_Tab);
    EXPECT_FALSE(v.view->EditField()->isVisible());
    EXPECT_EQ(v.song().trackCount, count + 1);
    EXPECT_EQ(v.song().tracks[count].name, "Strings");
    EXPECT_EQ(v.list->CurrentColumn(), kColInstrument) << "Tab went on to the list";

    // Esc leaves the cell as it was.
    Key(v.view.get(), Qt::Key_Left);
    // Left goes back to the name column, and Return opens the editor on it.
    Key(v.view.get(), Qt::Key_Return);
    Type(v.view->EditField(), "x");
    Key(v.view->EditField(), Qt::Key_Escape);
    EXPECT_EQ(v.song().tracks[count].name, "Strings");
}

TEST(TrkListView, SpacePlaysUnlessInAddModeAndClicksSelect)
{
    ViewFixture v;
    // Outside add mode, Space runs Play/Stop.
    Key(v.view.get(), Qt::Key_Space, " ");
    EXPECT_EQ(v.commands, std::vector<int32_t>{kCmdPlayStop});

    // Rows 2 to 4 are selected, 3 tracks; the Control click then takes row 3 out.
    v.Click(2, kColNumber);
    v.Click(4, kColNumber, Qt::ShiftModifier);
    EXPECT_EQ(v.f.doc->SelectedTrackCount(true), 3);
    v.Click(3, kColNumber, Qt::ControlModifier);
    EXPECT_FALSE(v.list->RowSelected(3));
    // Down from row 3 leaves one selected row and makes track 4 current.
    Key(v.view.get(), Qt::Key_Down);
    EXPECT_EQ(v.f.doc->SelectedTrackCount(true), 1);
    EXPECT_EQ(v.song().currentTrack, 4);

    // After Shift+F8, Space adds the row to the selection instead of running Play/Stop, so only
    // the earlier command is recorded.
    Key(v.view.get(), Qt::Key_F8, {}, Qt::ShiftModifier);
    Key(v.view.get(), Qt::Key_Down);
    Key(v.view.get(), Qt::Key_Space, " ");
    EXPECT_EQ(v.commands.size(), 1u);
    EXPECT_TRUE(v.list->RowSelected(4));
    EXPECT_TRUE(v.list->RowSelected(5));
}

}  // namespace
}  // namespace kv
