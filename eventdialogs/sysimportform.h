#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "song/timemaps.h"
#include "sysex/sysimport.h"
#include "trackops/formfield.h"

namespace kv {

// The rules of the "Import System Exclusive" dialog: "Time for &First
// Event:" and "&Time between Events:", times 0..2147483647 shown and typed in
// the song's time format, starting from the times of the last import in
// this run of the program.
class SysExImportForm {
public:
    static constexpr const char* kTitle = "Import System Exclusive";
    enum Which { kFirst = 0, kInterval = 1 };

    SysExImportForm(const SysExImportTimes& times, int32_t timebase, const TimeParams& p);

    const NumberField& Time(Which which) const { return m_time[which]; }
    void SetTime(Which which, int64_t tick) { m_time[which].Set(tick); }
    std::string TimeText(Which which) const;
    // A blank text is no time: false, and the time stays.
    bool SetTimeText(Which which, std::string_view text);
    size_t StepTime(Which which, std::string_view text, size_t caret, int32_t step);

    SysExImportTimes Times() const { return {m_time[kFirst].value, m_time[kInterval].value}; }

private:
    TimeParams m_params;
    NumberField m_time[2];
};

}  // namespace kv
