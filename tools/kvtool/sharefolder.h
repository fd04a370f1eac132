#pragma once

#include <string>

namespace kv::tool {

// The program's read-only data (patch sets, default song): installed beside
// kvtool's bin folder, else the source tree's share folder.
std::string ToolShareFolder();

}  // namespace kv::tool
