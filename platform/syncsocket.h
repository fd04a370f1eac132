#pragma once

// The external software protocol's transport: fixed records over a local
// stream socket in the user's runtime folder. Each end may send a message
// and wait for its answer while the other sends its own (a message answered
// by a nested one, as Remote Connect is by Connect); every wait is bounded,
// so a partner that falls silent costs at most kAnswerWaitMs, answers 0 and
// is dropped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct SyncRecord {
    uint8_t kind = 0;  // kSyncSend or kSyncAnswer
    uint8_t message = 0;
    int32_t wParam = 0;
    int32_t lParam = 0;
    int32_t result = 0;  // the answer's value
};
inline constexpr uint8_t kSyncSend = 1;
inline constexpr uint8_t kSyncAnswer = 2;
inline constexpr size_t kSyncRecordSize = 16;
inline constexpr uint8_t kSyncLastMessage = 10;
inline constexpr int kAnswerWaitMs = 250;

void EncodeSyncRecord(const SyncRecord& r, uint8_t out[kSyncRecordSize]);

// Cuts a byte stream into records. A record that is none (a kind or message
// out of range, padding not zero) breaks the stream for good: the connection
// is then closed, whatever follows.
class SyncRecordReader {
public:
    void Append(const uint8_t* data, size_t length);
    bool Next(SyncRecord* out);
    bool Broken() const { return m_broken; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_read = 0;
    bool m_broken = false;
};

// The socket's path: "KVSyncWndClass" in $XDG_RUNTIME_DIR, else in a folder
// of the user's own under /tmp.
std::string SyncSocketPath();

// One connection. handler answers the messages the other end sends.
class SyncChannel {
public:
    using Handler = std::function<int32_t(const SyncRecord&)>;
    explicit SyncChannel(int fd) : m_fd(fd) {}
    ~SyncChannel();
    SyncChannel(const SyncChannel&) = delete;
    SyncChannel& operator=(const SyncChannel&) = delete;

    int Fd() const { return m_fd; }
    bool Open() const { return m_fd >= 0; }
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    // Sends and waits for the answer, handling what arrives meanwhile; 0
    // (and the channel closed) when no answer came within the wait.
    int32_t Send(uint8_t message, int32_t wParam, int32_t lParam, int waitMs = kAnswerWaitMs);
    // Reads what is there without waiting and answers every message in it.
    void Poll();
    void Close();

private:
    // Waits up to ms for bytes; false when the other end is gone.
    bool Read(int ms);
    bool Write(const SyncRecord& r);
    void Answer(const SyncRecord& request);

    int m_fd;
    Handler m_handler;
    SyncRecordReader m_reader;
    std::vector<SyncRecord> m_answers;  // answers read while handling others
    int m_depth = 0;
};

// The program's end: listens, mode 0600, and keeps a channel per partner
// program; connections are numbered from 2 (1 is the program's own window).
class SyncServer {
public:
    using Handler = std::function<int32_t(uint32_t connection, const SyncRecord&)>;
    ~SyncServer();
    bool Listen(const std::string& path);
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    int ListenFd() const { return m_listen; }
    std::vector<int> Fds() const;
    // Accepts waiting connections and answers what every channel holds.
    void Poll();
    bool Exists(uint32_t connection) const;
    uint32_t FirstConnection() const;
    int32_t Send(uint32_t connection, uint8_t message, int32_t wParam, int32_t lParam);
    // Tests on a loaded machine wait longer for a partner that does answer.
    void SetAnswerWaitMs(int ms) { m_waitMs = ms; }

private:
    struct Entry {
        uint32_t id;
        std::unique_ptr<SyncChannel> channel;
    };
    SyncChannel* Find(uint32_t connection) const;
    void Prune();
    int m_listen = -1;
    std::string m_path;
    uint32_t m_next = 2;
    std::vector<Entry> m_entries;
    Handler m_handler;
    int m_waitMs = kAnswerWaitMs;
};

// The partner's end.
std::unique_ptr<SyncChannel> ConnectSyncSocket(const std::string& path);

}  // namespace kv
