// The Track menu as the program runs it: a command from the menu on the
// track list's selected track, through its dialog, in one undo step.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "app/mainframe.h"
#include "app/tests/startedprogram.h"
#include "controls/ui/kvspinbutton.h"
#include "song/song.h"
#include "trackops/ui/transposedialog.h"

namespace kv {
namespace {

// The two-track song: a conductor and a piano track with notes 60 and 64.
std::vector<int> NoteKeys(const Song& song, int track)
{
    std::vector<int> keys;
    const Track& t = song.tracks[track];
    for (int32_t i = 0; i < t.eventCount; ++i)
        if (t.events[size_t(i)].Kind() == EventKind::NoteOn)
            keys.push_back(t.events[size_t(i)].data1);
    return keys;
}

TEST(TrackMenuInTheProgram, TransposeOnTheSelectedTrackThroughItsDialogAndBackWithUndo)
{
    Started s(std::string(KV_SHARE_DIR) + "/../tools/kvtool/tests/twotracks.mid");
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    f.show();
    CMidiDoc& doc = s.program->doc();
    ASSERT_EQ(NoteKeys(doc.song(), 1), (std::vector<int>{60, 64}));
    QAction* transpose = f.ActionNamed("actionTrackTranspose");
    ASSERT_NE(transpose, nullptr);

    doc.CurrentTrackChanged(1, true);
    f.RefreshCommands();
    ASSERT_TRUE(transpose->isEnabled());
    OnDialog<TransposeDialog> answer([](TransposeDialog& dialog) {
        auto* semitones = dialog.findChild<KVSpinButton*>("semitones");
        if (semitones == nullptr || semitones->Edit() == nullptr)
            return false;
        semitones->Edit()->selectAll();
        semitones->Edit()->insert("5");
        return true;
    });
    transpose->trigger();
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(NoteKeys(doc.song(), 1), (std::vector<int>{65, 69}));
    EXPECT_TRUE(doc.IsModified());

    f.ActionNamed("actionUndo")->trigger();
    EXPECT_EQ(NoteKeys(doc.song(), 1), (std::vector<int>{60, 64}));
}

}  // namespace
}  // namespace kv
