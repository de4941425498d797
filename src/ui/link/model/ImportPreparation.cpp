/*
 * Holds the fixed tables of the import: which data types each device type accepts, how they are
 * written into LINK.INI, which devices the object handler serves, and which sources a node can
 * choose from. SourcesFor filters AllSources by a node's flags, and PreselectedSource maps a
 * stored index onto the filtered list.
 */
#include "ui/link/model/ImportPreparation.hpp"

#include "common/io/IniFile.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "link/LinkParams.hpp"
#include "link/LinkVocabulary.hpp"
#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

std::vector<DeviceTypes> ImportTypesTable(bool targetHasSlot6, bool ostrel) {
    std::vector<DeviceTypes> table;
    // Each call gives every listed device the same accepted types, one table entry per device.
    const auto row = [&](std::initializer_list<int> devices, std::vector<int> types) {
        for (const int d : devices) {
            table.push_back({d, types});
        }
    };
    // The ostrel case adds device 130 to the row of type 14.
    if (ostrel) {
        row({40, 140, 130}, {14});
    } else {
        row({40, 140}, {14});
    }
    row({60, 20, 10, 71, 12, 210}, {0});
    row({70}, {9, 0, 12});
    row({11, 51, 61, 120}, {0, 12});
    row({200, 240, 220}, {9, 0});
    // Device 50 accepts 7 when the target has slot 6, else 0.
    row({50}, {targetHasSlot6 ? 7 : 0});
    return table;
}

bool WriteImportTypes(const std::filesystem::path& iniFile, const link::LinkTexts& texts,
                      const std::vector<DeviceTypes>& table) {
    try {
        common::IniFile ini(iniFile);
        // A file that does not load is left untouched and reported as false.
        if (!ini.Loaded()) {
            return false;
        }
        for (const DeviceTypes& d : table) {
            // Each device's Types key goes into the section named by DeviceName.
            ini.WriteString(link::DeviceName(texts, d.deviceType), "Types", link::TypesValue(d.dataTypes));
        }
        // One write for the whole table: a failure leaves the file as it was.
        ini.UpdateFile();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::vector<int> ImportHandlerDevices(bool ostrel) {
    // The ostrel case serves device 130 alone.
    if (ostrel) {
        return {130};
    }
    return {10, 20, 140, 12, 71, 50, 60, 70, 11, 51, 61, 120, 200, 220, 240, 210};
}

const std::vector<SourceRow>& AllSources() {
    // Only the instrument import is built so far; the other sources are listed, so that the user sees what
    // the choice holds, and say that they cannot be started yet.
    static const std::vector<SourceRow> rows = {
        {7, text::kSourceBrenta, 0x36, SourceAction::kBrentaFiles, false},
        {8, text::kSourceOrdyn2Files, 0x36, SourceAction::kFileMode8, false},
        {12, text::kSourceHandEntry, 0x36, SourceAction::kHandEntry, false},
        {14, text::kSourceTrelon, 0x76, SourceAction::kInstrument, true},
        {15, text::kSourceQuarn3, 0x76, SourceAction::kInstrument, true},
        {18, text::kSourcePexar, 0x2, SourceAction::kPexar, false},
        {19, text::kSourceOstrel2, 0x1000, SourceAction::kOstrel2, import::HasObjectHandler(130)},
        {20, text::kSourceTavikFiles, 0x36, SourceAction::kFileMode20, false},
    };
    return rows;
}

std::vector<SourceRow> SourcesFor(std::uint16_t nodeFlags) {
    std::vector<SourceRow> out;
    for (const SourceRow& r : AllSources()) {
        // A source is kept when its mask shares any bit with the node's flags; the order of
        // AllSources is kept.
        if ((r.mask & nodeFlags) != 0) {
            out.push_back(r);
        }
    }
    return out;
}

int PreselectedSource(long storedIndex, std::size_t rowCount) {
    // Out of range falls back to 0: e.g. stored 5 with 3 rows, or -1, both give 0.
    return storedIndex >= 0 && static_cast<std::size_t>(storedIndex) < rowCount
               ? static_cast<int>(storedIndex)
               : 0;
}

}  // namespace velmar::ui
