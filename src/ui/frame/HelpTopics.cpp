/*
 * Maps a window's object name to its topic anchor in the manual through a fixed table searched in
 * order, and exposes every topic as a span over a static array.
 */
#include "ui/frame/HelpTopics.hpp"

#include <array>
#include <utility>

namespace velmar::ui::help {

namespace {

// Two object names share the browser topic; names not listed get no topic of their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kWindowTopics{{
    {"SelAnythingForm", kBrowser},
    {"BrowserWindow", kBrowser},
    {"FormChildAxs", kSignalWindow},
    {"NewStantionDlg", kNewStation},
    {"NewAgregatDlg", kNewMachine},
    {"NameSetupDlg", kNameSet},
}};

constexpr std::array<std::string_view, 8> kAllTopics{
    kContents, kSearch, kHelpOnHelp, kBrowser, kSignalWindow, kNewStation, kNewMachine, kNameSet,
};

}  // namespace

std::string_view TopicOfWindow(std::string_view objectName) {
    for (const auto& [name, topic] : kWindowTopics) {
        if (name == objectName) {
            return topic;
        }
    }
    // An empty view tells the caller the window has no chapter.
    return {};
}

std::span<const std::string_view> AllTopics() {
    // The span points into static storage, so it stays valid for the whole run.
    return kAllTopics;
}

}  // namespace velmar::ui::help
