#include "editors/pianoproperties.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The sheet takes the colours apart into red, green and blue and puts them
// back together as stored (red + 256 x green + 65536 x blue); a typed value
// past 255 lands on 255; the window's AutoSnap is not the sheet's.
TEST(PianoProperties, ColoursAndFlagsRoundTrip)
{
    PianoShared shared;
    shared.colors = {0x000000, 0xFF0000, 0x123456, 0x0000FF};
    PianoWindowFlags flags;
    flags.autoSnap = false;
    PianoPropertiesForm form(flags, shared, true, true);
    EXPECT_EQ(form.Field(kLoudInKey, PianoPropertiesForm::kBlue).value, 255);
    EXPECT_EQ(form.Field(kSoftOutOfKey, PianoPropertiesForm::kRed).value, 0x56);
    EXPECT_EQ(form.Field(kSoftOutOfKey, PianoPropertiesForm::kGreen).value, 0x34);
    EXPECT_EQ(form.Field(kSoftOutOfKey, PianoPropertiesForm::kBlue).value, 0x12);
    form.Set(kSoftInKey, PianoPropertiesForm::kGreen, 300);
    form.Set(kLoudOutOfKey, PianoPropertiesForm::kRed, -4);
    form.alto = true;
    form.velocity = true;
    const PianoShared after = form.Shared(shared);
    EXPECT_EQ(after.colors[kSoftInKey], 0x00FF00u);
    EXPECT_EQ(after.colors[kLoudOutOfKey], 0x000000u);  // red 255 typed down past 0
    EXPECT_EQ(after.colors[kSoftOutOfKey], 0x123456u);
    EXPECT_EQ(after.xNote, shared.xNote);
    const PianoWindowFlags f = form.Flags(flags);
    EXPECT_TRUE(f.alto);
    EXPECT_TRUE(f.velocity);
    EXPECT_FALSE(f.autoSnap);
}

}  // namespace
}  // namespace kv
