#include "tools/kvtool/sharefolder.h"

#include <filesystem>
#include <system_error>

namespace kv::tool {

std::string ToolShareFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = exe.parent_path() / ".." / "share" / "kelvane";
        if (std::filesystem::is_directory(installed, ec))
            return std::filesystem::weakly_canonical(installed, ec).string();
    }
    return KV_SHARE_DIR;
}

}  // namespace kv::tool
