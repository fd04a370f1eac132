#pragma once

#include <cstdint>

namespace kv {

// The value section data carries to tell this running program from any
// other: chosen once per process, never 0. Wave events pasted from another
// instance name waves of a song this one does not have, so they are dropped.
uint32_t ProgramInstance();

}  // namespace kv
