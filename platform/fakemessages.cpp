/*
 * Records every box and fatal message in m_shown for tests. Boxes are answered from a queue of
 * scripted buttons in order and, once it is empty, with DefaultButton; the last field of each
 * record marks a Fatal.
 */
#include "platform/fakemessages.h"

#include <algorithm>

namespace kv {

std::vector<int> FakeMessages::numbers() const
{
    std::vector<int> result;
    for (const Shown& s : m_shown)
        result.push_back(s.number);
    return result;
}

bool FakeMessages::Has(int number) const
{
    return std::any_of(m_shown.begin(), m_shown.end(),
                       [number](const Shown& s) { return s.number == number; });
}

Button FakeMessages::Box(unsigned style, int number, const std::string& text)
{
    m_shown.push_back({style, number, text, false});
    if (!m_script.empty()) {
        Button b = m_script.front();
        m_script.pop_front();
        return b;
    }
    return DefaultButton(style);
}

void FakeMessages::Fatal(int number, const std::string& text)
{
    m_shown.push_back({box::kOk | box::kIconStop, number, text, true});
}

void FakeMessages::Progress(int position, int maximum)
{
    // Only the latest pair is kept; through SetProgress the maximum is never -1, as that case is
    // resolved before this call.
    progressPosition = position;
    progressMaximum = maximum;
}

}  // namespace kv
