#pragma once
// The texts a printed page takes from the archive: the archive's name in the header and, under each graph,
// the names of the node the graph shows. The program's print command and `velmar-cli plot` both take them
// from here, so that a page printed either way reads the same.

#include <string>

#include "ui/print/PagePainter.hpp"

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::ui::print {

// The archive's name for the page header: the name of the root above `node` (or of `node` itself), at most
// 64 characters.
std::string PageArchiveName(const archive::TDBLevel& node);

// The names printed under the graph of `source` (a direction node or data derived from it): the channel,
// the measurement's description, the machine and the stations above it.
void NameWindow(PrintedWindow& window, const archive::TDBLevel& source);

}  // namespace velmar::ui::print
