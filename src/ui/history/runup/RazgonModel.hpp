#pragma once
// What the run-up window decides, without widgets: which record it holds and whether it can be shown, the
// curves each channel draws (phases unwrapped on request), the readout at a speed, the clipboard table,
// the settings kept in MAIN.INI and the rule for saving a record.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/files/RazgonFile.hpp"

namespace velmar::common {
class IniFile;
}

namespace velmar::ui {

// MAIN.INI [RazgonVibeg]; curve k of archive::RazgonCurve is shown when show[k].
struct RazgonSettings {
    std::array<bool, archive::kRazgonCurveCount> show = {true, true, false, false, false, false, true};
    bool splinePhase = true;  // "Развернуть"
    bool showData = false;

    static RazgonSettings Load(const common::IniFile& ini);
    void Store(common::IniFile& ini) const;
};

enum class RazgonOpen {
    kOk,
    kNoGraphs,  // unreadable or foreign, or not one whole channel block
    kNoPoints,  // N = 0
};

class RazgonModel {
  public:
    // Reads `file`. A record missing some of its declared channels still opens with the others
    // (MissingChannels() says how many were not there).
    RazgonOpen Open(const std::filesystem::path& file);
    // Curves computed in the program (not yet saved).
    void SetRecord(archive::RazgonRecord record);
    const archive::RazgonRecord& Record() const noexcept { return record_; }

    int ChannelCount() const noexcept { return static_cast<int>(record_.channels.size()); }
    int PointCount() const noexcept { return static_cast<int>(record_.speeds.size()); }
    std::int32_t MissingChannels() const noexcept { return record_.missingChannels; }

    RazgonSettings& Settings() noexcept { return settings_; }
    const RazgonSettings& Settings() const noexcept { return settings_; }

    // The curve of channel `index` (0-based) as drawn: phases unwrapped when the settings say so.
    std::vector<double> DisplayCurve(int index, archive::RazgonCurve curve) const;
    // The speed point nearest to `rpm` (0-based); -1 without points.
    int NearestPoint(double rpm) const;
    // The quantity of a channel's amplitudes: the code the converter stores in the first four parameter
    // bytes, velocity when they hold none.
    std::uint32_t Quantity(int index) const;

    // " 1-я: ", " 2-я: ", " 3-я: " lines (amplitude and phase in " град") and " СКЗ: ", at point `point`.
    std::vector<std::string> Readout(int index, int point, const std::string& unit) const;
    // The channel's table: a header line and one tab-separated line per speed point, CRLF after each;
    // every number in full precision.
    std::string CopyTable(int index, const std::string& unit) const;

    // At least one channel and at least two speed points.
    bool CanSave() const noexcept { return ChannelCount() >= 1 && PointCount() >= 2; }
    // Writes the record as a new file in `machineDirectory`, stamped `moment`, with the direction its
    // speeds give. Throws archive::EFailOpenFile when it cannot.
    std::filesystem::path Save(const std::filesystem::path& machineDirectory, double moment) const;

  private:
    archive::RazgonRecord record_;
    RazgonSettings settings_;
};

}  // namespace velmar::ui
