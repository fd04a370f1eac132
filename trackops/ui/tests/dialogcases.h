#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "song/mapbuild.h"
#include "trackops/adjustments.h"
#include "trackops/changeform.h"
#include "trackops/slideform.h"
#include "trackops/tests/trackopsfixture.h"
#include "trackops/timingforms.h"
#include "trackops/transformform.h"
#include "trackops/transposeform.h"
#include "trackops/ui/adjustmentsdialog.h"
#include "trackops/ui/changedialog.h"
#include "trackops/ui/humanizedialog.h"
#include "trackops/ui/quantizedialog.h"
#include "trackops/ui/slidedialog.h"
#include "trackops/ui/swingdialog.h"
#include "trackops/ui/transformdialog.h"
#include "trackops/ui/transposedialog.h"

namespace kv::test {

// A song of 120 ticks per quarter note in 4/4 and the Track menu's state,
// from which each test makes the form its dialog shows.
struct DialogFixture : OpsFixture {
    TimeParams Time() const { return TimeParamsOf(*song); }
    TrackMenuState state;
};

// The forms of the eight dialogs, made by the case that shows one, over
// remembered values that are none of the start values, a song in D major
// whose From time is measure 3, and a current track with adjustments.
struct Forms : DialogFixture {
    Forms()
    {
        Set(1, {Note(0, 60)});
        Track& t = song->tracks[1];
        t.velocityAdjust = 7;
        t.transpose = -5;
        t.delay = 490;
        t.loops = 3;
        song->from = 960;
        song->keySigMap.entries = {KeySigEntry{0, 9, false}};
        state.lastRegion = Region::kFromTo;
        state.quantize = {80, 75, QuantizeLengths::kAligned};
        state.humanize = {10, 20, 30};
        state.swing = {60, 240, false};
        state.transpose = {true, 5, -2, 7};
        state.transform = {TransformWhat::kController, 10, 5, 3, 2, -4};
        state.changeWhat = ChangeWhat::kEventType;
    }
    std::unique_ptr<QuantizeForm> quantize;
    std::unique_ptr<HumanizeForm> humanize;
    std::unique_ptr<SwingForm> swing;
    std::unique_ptr<TransposeForm> transpose;
    std::unique_ptr<TransformForm> transform;
    std::unique_ptr<SlideForm> slide;
    std::unique_ptr<ChangeForm> change;
    std::unique_ptr<AdjustForm> adjust;
};

// Each Track-menu dialog over its form made in the fixture, which outlives
// the dialog.
struct DialogCase {
    const char* title;
    std::function<std::unique_ptr<QDialog>(Forms&)> make;
    // Each label with a mnemonic, and the object name of the field it leads
    // to; radio buttons and check boxes carry their own.
    std::map<std::string, std::string> labels;
};

inline const std::vector<DialogCase>& Cases()
{
    static const std::vector<DialogCase> cases = {
        {"Track Quantize",
         [](Forms& f) {
             f.quantize = std::make_unique<QuantizeForm>(f.state, 120);
             return std::make_unique<QuantizeDialog>(*f.quantize);
         },
         {{"&Quantize to:", "noteValue"},
          {"or (&ticks):", "ticks"},
          {"A&ccuracy %:", "accuracy"},
          {"&Region:", "region"}}},
        {"Track Humanize",
         [](Forms& f) {
             f.humanize = std::make_unique<HumanizeForm>(f.state, 120);
             return std::make_unique<HumanizeDialog>(*f.humanize);
         },
         {{"&Start Time (ticks):", "startTime"},
          {"&Velocity:", "velocity"},
          {"Note &Length (ticks):", "length"},
          {"&Region:", "region"}}},
        {"Track Swing",
         [](Forms& f) {
             f.swing = std::make_unique<SwingForm>(f.state, 120);
             return std::make_unique<SwingDialog>(*f.swing);
         },
         {{"&Swing Percentage:", "percent"},
          {"&Based on:", "noteValue"},
          {"or (ticks):", "ticks"},
          {"&Region:", "region"}}},
        {"Track Transpose",
         [](Forms& f) {
             f.transpose = std::make_unique<TransposeForm>(f.state, *f.song);
             return std::make_unique<TransposeDialog>(*f.transpose);
         },
         {{"&Song Key:", "key"}, {"Number of &Tones:", "tones"}, {"&Region:", "region"}}},
        {"Track Transform",
         [](Forms& f) {
             f.transform = std::make_unique<TransformForm>(f.state, f.Time());
             return std::make_unique<TransformDialog>(*f.transform);
         },
         {{"&Transform:", "what"},
          {"&Controller:", "controller"},
          {"&Adding/Subtracting:", "add"},
          {"&Multiplying by:", "multiply"},
          {"&Dividing by:", "divide"},
          {"&finally Add/Subtract:", "finalAdd"},
          {"&Region:", "region"}}},
        {"Track Slide",
         [](Forms& f) {
             f.slide = std::make_unique<SlideForm>(*f.song, f.Time());
             return std::make_unique<SlideDialog>(*f.slide);
         },
         {{"&Slide Events Starting at:", "slideFrom"}, {"Slide to &New Time:", "slideTo"}}},
        {"Track Change",
         [](Forms& f) {
             f.change = std::make_unique<ChangeForm>(f.state, f.Time(), 1);
             return std::make_unique<ChangeDialog>(*f.change);
         },
         {{"&Change:", "what"},
          {"&Original Value:", "oldValue"},
          {"&New Value:", "newValue"},
          {"for &Key:", "extra"},
          {"&Region:", "region"}}},
        {"Track Adjustments",
         [](Forms& f) {
             f.adjust = std::make_unique<AdjustForm>(*f.song, f.Time(), 1);
             return std::make_unique<AdjustmentsDialog>(*f.adjust);
         },
         {{"&Velocity Adjust by:", "velocity"},
          {"&Semitones to Transpose:", "transpose"},
          {"Initial &Delay Time:", "delay"},
          {"Number of &Loops:", "loops"}}},
    };
    return cases;
}

// The case of the dialog with this title; the first for an unknown title.
inline const DialogCase& Case(std::string_view title)
{
    for (const DialogCase& c : Cases())
        if (title == c.title)
            return c;
    return Cases().front();
}

}  // namespace kv::test
