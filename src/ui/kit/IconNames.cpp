/*
 * Splits node icon names into key, state colour and mark, cuts names for the browser, and keeps
 * the browser's bounded table of names. ParseIconName peels suffixes off the end; IconNameCache
 * hands out indices by linear search and, once full, reuses its last slot for each new name.
 */
#include "ui/kit/IconNames.hpp"

#include <algorithm>

#include "archive/node/DBLevel.hpp"
#include "common/ExpertSystem.hpp"

namespace velmar::ui {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The text must be strictly longer than the suffix, so a name that is nothing but "_M" or "_G"
    // keeps it as its key.
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

IconName ParseIconName(std::string_view name) {
    IconName parsed;
    // The mark is peeled first because it is the outermost suffix: "ZAM_R_M" loses "_M", then
    // "_R", leaving key "ZAM", Red, marked.
    if (EndsWith(name, "_M")) {
        parsed.marked = true;
        name.remove_suffix(2);
    }
    struct Suffix {
        std::string_view text;
        IconState state;
    };
    static constexpr Suffix kSuffixes[] = {
        {"_G", IconState::Green}, {"_Y", IconState::Yellow}, {"_R", IconState::Red}, {"_B", IconState::Blue}};
    for (const Suffix& suffix : kSuffixes) {
        if (EndsWith(name, suffix.text)) {
            parsed.state = suffix.state;
            name.remove_suffix(2);
            break;
        }
    }
    parsed.key = std::string(name);
    return parsed;
}

std::string BrowserIconName(const archive::TDBLevel& node) {
    return common::Utf8Prefix(node.GetIconName(), kBrowserIconNameLength);
}

// A capacity of at least 1 makes sure names_.back() exists once the table is full.
IconNameCache::IconNameCache(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

std::optional<std::size_t> IconNameCache::Find(std::string_view name) const {
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - names_.begin());
}

std::size_t IconNameCache::Enter(std::string_view name, bool* added) {
    if (const std::optional<std::size_t> found = Find(name)) {
        if (added != nullptr) {
            *added = false;
        }
        return *found;
    }
    if (added != nullptr) {
        *added = true;
    }
    if (names_.size() < capacity_) {
        names_.emplace_back(name);
        return names_.size() - 1;
    }
    // With capacity 2: "A" gets 0, "B" gets 1, then "C" overwrites "B" at 1; asking for "B" again
    // reports it added and overwrites slot 1 once more.
    names_.back() = std::string(name);
    return names_.size() - 1;
}

}  // namespace velmar::ui
