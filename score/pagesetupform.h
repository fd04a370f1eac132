#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "score/printplan.h"
#include "score/scoresettings.h"
#include "trackops/formfield.h"

namespace kv {

// The rules of the "Page Setup" dialog: six distances shown in hundredths of
// inches or centimetres, the titles and footer, and the printing switches.
// The distances are kept in hundredths of a millimetre; one the user does
// not change keeps its stored value exactly, whatever the unit shown.
class PageSetupForm {
public:
    static constexpr const char* kTitle = "Page Setup";
    enum Distance { kTop, kLeft, kBottom, kRight, kTitleDistance, kFooterDistance, kDistances };

    PageSetupForm(const ScoreSettings& settings, const PrintTexts& texts);

    // A distance field: hundredths of the unit shown, 0 up to 4 inches or
    // 10.16 cm in the unit the dialog opened with, 2 inches or 5 cm after
    // the unit changes.
    const NumberField& Field(int d) const;
    void SetDistance(int d, int64_t hundredths);
    // "%ld.%02ld" in the unit shown.
    std::string DistanceText(int d) const;
    // A typed distance ("1.5" is 1.50), held to the field's range. False
    // (the old value kept) when the text is not a distance.
    bool SetDistanceText(int d, std::string_view text);
    int Units() const { return m_units; }
    void SetUnits(int units);

    PrintTexts texts;
    bool trackNames, measureNumbers, pageNumbers;
    NumberField staves;           // 5..15
    NumberField measuresPerLine;  // 2..20

    // OK: the values into the settings and the texts; true when Title 1 was
    // changed, which marks it as set by the user.
    bool Apply(ScoreSettings& settings, PrintTexts& printTexts) const;

private:
    void ShowDistances();

    std::array<int32_t, kDistances> m_mm{};  // hundredths of a millimetre
    std::array<NumberField, kDistances> m_shown{};
    int m_units = 0;
    bool m_unitsChanged = false;
    int32_t m_measLn = 0;  // as it opened
    std::string m_title1;
};

}  // namespace kv
