#include "files/backup.h"

#include "files/fileops.h"

namespace kv {

namespace {
constexpr long kLongNames = 20;
}

std::string BackupName(const std::string& path, long nameMax)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    if (nameMax >= kLongNames)
        return folder + "Backup of " + name + ".bmid";
    return folder + name + ".bak";
}

BackupKind MakeBackup(FileOps& ops, const std::string& path, std::string& backupPath)
{
    const std::string name = BackupName(path, ops.NameMax(FolderOf(path)));
    backupPath = name;
    if (!ops.Exists(path) || name == path)
        return BackupKind::None;
    // An older backup is replaced under the same rule as the song: through
    // its links, and only when it is a regular file the user may write.
    const SaveTarget older = ops.ResolveTarget(name, backupPath);
    if ((older != SaveTarget::Missing && older != SaveTarget::Writable) || backupPath == path)
        return BackupKind::None;
    ops.Remove(backupPath);
    if (ops.Link(path, backupPath))
        return BackupKind::Link;
    if (ops.Rename(path, backupPath))
        return BackupKind::Moved;
    return BackupKind::None;
}

}  // namespace kv
