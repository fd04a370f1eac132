/*
 * Renders a song to an audio file by driving a ProgramTransport against the built-in synthesiser,
 * with the engine on simulated time. After setup, the loop advances the engine clock to each
 * 64-frame block's first sample, wakes the transport, then renders and writes the block. It leaves
 * out the count-in lead and ends the file tailFrames after the transport stops. Progress is
 * reported every 256 blocks. Every return after RenderStart stops the renderer, and the writer's
 * destructor removes any temporary file left behind.
 */
#include "render/songrender.h"

#include <algorithm>
#include <cmath>

#include "platform/messages.h"
#include "render/audiofile.h"
#include "settings/settings.h"
#include "song/song.h"
#include "song/timemaps.h"
#include "transport/programtransport.h"

namespace kv {

namespace {

// The synthesiser's own block: events land on its boundaries.
constexpr int32_t kBlockFrames = 64;
// Progress is told every this many blocks (a third of a second of audio at
// 48 kHz, a few milliseconds of work).
constexpr int32_t kProgressBlocks = 256;
// The share of the progress bar the run takes; the tail has the rest.
constexpr double kRunShare = 0.95;

}  // namespace

RenderResult RenderSong(Song& song, Messages& messages, const RenderRequest& request,
                        const RenderProgress& progress)
{
    RenderResult result;
    if (request.to >= 0 && request.to <= request.from) {
        messages.ShowInfo(401);
        return result;
    }
    Settings settings;
    // The settings' configuration is built from the built-in synthesiser's device key alone.
    settings.config = "D0," + std::to_string(uint32_t(DeviceKeyOf(kBuiltInSynthName)));
    PositionHost host;
    ProgramTransport transport(messages, settings, song, host);
    if (!transport.Engine().EnsureLoaded())
        return result;
    const MidiLibrary& lib = *transport.Engine().Lib();
    // All five entry points are needed; an engine that lacks any of them cannot render.
    if (!lib.RenderStart || !lib.RenderFrames || !lib.RenderStop || !lib.SimulateTime || !lib.AdvanceTime) {
        messages.ShowInfoText("This MIDI engine cannot render a song.");
        return result;
    }
    if (!lib.RenderStart(request.soundFont.c_str(), request.sampleRate)) {
        messages.ShowInfo(400, request.soundFont);
        return result;
    }
    lib.SimulateTime(1);
    if (!transport.Setup().Configure(settings) || transport.Engine().OutputCount() == 0) {
        lib.RenderStop();
        return result;
    }
    AudioFileWriter writer;
    if (!writer.Open(request.out, request.sampleRate, request.bits)) {
        messages.ShowInfo(221, request.out);
        lib.RenderStop();
        return result;
    }
    transport.ConnectAtStartUp();
    host.SetPosition(std::max(request.from, 0));
    transport.OnCommand(kCmdPlay);
    if (!transport.IsPlaying()) {
        // The transport has said why.
        lib.RenderStop();
        return result;
    }

    // Every run starts with a short lead (the count-in) before its start;
    // the file starts at the start itself.
    const uint32_t usPerQuarter =
        song.tempoMap.entries.empty()
            ? 500000u
            : song.tempoMap.entries[size_t(FindTempo(song.tempoMap, request.from))].usPerQuarter;
    // The count-in's length in frames, at the tempo in force at from. For example, 384 ticks at
    // timebase 96, 500000 µs a quarter and 48000 Hz give 96000 frames.
    const int64_t leadFrames = std::llround(double(transport.Core().CountInTicks()) * usPerQuarter *
                                            request.sampleRate / (double(song.timebase) * 1e6));
    // Used only for progress. The max keeps the span at least one tick, and the check at the top
    // keeps to above from, so the division below never divides by zero.
    const int32_t endTick = request.to >= 0 ? request.to : std::max(SongLength(song), request.from + 1);
    const int64_t tailFrames = std::llround(std::max(request.tailSeconds, 0.0) * request.sampleRate);
    float left[kBlockFrames], right[kBlockFrames];
    int64_t frames = 0, clockUs = 0, tailEnd = -1;
    bool stopAsked = false;
    for (int64_t block = 0;; ++block) {
        // The events due by this block's first sample go out first.
        const int64_t dueUs = frames * 1000000 / request.sampleRate;
        if (dueUs > clockUs) {
            lib.AdvanceTime(uint32_t(dueUs - clockUs));
            clockUs = dueUs;
        }
        transport.OnWake();
        if (tailEnd < 0) {
            if (!transport.IsPlaying()) {
                // Once the transport stops, the file ends tailFrames later. A stop inside the lead
                // still gets the full tail after the file's start.
                tailEnd = std::max(frames, leadFrames) + tailFrames;
            } else if (request.to >= 0 && !stopAsked && lib.GetValue(kValSongTicks) >= request.to) {
                transport.OnCommand(kCmdStop);
                stopAsked = true;
            }
        }
        if (tailEnd >= 0 && frames >= tailEnd)
            break;
        // Before the stop, progress follows the song position up to 0.95; after it, the tail fills
        // the rest. Halfway through the tail gives 0.975.
        if (progress && block % kProgressBlocks == 0) {
            const double run =
                double(lib.GetValue(kValSongTicks) - request.from) / double(endTick - request.from);
            const double tail =
                double(frames - (tailEnd - tailFrames)) / double(std::max<int64_t>(tailFrames, 1));
            const double fraction = tailEnd < 0 ? kRunShare * std::clamp(run, 0.0, 1.0)
                                                : kRunShare + (1 - kRunShare) * std::clamp(tail, 0.0, 1.0);
            if (!progress(fraction)) {
                writer.Discard();
                lib.RenderStop();
                result.outcome = RenderOutcome::Cancelled;
                return result;
            }
        }
        lib.RenderFrames(left, right, kBlockFrames);
        const int32_t n =
            tailEnd >= 0 ? int32_t(std::min<int64_t>(kBlockFrames, tailEnd - frames)) : kBlockFrames;
        // Lead frames are rendered but not written. With leadFrames 100 and frames 64, 36 are
        // skipped and 28 written.
        const int32_t skip = int32_t(std::clamp<int64_t>(leadFrames - frames, 0, n));
        if (skip < n && !writer.Write(left + skip, right + skip, n - skip)) {
            writer.Discard();
            lib.RenderStop();
            messages.ShowInfo(222);
            return result;
        }
        frames += n;
    }
    lib.RenderStop();
    // The temporary file takes request.out's name only here, after the whole render.
    if (!writer.Commit()) {
        messages.ShowInfo(221, request.out);
        return result;
    }
    if (progress)
        progress(1.0);
    result.outcome = RenderOutcome::Written;
    result.frames = writer.Frames();
    return result;
}

}  // namespace kv
