/*
 * Tells whether a message number reports a failure, by a binary search of a sorted constant list;
 * a number not in the list, including any below 200, gives false.
 */
#include <algorithm>
#include <iterator>

#include "strings/stringtable.h"

namespace kv {
namespace {

// The messages that report a failure, sorted.
constexpr int kErrorMessages[] = {
    200, 202, 203, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 218, 219, 220, 221, 222, 223,
    226, 234, 235, 237, 238, 239, 240, 248, 252, 253, 254, 256, 257, 261, 262, 263, 265, 269, 270, 274, 275,
    277, 278, 279, 280, 281, 282, 283, 284, 286, 287, 288, 289, 290, 291, 292, 293, 294, 296, 297, 298, 300,
    301, 302, 303, 304, 305, 306, 307, 312, 316, 317, 318, 319, 320, 321, 322, 323, 324, 325, 327, 328, 329,
    330, 331, 332, 334, 336, 337, 339, 340, 341, 343, 352, 353, 354, 355, 356, 357, 358, 359, 361, 362, 363,
    364, 365, 367, 368, 369, 373, 374, 376, 379, 381, 382, 383, 384, 385, 386, 387, 388, 389, 391, 395, 396,
};

}  // namespace

bool IsErrorMessage(int number)
{
    // binary_search needs the list in ascending order: a number added out of place would make
    // lookups miss.
    return std::binary_search(std::begin(kErrorMessages), std::end(kErrorMessages), number);
}

}  // namespace kv
