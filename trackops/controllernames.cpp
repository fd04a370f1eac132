/*
 * Maps controller numbers 0..127 to display names. BuildNames fills the table at compile time, and
 * any entry it does not assign stays an empty string view. ControllerName bounds the lookup, and
 * ControllerEntry formats a combo box line from it.
 */
#include "trackops/controllernames.h"

#include <array>

namespace kv {
namespace {

constexpr std::array<std::string_view, 128> BuildNames()
{
    // Value-initialised, so every number not assigned below has an empty name.
    std::array<std::string_view, 128> n{};
    n[0] = "Bank Select";
    n[1] = "Modulation Controller";
    n[2] = "Breath Controller";
    n[4] = "Foot Controller";
    n[5] = "Portamento Time";
    n[6] = "Data Entry";
    n[7] = "Volume";
    n[8] = "Balance Controller";
    n[10] = "Panpot";
    n[11] = "Expression";
    n[16] = "General Purpose #1";
    n[17] = "General Purpose #2";
    n[18] = "General Purpose #3";
    n[19] = "General Purpose #4";
    n[32] = "Bank Select LSB";
    n[33] = "Modulation Controller LSB";
    n[34] = "Breath Controller LSB";
    n[36] = "Foot Controller LSB";
    n[37] = "Portamento Time LSB";
    n[38] = "Data Entry LSB";
    n[39] = "Main Volume LSB";
    n[40] = "Balance Controller LSB";
    n[42] = "Pan Controller LSB";
    n[43] = "Expression Controller LSB";
    n[48] = "General Purpose #1 LSB";
    n[49] = "General Purpose #2 LSB";
    n[50] = "General Purpose #3 LSB";
    n[51] = "General Purpose #4 LSB";
    n[64] = "Damper Pedal (Sustain)";
    n[65] = "Portamento Pedal";
    n[66] = "Sostenuto Pedal";
    n[67] = "Soft Pedal";
    n[69] = "Hold 2";
    n[80] = "General Purpose #5";
    n[81] = "General Purpose #6";
    n[82] = "General Purpose #7";
    n[83] = "General Purpose #8";
    n[91] = "External Effects Depth";
    n[92] = "Tremolo Depth";
    n[93] = "Chorus Depth";
    n[94] = "Celeste (Detune) Depth";
    n[95] = "Phaser Depth";
    n[96] = "Data Increment";
    n[97] = "Data Decrement";
    n[98] = "NRPN LSB";
    n[99] = "NRPN MSB";
    n[100] = "RPN LSB";
    n[101] = "RPN MSB";
    n[121] = "Reset All Controllers";
    n[122] = "Local Control On/Off";
    n[123] = "All Notes Off";
    n[124] = "Omni Mode Off";
    n[125] = "Omni Mode On";
    n[126] = "Mono Mode On";
    n[127] = "Poly Mode On";
    return n;
}

constexpr std::array<std::string_view, 128> kNames = BuildNames();

}  // namespace

std::string_view ControllerName(int n)
{
    // Numbers outside 0..127 give an empty view instead of indexing the table.
    return n >= 0 && n < 128 ? kNames[size_t(n)] : std::string_view{};
}

std::string ControllerEntry(int n)
{
    // Example: 7 gives "7: Volume". Because the name is empty, 3 gives "3: " and 200 gives "200:
    // ".
    return std::to_string(n) + ": " + std::string(ControllerName(n));
}

}  // namespace kv
