#pragma once
// The texts of the link: every one has a built-in default, and link.lng (an INI file in cp1251 kept in the
// program's INI directory, never looked for in the current directory) overrides them key by key, so that a
// translation or a corrected wording needs no new program.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace velmar::link {

class LinkTexts {
  public:
    // The built-in defaults only.
    LinkTexts() = default;
    // Defaults overridden by `iniDir`/link.lng where that file has the key; a key of the file that has no
    // default is served as well.
    static LinkTexts Load(const std::filesystem::path& iniDir);

    // The text of a key; the default when the file lacks it; empty for a key neither has.
    std::string Get(std::string_view section, std::string_view key) const;
    // The built-in default alone.
    static std::string_view Default(std::string_view section, std::string_view key);

    // Every section and key with a default, for the checks and for writing a template.
    static std::size_t DefaultCount();

  private:
    std::map<std::string, std::string, std::less<>> overrides_;  // "SECTION\nKEY" upper-cased
};

}  // namespace velmar::link
