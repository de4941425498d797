#include "routes/NameCheck.hpp"

#include "common/StringTable.hpp"
#include "common/codec/Codepage.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/TextIds.hpp"

namespace velmar::routes {

namespace {

// The collector's cut of the cp1251 name, blanks removed: the collectors cut first and trim after.
std::string CutBytes(const CollectorInfo& info, std::string_view itemName) {
    std::string bytes = common::Utf8ToCp1251(itemName);
    if (bytes.size() > info.nameLength) {
        bytes.resize(info.nameLength);
    }
    return common::TrimSpaces(bytes);
}

}  // namespace

std::string DeviceNameKey(Collector collector, std::string_view itemName) {
    const CollectorInfo& info = CollectorOf(collector);
    std::string bytes = CutBytes(info, itemName);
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
    return common::Cp1251ToUtf8(CutBytes(CollectorOf(collector), itemName));
}

std::string CorrectionProblem(Collector collector, std::string_view existing, std::string_view proposed) {
    if (common::TrimSpaces(proposed).empty()) {
        return common::LoadText(text::kCorrectNameEmpty);
    }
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
        for (std::size_t i = 0; i < machines.size() && !restart; ++i) {
            const std::string first = DeviceNameKey(collector, machines[i]->itemName);
            for (std::size_t j = i + 1; j < machines.size() && !restart; ++j) {
                if (DeviceNameKey(collector, machines[j]->itemName) != first) {
                    continue;
                }
                const std::string existing = ShortenedName(collector, machines[i]->itemName);
                const std::optional<std::string> name =
                    corrector ? corrector(existing, ShortenedName(collector, machines[j]->itemName))
                              : std::nullopt;
                if (!name) {
                    return result;
                }
                // A name the window should have refused is asked for again: the pair still collides.
                if (CorrectionProblem(collector, existing, *name).empty()) {
                    machines[j]->itemName = CutToShortString(common::TrimSpaces(*name));
                    ++result.corrections;
                }
                restart = true;
            }
        }
    }
    result.completed = true;
    return result;
}

NameCheckResult CheckMachineNames(TRouteDBLevel& route, Collector collector, const NameCorrector& corrector) {
    if (!route.LoadItems()) {
        return {};
    }
    std::vector<TRouteItem*> machines;
    for (int m = 1; m <= route.MachineCount(); ++m) {
        machines.push_back(route.Items(route.MachineItemIndex(m)));
    }
    NameCheckResult result = CheckMachineNames(machines, collector, corrector);
    if (result.corrections > 0) {
        result.saved = route.SaveItems();
    }
    return result;
}

}  // namespace velmar::routes
