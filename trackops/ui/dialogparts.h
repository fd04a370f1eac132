#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "trackops/region.h"
#include "trackops/ui/formspin.h"

class QAbstractButton;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QWidget;

namespace kv {

// The pieces every Track-menu dialog is made of.

QString Qs(std::string_view text);

// A label whose mnemonic reaches its field.
QLabel* BuddyLabel(std::string_view text, QWidget* buddy, QWidget* parent);

// The "&Region:" combo box with its three entries (object name "region").
QComboBox* MakeRegionBox(QWidget* parent);

// OK and Cancel, wired to the dialog: OK is the default button, so Enter in
// any field confirms, and Esc cancels. The help system adds Help to it.
QDialogButtonBox* MakeButtons(QDialog* dialog);

// A combo box's entries, replaced only when they differ from those it
// holds; and the entry it shows (-1 for none). Neither signals a change.
void ShowEntries(QComboBox* box, const std::vector<std::string>& entries);
void ShowEntry(QComboBox* box, int entry);

// Checks the radio button of a group that the form's choice names, without
// signalling; Tab then stops at it, not at the first of the group.
void ShowChoice(const std::vector<QAbstractButton*>& group, int chosen);

// A number field over the form's field and setter, with its object name.
FormSpin* NumberSpin(std::function<const NumberField&()> field, std::function<void(int64_t)> set, int chars,
                     const char* name, QWidget* parent);
// A field with its own text and reading (a time, a note, a field that may
// be blank), with its object name.
FormSpin* TextSpin(FieldAccess access, int chars, const char* name, QWidget* parent);

// "9999.16:959", the widest time a time field shows.
inline constexpr int kTimeChars = 11;

// A time field of a form with Time, SetTime, TimeText, SetTimeText and
// StepTime, each taking the form's Which, with its object name.
template <typename Form>
FormSpin* TimeSpin(Form& form, typename Form::Which which, const char* name, QWidget* parent)
{
    return TextSpin({.field = [&form, which]() -> const NumberField& { return form.Time(which); },
                     .set = [&form, which](int64_t tick) { form.SetTime(which, tick); },
                     .text = [&form, which] { return form.TimeText(which); },
                     .read = [&form, which](std::string_view text) { return form.SetTimeText(which, text); },
                     .stepAt = [&form, which](std::string_view text, size_t caret,
                                              int step) { return form.StepTime(which, text, caret, step); }},
                    kTimeChars, name, parent);
}

}  // namespace kv
