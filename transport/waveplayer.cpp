/*
 * Tracks each wave's output through a per-wave slot that moves between closed, prepared, playing
 * and unplayable. PrepareWave opens a paused output from a copy of the wave's samples, PlayWave
 * resumes or discards it, and WaveDone closes a finished one and opens the wave that waited for a
 * busy output; after a cut-off it also plays that wave with the saved started and muted flags.
 * Outputs queue finished wave numbers under m_reportLock from their own threads and call the wake
 * callback; Poll and StopAllWaves drain the queue on the calling thread.
 */
#include "transport/waveplayer.h"

#include "song/song.h"
#include "strings/stringtable.h"

namespace kv {

WavePlayer::WavePlayer(const Song& song, const bool& cutOff,
                       std::function<void(int, const std::string&)> status)
    : m_song(song), m_cutOff(cutOff), m_status(std::move(status))
{
}

WavePlayer::~WavePlayer()
{
    StopAllWaves();
}

WavePlayer::Slot* WavePlayer::At(int32_t n)
{
    // Only numbers inside the song's wave table get a slot, and slots grow on demand: with five
    // waves and no slots yet, n 3 grows the vector to four.
    if (n < 0 || n >= m_song.waves.Count())
        return nullptr;
    if (size_t(n) >= m_slots.size())
        m_slots.resize(size_t(n) + 1);
    return &m_slots[size_t(n)];
}

int32_t WavePlayer::State(int32_t n) const
{
    // Reading never grows the slots; a number without a slot reads as closed.
    return n >= 0 && size_t(n) < m_slots.size() ? m_slots[size_t(n)].state : kClosed;
}

void WavePlayer::Report(int number)
{
    if (m_status)
        m_status(number, FormatString(number).text);
}

void WavePlayer::ReportText(const std::string& text)
{
    if (m_status)
        m_status(0, text);
}

void WavePlayer::PrepareWave(int32_t n)
{
    Slot* s = At(n);
    if (!s)
        return;
    // Only a closed or unplayable slot is opened; the samples are copied into the slot before Open
    // so the stream plays from that copy.
    if (s->state == kClosed || s->state == kUnplayable) {
        const WaveEntry& w = m_song.waves.waves[size_t(n)];
        s->samples = w.samples;
        const WaveOpen result =
            m_device ? m_device->Open(w.format, s->samples, n, *this, s->stream) : WaveOpen::Failed;
        // Any result but Opened drops the copy again.
        if (result != WaveOpen::Opened)
            s->samples = {};
        switch (result) {
            case WaveOpen::Opened:
                s->state = kPrepared;
                return;
            // A bad format marks the wave unplayable, which PlayWave skips until a later
            // preparation opens it; out of memory and other failures leave the state as it was.
            case WaveOpen::BadFormat:
                Report(369);
                s->state = kUnplayable;
                return;
            case WaveOpen::NoMemory:
                Report(367);
                return;
            case WaveOpen::Failed:
                ReportText(m_device ? m_device->ErrorText() : std::string("no wave output"));
                return;
            case WaveOpen::Busy:
                break;
        }
    }
    // Prepared or playing already, or the output busy: the wave waits for
    // the next one to close, and only one wave can wait.
    if (m_pending >= 0)
        Report(368);
    m_pending = n;
}

void WavePlayer::PlayWave(int32_t n, bool started, bool muted)
{
    Slot* s = At(n);
    if (!s || s->state == kUnplayable)
        return;
    if (s->state == kPrepared) {
        // A prepared wave plays only when the run has started and it is not muted; a failed Resume
        // is reported and the wave is discarded like a muted one.
        if (started && !muted) {
            if (s->stream->Resume()) {
                s->state = kPlaying;
                return;
            }
            ReportText(s->stream->ErrorText());
        }
        // Discarded unplayed: the reset's done report closes it.
        s->stream->Reset();
        return;
    }
    // Without cut-off an unprepared wave is dropped, and if it was pending it stops waiting.
    if (!m_cutOff) {
        if (n == m_pending)
            m_pending = -1;
        Report(368);
        return;
    }
    // Only the pending wave may cut another off.
    if (n != m_pending) {
        Report(368);
        return;
    }
    Slot* playing = nullptr;
    for (Slot& other : m_slots)
        if (other.state == kPlaying) {
            playing = &other;
            break;
        }
    if (!playing) {
        m_pending = -1;
        Report(368);
        return;
    }
    // The playing wave is cut off; its done report prepares and plays n.
    m_restart = true;
    m_restartStarted = started;
    m_restartMuted = muted;
    // True means a done report will follow and carry out the restart; false undoes the restart and
    // drops the pending wave.
    if (playing->stream->Reset()) {
        Report(372);
        return;
    }
    m_restart = false;
    m_pending = -1;
    Report(368);
}

void WavePlayer::Close(Slot& s)
{
    // The stream goes before the samples it plays from.
    s.stream.reset();
    s.samples = {};
    s.state = kClosed;
}

void WavePlayer::WaveDone(int32_t n)
{
    if (n < 0 || size_t(n) >= m_slots.size())
        return;
    Slot& s = m_slots[size_t(n)];
    // A report for a wave already closed, or never opened, is ignored, so a report arriving after
    // StopAllWaves does nothing.
    if (s.state != kPrepared && s.state != kPlaying)
        return;
    Close(s);
    if (m_pending < 0)
        return;
    const int32_t next = m_pending;
    // Pending is cleared before PrepareWave so that a busy output can make the wave pending
    // afresh.
    m_pending = -1;
    PrepareWave(next);
    if (m_restart)
        PlayWave(next, m_restartStarted, m_restartMuted);
    // Cleared after PlayWave has read the flags, so a restart runs once.
    m_restart = false;
}

void WavePlayer::StopAllWaves()
{
    // A wave waiting for an output would be opened by the done reports
    // below; at the end of a run nothing more may start.
    m_pending = -1;
    m_restart = false;
    for (Slot& s : m_slots)
        if (s.state == kPrepared || s.state == kPlaying)
            s.stream->Reset();
    // Reports queued so far are handled while nothing is pending, so each only closes its wave.
    TakeReports();
    // An output that never reported is closed all the same, and a report it
    // sends later finds its wave closed.
    for (Slot& s : m_slots)
        if (s.state == kPrepared || s.state == kPlaying)
            Close(s);
    std::lock_guard lock(m_reportLock);
    m_reports.clear();
}

void WavePlayer::Poll()
{
    if (m_device)
        m_device->Poll();
    TakeReports();
}

void WavePlayer::TakeReports()
{
    for (;;) {
        // Each round swaps the queue out under the lock and handles it unlocked, so outputs can
        // queue while WaveDone runs; rounds repeat until a swap finds the queue empty.
        std::vector<int32_t> reports;
        {
            std::lock_guard lock(m_reportLock);
            reports.swap(m_reports);
        }
        if (reports.empty())
            return;
        for (int32_t n : reports)
            WaveDone(n);
    }
}

void WavePlayer::WaveFinished(int32_t wave)
{
    {
        std::lock_guard lock(m_reportLock);
        m_reports.push_back(wave);
    }
    // The wake runs after the lock is released.
    if (m_wake)
        m_wake();
}

}  // namespace kv
