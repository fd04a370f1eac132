/*
 * Runs the benchmark's JACK side: a private jackd on the dummy driver and jack_midi_dump as child
 * processes, plus an in-process client that plays messages at scheduled frames. The expected order
 * is PrivateJackd::Start, then JackSender::Open, which retries until the server answers, then
 * MidiDump::Start, WaitForPort and ConnectPorts, then Play. MidiDump::Stop must come before Read
 * so that the dump's output is complete. The sender logs each message's frame and JACK time, and
 * CompareClocks together with EngineTimeOf turn those JACK times into engine times.
 */
#include "engine/bench/recbench_jack.h"

#include <fcntl.h>
#include <jack/midiport.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/clock.h"
#include "engine/devices/rtmidibackend.h"

namespace kv::engine::bench {

namespace {

constexpr const char* kJackd = "/usr/bin/jackd";
constexpr const char* kMidiDump = "/usr/bin/jack_midi_dump";

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Ends a child process: politely first, then for good.
void EndChild(pid_t pid, int signal)
{
    // Sends the given signal first, then polls up to 100 times 50 ms apart, about five seconds,
    // before SIGKILL; the final blocking waitpid reaps the child either way.
    kill(pid, signal);
    int status;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        Pause(50);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// Bytes of a message by its status byte; 0 for system exclusive, which runs
// to its F7.
size_t LengthOf(uint8_t status)
{
    // For example, 0x90 gives 3, 0xC5 gives 2, 0xF8 gives 1, and 0xF2 falls through to 3.
    if (status == 0xF0)
        return 0;
    if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 || status == 0xF1 || status == 0xF3)
        return 2;
    if (status >= 0xF4)
        return 1;
    return 3;
}

}  // namespace

bool PrivateJackd::Start(const std::string& name, bool realTime)
{
    if (access(kJackd, X_OK) != 0)
        return false;
    // Set in this process before the fork, so this process's own clients and any child forked
    // later, such as the dump, inherit the server name.
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    m_pid = fork();
    if (m_pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        // Only the child's output goes to /dev/null.
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string rate = std::to_string(kJackRate), period = std::to_string(kJackPeriod);
        // The leading -r is jackd's no-realtime switch; the -r after -d dummy is the dummy
        // driver's sample rate.
        if (realTime)
            execl(kJackd, "jackd", "-n", name.c_str(), "-d", "dummy", "-r", rate.c_str(), "-p",
                  period.c_str(), static_cast<char*>(nullptr));
        else
            execl(kJackd, "jackd", "-r", "-n", name.c_str(), "-d", "dummy", "-r", rate.c_str(), "-p",
                  period.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit skips the exit handlers and stdio buffers the child
        // inherited from the parent.
        _exit(127);
    }
    // fork returns -1 on failure; a child whose exec fails still counts as started here.
    return m_pid > 0;
}

void PrivateJackd::Stop()
{
    if (m_pid > 0)
        EndChild(m_pid, SIGTERM);
    m_pid = 0;
}

bool JackSender::Open()
{
    // A loaded machine can take seconds to bring a server up; until its
    // socket exists a client would only print why it cannot connect.
    for (int i = 0; i < 300 && m_client == nullptr; ++i) {
        // JackNoStartServer keeps the open from launching a server of its own; the loop makes up
        // to 300 tries 50 ms apart, about fifteen seconds.
        if (JackServerRunning())
            m_client = jack_client_open(kClientName, JackNoStartServer, nullptr);
        if (m_client == nullptr)
            Pause(50);
    }
    if (m_client == nullptr)
        return false;
    m_out = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // The port and the process callback are both set before jack_activate, as JACK requires for
    // the callback.
    jack_set_process_callback(m_client, &JackSender::Process, this);
    // If the port or the activation fails, the client stays open until Close.
    return m_out != nullptr && jack_activate(m_client) == 0;
}

void JackSender::Close()
{
    if (m_client) {
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
    m_client = nullptr;
}

void JackSender::Play(const std::vector<Message>& messages, uint32_t framesApart)
{
    m_messages = &messages;
    m_framesApart = framesApart;
    // The log is sized and the schedule set before the total is published, because Process starts
    // writing log entries as soon as it sees a nonzero total.
    m_log.assign(messages.size(), SentFrame{});
    // release: the process callback that reads the total sees the rest.
    m_total.store(messages.size(), std::memory_order_release);
}

int JackSender::Process(jack_nframes_t frames, void* arg)
{
    auto* s = static_cast<JackSender*>(arg);
    // fetch_add returns 0 on the first cycle only, so the scheduling policy is read once, on
    // JACK's process thread.
    if (s->m_cycles.fetch_add(1, std::memory_order_acq_rel) == 0) {
        const int policy = sched_getscheduler(0);
        s->m_realTime.store(policy == SCHED_FIFO || policy == SCHED_RR, std::memory_order_release);
    }
    void* out = jack_port_get_buffer(s->m_out, frames);
    // The port buffer is cleared every cycle, including cycles with nothing to play.
    jack_midi_clear_buffer(out);
    const size_t total = s->m_total.load(std::memory_order_acquire);
    size_t next = s->m_played.load(std::memory_order_relaxed);
    if (next >= total)
        return 0;
    // This is the frame at which the cycle starts; the first cycle that has messages fixes the
    // start of the schedule.
    const uint64_t first = jack_last_frame_time(s->m_client);
    if (!s->m_started) {
        s->m_started = true;
        s->m_startFrame = first;
    }
    for (; next < total; ++next) {
        // Message n goes at the start frame plus n times framesApart. With start 1000, messages
        // 100 apart and 256-frame cycles, the cycle from 1000 writes messages 0, 1 and 2 at
        // offsets 0, 100 and 200; message 3, at 1300, waits for the next cycle and lands at offset
        // 44.
        const uint64_t frame = s->m_startFrame + next * s->m_framesApart;
        if (frame >= first + frames)
            break;
        const Message& m = (*s->m_messages)[next];
        if (jack_midi_event_write(out, static_cast<jack_nframes_t>(frame - first), m.bytes, m.length) != 0)
            s->m_writeFailures.fetch_add(1, std::memory_order_relaxed);
        // The frame is logged even if the write failed, with its time taken from
        // jack_frames_to_time.
        s->m_log[next] = {frame, static_cast<int64_t>(
                                     jack_frames_to_time(s->m_client, static_cast<jack_nframes_t>(frame)))};
    }
    // Release: a reader that sees the played count also sees the log entries written for it.
    s->m_played.store(next, std::memory_order_release);
    return 0;
}

JackSender::ClockPair JackSender::CompareClocks(const Clock& clock) const
{
    // The JACK reading between the two closest engine readings wins.
    int64_t best = INT64_MAX;
    ClockPair pair;
    // Makes 200 tries and keeps the narrowest bracket, whose midpoint lies closest to the JACK
    // reading. For example, before 1000, JACK 400 and after 1004 give an offset of 1002 minus 400,
    // which is 602.
    for (int i = 0; i < 200; ++i) {
        const int64_t before = clock.NowUs();
        const int64_t jack = static_cast<int64_t>(jack_get_time());
        const int64_t after = clock.NowUs();
        if (after - before < best) {
            best = after - before;
            pair = {jack, (before + after) / 2 - jack};
        }
    }
    return pair;
}

int64_t EngineTimeOf(int64_t jackUs, const JackSender::ClockPair& first, const JackSender::ClockPair& last)
{
    // The offset is interpolated linearly in JACK time. For example, first {0, 100} and last
    // {1000, 110} give jackUs 500 an offset of 105, so the result is 605. With no span the first
    // offset is used, and times outside the pair are extrapolated.
    const double span = static_cast<double>(last.jackUs - first.jackUs);
    const double along = span > 0 ? static_cast<double>(jackUs - first.jackUs) / span : 0;
    const double offset = static_cast<double>(first.engineMinusJackUs) +
                          along * static_cast<double>(last.engineMinusJackUs - first.engineMinusJackUs);
    return jackUs + std::llround(offset);
}

bool MidiDump::Installed()
{
    return access(kMidiDump, X_OK) == 0;
}

bool MidiDump::Start(const std::string& outPath, const std::string& errorPath)
{
    m_outPath = outPath;
    m_errorPath = errorPath;
    m_pid = fork();
    if (m_pid == 0) {
        // The files are opened in the child, truncated, and become its standard output and error.
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(error, 2);
        // -a: each message with its frame counted from the dump's start.
        execl(kMidiDump, "jack_midi_dump", "-a", kClientName, static_cast<char*>(nullptr));
        _exit(127);
    }
    return m_pid > 0;
}

void MidiDump::Stop()
{
    // It flushes what it printed when interrupted.
    if (m_pid > 0)
        EndChild(m_pid, SIGINT);
    m_pid = 0;
}

std::vector<MidiDump::Line> MidiDump::Read() const
{
    // Lines read "  123456: 90 3c 40 note on ...": the frame, the bytes in
    // hexadecimal, then a description, which the status byte's length
    // leaves out.
    std::vector<Line> lines;
    FILE* f = fopen(m_outPath.c_str(), "r");
    if (f == nullptr)
        return lines;
    char text[1024];
    while (fgets(text, sizeof text, f)) {
        char* p = text;
        Line line;
        // strtoull skips the leading spaces; a line without a colon after the number, such as a
        // heading, is skipped.
        line.frame = strtoull(p, &p, 10);
        if (*p != ':')
            continue;
        ++p;
        size_t length = 0;
        for (;;) {
            char* end;
            unsigned long byte = strtoul(p, &end, 16);
            // Parsing stops at anything that is not a single hex byte.
            if (end == p || byte > 0xFF)
                break;
            p = end;
            line.bytes.push_back(static_cast<uint8_t>(byte));
            if (line.bytes.size() == 1)
                length = LengthOf(line.bytes[0]);
            // Stops after the status byte's length, or at F7 for system exclusive, so description
            // words that happen to be hex, such as fa, are not taken as bytes.
            if (length != 0 ? line.bytes.size() == length : byte == 0xF7)
                break;
        }
        // Lines with no bytes are dropped.
        if (!line.bytes.empty())
            lines.push_back(std::move(line));
    }
    fclose(f);
    return lines;
}

size_t MidiDump::ErrorLines() const
{
    size_t n = 0;
    if (FILE* f = fopen(m_errorPath.c_str(), "r")) {
        char text[1024];
        while (fgets(text, sizeof text, f))
            n += strncmp(text, "Error", 5) == 0;
        fclose(f);
    }
    return n;
}

bool WaitForPort(jack_client_t* client, const std::string& name)
{
    // Up to 200 tries 25 ms apart, about five seconds.
    for (int i = 0; i < 200; ++i) {
        if (jack_port_by_name(client, name.c_str()) != nullptr)
            return true;
        Pause(25);
    }
    return false;
}

bool ConnectPorts(jack_client_t* client, const std::string& from, const std::string& to)
{
    // A client registers its ports before it activates, and its ports
    // cannot be connected in between.
    for (int i = 0; i < 200; ++i) {
        // Retried on any failure for about five seconds, so a connect that keeps failing for
        // another reason also ends in false.
        if (jack_connect(client, from.c_str(), to.c_str()) == 0)
            return true;
        Pause(25);
    }
    return false;
}

}  // namespace kv::engine::bench
