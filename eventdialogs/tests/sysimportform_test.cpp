// The Import System Exclusive dialog's times.
#include <gtest/gtest.h>

#include "eventdialogs/sysimportform.h"
#include "song/song.h"
#include "song/songreset.h"

#include <memory>
#include "song/mapbuild.h"

namespace kv {
namespace {

TEST(SysExImportForm, StartsFromTheLastImportAndAnEighthOfAQuarter)
{
    // Songs are large: on the heap, with their maps built.
    auto song = std::make_unique<Song>();
    TimeMapBuilder maps;
    song->timeMaps = &maps;
    ResetSong(*song);
    const TimeParams p = TimeParamsOf(*song);
    SysExImportForm first(SysExImportTimes{}, 120, p);
    EXPECT_EQ(first.Time(SysExImportForm::kFirst).value, 0);
    EXPECT_EQ(first.Time(SysExImportForm::kInterval).value, 15);
    ASSERT_TRUE(first.SetTimeText(SysExImportForm::kFirst, "2.1:000"));
    EXPECT_FALSE(first.SetTimeText(SysExImportForm::kInterval, "  "));
    const SysExImportTimes kept = first.Times();
    EXPECT_EQ(kept.first, 480);  // measure 2 in 4/4 at 120 ticks a quarter
    SysExImportForm again(kept, 120, p);
    EXPECT_EQ(again.TimeText(SysExImportForm::kFirst), first.TimeText(SysExImportForm::kFirst));
    EXPECT_EQ(again.Time(SysExImportForm::kInterval).value, 15);
}

}  // namespace
}  // namespace kv
