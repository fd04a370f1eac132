/*
 * Finds the shared data folder by passing ProgramDirectory to ShareFolder.
 */
#include "tools/kvtool/sharefolder.h"

#include "settings/programfolder.h"
#include "transport/midilibrary.h"

namespace kv::tool {

std::string ToolShareFolder()
{
    return ShareFolder(ProgramDirectory());
}

}  // namespace kv::tool
