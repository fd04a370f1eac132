#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "score/printplan.h"
#include "score/scoresettings.h"

namespace kv {

// The rules of the "Page Setup" dialog: six distances shown in hundredths of
// inches or centimetres, the titles and footer, and the printing switches.
// The distances are kept in hundredths of a millimetre; one the user does
// not type keeps its stored value exactly, whatever the unit shown.
class PageSetupForm {
public:
    static constexpr const char* kTitle = "Page Setup";
    enum Distance { kTop, kLeft, kBottom, kRight, kTitleDistance, kFooterDistance, kDistances };
    static constexpr int kMinStaves = 5, kMaxStaves = 15;
    static constexpr int kMinMeasLn = 2, kMaxMeasLn = 20;

    PageSetupForm(const ScoreSettings& settings, const PrintTexts& texts);

    // "%ld.%02ld" in the unit shown.
    std::string DistanceText(int d) const;
    // A typed distance; it is held to the field's range. False (the old value
    // kept) when the text is not a distance.
    bool SetDistanceText(int d, std::string_view text);
    // The fields' highest value in hundredths of the unit: wider while the
    // dialog shows the unit it opened with.
    int32_t DistanceLimit() const;
    int Units() const { return m_units; }
    void SetUnits(int units);

    PrintTexts texts;
    bool trackNames, measureNumbers, pageNumbers;
    int32_t staves, measuresPerLine;

    // OK: the values into the settings and the texts; true when Title 1 was
    // changed, which marks it as set by the user.
    bool Apply(ScoreSettings& settings, PrintTexts& printTexts) const;

private:
    std::array<int32_t, kDistances> m_mm{};  // hundredths of a millimetre
    int m_units = 0;
    bool m_unitsChanged = false;
    std::string m_title1;  // as it opened
};

}  // namespace kv
