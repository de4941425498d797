#pragma once
// What happens before the import window opens, without Qt: the data types each device type may bring
// (written into LINK.INI, where the link reads them back after identifying the device), the device types
// whose objects this program turns into records, and the rows of the source choice with what each starts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "link/LinkTexts.hpp"

namespace velmar::ui {

struct DeviceTypes {
    int deviceType = 0;
    std::vector<int> dataTypes;
};

// The accepted data types per device type. Device type 50 takes type 7 when the target node has the
// expert-system slot 6, else type 0; `ostrel` adds device type 130 to the row that accepts every type.
std::vector<DeviceTypes> ImportTypesTable(bool targetHasSlot6, bool ostrel);

// Writes the table into the `Types` key of each device's section of `iniFile` (sections named by the
// device's display name). Stops at the first write that fails: false then.
bool WriteImportTypes(const std::filesystem::path& iniFile, const link::LinkTexts& texts,
                      const std::vector<DeviceTypes>& table);

// The device types whose read objects are handed to a handler: the Trelon instruments, or device type 130
// alone for the Ostrel-2 import.
std::vector<int> ImportHandlerDevices(bool ostrel);

// ---- the source choice ----

enum class SourceAction {
    kBrentaFiles,  // 7
    kFileMode8,    // 8
    kHandEntry,    // 12
    kInstrument,   // 14 and 15
    kPexar,        // 18
    kOstrel2,      // 19
    kFileMode20,   // 20
};

struct SourceRow {
    int code = 0;
    int textId = 0;  // string-table id of the row text
    std::uint32_t mask = 0;
    SourceAction action = SourceAction::kInstrument;
    bool built = false;  // false: the row says the import is not in this program yet and cannot be started
};

// The eight sources in their order.
const std::vector<SourceRow>& AllSources();
// The sources whose mask shares a bit with the node's flag word.
std::vector<SourceRow> SourcesFor(std::uint16_t nodeFlags);
// The row to preselect: the stored index when it is inside the list, else 0.
int PreselectedSource(long storedIndex, std::size_t rowCount);

}  // namespace velmar::ui
