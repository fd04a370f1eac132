#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "trackops/region.h"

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

}  // namespace kv
