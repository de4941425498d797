#pragma once
// The places in the user manual that the program opens: each is an anchor (id="...") in help/index.html.
// F1 and the dialogs' "Помощь" buttons open the topic of the window in front; the Help menu its contents,
// its search, or the chapter on using the help. Qt-free, so that a test can hold every topic against the
// manual the build ships.

#include <span>
#include <string>
#include <string_view>

namespace velmar::ui::help {

inline constexpr std::string_view kContents = "contents";
inline constexpr std::string_view kSearch = "search";
inline constexpr std::string_view kHelpOnHelp = "help-on-help";
inline constexpr std::string_view kBrowser = "browser";
inline constexpr std::string_view kSignalWindow = "signal-window";
inline constexpr std::string_view kNewStation = "new-station";
inline constexpr std::string_view kNewMachine = "new-machine";
inline constexpr std::string_view kNameSet = "name-set";

// The topic of a window by its object name (a dialog, or the widget of a child window of the frame); empty
// for a window the manual has no chapter of its own for.
std::string_view TopicOfWindow(std::string_view objectName);

// Every topic the program may open.
std::span<const std::string_view> AllTopics();

}  // namespace velmar::ui::help
