/*
 * Writes a file through a temporary beside its target, which replaces the target only by the
 * rename in Commit. Open resolves links and creates the temporary. Write gathers small pieces in a
 * 64 KiB buffer and sends larger ones straight through FileOps. Commit flushes, syncs, closes,
 * optionally makes a backup and renames, and Abort closes and deletes the temporary. Once a write
 * fails, m_failed stays set until the next Open.
 */
#include "files/atomicfile.h"

#include <cstring>

#include "files/backup.h"
#include "files/fileops.h"

namespace kv {
namespace {
constexpr size_t kBufferSize = 1 << 16;
}

bool AtomicFile::Open(const std::string& path)
{
    // Any temporary left from an earlier Open is closed and removed first.
    Abort();
    m_path.clear();
    m_failed = false;
    // The new file goes beside the file the links lead to, and replaces
    // that file; anything but a regular file the user may write is left
    // alone.
    const SaveTarget target = m_ops.ResolveTarget(path, m_path);
    if (target != SaveTarget::Missing && target != SaveTarget::Writable)
        return false;
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    m_fd = m_ops.CreateTemp(m_path, m_tempPath);
    return m_fd >= 0;
}

bool AtomicFile::WriteAll(const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = m_ops.Write(m_fd, data, size);
        // A zero count counts as failure too, so a stalled write cannot loop forever.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool AtomicFile::Flush()
{
    if (!m_failed && !m_buffer.empty() && !WriteAll(m_buffer.data(), m_buffer.size()))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

bool AtomicFile::Write(const uint8_t* data, size_t size)
{
    if (m_fd < 0 || m_failed)
        return false;
    // With 60000 bytes buffered and 10000 more arriving, the buffer is flushed first, so it never
    // grows past 65536.
    if (m_buffer.size() + size > kBufferSize && !Flush())
        return false;
    // Large pieces go straight out after the flush, keeping the byte order.
    if (size >= kBufferSize) {
        m_failed = !WriteAll(data, size);
        return !m_failed;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
    return true;
}

bool AtomicFile::Commit(bool backup)
{
    if (m_fd < 0)
        return false;
    const bool written = Flush() && m_ops.Sync(m_fd);
    // Close runs even after a failed flush or sync, so the descriptor is always released.
    const bool closed = m_ops.Close(m_fd);
    m_fd = -1;
    if (!written || !closed) {
        Abort();
        return false;
    }
    std::string backupPath;
    const BackupKind kept = backup ? MakeBackup(m_ops, m_path, backupPath) : BackupKind::None;
    if (!m_ops.Rename(m_tempPath, m_path)) {
        // The previous file was moved away for the backup: put it back.
        if (kept == BackupKind::Moved)
            m_ops.Rename(backupPath, m_path);
        Abort();
        return false;
    }
    // Clearing the path stops a later Abort from deleting the file just renamed into place.
    m_tempPath.clear();
    // The rename is made durable by syncing the folder; its result is not checked.
    m_ops.SyncFolder(FolderOf(m_path));
    return true;
}

void AtomicFile::Abort()
{
    if (m_fd >= 0)
        m_ops.Close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty())
        m_ops.Remove(m_tempPath);
    m_tempPath.clear();
    m_buffer.clear();
}

}  // namespace kv
