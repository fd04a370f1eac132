/*
 * Carries fixed-size records of a kind, a message and three 32-bit words between programs over
 * Unix stream sockets. SyncRecordReader splits received bytes into records and stays broken after
 * a malformed header, which closes its channel. A SyncChannel's Send writes a request and waits
 * for its answer, answering the other side's requests meanwhile, while Poll answers without
 * waiting. SyncServer listens on a path, numbers each accepted connection and polls every channel;
 * ConnectSyncSocket is the client side.
 */
#include "platform/syncsocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

// Little-endian: byte i takes bits 8i to 8i+7, so -2 is written FE FF FF FF.
void Put32(uint8_t* p, int32_t v)
{
    auto u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

// The inverse of Put32, read back as signed: FE FF FF FF gives -2.
int32_t Get32(const uint8_t* p)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(p[i]) << (8 * i);
    return int32_t(u);
}

bool Address(const std::string& path, sockaddr_un* address)
{
    // The copy includes the terminating null, so the path must be at least one byte shorter than
    // sun_path.
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

int64_t NowMs()
{
    // A steady clock, so a change of the wall clock cannot stretch or cut a send's deadline.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void EncodeSyncRecord(const SyncRecord& r, uint8_t out[kSyncRecordSize])
{
    // kind, message, two zero bytes, then three little-endian words.
    out[0] = r.kind;
    out[1] = r.message;
    out[2] = out[3] = 0;
    Put32(out + 4, r.wParam);
    Put32(out + 8, r.lParam);
    Put32(out + 12, r.result);
}

void SyncRecordReader::Append(const uint8_t* data, size_t length)
{
    if (m_broken)
        return;
    // What was read goes before the buffer grows: a stream of records never
    // holds more than one partial record.
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_read));
    m_read = 0;
    m_bytes.insert(m_bytes.end(), data, data + length);
}

bool SyncRecordReader::Next(SyncRecord* out)
{
    // A partial record stays buffered for the next Append.
    if (m_broken || m_bytes.size() - m_read < kSyncRecordSize)
        return false;
    const uint8_t* p = m_bytes.data() + m_read;
    // After an unknown kind, a message above kSyncLastMessage or nonzero padding, record
    // boundaries can no longer be trusted: everything buffered is dropped and the reader stays
    // broken, ignoring later Appends.
    if ((p[0] != kSyncSend && p[0] != kSyncAnswer) || p[1] > kSyncLastMessage || p[2] != 0 || p[3] != 0) {
        m_broken = true;
        m_bytes.clear();
        m_read = 0;
        return false;
    }
    out->kind = p[0];
    out->message = p[1];
    out->wParam = Get32(p + 4);
    out->lParam = Get32(p + 8);
    out->result = Get32(p + 12);
    m_read += kSyncRecordSize;
    return true;
}

std::string SyncSocketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    // Only an absolute runtime folder is used; otherwise a per-user folder under /tmp, named by
    // uid, is created with mode 0700 if it does not exist.
    if (runtime != nullptr && runtime[0] == '/') {
        folder = runtime;
    } else {
        folder = "/tmp/kelvane-" + std::to_string(getuid());
        mkdir(folder.c_str(), 0700);
    }
    return folder + "/KVSyncWndClass";
}

SyncChannel::~SyncChannel()
{
    Close();
}

void SyncChannel::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SyncChannel::Write(const SyncRecord& r)
{
    uint8_t bytes[kSyncRecordSize];
    EncodeSyncRecord(r, bytes);
    size_t done = 0;
    // Loops over partial sends; MSG_NOSIGNAL turns a vanished peer into an error instead of a
    // signal, and any error other than EINTR closes the channel.
    while (m_fd >= 0 && done < sizeof bytes) {
        ssize_t n = ::send(m_fd, bytes + done, sizeof bytes - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Close();
            return false;
        }
        done += size_t(n);
    }
    return m_fd >= 0;
}

bool SyncChannel::Read(int ms)
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    // A negative wait is clamped to zero, since poll would otherwise wait forever; a timeout or an
    // interrupted poll still counts as a usable channel.
    int ready = ::poll(&p, 1, std::max(ms, 0));
    if (ready <= 0)
        return ready == 0 || errno == EINTR;
    uint8_t buffer[512];
    // Does not block even if the readiness reported by poll went stale; end of stream or an error
    // closes the channel.
    ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0) {
        Close();
        return false;
    }
    m_reader.Append(buffer, size_t(n));
    if (m_reader.Broken())
        Close();
    return m_fd >= 0;
}

void SyncChannel::Answer(const SyncRecord& request)
{
    SyncRecord answer;
    answer.kind = kSyncAnswer;
    answer.message = request.message;
    // A nested message more than a few levels deep is a partner going
    // round in circles: it is answered no.
    ++m_depth;
    // The handler may itself Send, whose wait answers further requests, so m_depth counts the
    // nesting: the ninth level and beyond, or a missing handler, is answered 0.
    answer.result = m_handler && m_depth <= 8 ? m_handler(request) : 0;
    --m_depth;
    Write(answer);
}

int32_t SyncChannel::Send(uint8_t message, int32_t wParam, int32_t lParam, int waitMs)
{
    SyncRecord request;
    request.kind = kSyncSend;
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    // Answers form a stack shared with nested Sends made from handlers; this Send takes the newest
    // once the stack has grown beyond its size at the start.
    const size_t answersBefore = m_answers.size();
    if (!Write(request))
        return 0;
    const int64_t deadline = NowMs() + waitMs;
    for (;;) {
        SyncRecord r;
        while (m_reader.Next(&r)) {
            if (r.kind == kSyncSend) {
                Answer(r);
            } else {
                m_answers.push_back(r);
            }
        }
        if (m_answers.size() > answersBefore) {
            int32_t result = m_answers.back().result;
            m_answers.pop_back();
            return result;
        }
        // Time left is measured against one deadline, so all the reads together wait at most
        // waitMs.
        const int64_t left = deadline - NowMs();
        if (left <= 0 || !Read(int(left)))
            break;
    }
    // Silence, or the other end went away: no.
    Close();
    return 0;
}

void SyncChannel::Poll()
{
    // Drains without waiting: requests are answered, more is read only while poll reports data,
    // and it stops once an answer's Write or a read has closed the channel.
    while (m_fd >= 0) {
        SyncRecord r;
        while (m_reader.Next(&r))
            if (r.kind == kSyncSend)
                Answer(r);  // a stray answer nobody waits for is dropped
        if (m_fd < 0)
            return;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !Read(0))
            return;
    }
}

SyncServer::~SyncServer()
{
    // Channels are closed before the listening socket, and the socket file is removed only if
    // Listen succeeded.
    m_entries.clear();
    if (m_listen >= 0) {
        ::close(m_listen);
        ::unlink(m_path.c_str());
    }
}

bool SyncServer::Listen(const std::string& path)
{
    sockaddr_un address;
    if (!Address(path, &address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket left by a program that ended without removing it is taken
    // over; one that answers belongs to a program still running.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::close(fd);
        return false;
    }
    ::unlink(path.c_str());
    // With this umask the socket file appears with no access for others, and chmod then sets owner
    // read and write exactly.
    mode_t old = ::umask(0177);
    bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(old);
    if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    m_listen = fd;
    m_path = path;
    return true;
}

std::vector<int> SyncServer::Fds() const
{
    std::vector<int> fds;
    for (const Entry& e : m_entries)
        if (e.channel->Open())
            fds.push_back(e.channel->Fd());
    return fds;
}

void SyncServer::Prune()
{
    std::erase_if(m_entries, [](const Entry& e) { return !e.channel->Open(); });
}

void SyncServer::Poll()
{
    for (;;) {
        int fd = m_listen >= 0 ? ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        if (fd < 0)
            break;
        // Ids count up from m_next in order of acceptance; each channel's handler passes its id on
        // to the server's handler.
        const uint32_t id = m_next++;
        auto channel = std::make_unique<SyncChannel>(fd);
        channel->SetHandler([this, id](const SyncRecord& r) { return m_handler ? m_handler(id, r) : 0; });
        m_entries.push_back({id, std::move(channel)});
    }
    // A handler may send, and a send may close a channel: by index, and
    // pruned once all had their turn.
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].channel->Poll();
    Prune();
}

SyncChannel* SyncServer::Find(uint32_t connection) const
{
    // A channel that has closed but was not yet pruned counts as gone.
    for (const Entry& e : m_entries)
        if (e.id == connection && e.channel->Open())
            return e.channel.get();
    return nullptr;
}

bool SyncServer::Exists(uint32_t connection) const
{
    return Find(connection) != nullptr;
}

uint32_t SyncServer::FirstConnection() const
{
    for (const Entry& e : m_entries)
        if (e.channel->Open())
            return e.id;
    return 0;
}

int32_t SyncServer::Send(uint32_t connection, uint8_t message, int32_t wParam, int32_t lParam)
{
    SyncChannel* channel = Find(connection);
    // An unknown or closed connection gives 0, the same as a refusal or silence.
    return channel ? channel->Send(message, wParam, lParam, m_waitMs) : 0;
}

std::unique_ptr<SyncChannel> ConnectSyncSocket(const std::string& path)
{
    sockaddr_un address;
    if (!Address(path, &address))
        return nullptr;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // Fails when nobody listens at the path; the socket stays blocking and is read through poll.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SyncChannel>(fd);
}

}  // namespace kv
