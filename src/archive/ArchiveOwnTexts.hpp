#pragma once
// Texts of the archive layer that the program's string table does not hold: the run-up records' names,
// prompts and commands, and the machine's trend command. ArchiveText looks in the string table first, so
// that a text the table gains later wins over the one here.

#include <string>

#include "archive/TextIds.hpp"

namespace velmar::archive {

// The text of `id`: the string table's, else the archive layer's own; empty for an unknown id.
std::string ArchiveText(int id);

}  // namespace velmar::archive
