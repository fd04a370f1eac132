#include "score/pagesetupform.h"

#include <algorithm>

#include "score/pagesetup.h"

namespace kv {

namespace {

constexpr int32_t ScoreSettings::*kFields[PageSetupForm::kDistances] = {
    &ScoreSettings::top,   &ScoreSettings::left,  &ScoreSettings::bottom,
    &ScoreSettings::right, &ScoreSettings::title, &ScoreSettings::footer,
};

}  // namespace

PageSetupForm::PageSetupForm(const ScoreSettings& settings, const PrintTexts& printTexts)
    : texts(printTexts),
      trackNames(settings.printTrackNames),
      measureNumbers(settings.measureNumbers),
      pageNumbers(settings.pageNumbers),
      staves(settings.staves),
      measuresPerLine(settings.measLn),
      m_units(settings.units == 1 ? 1 : 0),
      m_title1(printTexts.title1)
{
    for (int d = 0; d < kDistances; ++d)
        m_mm[size_t(d)] = settings.*kFields[d];
}

std::string PageSetupForm::DistanceText(int d) const
{
    return d >= 0 && d < kDistances ? FormatDistance(m_mm[size_t(d)], m_units) : std::string();
}

bool PageSetupForm::SetDistanceText(int d, std::string_view text)
{
    const std::optional<int32_t> shown = ParseDistance(text);
    if (d < 0 || d >= kDistances || !shown)
        return false;
    m_mm[size_t(d)] = DistanceToMm(std::min(*shown, DistanceLimit()), m_units);
    return true;
}

int32_t PageSetupForm::DistanceLimit() const
{
    if (m_unitsChanged)
        return m_units == 0 ? 200 : 500;
    return m_units == 0 ? 400 : 1016;
}

void PageSetupForm::SetUnits(int units)
{
    units = units == 1 ? 1 : 0;
    if (units == m_units)
        return;
    m_units = units;
    m_unitsChanged = true;
}

bool PageSetupForm::Apply(ScoreSettings& settings, PrintTexts& printTexts) const
{
    for (int d = 0; d < kDistances; ++d)
        settings.*kFields[d] = m_mm[size_t(d)];
    settings.units = m_units;
    settings.printTrackNames = trackNames;
    settings.measureNumbers = measureNumbers;
    settings.pageNumbers = pageNumbers;
    settings.staves = std::clamp(staves, int32_t(kMinStaves), int32_t(kMaxStaves));
    // A hand-set "no maximum" (0) stays until the field is changed.
    if (measuresPerLine != settings.measLn)
        settings.measLn = std::clamp(measuresPerLine, int32_t(kMinMeasLn), int32_t(kMaxMeasLn));
    printTexts = texts;
    return texts.title1 != m_title1;
}

}  // namespace kv
