#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/waveoutput.h"

namespace kv {

struct Song;

// The waves of the song as they play: each wave's state, the wave waiting
// for a busy output and the restart of a wave that cut another off. The
// outputs report finished sounds from any thread; the reports wait in a
// queue until the window thread takes them (Poll). Playback trouble never
// stops anything: it is reported through the status callback (the status
// bar's message line) and the wave is skipped.
class WavePlayer : public WaveDoneSink {
public:
    enum State : int32_t { kClosed = 0, kPrepared = 1, kPlaying = 2, kUnplayable = 3 };

    // status receives a message number and its text (number 0: a device's
    // own error text). cutOff is read at each PlayWave.
    WavePlayer(const Song& song, const bool& cutOff, std::function<void(int, const std::string&)> status);
    ~WavePlayer() override;
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // The output waves open on; null plays nothing (every preparation fails).
    // Only while every wave is closed.
    void SetDevice(WaveOutputDevice* device) { m_device = device; }
    WaveOutputDevice* Device() const { return m_device; }
    // Called from an output's thread after a report is queued; it must only
    // ask the window thread to call Poll.
    void SetWake(std::function<void()> wake) { m_wake = std::move(wake); }

    // Opens an output for wave n, paused with its sound queued (state 1);
    // a busy output makes n the pending wave.
    void PrepareWave(int32_t n);
    // Starts a prepared wave, discards it (not started or muted), or, when n
    // was not prepared, cuts the playing wave off for the pending one.
    void PlayWave(int32_t n, bool started, bool muted);
    // Closes wave n after its sound ended and prepares (and, after a cut,
    // plays) the pending wave.
    void WaveDone(int32_t n);
    // The end of a run: every wave stopped and closed, none pending.
    void StopAllWaves();
    // The window thread's turn: the device's own timekeeping, then every
    // queued report.
    void Poll();

    int32_t State(int32_t n) const;
    int32_t Pending() const { return m_pending; }
    bool RestartRequested() const { return m_restart; }

    // WaveDoneSink: any thread.
    void WaveFinished(int32_t wave) override;

private:
    // An open wave plays from the slot's own copy of its samples, declared
    // before the stream so that it outlives it: the song's wave may be
    // replaced, or dropped by a save's compaction, while it sounds.
    struct Slot {
        int32_t state = kClosed;
        std::vector<uint8_t> samples;
        std::unique_ptr<WaveStream> stream;
    };
    Slot* At(int32_t n);
    void Report(int number);
    void ReportText(const std::string& text);
    void TakeReports();
    void Close(Slot& s);

    const Song& m_song;
    const bool& m_cutOff;
    std::function<void(int, const std::string&)> m_status;
    std::function<void()> m_wake;
    WaveOutputDevice* m_device = nullptr;
    std::vector<Slot> m_slots;  // grows with the wave table
    int32_t m_pending = -1;
    bool m_restart = false;
    bool m_restartStarted = false;
    bool m_restartMuted = false;

    std::mutex m_reportLock;  // guards m_reports: outputs' threads add, the window thread takes
    std::vector<int32_t> m_reports;
};

}  // namespace kv
