/*
 * Builds the texts a printed page takes from an archive node: the header's archive name, taken
 * from the topmost node above it, and the names under a graph, each with its leading blanks
 * removed.
 */
#include "ui/print/PageTexts.hpp"

#include "archive/node/DBLevel.hpp"
#include "common/ExpertSystem.hpp"

namespace velmar::ui::print {

namespace {

constexpr std::size_t kArchiveNameLength = 64;

// Level names come padded on the left in places; the page starts them at its own margin.
std::string Trimmed(std::string s) {
    // Only leading blanks go; a name that is empty or all blanks becomes empty.
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

std::string PageArchiveName(const archive::TDBLevel& node) {
    const archive::TDBLevel* root = &node;
    // Follows Parent() links until a node has none; a node without a parent gives its own name.
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    return common::Utf8Prefix(root->GetName(), kArchiveNameLength);
}

void NameWindow(PrintedWindow& window, const archive::TDBLevel& source) {
    window.channelName = Trimmed(source.GetLevelName(0));
    window.description = Trimmed(source.GetLevelName(8));
    window.machineName = Trimmed(source.GetLevelName(7));
    // Level names 2, 3 and 4 are joined in that order with two blanks between them, even when some
    // of them trim to empty.
    window.stationNames = Trimmed(source.GetLevelName(2)) + "  " + Trimmed(source.GetLevelName(3)) + "  " +
                          Trimmed(source.GetLevelName(4));
}

}  // namespace velmar::ui::print
