/*
 * Builds and plays timed MIDI message lists: ReadFeed loads one from a tab-separated file,
 * MakeClock generates MIDI clock, and MakeTimeCode generates MTC quarter frames. Each message
 * carries a microsecond offset from a zero point. FeedSender plays a list on its own thread,
 * sleeping until zeroUs plus each offset on the monotonic clock that MonotonicUs also reads, so a
 * zeroUs taken from MonotonicUs lines up with it. Time codes are packed with frames, seconds,
 * minutes and hours in successive bytes and the rate code in bits 29 and 30.
 */
#include "tools/kvtool/syncfeed.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "song/timetext.h"

namespace kv::tool {

namespace {

// Appends the given bytes in order and counts them in length.
TimedMessage Message(int64_t us, std::initializer_list<uint8_t> bytes)
{
    TimedMessage m;
    m.us = us;
    for (uint8_t b : bytes)
        m.bytes[m.length++] = b;
    return m;
}

// A small fixed-seed generator, so that a jittered clock is the same in
// every run.
uint32_t NextJitter(uint32_t* state)
{
    *state = *state * 1664525u + 1013904223u;
    // Drops the low 8 bits of the linear congruential state, which repeat with the shortest
    // periods.
    return *state >> 8;
}

// Indexed by rate code. Code 2 (drop frame) and code 3 both count 30 frame numbers per second.
const int kFramesPerSecond[4] = {24, 25, 30, 30};

// Frames since midnight, counted as the code counts them (drop frame skips
// frame numbers 0 and 1 at each minute but every tenth).
int64_t FrameNumber(uint32_t packed)
{
    int rate = packed >> 29 & 3;
    int64_t h = packed >> 24 & 0x1F, m = packed >> 16 & 0x3F, s = packed >> 8 & 0x3F, f = packed & 0x1F;
    // At 30df, 00:01:00:00 gives 60 * 30 = 1800 numbers, minus 2 for the one minute that skips, so
    // 1798.
    int64_t n = ((h * 60 + m) * 60 + s) * kFramesPerSecond[rate] + f;
    if (rate == 2) {
        int64_t minutes = h * 60 + m;
        n -= 2 * (minutes - minutes / 10);
    }
    return n;
}

uint32_t FromFrameNumber(int64_t n, int rate)
{
    if (rate == 2) {
        // 17982 frames in ten minutes; 1798 in each minute but the first.
        int64_t tens = n / 17982, rest = n % 17982;
        // Adds back the skipped numbers: 18 for each full ten minutes, and 2 for each minute after
        // the first within the current ten. n = 1798 stays 1798 (00:00:59:28), while n = 1800
        // becomes 1802, which is 00:01:00:02, so frames 00 and 01 of that minute never appear.
        n += 18 * tens + (rest > 1 ? 2 * ((rest - 2) / 1798) : 0);
    }
    int fps = kFramesPerSecond[rate];
    // Hours wrap at 24.
    int64_t f = n % fps, s = n / fps % 60, m = n / fps / 60 % 60, h = n / fps / 3600 % 24;
    return uint32_t(f | s << 8 | m << 16 | h << 24) | uint32_t(rate) << 29;
}

}  // namespace

int64_t MonotonicUs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool ReadFeed(const std::string& path, std::vector<TimedMessage>* out, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read '" + path + "'";
        return false;
    }
    std::string line;
    int number = 0;
    // The first line is skipped unread as a header, but it still counts in the line numbers of
    // error messages.
    std::getline(in, line);  // the header
    ++number;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty())
            continue;
        std::istringstream fields(line);
        std::string time, port, bytes;
        std::getline(fields, time, '\t');
        std::getline(fields, port, '\t');
        std::getline(fields, bytes);
        TimedMessage m;
        char* end = nullptr;
        long long us = std::strtoll(time.c_str(), &end, 10);
        m.length = uint8_t(ParseHexBytes(bytes, m.bytes, 3));
        // A line is accepted only when its time is a whole non-negative number, at least one byte
        // was parsed (at most three are), the time does not go backwards (equal times are
        // allowed), and the bytes text is at most 8 characters. The first bad line stops reading,
        // and out keeps the lines accepted before it.
        bool ok = !time.empty() && *end == '\0' && us >= 0 && m.length > 0 &&
                  (out->empty() || us >= out->back().us) && bytes.size() <= 8;
        if (!ok) {
            *error = path + " line " + std::to_string(number) + ": not 'microseconds<TAB>port<TAB>bytes'";
            return false;
        }
        m.us = us;
        out->push_back(m);
    }
    return true;
}

std::vector<TimedMessage> MakeClock(double bpm, int32_t spp, double jitterMs, double seconds)
{
    std::vector<TimedMessage> out;
    if (spp >= 0) {
        // Sends a Song Position Pointer with the low 7 bits first: spp 200 gives 0x48 then 0x01.
        // Continue follows at 1 ms; without spp, Start is sent at 1 ms instead.
        out.push_back(Message(0, {0xF2, uint8_t(spp & 0x7F), uint8_t(spp >> 7 & 0x7F)}));
        out.push_back(Message(1000, {0xFB}));
    } else {
        out.push_back(Message(1000, {0xFA}));
    }
    // Uses 24 clocks per quarter note, so 120 bpm gives 60e6 / 2880, about 20833.3 µs between
    // clocks.
    const double interval = 60e6 / (bpm * 24);
    const int64_t end = int64_t(seconds * 1e6);
    uint32_t state = 12345;
    for (int64_t i = 1;; ++i) {
        // The jitter is spread from -jitterMs to +jitterMs in steps of a thousandth of jitterMs.
        // The fixed seed 12345 gives the same sequence in every run.
        double jitter = jitterMs * 1000 * ((NextJitter(&state) % 2001) / 1000.0 - 1.0);
        int64_t us = 1000 + int64_t(std::llround(i * interval + jitter));
        if (us >= end)
            break;
        // Taking the max with the previous time keeps timestamps non-decreasing when jitter would
        // put a clock before the one before it.
        out.push_back(Message(std::max(us, out.back().us), {0xF8}));
    }
    // Stop goes at the end time, or at the last message's time if that is later.
    out.push_back(Message(std::max(end, out.back().us), {0xFC}));
    return out;
}

bool ParseRate(const std::string& text, int* rateCode)
{
    const char* names[] = {"24", "25", "30df", "30"};
    for (int i = 0; i < 4; ++i)
        if (text == names[i]) {
            *rateCode = i;
            return true;
        }
    return false;
}

bool ParseTimeCode(const std::string& text, int rateCode, uint32_t* packed)
{
    int h, m, s, f;
    char tail;
    // The trailing %c must match nothing, so "01:00:00:00x" makes sscanf return 5 and is refused.
    if (std::sscanf(text.c_str(), "%d:%d:%d:%d%c", &h, &m, &s, &f, &tail) != 4)
        return false;
    // Frames are checked against the rate, so 25 fps allows 0 to 24. Drop-frame numbers that are
    // skipped, such as 00:01:00:00 at 30df, are not refused here.
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || f < 0 || f >= kFramesPerSecond[rateCode])
        return false;
    *packed = uint32_t(f | s << 8 | m << 16 | h << 24) | uint32_t(rateCode) << 29;
    return true;
}

std::string FormatTimeCode(uint32_t packed)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u:%02u", packed >> 24 & 0x1F, packed >> 16 & 0x3F,
                  packed >> 8 & 0x3F, packed & 0x1F);
    return text;
}

std::vector<TimedMessage> MakeTimeCode(int rateCode, uint32_t start, double seconds, double dropoutMs)
{
    std::vector<TimedMessage> out;
    // A 30df frame lasts 1001/30000 s, about 33366.7 µs; every other rate uses 1/fps.
    const double frameUs = rateCode == 2 ? 1e6 * 1001 / 30000 : 1e6 / kFramesPerSecond[rateCode];
    // The dropout starts halfway through the run and lasts dropoutMs. Quarter frames inside it are
    // skipped but still counted, so the time code resumes where it would have been.
    const double dropFrom = seconds * 1e6 / 2, dropTo = dropFrom + dropoutMs * 1000;
    int64_t frame = FrameNumber(start);
    uint32_t packed = start;
    // q counts quarter frames, four per frame, so a cycle of eight spans two frames and its time
    // is taken at frame + q / 4.
    for (int64_t q = 0;; ++q) {
        // A cycle of eight carries the time of the frame its first quarter
        // frame starts.
        if (q % 8 == 0)
            packed = FromFrameNumber(frame + q / 4, rateCode);
        double us = q * frameUs / 4;
        if (us >= seconds * 1e6)
            break;
        if (us >= dropFrom && us < dropTo)
            continue;
        int index = int(q % 8);
        // Puts the piece index in the high nibble and that index's nibble of packed in the low
        // one. Piece 0 carries the frames' low nibble, and piece 7 carries the top hour bit
        // together with the rate code.
        out.push_back(
            Message(int64_t(std::llround(us)), {0xF1, uint8_t(index << 4 | (packed >> (4 * index) & 0x0F))}));
    }
    return out;
}

// The thread captures this, so Join must run before the FeedSender is destroyed, since destroying
// a joinable std::thread terminates the program.
void FeedSender::Start(std::vector<TimedMessage> messages, int64_t zeroUs, Send send)
{
    m_thread = std::thread([this, messages = std::move(messages), zeroUs, send = std::move(send)] {
        for (const TimedMessage& m : messages) {
            // m_stop is checked only before each wait, so a stop asked for during a sleep takes
            // effect after that message is sent.
            if (m_stop.load())
                break;
            int64_t due = zeroUs + m.us;
            timespec ts{time_t(due / 1000000), long(due % 1000000) * 1000};
            // clock_nanosleep returns non-zero when a signal interrupts it, and the loop retries
            // the same absolute deadline. A message whose time has already passed is sent at once.
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0)
                ;
            // A failed send is counted, not retried, and playback goes on.
            if (!send(m))
                m_failed.fetch_add(1);
        }
        // m_done is set whether the list ran out or a stop ended it.
        m_done.store(true);
    });
}

void FeedSender::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace kv::tool
