#pragma once

namespace kv::tool {

// kvtool sysex send|receive|filter|import ...: the librarian and Import
// System Exclusive.
int RunSysEx(int argc, char** argv);

}  // namespace kv::tool
