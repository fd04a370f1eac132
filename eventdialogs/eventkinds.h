#pragma once

#include <cstdint>

#include "song/event.h"

namespace kv {

// The kinds "Insert Event" and "Search Event" offer, in their order.
struct EventKindChoice {
    const char* text;  // the radio button's label
    uint8_t status;    // the kind (high nibble)
    int subtype;       // own data's subtype, -1 for the other kinds
};
inline constexpr int kEventKindCount = 14;
const EventKindChoice& EventKindAt(int choice);
// The choice an event falls under; -1 for none (own data of other subtypes).
int EventKindChoiceOf(const Event& e);

// The rules of "Insert Event" and, titled "Search Event", of the search:
// one kind chosen, the one remembered first.
class KindForm {
public:
    KindForm(const char* title, int choice) : m_title(title), m_choice(choice) {}
    const char* Title() const { return m_title; }
    int Choice() const { return m_choice; }
    void SetChoice(int choice)
    {
        if (choice >= 0 && choice < kEventKindCount)
            m_choice = choice;
    }

private:
    const char* m_title;
    int m_choice;
};

}  // namespace kv
