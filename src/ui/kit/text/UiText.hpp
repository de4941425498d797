#pragma once
// Texts of the window layer. Every caption, hint and message is looked up by id: the program's string table
// first, then a small table of texts the windows need that the shared table does not hold yet. An id the
// shared table gains later wins over the entry here, so the two never disagree for long.

#include <initializer_list>
#include <string>

#include "common/StringTable.hpp"
#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

// The text of `id`: the string table's, else the window layer's own; empty for an unknown id.
std::string UiText(int id);

// FormatString with UiText(id) as the format.
std::string UiFormat(int id, std::initializer_list<common::FormatArg> args);

// Whether the id has a text in either table.
bool UiTextHasId(int id);

}  // namespace velmar::ui
