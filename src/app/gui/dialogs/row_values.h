// The dialog's only way to the variables behind a table's rows: every read and write goes through
// the parameter layer's own conversions (formatValue, parseValue, checkValue and the parameter
// file reader), so the dialog never touches a row's variable itself.
#pragma once

#include <string>

#include "app/gui/dialogs/dialog_look.h"
#include "params/value_check.h"

namespace mv {

// The text an edit box shows for row `r`: a text row's text, a number in its stored form.
std::string rowText(const GuiDialog& descriptor, int r);

// Stores an edit box's text into row `r` without checking it: a number's leading value, a text
// cut to its variable's capacity (an empty text keeps the variable, as a parameter file's empty
// value does).
void storeRowText(const GuiDialog& descriptor, int r, const std::string& text);

// Yes/no and on/off rows: whether the variable says yes; and storing a check box's state.
bool rowChecked(const GuiDialog& descriptor, int r);
void storeRowChecked(const GuiDialog& descriptor, int r, bool checked);

// Choice rows: the letter the variable holds, and storing the letter of a chosen option.
char rowLetter(const GuiDialog& descriptor, int r);
void storeRowLetter(const GuiDialog& descriptor, int r, char letter);

// Checks the edited text of row `r` and stores it when valid (see checkValue).
ValueCheck checkRow(const GuiDialog& descriptor, int r, const std::string& edited);

}  // namespace mv
