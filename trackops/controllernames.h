#pragma once

#include <string>
#include <string_view>

namespace kv {

// The name of controller n (0..127); empty for the numbers that have none
// and outside the range. The event list and the event dialogs show the same
// names.
std::string_view ControllerName(int n);

// A controller combo box's entry: "%d: %s" of the number and its name (the
// name may be empty).
std::string ControllerEntry(int n);

}  // namespace kv
