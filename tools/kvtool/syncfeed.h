#pragma once

// What kvtool sends to a synchronisation input: timed messages read from a
// feed file or made by the clock and time-code generators, and the thread
// that sends them on time.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kv::tool {

struct TimedMessage {
    int64_t us = 0;  // after the zero
    uint8_t bytes[3] = {};
    uint8_t length = 0;
};

// A feed file in the capture's format: a header line, then one message a
// line: microseconds, port, bytes in hexadecimal. False with *error naming
// the line when a line is not that; times must not go back.
bool ReadFeed(const std::string& path, std::vector<TimedMessage>* out, std::string* error);

// MIDI clock at bpm (24 a quarter note) for seconds: a Song Position and
// Continue first when spp >= 0, else Start; each clock moved by up to
// jitterMs either way (the same pseudo-random moves in every run); Stop at
// the end.
std::vector<TimedMessage> MakeClock(double bpm, int32_t spp, double jitterMs, double seconds);

// Frame-rate codes of the time code: 0 = 24, 1 = 25, 2 = 30 drop frame, 3 = 30.
// False when text is none of "24", "25", "30df", "30".
bool ParseRate(const std::string& text, int* rateCode);
// "HH:MM:SS:FF" at the rate as a packed time code; false when it is no such
// time.
bool ParseTimeCode(const std::string& text, int rateCode, uint32_t* packed);
std::string FormatTimeCode(uint32_t packed);
// Quarter frames from start for seconds, four a frame; none in the dropout
// window of dropoutMs from the middle of the run.
std::vector<TimedMessage> MakeTimeCode(int rateCode, uint32_t start, double seconds, double dropoutMs);

// Sends each message at zero + its time on a thread of its own, sleeping to
// absolute deadlines on the monotonic clock, which is the engine's clock.
class FeedSender {
public:
    using Send = std::function<bool(const TimedMessage&)>;
    ~FeedSender() { Join(); }
    void Start(std::vector<TimedMessage> messages, int64_t zeroUs, Send send);
    void Stop() { m_stop.store(true); }
    void Join();
    bool Done() const { return m_done.load(); }
    int Failed() const { return m_failed.load(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_done{false};
    std::atomic<int> m_failed{0};
};

// The monotonic clock in microseconds.
int64_t MonotonicUs();

}  // namespace kv::tool
