/*
 * Carries out the file-system steps of a save with POSIX calls. Each step is one virtual method,
 * so a derived class can fail any single step. ResolveTarget walks symbolic links with lstat and
 * readlink until it reaches a regular file or a missing name. CreateTemp makes an exclusively
 * created hidden file in the same folder as the path, with that path's permissions, so Rename can
 * put it in place within one folder. The remaining wrappers turn each call's zero return into
 * true.
 */
#include "files/fileops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace kv {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at index 0 is a file in the root: "/song.mid" gives "/" rather than an empty folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

SaveTarget FileOps::ResolveTarget(const std::string& path, std::string& target)
{
    // As many links as the kernel follows before it reports a loop.
    constexpr int kMostLinks = 40;
    target = path;
    // Hops 0 to 40 allow 40 links to be followed; a 41st link still unresolved falls out as
    // Unresolved.
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat st;
        // lstat, not stat, so a link is seen as a link. ENOENT at any hop means the last link
        // dangles, and target already names the file to create.
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? SaveTarget::Missing : SaveTarget::Unresolved;
        if (S_ISREG(st.st_mode)) {
            // Root may write any file; the permission bits still say
            // whether the owner meant it to change.
            const bool writable = ::access(target.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
            return writable ? SaveTarget::Writable : SaveTarget::ReadOnly;
        }
        if (!S_ISLNK(st.st_mode))
            return SaveTarget::NotRegular;
        // One byte more than lstat's size (or 256 when it reports none), so a name that fills the
        // whole buffer shows it was cut short.
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n <= 0 || size_t(n) >= link.size())
            return SaveTarget::Unresolved;
        link.resize(size_t(n));
        // A relative link is taken from the link's own folder: "/a/b/l" pointing to "x.mid" gives
        // "/a/b/x.mid".
        target = link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    return SaveTarget::Unresolved;
}

int FileOps::CreateTemp(const std::string& path, std::string& tempPath)
{
    struct stat st;
    // stat follows links, so the mode is that of the file the path finally names.
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // Open with the mode the file should end up with, so the umask applies
    // to a new file just as it would to a file written in place.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    const std::string base = FolderOf(path) + "/." + NameOf(path) + ".kvtmp-";
    const auto seed =
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uint64_t(::getpid());
    // Up to 100 names; each suffix is (seed + attempt*7919) kept to 24 bits as six hex digits,
    // e.g. low bits 1 at attempt 1 give "001ef0".
    for (uint64_t attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%06llx",
                      (unsigned long long)((seed + attempt * 7919) & 0xFFFFFF));
        tempPath = base + suffix;
        // O_EXCL never opens an existing file. EEXIST tries the next suffix; any other error ends
        // the search.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (exists)
                (void)::fchmod(fd, mode);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    tempPath.clear();
    return -1;
}

ssize_t FileOps::Write(int fd, const void* data, size_t size)
{
    ssize_t n;
    // Only EINTR is retried; a short count is returned as it is, so the caller must write the
    // rest.
    do {
        n = ::write(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool FileOps::Sync(int fd)
{
    return ::fsync(fd) == 0;
}

bool FileOps::Close(int fd)
{
    return ::close(fd) == 0;
}

bool FileOps::Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOps::Link(const std::string& from, const std::string& to)
{
    return ::link(from.c_str(), to.c_str()) == 0;
}

bool FileOps::Remove(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool FileOps::Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

long FileOps::NameMax(const std::string& folder)
{
    const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 on error or when there is no limit; 255 stands in for both.
    return max < 0 ? 255 : max;
}

void FileOps::SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped without a report.
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace kv
