// A library that answers to the names of the program's own libraries and
// is neither: the engine's entry gives no entry point, and none of the
// controls library's symbols is here. A program that loads it in place of its
// own copy fails, which is what the installed tree's tests look for.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) void* KVMidiEntry(uint32_t)
{
    return nullptr;
}
