/*
 * Provides the fixture and the case table for these dialogs. Each make builds its form into the
 * matching Forms member and returns a dialog that refers to that form, so the Forms object must
 * outlive the dialog it made. The labels map links each mnemonic label to its field's object name,
 * and Cases is built once and shared.
 */
#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "trackops/controllerforms.h"
#include "trackops/filterforms.h"
#include "trackops/sectionforms.h"
#include "trackops/selectform.h"
#include "trackops/trackinfo.h"
#include "trackops/ui/controllerdialogs.h"
#include "trackops/ui/filterdialogs.h"
#include "trackops/ui/sectiondialogs.h"
#include "trackops/ui/selectdialog.h"
#include "trackops/ui/tests/dialogcases.h"

// The dialogs of Select, the filters, Fill, Thin, Split, Merge, Replicate,
// Clear Section and Information, each over its form, for the tests and the
// picture program.
namespace kv::test::selection {

// The forms of the dialogs, over a song with a note and a controller in
// track 1 whose channel is 3.
struct Forms : test::DialogFixture {
    // The fixture is set up once in its constructor, so every dialog a test makes from it sees the
    // same song and the same info.
    Forms()
    {
        // Track 1 gets a note at time 0 and a controller event at time 10.
        Set(1, {test::Note(0, 60, 100, 60, 2), test::Ev(10, 0xB2, 7, 50)});
        // At 120 ticks per quarter in 4/4, a measure is 480 ticks. So From is the first tick of
        // measure 2, and To, 959, is that measure's last tick.
        song->from = 480;
        song->to = 959;
        song->tracks[0].name = "Conductor";
        song->tracks[1].name = "Bass";
        // Computed once for track 1, with a formatter that returns an empty string for every call.
        // InformationDialog receives it by const reference.
        info = TrackInformation(*song, 1, Time(), 1, [](int, int, int, int) { return std::string(); });
    }
    // Each pointer is filled only by its own case's make. Calling the same make again replaces the
    // form, so any dialog already built over the old form must be destroyed first.
    std::unique_ptr<SelectForm> select;
    std::unique_ptr<FilterChannelForm> filterChannel;
    std::unique_ptr<FilterEventsForm> filterEvents;
    std::unique_ptr<FillForm> fill;
    std::unique_ptr<ThinForm> thin;
    std::unique_ptr<SplitForm> split;
    std::unique_ptr<MergeForm> merge;
    std::unique_ptr<ReplicateForm> replicate;
    std::unique_ptr<ClearSectionForm> clear;
    TrackInfo info;
};

inline TrackSet OpsSet()
{
    // The only track set Select is given here: track 1, the track that holds the note and the
    // controller.
    return TrackSet{{1}, 1};
}

// A separate type from test::DialogCase, because make takes the selection fixture, which has the
// forms of these dialogs.
struct DialogCase {
    const char* title;
    std::function<std::unique_ptr<QDialog>(Forms&)> make;
    // Each label with a mnemonic and the object name of its field.
    std::map<std::string, std::string> labels;
};

inline const std::vector<DialogCase>& Cases()
{
    // A function-local static: it is built on the first call and shared by every later caller.
    static const std::vector<DialogCase> cases = {
        {"Track Select",
         [](Forms& f) {
             f.select = std::make_unique<SelectForm>(*f.song, OpsSet(), f.Time(), 1);
             return std::make_unique<SelectDialog>(*f.select);
         },
         {{"&Event Type:", "kind"},
          {"&Time Range:", "timeFrom"},
          {"&Channel Range:", "channelFrom"},
          {"Note &Range:", "valueFrom"},
          {"&Velocity Range:", "secondFrom"},
          {"Note &Length:", "lengthFrom"},
          {"Time &From:", "portionFrom"}}},
        {"Track Filter Channel",
         [](Forms& f) {
             f.filterChannel = std::make_unique<FilterChannelForm>(f.state);
             return std::make_unique<FilterChannelDialog>(*f.filterChannel);
         },
         {{"&Delete all events on channel:", "channelFrom"},
          {"&Through to channel:", "channelTo"},
          {"&Region:", "region"}}},
        {"Track Filter Events",
         [](Forms& f) {
             f.filterEvents = std::make_unique<FilterEventsForm>(f.state);
             return std::make_unique<FilterEventsDialog>(*f.filterEvents);
         },
         {{"&Region:", "region"}}},
        {"Track Controller Fill",
         [](Forms& f) {
             f.fill = std::make_unique<FillForm>(f.state, *f.song, f.Time(), 1);
             return std::make_unique<FillDialog>(*f.fill);
         },
         {{"&Fill Event:", "kind"},
          {"&Channel:", "channel"},
          {"C&ontroller #:", "number"},
          {"&Starting Time:", "startTime"},
          {"&Ending Time:", "endTime"},
          {"Maximum &Number of Events To Insert:", "maximum"}}},
        {"Track Controller Thin",
         [](Forms& f) {
             f.thin = std::make_unique<ThinForm>(f.state, 120);
             return std::make_unique<ThinDialog>(*f.thin);
         },
         {{"&Event:", "kind"},
          {"&Channel:", "channel"},
          {"C&ontroller #:", "number"},
          {"# per &Quarter Note:", "perQuarter"},
          {"&Region:", "region"}}},
        {"Track Split",
         [](Forms& f) {
             // The Split case lists no labels. Its modes are radio buttons, which carry their own
             // mnemonics.
             f.split = std::make_unique<SplitForm>(f.state, f.Time());
             return std::make_unique<SplitDialog>(*f.split);
         },
         {}},
        {"Track Merge",
         [](Forms& f) {
             // Merge reads only the song, including the track names set in the fixture.
             f.merge = std::make_unique<MergeForm>(*f.song);
             return std::make_unique<MergeDialog>(*f.merge);
         },
         {{"&Merge Tracks:", "tracks"}, {"&Into Track:", "into"}}},
        {"Track Replicate",
         [](Forms& f) {
             // Replicate and Clear Section both read the song's From and To, 480 and 959.
             f.replicate = std::make_unique<ReplicateForm>(*f.song, f.Time());
             return std::make_unique<ReplicateDialog>(*f.replicate);
         },
         {{"&From:", "from"}, {"&To:", "to"}, {"&Starting Time:", "start"}, {"# of &Copies:", "copies"}}},
        {"Track Clear Section",
         [](Forms& f) {
             f.clear = std::make_unique<ClearSectionForm>(*f.song, f.Time());
             return std::make_unique<ClearSectionDialog>(*f.clear);
         },
         {{"&From:", "from"}, {"&To:", "to"}}},
        {"Track 1 Information", [](Forms& f) { return std::make_unique<InformationDialog>(f.info); }, {}},
    };
    // The last case's title is "Track %d Information" filled in with 1, from the info built for
    // track 1. That dialog needs no form pointer.
    return cases;
}

}  // namespace kv::test::selection
