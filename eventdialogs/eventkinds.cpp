/*
 * Maps the fourteen event kinds offered by the insert and search dialogs to and from one table of
 * labels, status nibbles and subtypes. Two kinds share status 0x30 and are told apart by their
 * subtype.
 */
#include "eventdialogs/eventkinds.h"

namespace kv {
namespace {

constexpr EventKindChoice kChoices[kEventKindCount] = {
    {"&Note On", 0x90, -1},       {"&Key Pressure", 0xA0, -1},     {"&Controller Change", 0xB0, -1},
    {"&Patch Change", 0xC0, -1},  {"Ch&annel Pressure", 0xD0, -1}, {"Pitch &Bend", 0xE0, -1},
    {"Ke&y Signature", 0x50, -1}, {"&Tempo Change", 0x00, -1},     {"T&ime Signature", 0x10, -1},
    {"Te&xt Event", 0x20, -1},    {"&System Exclusive", 0xF0, -1}, {"&MCI Command", 0x30, 0},
    {"&WAV Event", 0x40, -1},     {"C&hord Name Event", 0x30, 1},
};

}  // namespace

const EventKindChoice& EventKindAt(int choice)
{
    // Any index outside 0..13 falls back to the first entry, so a caller always gets a row.
    return kChoices[choice >= 0 && choice < kEventKindCount ? choice : 0];
}

int EventKindChoiceOf(const Event& e)
{
    for (int i = 0; i < kEventKindCount; ++i) {
        const EventKindChoice& c = kChoices[i];
        // Only the high nibble is compared, so status 0x94 finds entry 0. A subtype of -1 accepts
        // any data1; otherwise data1 must match. So 0x30 with data1 1 gives 13, and with data1 2
        // gives -1. The first match in table order wins.
        if ((e.status & 0xF0) == c.status && (c.subtype < 0 || c.subtype == e.data1))
            return i;
    }
    return -1;
}

}  // namespace kv
