/*
 * Formats numbered and literal messages through the string table and hands them to the
 * implementation's Box, with helpers for the answer nobody gives, a terminal line and the icon a
 * box is shown with.
 */
#include "platform/messages.h"

namespace kv {

Button Messages::Show(unsigned style, int id, std::span<const MsgArg> args)
{
    return Box(style, id, FormatString(id, args).text);
}

Button Messages::ShowText(unsigned style, std::string_view format, std::span<const MsgArg> args)
{
    return Box(style, 0, FormatText(format, args).text);
}

std::string MessageLine(int number, const std::string& text)
{
    // For example number 237 with text T gives "message 237: T"; number 0 gives T alone.
    return number != 0 ? "message " + std::to_string(number) + ": " + text : text;
}

Button DefaultButton(unsigned style)
{
    switch (style & box::kButtonMask) {
        case box::kYesNo:
        case box::kYesNoCancel:
            return Button::Yes;
        case box::kAbortRetryIgnore:
            return Button::Abort;
        case box::kRetryCancel:
            return Button::Retry;
        default:
            return Button::Ok;
    }
}

unsigned ShownStyle(unsigned style, int number, std::string_view text)
{
    if ((style & box::kIconMask) != box::kIconInfo)
        return style;
    const unsigned buttons = style & box::kButtonMask;
    if (IsErrorMessage(number))
        return buttons | box::kIconStop;
    // Trailing blanks are ignored, so "Save changes? " still ends in '?'; an OK-only box never
    // gets the question icon because it offers no choice.
    const size_t last = text.find_last_not_of(" \t\r\n");
    if (buttons != box::kOk && last != std::string_view::npos && text[last] == '?')
        return buttons | box::kIconQuestion;
    return style;
}

void Messages::SetProgress(int position, int maximum)
{
    // The maximum is remembered so later calls with -1 reuse it; (0, 0) also resets it to 0.
    if (maximum != -1)
        m_progressMax = maximum;
    Progress(position, m_progressMax);
}

Button SilentMessages::Box(unsigned style, int, const std::string&)
{
    switch (style & box::kButtonMask) {
        case box::kYesNo:
        case box::kYesNoCancel:
            return Button::Yes;
        default:
            return Button::Ok;
    }
}

}  // namespace kv
