/*
 * Measurement helpers for the benchmark: a summary of a sample, a request for real-time
 * scheduling, per-thread CPU load read from /proc/self/task, and a thread that measures how late
 * one-millisecond sleeps wake. SnapshotThreads is taken before and after a run, and LoadBetween
 * turns the pair into percentages. WakeFloor is started, left sampling during the measurement, and
 * stopped, which joins its thread.
 */
#include "engine/bench/recbench_measure.h"

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/clock.h"

namespace kv::engine::bench {

namespace {

std::string ReadLine(const std::string& path)
{
    // Reads only the first line, at most 255 characters, with trailing newlines and spaces
    // stripped; an unreadable file gives an empty string.
    std::string text;
    if (FILE* f = fopen(path.c_str(), "r")) {
        char buffer[256];
        if (fgets(buffer, sizeof buffer, f))
            text = buffer;
        fclose(f);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

Spread Summarise(const std::vector<double>& values)
{
    Spread s;
    s.count = values.size();
    // An empty sample gives count 0 and leaves the other fields at Spread's defaults.
    if (values.empty())
        return s;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // The median uses signed values and, for an even count, takes the upper middle one.
    s.median = sorted[sorted.size() / 2];
    std::vector<double> sizes(values.size());
    std::transform(values.begin(), values.end(), sizes.begin(), [](double v) { return std::fabs(v); });
    std::sort(sizes.begin(), sizes.end());
    // p99 and max are of absolute sizes. For 10 values, the ceiling of 9.9 is 10, and minus one
    // gives index 9, the largest; the min keeps the index in range.
    s.p99 = sizes[std::min(sizes.size() - 1, static_cast<size_t>(std::ceil(0.99 * sizes.size())) - 1)];
    s.max = sizes.back();
    return s;
}

bool AskRealTime()
{
    sched_param param{};
    // Priority 40, or the FIFO minimum if that is higher.
    param.sched_priority = std::max(sched_get_priority_min(SCHED_FIFO), 40);
    bool granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    // A timer slack of 1 ns limits how far the kernel may defer this thread's timed wake-ups. It
    // is set even if FIFO was refused, and the result reports only FIFO.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    return granted;
}

pid_t NameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
    // Returns the kernel thread id, which is the name of this thread's entry under
    // /proc/self/task.
    return gettid();
}

std::set<pid_t> ThreadIds()
{
    std::set<pid_t> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ids.insert(static_cast<pid_t>(atoi(entry->d_name)));
        closedir(dir);
    }
    return ids;
}

ThreadTimes SnapshotThreads()
{
    ThreadTimes t;
    t.wallUs = SteadyClock().NowUs();
    for (pid_t tid : ThreadIds()) {
        const std::string base = "/proc/self/task/" + std::to_string(tid);
        ThreadTimes::Thread thread;
        thread.name = ReadLine(base + "/comm");
        // The first field is the time spent on a CPU, in nanoseconds.
        thread.cpuNs = strtoull(ReadLine(base + "/schedstat").c_str(), nullptr, 10);
        t.threads[tid] = thread;
    }
    return t;
}

std::vector<ThreadLoad> LoadBetween(const ThreadTimes& before, const ThreadTimes& after)
{
    std::vector<ThreadLoad> out;
    // Wall time in ns, at least 1, so an empty interval cannot divide by zero.
    const double wallNs = std::max<double>(1.0, 1000.0 * static_cast<double>(after.wallUs - before.wallUs));
    for (const auto& [tid, thread] : after.threads) {
        auto old = before.threads.find(tid);
        const uint64_t start = old == before.threads.end() ? 0 : old->second.cpuNs;
        // Percent of one CPU: 5 ms of CPU over 100 ms of wall time gives 5. Threads new since the
        // first snapshot count from 0, and threads gone by the second are left out.
        out.push_back({tid, thread.name, 100.0 * static_cast<double>(thread.cpuNs - start) / wallNs});
    }
    return out;
}

void WakeFloor::Start()
{
    m_quit.store(false, std::memory_order_release);
    m_lateness.clear();
    // Ten minutes of wake-ups: no allocation while measuring.
    m_lateness.reserve(600 * 1000);
    m_thread = std::thread([this] { Run(); });
}

void WakeFloor::Stop()
{
    m_quit.store(true, std::memory_order_release);
    if (m_thread.joinable())
        m_thread.join();
}

void WakeFloor::Run()
{
    m_tid.store(NameThisThread("kv-floor"), std::memory_order_release);
    m_realTime = AskRealTime();
    SteadyClock clock;
    // Ends on Stop's flag or when the reserved space is full.
    while (!m_quit.load(std::memory_order_acquire) && m_lateness.size() < m_lateness.capacity()) {
        const int64_t deadline = clock.NowUs() + 1000;
        // The deadline is absolute, 1 ms ahead; for example, 5001234 µs becomes 5 s and 1234000
        // ns.
        timespec until{static_cast<time_t>(deadline / 1000000), static_cast<long>(deadline % 1000000) * 1000};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        // Lateness in µs: the wake time minus the deadline.
        m_lateness.push_back(static_cast<double>(clock.NowUs() - deadline));
    }
}

}  // namespace kv::engine::bench
