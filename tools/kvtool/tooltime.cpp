#include "tools/kvtool/tooltime.h"

#include <algorithm>
#include <climits>

#include "song/mapbuild.h"
#include "song/timetext.h"

namespace kv::tool {

bool IsTimeText(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789.:/ ") == std::string::npos;
}

// Scripts also write a measure time with colons only ("5:2:000"): with two
// colons the text cannot be beats:ticks, so it is read as measure:beat:tick.
int32_t ParseToolTime(const Song& song, const std::string& text)
{
    if (std::count(text.begin(), text.end(), ':') == 2 && text.find('.') == std::string::npos) {
        std::string measureTime = text;
        measureTime[measureTime.find(':')] = '.';
        return ParseTime(TimeParamsOf(song), measureTime, true);
    }
    if (text.find_first_not_of("0123456789") != std::string::npos)
        return ParseTime(TimeParamsOf(song), text, true);
    // More digits than any tick needs saturate, as typed times do.
    return text.size() > 10 ? INT32_MAX : int32_t(std::min<long long>(std::stoll(text), INT32_MAX));
}

bool ParseToolRange(const Song& song, const std::string& text, int32_t& from, int32_t& to)
{
    const size_t dots = text.find("..");
    if (dots == std::string::npos)
        return false;
    const std::string first = text.substr(0, dots), last = text.substr(dots + 2);
    if (!IsTimeText(first) || !IsTimeText(last))
        return false;
    from = ParseToolTime(song, first);
    to = ParseToolTime(song, last);
    return true;
}

}  // namespace kv::tool
