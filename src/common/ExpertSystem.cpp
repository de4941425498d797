/*
 * Reads the configured expert-system slots from the main INI file and answers questions about
 * them: which slots are active, where each slot's own INI file is, what a hierarchy level is
 * called and which equipment groups a slot lists. Load must run before the other calls, because it
 * fills every entry and stores the directory that slot files are resolved against. A slot is
 * active only when it has both a file and a registered handler. Strings read from files are cut to
 * a fixed number of UTF-8 characters.
 */
#include "common/ExpertSystem.hpp"

#include <algorithm>
#include <charconv>

#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"

namespace velmar::common {
namespace {

// The row for level L is at L-2 (Stan1 for level 2 up to Agr for level 7). Each row has six case
// forms indexed by wordCase, plus a text id that is tried first, 0 meaning none.
struct WordDefault {
    const char* prefix;
    std::array<const char*, 6> words;
    std::array<int, 6> ids;
};

// Defaults when a slot file does not name the word. Level 2's nominative starts with a Latin "c" on purpose:
// it is what installations have always shown.
const WordDefault kWordDefaults[] = {
    {"Stan1",
     {"cтанция", "станции", "", "станцию", "", ""},
     {text::kStation1Nominative, text::kStation1Genitive, 0, text::kStation1Accusative, 0, 0}},
    {"Stan2",
     {"цех", "цеха", "", "цех", "", ""},
     {text::kStation2Nominative, text::kStation2Genitive, 0, text::kStation2Nominative, 0, 0}},
    {"Stan3",
     {"подразделение", "подразделения", "", "подразделение", "", ""},
     {text::kStation3Nominative, text::kStation3Genitive, 0, text::kStation3Nominative, 0, 0}},
    {"Stan4", {"участок", "участка", "", "участок", "", ""}, {0, 0, 0, 0, 0, 0}},
    {"Stan5", {"место", "места", "", "место", "", ""}, {0, 0, 0, 0, 0, 0}},
    {"Agr",
     {"агрегат", "агрегата", "агрегату", "агрегат", "", ""},
     {text::kMachineNominative, text::kMachineGenitive, text::kMachineDative, text::kMachineNominative, 0,
      0}},
};
// The letter for wordCase forms the INI key: level 3 with case 1 gives "Stan2RE".
constexpr char kCaseLetters[] = "IRDVTP";

// Uses the literal when the id is 0 or the loaded text is empty.
std::string TextOr(int id, const char* fallback) {
    if (id != 0) {
        std::string t = LoadText(id);
        if (!t.empty()) {
            return t;
        }
    }
    return fallback;
}

// Trims spaces and tabs, then accepts only when the whole rest parses: " 0 " gives 0, while "0x",
// "+1" and "" give nullopt.
std::optional<long> ParseWholeInt(std::string_view s) {
    s = std::string_view(s.data(), s.size());
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    long v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

// Upper-cases the first character when it is a-z or the Cyrillic а-я (not ё).
std::string CapitaliseFirst(const std::string& word) {
    if (word.empty()) {
        return word;
    }
    const unsigned char c0 = static_cast<unsigned char>(word[0]);
    if (c0 >= 'a' && c0 <= 'z') {
        std::string out = word;
        out[0] = static_cast<char>(c0 - 'a' + 'A');
        return out;
    }
    // а..я are U+0430..U+044F: D0 B0..D0 BF and D1 80..D1 8F.
    if (word.size() >= 2) {
        const unsigned char c1 = static_cast<unsigned char>(word[1]);
        std::string out = word;
        if (c0 == 0xD0 && c1 >= 0xB0 && c1 <= 0xBF) {
            out[1] = static_cast<char>(c1 - 0x20);  // U+0410..U+041F
            return out;
        }
        // The upper half of the range also needs its lead byte changed: я (D1 8F) becomes Я (D0
        // AF).
        if (c0 == 0xD1 && c1 >= 0x80 && c1 <= 0x8F) {
            out[0] = static_cast<char>(0xD0);
            out[1] = static_cast<char>(c1 + 0x20);  // U+0420..U+042F
            return out;
        }
    }
    return word;
}

}  // namespace

// Counts characters by lead byte. A stray continuation byte or an invalid lead byte counts as one
// character, and a sequence cut off at the end is clipped to the text. "цех" with count 2 gives
// the 4 bytes of "це".
std::string Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    std::size_t chars = 0;
    while (i < text.size() && chars < count) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        i = std::min(text.size(), i + len);
        ++chars;
    }
    return std::string(text.substr(0, i));
}

void ExpertSystemRegistry::Load(const std::filesystem::path& mainIni, const std::filesystem::path& iniDir) {
    // Set before the loop, because SlotIniPath below resolves against it.
    iniDir_ = iniDir;
    const IniFile ini(mainIni);
    for (int slot = 1; slot <= kExpertSystemSlots; ++slot) {
        ExpertSystemEntry& e = entries_[slot - 1];
        const std::string n = std::to_string(slot);
        e.name = Utf8Prefix(ini.ReadString("Main", "Name" + n, ""), 60);
        e.iniFile = Utf8Prefix(BackslashToSlash(ini.ReadString("Main", "Program" + n, "")), 255);
        e.section = Utf8Prefix(ini.ReadString("Main", "Section" + n, ""), 12);
        e.maxStantionLevel = 2;
        if (!e.iniFile.empty()) {
            const IniFile slotIni(SlotIniPath(slot));
            // A missing key gives 1 + 1 = 2; a configured 3 gives 4, and 9 is clamped to 6. Slots
            // without a file keep 2.
            const long level = slotIni.ReadInteger("Main", "MaxStantionLevel", 1) + 1;
            e.maxStantionLevel = static_cast<int>(std::clamp(level, 2L, 6L));
        }
    }
}

void ExpertSystemRegistry::RegisterHandler(int slot, std::function<void()> handler) {
    if (slot >= 1 && slot <= kExpertSystemSlots) {
        // Slots outside 1..kExpertSystemSlots are ignored, and a later handler replaces an earlier
        // one.
        entries_[slot - 1].handler = std::move(handler);
    }
}

bool ExpertSystemRegistry::ExpertSystemActive(int slot) const {
    if (slot < 1 || slot > kExpertSystemSlots) {
        return false;
    }
    const ExpertSystemEntry& e = entries_[slot - 1];
    return !e.iniFile.empty() && static_cast<bool>(e.handler);
}

const ExpertSystemEntry& ExpertSystemRegistry::Entry(int slot) const {
    // An out-of-range slot gets a shared empty entry, whose empty file name leads callers to their
    // defaults.
    static const ExpertSystemEntry kNone{};
    if (slot < 1 || slot > kExpertSystemSlots) {
        return kNone;
    }
    return entries_[slot - 1];
}

ProgramSet ExpertSystemRegistry::ActiveSlots() const {
    ProgramSet set;
    for (int slot = 1; slot <= kExpertSystemSlots; ++slot) {
        if (ExpertSystemActive(slot)) {
            // The bit index is the slot number, so bit 0 stays clear.
            set.set(slot);
        }
    }
    return set;
}

std::filesystem::path ExpertSystemRegistry::SlotIniPath(int slot) const {
    const ExpertSystemEntry& e = Entry(slot);
    // An empty path means no file is configured; callers treat it as no slot file.
    if (e.iniFile.empty()) {
        return {};
    }
    // Installations write the file name in any case; find it as it is on disk.
    if (auto found = ResolvePathNoCase(iniDir_, e.iniFile)) {
        return *found;
    }
    // When no case-insensitive match exists, the plain joined path is returned, even if it does
    // not exist.
    return iniDir_ / e.iniFile;
}

void RegisterBuiltInHandlers(ExpertSystemRegistry& registry) {
    // Empty handlers still make these slots active once their files are configured.
    registry.RegisterHandler(kRegisteredHandlerSlot, [] {});
    // Its windows are opened by the commands themselves.
    registry.RegisterHandler(kDiagnosisSlot, [] {});
}

std::string LevelWord(const ExpertSystemRegistry& registry, const ProgramSet& programs, int level,
                      int wordCase, bool keepCase, bool plural) {
    if (level < 2 || level > 7 || wordCase < 0 || wordCase > 5) {
        return {};
    }
    // The lowest selected slot supplies the file; with none selected, only the defaults are used.
    int slot = 0;
    for (int s = 1; s <= kExpertSystemSlots; ++s) {
        if (programs.test(s)) {
            slot = s;
            break;
        }
    }
    const WordDefault& d = kWordDefaults[level - 2];
    std::string key;
    std::string fallback;
    // Level 7 plural has a key of its own. Otherwise level 7, case 2 reads "AgrDE", falling back
    // to the dative text or its literal. Level 2, case 4 falls back to an empty string.
    if (level == 7 && plural) {
        key = "AgrTM";
        fallback = TextOr(text::kMachinesInstrumental, "агрегатами");
    } else {
        key = std::string(d.prefix) + kCaseLetters[wordCase] + "E";
        fallback = TextOr(d.ids[wordCase], d.words[wordCase]);
    }
    // A missing slot file reads as empty, so the defaults apply.
    const std::filesystem::path path = slot != 0 ? registry.SlotIniPath(slot) : std::filesystem::path();
    std::string word = fallback;
    if (!path.empty()) {
        const IniFile ini(path);
        word = ini.ReadString("LevelNames", key, fallback);
    }
    return keepCase ? word : CapitaliseFirst(word);
}

// Splits at the first two commas, and the name keeps any later ones: "AB,0,Pump, main" gives code
// "AB", middle "0" and name "Pump, main". Fewer than two commas give nullopt.
std::optional<GroupEntry> ParseGroupEntry(std::string_view text) {
    const auto c1 = text.find(',');
    if (c1 == std::string_view::npos) {
        return std::nullopt;
    }
    const auto c2 = text.find(',', c1 + 1);
    if (c2 == std::string_view::npos) {
        return std::nullopt;
    }
    GroupEntry e;
    e.code = std::string(text.substr(0, c1));
    e.middle = std::string(text.substr(c1 + 1, c2 - c1 - 1));
    e.name = std::string(text.substr(c2 + 1));
    return e;
}

std::vector<EquipmentGroup> LoadEquipmentGroups(const ExpertSystemRegistry& registry,
                                                const ProgramSet& programs) {
    std::vector<EquipmentGroup> groups;
    // The kMaxEquipmentGroups cap applies to all slots together, filled in slot order.
    for (int slot = 1; slot <= kExpertSystemSlots && groups.size() < kMaxEquipmentGroups; ++slot) {
        if (!programs.test(slot)) {
            continue;
        }
        const std::filesystem::path path = registry.SlotIniPath(slot);
        if (path.empty()) {
            continue;
        }
        const IniFile ini(path);
        const long count = ini.ReadInteger("Groups", "KolGroup", 0);
        for (long i = 1; i <= count && groups.size() < kMaxEquipmentGroups; ++i) {
            const std::string text = ini.ReadString("Groups", "Group" + std::to_string(i), "");
            if (text.empty()) {
                // An empty entry ends this slot's list. Entries that fail to parse, or whose
                // middle is not the whole integer 0, are skipped.
                break;
            }
            auto entry = ParseGroupEntry(text);
            if (!entry) {
                continue;
            }
            auto middle = ParseWholeInt(entry->middle);
            if (!middle || *middle != 0) {
                continue;
            }
            // "_" is appended before the cut to three characters: "AB" becomes "AB_", and "ABCD"
            // becomes "ABC".
            groups.push_back({Utf8Prefix(entry->code + "_", 3), Utf8Prefix(entry->name, 21), slot});
        }
    }
    return groups;
}

std::vector<RootGroup> LoadRootGroups(const std::filesystem::path& slotIni) {
    constexpr long kMaxPerSlot = static_cast<long>(kMaxEquipmentGroups);
    std::vector<RootGroup> groups;
    const IniFile ini(slotIni);
    // Here the cap applies per file. An empty entry fails to parse and is skipped instead of
    // ending the list.
    const long count = std::min(ini.ReadInteger("Groups", "KolGroup", 0), kMaxPerSlot);
    for (long i = 1; i <= count; ++i) {
        const std::string text = ini.ReadString("Groups", "Group" + std::to_string(i), "");
        auto entry = ParseGroupEntry(text);
        if (!entry) {
            continue;
        }
        RootGroup g;
        g.code = UpperCase(Utf8Prefix(entry->code, 2));
        // The flags are the digit just before the second comma.
        const std::string& m = entry->middle;
        // A middle of "12" gives flags 2. An empty middle, or one not ending in a digit, leaves
        // flags at their default.
        if (!m.empty() && m.back() >= '0' && m.back() <= '9') {
            g.flags = m.back() - '0';
        }
        groups.push_back(std::move(g));
    }
    return groups;
}

}  // namespace velmar::common
