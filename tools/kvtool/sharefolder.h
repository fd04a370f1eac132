#pragma once

#include <string>

namespace kv::tool {

// The program's read-only data (patch sets, default song), found as the
// program finds it (ShareFolder) from kvtool's own folder.
std::string ToolShareFolder();

}  // namespace kv::tool
