#include "trackops/ui/qttrackmenudialogs.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "song/eventops.h"
#include "song/trackstore.h"
#include "trackops/adjustments.h"
#include "trackops/tests/onenotesong.h"
#include "trackops/ui/tests/dialogtesting.h"

namespace kv {
namespace {

// Runs act on the modal dialog once its own event loop has started. A
// dialog the act leaves open is cancelled, so that no test hangs.
void WhenShown(std::function<void(QDialog&)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        act(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << dialog->windowTitle().toStdString() << " left open";
            dialog->reject();
        }
    });
}

// Each dialog runs modally over the parent and says whether it ended with
// OK (Enter) or Cancel (Esc).
TEST(QtTrackMenuDialogs, EachRunsModallyOverTheParentAndSaysOkOrCancel)
{
    QWidget parent;
    QtTrackMenuDialogs dialogs(&parent);
    const struct {
        const char* title;
        std::function<bool(QtTrackMenuDialogs&, test::Forms&)> run;
    } cases[] = {
        {"Track Quantize",
         [](QtTrackMenuDialogs& d, test::Forms& f) {
             QuantizeForm form(f.state, 120);
             return d.Quantize(form);
         }},
        {"Track Humanize",
         [](QtTrackMenuDialogs& d, test::Forms& f) {
             HumanizeForm form(f.state, 120);
             return d.Humanize(form);
         }},
        {"Track Swing",
         [](QtTrackMenuDialogs& d, test::Forms& f) {
             SwingForm form(f.state, 120);
             return d.Swing(form);
         }},
        {"Track Transpose",
         [](QtTrackMenuDialogs& d, test::Forms& f) {
             TransposeForm form(f.state, *f.song);
             return d.Transpose(form);
         }},
        {"Track Transform",
         [](QtTrackMenuDialogs& d, test::Forms& f) {
             TransformForm form(f.state, f.Time());
             return d.Transform(form);
         }},
        {"Track Slide",
         [](QtTrackMenuDialogs& d, test::Forms& f) {
             SlideForm form(*f.song, f.Time());
             return d.Slide(form);
         }},
        {"Track Change",
         [](QtTrackMenuDialogs& d, test::Forms& f) {
             ChangeForm form(f.state, f.Time(), 1);
             return d.Change(form);
         }},
        {"Track Adjustments",
         [](QtTrackMenuDialogs& d, test::Forms& f) {
             AdjustForm form(*f.song, f.Time(), 1);
             return d.Adjustments(form);
         }},
    };
    for (const auto& c : cases) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(std::string(c.title) + (ok ? " OK" : " Cancel"));
            WhenShown([&](QDialog& dialog) {
                EXPECT_EQ(dialog.windowTitle(), c.title);
                EXPECT_EQ(dialog.parentWidget(), &parent);
                EXPECT_TRUE(dialog.isModal());
                QTest::keyClick(&dialog, ok ? Qt::Key_Return : Qt::Key_Escape);
            });
            test::Forms forms;
            EXPECT_EQ(c.run(dialogs, forms), ok);
        }
    }
}

// The one-note song and the Track menu's commands over the program's dialogs.
struct MenuFixture : test::OneNoteSong {
    int32_t NoteTime() const { return Note().Kind() == EventKind::NoteOn ? Note().time : -1; }
    QtTrackMenuDialogs dialogs{nullptr};
    TrackMenuCommands commands{*doc, dialogs};
};

// Quantize from the keyboard alone: a quarter note, half way. The grid
// point of 59 is 0, and 59 + (0 - 59) x 50 / 100 truncates to 30. Esc on
// the next opening, which shows what was confirmed, changes nothing.
TEST(QtTrackMenuDialogs, KeyboardOnlyQuantize)
{
    MenuFixture f;
    WhenShown([](QDialog& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, 'q', Qt::AltModifier);  // "&Quantize to:", on an eighth note
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(&dialog, 'c', Qt::AltModifier);  // "A&ccuracy %:"
        QTest::keyClicks(QApplication::focusWidget(), "50");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(f.commands.Run(kCmdTrackQuantize, TrackSet{{1}, 1}));
    EXPECT_EQ(f.NoteTime(), 30);
    EXPECT_EQ(f.commands.State().quantize.interval, 120);
    EXPECT_EQ(f.commands.State().quantize.accuracy, 50);
    EXPECT_TRUE(f.doc->IsModified());

    WhenShown([](QDialog& dialog) {
        EXPECT_EQ(test::Shown(dialog, "noteValue"), "Quarter Note");
        EXPECT_EQ(test::Shown(dialog, "accuracy"), "50");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(f.commands.Run(kCmdTrackQuantize, TrackSet{{1}, 1}));
    EXPECT_EQ(f.NoteTime(), 30);
}

}  // namespace
}  // namespace kv
