// JACK clients for measuring timing from outside a program, run by hand:
// CLIENT plays a feed (the format kvtool's --capture writes: a header line,
// then microseconds, port and bytes in hexadecimal) on its "out" port at the
// exact frame of each time, and "CLIENT Rec" writes every message arriving
// on its "in" port, stamped with the time of its frame, in the same format.
// Both count from one zero, so the feed and the capture compare line by line
// like kvtool play --feed and --capture on the loopback.
//
//   kvmidi_jackstamp --feed IN.tsv --capture OUT.tsv [--seconds S]
//                    [--name CLIENT] [--lead MS] [--frames] [--self]
//
// With --frames it is a reference player on the frame clock alone: each
// feed time goes out at the zero's frame plus the time's frames at the
// nominal rate, to the nearest, and the capture holds the frame (counted
// from the zero, in 64 bits) and the offset inside its cycle of everything
// that arrived ("frame offset bytes"); the last line on standard output
// gives the server's overruns during the run ("xruns N"). With --self the
// client's "out" is connected to its own "in".
//
// It waits until another client has connected to "out" (to "in" when the
// feed is empty: the program under test opens its ports together), then
// --lead milliseconds more (300), and plays from there. It prints
// "zero<TAB>MONOTONIC_US": the zero's time on CLOCK_MONOTONIC, JACK's clock
// on Linux, so that a script can place other observations (a program's
// output lines) on the same time line.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A message of the feed: its bytes are in Client::feedBytes.
struct Timed {
    int64_t us = 0;
    size_t offset = 0;
    uint32_t length = 0;
};

struct Stamp {
    int64_t us = 0;  // or, with --frames, the frame counted from the zero
    uint32_t offset = 0;
    uint8_t length = 0;
    uint8_t bytes[3] = {};
};

// Two clients, one playing and one recording, so that a program between
// them makes a chain and not a loop: JACK would delay one side of a loop by
// a cycle.
struct Client {
    jack_client_t* client = nullptr;    // plays on "out"
    jack_client_t* recorder = nullptr;  // records on "in"

    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    double rate = 48000;
    std::vector<Timed> feed;
    std::vector<uint8_t> feedBytes;
    // Set once by the main thread before playing starts.
    std::atomic<bool> armed{false};
    std::atomic<int64_t> zeroUs{0};  // on JACK's clock
    bool frames = false;             // --frames: the zero is zeroFrame
    std::atomic<uint32_t> zeroFrame{0};
    std::atomic<int> xruns{0};
    size_t next = 0;  // process thread only
    std::vector<Stamp> stamps;
    std::atomic<size_t> stamped{0};
    std::atomic<size_t> lost{0};

    // This cycle's frames against JACK's clock, as the server's smoothing
    // has them: frames are placed and read by the time they stand for, so
    // that an audio clock a little off its nominal rate does not stretch
    // the time line.
    struct Cycle {
        jack_nframes_t first = 0;
        int64_t firstUs = 0, spanUs = 1;
    };
    static Cycle CycleOf(jack_client_t* client, jack_nframes_t frames)
    {
        Cycle c;
        jack_time_t now = 0, next = 0;
        float period = 0;
        if (jack_get_cycle_times(client, &c.first, &now, &next, &period) != 0) {
            c.first = jack_last_frame_time(client);
            now = jack_frames_to_time(client, c.first);
            next = now + static_cast<jack_time_t>(frames * 1e6 / jack_get_sample_rate(client));
        }
        c.firstUs = static_cast<int64_t>(now);
        c.spanUs = std::max<int64_t>(static_cast<int64_t>(next - now), 1);
        return c;
    }
    static int Play(jack_nframes_t frames, void* arg)
    {
        auto* c = static_cast<Client*>(arg);
        const Cycle cycle = CycleOf(c->client, frames);
        void* outBuffer = jack_port_get_buffer(c->out, frames);
        jack_midi_clear_buffer(outBuffer);
        if (!c->armed.load(std::memory_order_acquire))
            return 0;
        const int64_t zero = c->zeroUs.load(std::memory_order_relaxed);
        const uint32_t zeroFrame = c->zeroFrame.load(std::memory_order_relaxed);
        for (; c->next < c->feed.size(); ++c->next) {
            const Timed& t = c->feed[c->next];
            const double offset = static_cast<double>(zero + t.us - cycle.firstUs) * frames / cycle.spanUs;
            const int64_t frame =
                c->frames ? static_cast<int32_t>(zeroFrame - cycle.first) + std::llround(t.us * c->rate / 1e6)
                          : std::llround(offset);
            if (frame >= static_cast<int64_t>(frames))
                break;
            // A time already past (only at the very start) goes at once.
            // A message the cycle has no room left for (a long system
            // exclusive dump) goes in the next one.
            if (jack_midi_event_write(outBuffer, static_cast<jack_nframes_t>(std::max<int64_t>(frame, 0)),
                                      c->feedBytes.data() + t.offset, t.length) != 0) {
                c->lost.fetch_add(1, std::memory_order_relaxed);
                break;
            }
        }
        return 0;
    }
    static int Record(jack_nframes_t frames, void* arg)
    {
        auto* c = static_cast<Client*>(arg);
        const Cycle cycle = CycleOf(c->recorder, frames);
        void* inBuffer = jack_port_get_buffer(c->in, frames);
        if (!c->armed.load(std::memory_order_acquire))
            return 0;
        const uint32_t count = jack_midi_get_event_count(inBuffer);
        size_t n = c->stamped.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < count && n < c->stamps.size(); ++i) {
            jack_midi_event_t e;
            if (jack_midi_event_get(&e, inBuffer, i) != 0 || e.size == 0 || e.size > 3)
                continue;
            Stamp& s = c->stamps[n++];
            if (c->frames)
                s.us =
                    static_cast<int32_t>(cycle.first + e.time - c->zeroFrame.load(std::memory_order_relaxed));
            else
                s.us = cycle.firstUs + std::llround(static_cast<double>(e.time) * cycle.spanUs / frames) -
                       c->zeroUs.load(std::memory_order_relaxed);
            s.offset = e.time;
            s.length = static_cast<uint8_t>(e.size);
            std::memcpy(s.bytes, e.buffer, e.size);
        }
        c->stamped.store(n, std::memory_order_release);
        return 0;
    }
    static int Xrun(void* arg)
    {
        static_cast<Client*>(arg)->xruns.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
};

bool ReadFeed(const char* path, Client* c)
{
    FILE* f = std::fopen(path, "r");
    if (f == nullptr)
        return false;
    char* line = nullptr;
    size_t size = 0;
    bool header = true;
    while (getline(&line, &size, f) > 0) {
        if (header) {
            header = false;
            continue;
        }
        Timed t;
        char* p = line;
        t.us = std::strtoll(p, &p, 10);
        std::strtol(p, &p, 10);  // the port: there is one
        t.offset = c->feedBytes.size();
        for (;;) {
            char* end = nullptr;
            const unsigned long b = std::strtoul(p, &end, 16);
            if (end == p)
                break;
            c->feedBytes.push_back(static_cast<uint8_t>(b));
            p = end;
        }
        t.length = static_cast<uint32_t>(c->feedBytes.size() - t.offset);
        if (t.length > 0)
            c->feed.push_back(t);
    }
    std::free(line);
    std::fclose(f);
    return true;
}

int64_t MonotonicUs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* feedPath = nullptr;
    const char* capturePath = nullptr;
    const char* name = "KV Stamp";
    double seconds = 10;
    int leadMs = 300;
    bool frames = false;
    bool self = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--frames" || a == "--self") {
            (a == "--frames" ? frames : self) = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (a == "--feed")
            feedPath = argv[i + 1];
        else if (a == "--capture")
            capturePath = argv[i + 1];
        else if (a == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (a == "--name")
            name = argv[i + 1];
        else if (a == "--lead")
            leadMs = std::atoi(argv[i + 1]);
    }
    if (feedPath == nullptr || capturePath == nullptr) {
        std::fprintf(stderr,
                     "usage: kvmidi_jackstamp --feed IN.tsv --capture OUT.tsv [--seconds S] [--name CLIENT] "
                     "[--lead MS] [--frames] [--self]\n");
        return 2;
    }
    Client c;
    c.frames = frames;
    if (!ReadFeed(feedPath, &c)) {
        std::fprintf(stderr, "kvmidi_jackstamp: cannot read %s\n", feedPath);
        return 1;
    }
    c.stamps.resize(1 << 20);
    c.client = jack_client_open(name, JackNoStartServer, nullptr);
    c.recorder = jack_client_open((std::string(name) + " Rec").c_str(), JackNoStartServer, nullptr);
    if (c.client == nullptr || c.recorder == nullptr) {
        std::fprintf(stderr, "kvmidi_jackstamp: no JACK server\n");
        return 1;
    }
    c.rate = jack_get_sample_rate(c.client);
    c.out = jack_port_register(c.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    c.in = jack_port_register(c.recorder, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (c.out == nullptr || c.in == nullptr || jack_set_process_callback(c.client, &Client::Play, &c) != 0 ||
        jack_set_process_callback(c.recorder, &Client::Record, &c) != 0 ||
        jack_set_xrun_callback(c.recorder, &Client::Xrun, &c) != 0 || jack_activate(c.client) != 0 ||
        jack_activate(c.recorder) != 0) {
        std::fprintf(stderr, "kvmidi_jackstamp: ports refused\n");
        return 1;
    }
    if (self && jack_connect(c.client, jack_port_name(c.out), jack_port_name(c.in)) != 0) {
        std::fprintf(stderr, "kvmidi_jackstamp: cannot connect out to in\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // With nothing to play only the "in" port needs a peer.
    // The program under test opens the port it reads our feed from (or,
    // with nothing to play, the one it plays into) and the other with it.
    auto connected = [&] { return jack_port_connected(c.feed.empty() ? c.in : c.out) != 0; };
    for (int i = 0; i < 3000 && !connected(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!connected()) {
        std::fprintf(stderr, "kvmidi_jackstamp: nobody connected in 30 s\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(leadMs));
    // The zero a few cycles ahead, so that the first times fall on their
    // frames.
    const int64_t zero = static_cast<int64_t>(jack_get_time()) +
                         4 * static_cast<int64_t>(jack_get_buffer_size(c.client) * 1e6 / c.rate);
    c.zeroUs.store(zero, std::memory_order_relaxed);
    c.zeroFrame.store(jack_frame_time(c.client) + 4 * jack_get_buffer_size(c.client),
                      std::memory_order_relaxed);
    const int xrunsBefore = c.xruns.load();
    // jack_get_time() is CLOCK_MONOTONIC's microseconds with JACK 2 on Linux;
    // the difference is measured all the same.
    const int64_t zeroMonotonic = zero + MonotonicUs() - static_cast<int64_t>(jack_get_time());
    c.armed.store(true, std::memory_order_release);
    std::printf("zero\t%lld\n", static_cast<long long>(zeroMonotonic));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
    jack_deactivate(c.client);
    jack_deactivate(c.recorder);
    FILE* out = std::fopen(capturePath, "w");
    if (out == nullptr)
        return 1;
    std::fprintf(out, frames ? "frame\toffset\tbytes\n" : "usec\tport\tbytes\n");
    const size_t n = c.stamped.load(std::memory_order_acquire);
    for (size_t i = 0; i < n; ++i) {
        const Stamp& s = c.stamps[i];
        std::fprintf(out, "%lld\t%u\t", static_cast<long long>(s.us), frames ? s.offset : 0u);
        for (int b = 0; b < s.length; ++b)
            std::fprintf(out, b == 0 ? "%02X" : " %02X", s.bytes[b]);
        std::fprintf(out, "\n");
    }
    std::fclose(out);
    jack_client_close(c.client);
    jack_client_close(c.recorder);
    std::printf("xruns\t%d\n", c.xruns.load() - xrunsBefore);
    if (c.lost.load() != 0)
        std::fprintf(stderr, "kvmidi_jackstamp: %zu times a cycle had no room for the next message\n",
                     c.lost.load());
    return 0;
}
