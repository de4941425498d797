#pragma once
// The import layer's texts: the program's string table first, then the layer's own texts that the table
// does not hold (the reports' messages). No Qt here.

#include <initializer_list>
#include <string>

#include "common/StringTable.hpp"

namespace velmar::import {

// The text of `id`: the string table's, else the layer's own; empty for an unknown id.
std::string ImportText(int id);
// FormatString with ImportText(id) as the format.
std::string ImportFormat(int id, std::initializer_list<common::FormatArg> args);

}  // namespace velmar::import
