/*
 * Keeps the state of the Page Setup dialog between opening and OK. The constructor copies the six
 * margins into m_mm through the member-pointer table and clamps the staves and measures fields.
 * ShowDistances then derives each shown field from m_mm in the current unit. Edits through
 * SetDistance or SetDistanceText convert only the edited distance back into m_mm, so an untouched
 * distance keeps its exact stored value. A unit switch only re-derives the shown fields. Apply
 * writes everything back, and its result tells whether Title 1 changed.
 */
#include "score/pagesetupform.h"

#include <algorithm>

#include "score/pagesetup.h"

namespace kv {

namespace {

// The order must match the Distance enum, because index d selects both the settings member and the
// entry in m_mm and m_shown.
constexpr int32_t ScoreSettings::*kFields[PageSetupForm::kDistances] = {
    &ScoreSettings::top,   &ScoreSettings::left,  &ScoreSettings::bottom,
    &ScoreSettings::right, &ScoreSettings::title, &ScoreSettings::footer,
};

}  // namespace

// m_measLn and m_title1 keep the values as opened, so Apply can tell an untouched field from an
// edited one. Any units value but 1 counts as inches.
PageSetupForm::PageSetupForm(const ScoreSettings& settings, const PrintTexts& printTexts)
    : texts(printTexts),
      trackNames(settings.printTrackNames),
      measureNumbers(settings.measureNumbers),
      pageNumbers(settings.pageNumbers),
      staves{std::clamp(settings.staves, int32_t(5), int32_t(15)), 5, 15},
      measuresPerLine{std::clamp(settings.measLn, int32_t(2), int32_t(20)), 2, 20},
      m_units(settings.units == 1 ? 1 : 0),
      m_measLn(settings.measLn),
      m_title1(printTexts.title1)
{
    for (int d = 0; d < kDistances; ++d)
        m_mm[size_t(d)] = settings.*kFields[d];
    ShowDistances();
}

void PageSetupForm::ShowDistances()
{
    // 400 and 1016 are 4 inches and 10.16 cm in hundredths. After a unit change the limits become
    // 2 inches (200) and 5 cm (500).
    const int32_t limit = m_unitsChanged ? (m_units == 0 ? 200 : 500) : (m_units == 0 ? 400 : 1016);
    for (int d = 0; d < kDistances; ++d) {
        // A stored distance past the range is shown as it is until changed.
        NumberField& f = m_shown[size_t(d)];
        f.min = 0;
        f.max = limit;
        // Centimetres truncate here, so 12345 hundredths of a mm shows as 1234.
        f.value = DistanceShown(m_mm[size_t(d)], m_units);
    }
}

const NumberField& PageSetupForm::Field(int d) const
{
    // An out-of-range index is clamped, so a reference to a real field is always returned.
    return m_shown[size_t(std::clamp(d, 0, kDistances - 1))];
}

void PageSetupForm::SetDistance(int d, int64_t hundredths)
{
    if (d < 0 || d >= kDistances)
        return;
    NumberField& f = m_shown[size_t(d)];
    f.Set(hundredths);
    // Only this distance is converted back. For example, 1000 shown in inches is 39, and setting
    // 39 stores 991.
    m_mm[size_t(d)] = DistanceToMm(f.value, m_units);
}

std::string PageSetupForm::DistanceText(int d) const
{
    return d >= 0 && d < kDistances ? FormatDistance(m_mm[size_t(d)], m_units) : std::string();
}

bool PageSetupForm::SetDistanceText(int d, std::string_view text)
{
    const std::optional<int32_t> shown = ParseDistance(text);
    // The text is parsed before the index is checked. Either failure leaves both the field and
    // m_mm unchanged.
    if (d < 0 || d >= kDistances || !shown)
        return false;
    SetDistance(d, *shown);
    return true;
}

void PageSetupForm::SetUnits(int units)
{
    units = units == 1 ? 1 : 0;
    // Choosing the same unit again does not set m_unitsChanged, so the limits stay the opening
    // ones.
    if (units == m_units)
        return;
    m_units = units;
    // This stays set even after switching back to the opening unit.
    m_unitsChanged = true;
    ShowDistances();
}

bool PageSetupForm::Apply(ScoreSettings& settings, PrintTexts& printTexts) const
{
    for (int d = 0; d < kDistances; ++d)
        settings.*kFields[d] = m_mm[size_t(d)];
    settings.units = m_units;
    settings.printTrackNames = trackNames;
    settings.measureNumbers = measureNumbers;
    settings.pageNumbers = pageNumbers;
    settings.staves = staves.value;
    // A hand-set "no maximum" (0) stays until the field is changed.
    if (measuresPerLine.value != std::clamp(m_measLn, int32_t(2), int32_t(20)))
        settings.measLn = measuresPerLine.value;
    else
        settings.measLn = m_measLn;
    printTexts = texts;
    // Compares against the title as it was when the dialog opened, not against the caller's
    // current texts.
    return texts.title1 != m_title1;
}

}  // namespace kv
