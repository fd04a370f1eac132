#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kv::engine::bench {

// A spread of signed differences in microseconds: the median keeps its
// sign (early or late), the 99th percentile and the maximum are of the size.
struct Spread {
    size_t count = 0;
    double median = 0;
    double p99 = 0;
    double max = 0;
};
Spread Summarise(const std::vector<double>& values);

// Asks for the scheduling the engine's own timer thread asks for (FIFO,
// timer slack of 1 us) on the calling thread; true when it was granted.
bool AskRealTime();

// The calling thread's id and a name shown in the thread report.
pid_t NameThisThread(const char* name);

// CPU time of every thread of this process, from the kernel's schedstat.
struct ThreadTimes {
    struct Thread {
        std::string name;
        uint64_t cpuNs = 0;
    };
    std::map<pid_t, Thread> threads;
    int64_t wallUs = 0;
};
ThreadTimes SnapshotThreads();
std::set<pid_t> ThreadIds();

// The CPU each thread used between two snapshots, as % of one core.
struct ThreadLoad {
    pid_t tid;
    std::string name;
    double percent;
};
std::vector<ThreadLoad> LoadBetween(const ThreadTimes& before, const ThreadTimes& after);

// The floor under every timing figure: a thread that sleeps 1 ms again and
// again and notes how late it wakes.
class WakeFloor {
public:
    ~WakeFloor() { Stop(); }
    void Start();
    void Stop();
    const std::vector<double>& LatenessUs() const { return m_lateness; }
    bool RealTime() const { return m_realTime; }
    pid_t Tid() const { return m_tid.load(std::memory_order_acquire); }

private:
    void Run();
    std::atomic<bool> m_quit{false};
    std::atomic<pid_t> m_tid{0};
    bool m_realTime = false;
    std::vector<double> m_lateness;
    std::thread m_thread;
};

}  // namespace kv::engine::bench
