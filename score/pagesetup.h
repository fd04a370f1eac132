#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// Page Setup's distances: stored in hundredths of a millimetre, shown in
// hundredths of inches (0) or centimetres (1) as "%ld.%02ld".
std::string FormatDistance(int32_t hundredthsMm, int units);
// The number a distance shows: hundredths of the unit (inches rounded,
// centimetres truncated).
int32_t DistanceShown(int32_t hundredthsMm, int units);
// A typed distance in hundredths of the unit: the digits after the point
// are a fraction ("1.5" is 1.50), rounded past the second. nullopt for
// anything but digits with at most one point.
std::optional<int32_t> ParseDistance(std::string_view text);
// Hundredths of the unit back to hundredths of a millimetre.
int32_t DistanceToMm(int32_t hundredths, int units);

}  // namespace kv
