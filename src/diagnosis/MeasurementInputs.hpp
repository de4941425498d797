#pragma once
// A measurement of the archive made ready for the diagnosis: its channels as series with their points,
// directions and names, and what the machine's passport tells.

#include <filesystem>
#include <string>
#include <vector>

#include "diagnosis/Diagnosis.hpp"

namespace velmar::archive {
class TAgregatDBLevel;
class TPspDBLevel;
class TZamerFile;
}  // namespace velmar::archive

namespace velmar::diagnosis {

struct MeasurementInputs {
    std::vector<ChannelInput> channels;
    MachineInfo machine;
    // Channels in use whose data cannot be read: their numbers.
    std::vector<int> unreadable;
};

// The channels in use of `file`. With the machine that holds it, points, directions and names follow its
// name set or fixed scheme and the machine information its passport; without one, the fixed scheme (three
// directions per point) and names "Канал N". The measurement's marker channels are marked as such.
MeasurementInputs ReadMeasurementInputs(archive::TZamerFile& file, const archive::TAgregatDBLevel* machine);

// The machine information a passport holds.
MachineInfo MachineInfoOf(const archive::TPspDBLevel& passport);

}  // namespace velmar::diagnosis
