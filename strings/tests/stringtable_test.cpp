#include "strings/stringtable.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>

namespace kv {
namespace {

TEST(StringTable, IsSortedWithoutDuplicates)
{
    auto table = StringTable();
    ASSERT_FALSE(table.empty());
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].number, table[i].number) << "at " << table[i].number;
}

// Every conversion in the table must be one the formatter understands, so a
// message never shows "<?>" because of the table itself.
TEST(StringTable, HoldsOnlyWellFormedFormats)
{
    const std::regex conversion(R"(%(%|[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l)?[diuxXocsfFeEgG]))");
    for (const StringEntry& e : StringTable()) {
        std::string rest = std::regex_replace(std::string(e.text), conversion, "");
        EXPECT_EQ(rest.find('%'), std::string::npos) << "string " << e.number << ": " << e.text;
    }
}

// The texts are shown on Linux: none may send the user to a facility of
// another platform.
TEST(StringTable, NamesNoOtherPlatformsFacilities)
{
    const std::regex foreign(R"(GlobalLock|GlobalAlloc|Windows|\.DLL|diskette|registry)", std::regex::icase);
    for (const StringEntry& e : StringTable())
        EXPECT_FALSE(std::regex_search(e.text, foreign)) << "string " << e.number << ": " << e.text;
}

// A failure listed under a number the table does not hold would never show
// its error icon; a few known ones anchor the list.
TEST(StringTable, ErrorMessagesAreMessagesOfTheTable)
{
    int errors = 0;
    for (int number = 0; number < 70000; ++number) {
        if (!IsErrorMessage(number))
            continue;
        ++errors;
        EXPECT_NE(LoadString(number), nullptr) << number;
    }
    EXPECT_GT(errors, 100);
    for (int error : {202, 269, 275, 341})
        EXPECT_TRUE(IsErrorMessage(error)) << error;
    for (int notice : {255, 267, 333, 375, 377, 393, 57345})
        EXPECT_FALSE(IsErrorMessage(notice)) << notice;
}

TEST(StringTable, MissingNumberGivesTheFixedText)
{
    EXPECT_EQ(LoadString(199), nullptr);
    EXPECT_EQ(FormatString(199).text, kMissingString);
    EXPECT_EQ(FormatString(-1).text, kMissingString);
}

TEST(StringTable, FormatsAStoredMessage)
{
    // 265 takes the track number.
    std::array<MsgArg, 1> args{MsgArg(12)};
    FormattedText r = FormatString(265, args);
    EXPECT_TRUE(r.ok);
    EXPECT_NE(r.text.find("12"), std::string::npos) << r.text;
}

}  // namespace
}  // namespace kv
