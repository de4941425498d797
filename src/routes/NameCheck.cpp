/*
 * Checks machine names against what a collector keeps of them. A name is converted to cp1251, cut
 * to the collector's length and trimmed, then for some collectors upper-cased and re-encoded in
 * cp866; two names collide when these keys are equal. CheckMachineNames compares every pair of
 * keys. For each collision it asks the corrector for a new name for the later machine, validates
 * it with CorrectionProblem and restarts the scan after every answer, until no pair collides or
 * the corrector gives none. The route overload loads the items, checks them and saves after
 * corrections, or checks copies when the file cannot be written.
 */
#include "routes/NameCheck.hpp"

#include <algorithm>
#include <cstdint>

#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/codec/Codepage.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteFile.hpp"
#include "routes/TextIds.hpp"

namespace velmar::routes {

namespace {

// The collector's cut of the cp1251 name, blanks removed: the collectors cut first and trim after.
std::string CutBytes(const CollectorInfo& info, std::string_view itemName) {
    // Cutting in cp1251 bytes counts one byte per character, as the collector does. A 20-character
    // Cyrillic name loses its last 4 for a 16-character collector.
    std::string bytes = common::Utf8ToCp1251(itemName);
    if (bytes.size() > info.nameLength) {
        bytes.resize(info.nameLength);
    }
    // Trimming comes after the cut, so blanks the cut leaves at the end do not count.
    return common::TrimSpaces(bytes);
}

}  // namespace

std::string DeviceNameKey(Collector collector, std::string_view itemName) {
    const CollectorInfo& info = CollectorOf(collector);
    std::string bytes = CutBytes(info, itemName);
    // Upper-casing happens in cp1251, before any cp866 conversion.
    if (info.upperCase) {
        bytes = common::UpperCaseCp1251(bytes);
    }
    if (info.cp866) {
        // Characters code page 866 lacks arrive as "?" on the collector, and may make two names alike there.
        bytes = common::Utf8ToCp866(common::Cp1251ToUtf8(bytes));
    }
    return bytes;
}

std::string ShortenedName(Collector collector, std::string_view itemName) {
    // The shortened name is only cut and trimmed, with no case or code page change, and goes back
    // to UTF-8 for display.
    return common::Cp1251ToUtf8(CutBytes(CollectorOf(collector), itemName));
}

std::string CollectorCodePageMisfits(Collector collector, std::string_view utf8) {
    // Collectors that do not use cp866 have no misfits here.
    if (!CollectorOf(collector).cp866) {
        return {};
    }
    std::string misfits;
    std::vector<std::string> seen;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        // The UTF-8 sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2,
        // 1110xxxx gives 3 and 11110xxx gives 4. For example, 0xD0 >> 5 is 6, so a Cyrillic letter
        // takes 2 bytes; any other byte is taken alone.
        const std::size_t len = b < 0x80           ? 1
                                : (b >> 5) == 0x6  ? 2
                                : (b >> 4) == 0xE  ? 3
                                : (b >> 3) == 0x1E ? 4
                                                   : 1;
        const std::string character(utf8.substr(i, len));
        i += len;
        bool lost1251 = false;
        bool lost866 = false;
        common::Utf8ToCp1251(character, &lost1251);
        common::Utf8ToCp866(character, &lost866);
        // Reports only characters that cp1251 holds but cp866 loses, since the cp1251 check covers
        // the others. Each is listed once, separated by spaces.
        if (lost1251 || !lost866 || std::find(seen.begin(), seen.end(), character) != seen.end()) {
            continue;
        }
        seen.push_back(character);
        misfits += (misfits.empty() ? "" : " ") + character;
    }
    return misfits;
}

std::string CorrectionProblem(Collector collector, std::string_view existing, std::string_view proposed) {
    // A blank-only name is refused before any code page check.
    if (common::TrimSpaces(proposed).empty()) {
        return common::LoadText(text::kCorrectNameEmpty);
    }
    // The name goes into the route file and onto the collector: a character either would change is refused
    // before anything is written, so that what the result shows is what both hold.
    if (const std::string misfits = common::Cp1251Misfits(proposed); !misfits.empty()) {
        return common::FormatText(common::text::kCharactersNotInCp1251, {misfits});
    }
    if (const std::string misfits = CollectorCodePageMisfits(collector, proposed); !misfits.empty()) {
        return common::FormatText(text::kNotInCollectorCodePage, {CollectorCaption(collector), misfits});
    }
    // Equal keys mean the new name would still collide with the name it must differ from.
    if (DeviceNameKey(collector, existing) == DeviceNameKey(collector, proposed)) {
        return common::LoadText(text::kCorrectNamesEqual);
    }
    return {};
}

NameCheckResult CheckMachineNames(const std::vector<TRouteItem*>& machines, Collector collector,
                                  const NameCorrector& corrector) {
    NameCheckResult result;
    bool restart = true;
    while (restart) {
        restart = false;
        // The restart flag ends both loops after each answer and starts again from the first pair,
        // because a changed name may now collide with an earlier one.
        for (std::size_t i = 0; i < machines.size() && !restart; ++i) {
            const std::string first = DeviceNameKey(collector, machines[i]->itemName);
            for (std::size_t j = i + 1; j < machines.size() && !restart; ++j) {
                if (DeviceNameKey(collector, machines[j]->itemName) != first) {
                    continue;
                }
                const std::string existing = ShortenedName(collector, machines[i]->itemName);
                // With no corrector, the first collision stops the check with completed false,
                // which is how the dry run detects a collision.
                const std::optional<std::string> name =
                    corrector ? corrector(existing, ShortenedName(collector, machines[j]->itemName))
                              : std::nullopt;
                if (!name) {
                    // Stopping keeps the corrections already made in the items and leaves
                    // completed false.
                    return result;
                }
                // A name the window should have refused is asked for again: the pair still collides.
                if (CorrectionProblem(collector, existing, *name).empty()) {
                    // Replaces the later machine's name with the trimmed answer passed through
                    // CutToShortString.
                    machines[j]->itemName = CutToShortString(common::TrimSpaces(*name));
                    ++result.corrections;
                }
                // The scan restarts even when the answer was refused, so the same pair is asked
                // about again.
                restart = true;
            }
        }
    }
    // Completed is set only when a full scan finds no colliding pair.
    result.completed = true;
    return result;
}

NameCheckResult CheckMachineNames(TRouteDBLevel& route, Collector collector, const NameCorrector& corrector) {
    // A route whose items do not load gives a default result, with nothing completed or saved.
    if (!route.LoadItems()) {
        return {};
    }
    std::vector<TRouteItem*> machines;
    // Machines are numbered from 1 to MachineCount and mapped to their item indexes.
    for (int m = 1; m <= route.MachineCount(); ++m) {
        machines.push_back(route.Items(route.MachineItemIndex(m)));
    }
    if (!RouteFileWritable(route.GetPath())) {
        // A correction could not be kept: find out, without asking, whether one would be needed.
        std::vector<TRouteItem> copies;
        // Working on copies leaves the route's own items untouched.
        for (const TRouteItem* machine : machines) {
            copies.push_back(*machine);
        }
        std::vector<TRouteItem*> pointers;
        for (TRouteItem& copy : copies) {
            pointers.push_back(&copy);
        }
        NameCheckResult dry = CheckMachineNames(pointers, collector, {});
        // Read-only is reported only when a collision was found that could not be corrected and
        // kept.
        dry.readOnly = !dry.completed;
        return dry;
    }
    NameCheckResult result = CheckMachineNames(machines, collector, corrector);
    // Saving happens only after corrections, including those made before the corrector stopped,
    // and saved reports whether SaveItems succeeded.
    if (result.corrections > 0) {
        result.saved = route.SaveItems();
    }
    return result;
}

}  // namespace velmar::routes
