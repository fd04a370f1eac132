#include "song/spelling.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Spelling, RowsAndKeysFollowTheSignature)
{
    struct Case {
        int key, keySig, step;
        bool outOfKey;
    };
    // keySig: sharps or flats + 7. C#4 sits on the C row in sharp keys and
    // on the D row in flat keys; F is out of G major, B natural out of F,
    // G out of C sharp major and C out of C flat major.
    for (const Case& c : {Case{60, 7, 35, false}, Case{61, 7, 35, true}, Case{61, 6, 36, true},
                          Case{65, 8, 38, true}, Case{66, 8, 38, false}, Case{71, 6, 41, true},
                          Case{70, 6, 41, false}, Case{127, 14, 74, true}, Case{0, 0, 0, true}}) {
        EXPECT_EQ(DiatonicStep(c.key, c.keySig), c.step) << c.key << " in " << c.keySig;
        EXPECT_EQ(IsOutOfKey(c.key, c.keySig), c.outOfKey) << c.key << " in " << c.keySig;
    }
    // Every row gives back a key on that row, in both spellings.
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(SharpSpelling[SharpRows[size_t(row)]] & 7, row);
        EXPECT_EQ(FlatSpelling[FlatRows[size_t(row)]] & 7, row);
    }
}

}  // namespace
}  // namespace kv
