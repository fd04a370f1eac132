/*
 * Tests the dialog shown after a take. The fixture reads a three-track song, sets From, To and the
 * current track, builds a two-note take and makes the dialog's form from it. The tests check what
 * the widgets show, that OK writes the trims, destination and merge box back, that trims out of
 * order bring message 335 and keep the dialog open, and that Retry and Cancel still write the
 * check boxes into the form.
 */
#include "transport/ui/recordresultdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "files/tests/smfbuilder.h"
#include "platform/fakemessages.h"
#include "song/timetext.h"
#include "transport/recordtake.h"

namespace kv {
namespace {

// Three tracks at 120 ticks a quarter, From 960, To 1920; a take of two notes.
class RecordResultDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(songs.Read(test::Smf(120, {test::Body().Meta(0, 0x51, {0x07, 0xA1, 0x20}).End(0),
                                               test::Body().Note(0, 0, 60, 100, 24).End(0),
                                               test::Body().Note(0, 0, 62, 100, 24).End(0)})));
        songs.song.from = 960;
        songs.song.to = 1920;
        songs.song.currentTrack = 2;
        ASSERT_TRUE(take.Build(songs.song,
                               test::Body().Note(500, 0, 64, 90, 60).Note(0, 0, 65, 90, 60).End(0).bytes()));
        form = MakeRecordResultForm(songs.song, take, false, false);
    }
    // Formats a tick in the song's time format, the same text the trim fields show, so expected
    // texts follow the song's settings.
    std::string Text(int32_t tick) { return FormatTime(TimeParamsOf(songs.song), tick, true); }

    test::SongFixture songs;
    RecordTake take;
    RecordResultForm form;
    FakeMessages messages;
};

TEST_F(RecordResultDialogTest, ShowsTheFormAndOkWritesItBack)
{
    RecordResultDialog dialog(songs.song, form, messages);
    EXPECT_EQ(dialog.Summary()->text().toStdString(), form.summary);
    // The trim fields start at From and To, 960 and 1920.
    EXPECT_EQ(dialog.TrimField(0)->text().toStdString(), Text(960));
    EXPECT_EQ(dialog.TrimField(1)->text().toStdString(), Text(1920));
    // The three tracks plus one "<New Track>" entry; the current track, 2, is chosen at the start.
    ASSERT_EQ(dialog.DestinationBox()->count(), 4);
    EXPECT_EQ(dialog.DestinationBox()->itemText(3).toStdString(), " 3: <New Track>");
    EXPECT_EQ(dialog.DestinationBox()->currentIndex(), 2);

    dialog.TrimField(0)->setText(QString::fromStdString(Text(480)));
    dialog.DestinationBox()->setCurrentIndex(3);
    dialog.MergeBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Choice(), RecordChoice::Ok);
    EXPECT_EQ(form.trimBefore, 480);
    // Only the first trim was changed, so the second still holds To.
    EXPECT_EQ(form.trimAfter, 1920);
    EXPECT_EQ(form.destination, 3);
    EXPECT_TRUE(form.merge);
    // A good OK shows no message.
    EXPECT_TRUE(messages.numbers().empty());
}

TEST_F(RecordResultDialogTest, TrimsOutOfOrderGive335AndKeepTheDialogOpen)
{
    RecordResultDialog dialog(songs.song, form, messages);
    dialog.show();
    dialog.TrimField(0)->setText(QString::fromStdString(Text(1920)));
    dialog.TrimField(1)->setText(QString::fromStdString(Text(960)));
    dialog.accept();
    // A trim-before after the trim-after brings message 335 and leaves the dialog open for
    // mending.
    EXPECT_EQ(messages.numbers(), (std::vector<int>{335}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(form.trimBefore, 960) << "the form keeps its values";
    dialog.reject();
}

TEST_F(RecordResultDialogTest, RetryAndCancelKeepTheCheckBoxes)
{
    struct Case {
        bool retry;
        RecordChoice choice;
    };
    for (const Case c : {Case{true, RecordChoice::Retry}, Case{false, RecordChoice::Cancel}}) {
        // A fresh copy of the fixture's form per case, so each case starts from the same check
        // boxes.
        RecordResultForm f = form;
        RecordResultDialog dialog(songs.song, f, messages);
        dialog.NoTrimBox()->setChecked(true);
        dialog.MergeBox()->setChecked(true);
        if (c.retry)
            dialog.RetryButton()->click();
        else
            dialog.reject();
        EXPECT_EQ(dialog.Choice(), c.choice);
        // Both Retry and Cancel write the check boxes into the form.
        EXPECT_TRUE(f.noTrim);
        EXPECT_TRUE(f.merge);
    }
}

}  // namespace
}  // namespace kv
