#include "score/engraving.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Metadata with the same key names in other objects and a brace inside a
// string before the engraving defaults end.
constexpr const char* kMetadata = R"({
  "fontName": "Test {font}",
  "glyphBBoxes": { "stemThickness": { "bBoxNE": [9, 9] } },
  "engravingDefaults": {
    "textFontFamily": ["A}b", "serif"],
    "stemThickness": 0.2,
    "beamThickness" : 0.45,
    "subBracketThickness": 0.9,
    "staffLineThickness": "thin",
    "legerLineThickness": -1
  },
  "bracketThickness": 0.7
})";

TEST(Engraving, ReadsOnlyTheEngravingDefaultsObject)
{
    const Engraving reference;
    const Engraving e = ReadEngravingDefaults(kMetadata);
    EXPECT_EQ(e.stem, 200);
    EXPECT_EQ(e.beam, 450);
    // A longer key ending in the same name, and a key outside the object,
    // leave the bracket alone; a value that is no width is ignored.
    EXPECT_EQ(e.bracket, reference.bracket);
    EXPECT_EQ(e.staffLine, reference.staffLine);
    EXPECT_EQ(e.ledger, reference.ledger);
}

TEST(Engraving, BrokenOrMissingMetadataKeepsTheReferenceWidths)
{
    const Engraving reference;
    for (const char* text : {"", "{}", R"({"engravingDefaults": {"stemThickness": 0.3)",
                             R"({"engravingDefaults": 5, "x": {"stemThickness": 0.3}})"}) {
        const Engraving e = ReadEngravingDefaults(text);
        EXPECT_EQ(e.stem, reference.stem) << text;
        EXPECT_EQ(e.beam, reference.beam) << text;
    }
}

TEST(Engraving, WidthsRoundToDeviceUnitsAndNeverVanish)
{
    struct Case {
        int32_t thousandths, sp, units;
    };
    for (const Case& c : {Case{130, 100, 13}, Case{125, 10, 1}, Case{120, 1, 1}, Case{500, 31, 16},
                          Case{0, 50, 1}, Case{160, 0, 1}})
        EXPECT_EQ(Engraving::Of(c.thousandths, c.sp), c.units) << c.thousandths << " at " << c.sp;
}

}  // namespace
}  // namespace kv
