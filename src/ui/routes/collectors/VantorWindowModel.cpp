/*
 * Keeps the Vantor window settings in the Import section of the main ini and forwards ports,
 * summary lines and the connection failure text to the shared collector model. Reading tolerates
 * missing or garbled values by falling back to defaults. Writing turns any exception into a false
 * result.
 */
#include "ui/routes/collectors/VantorWindowModel.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>

#include "common/StringTable.hpp"
#include "common/io/IniFile.hpp"
#include "routes/collectors/VantorExchange.hpp"

namespace velmar::ui {

namespace {

namespace fs = std::filesystem;
constexpr const char* kSection = "Import";

// Writes the shortest text that reads back to the same double, always with '.', whatever the
// locale. For example, 2.82 is written as "2.82".
std::string NumberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Accepts a comma as the decimal mark ("2,82" gives 2.82) and skips leading spaces. Text after the
// number is ignored. An empty or non-numeric string gives nothing.
std::optional<double> ParseDecimal(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    double v = 0;
    const char* begin = text.data();
    // The loop stops at the string's terminating null, so an all-space or empty text is safe here.
    while (*begin == ' ') {
        ++begin;
    }
    const auto r = std::from_chars(begin, text.data() + text.size(), v);
    if (r.ec != std::errc() || begin == r.ptr) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

VantorWindowSettings ReadVantorSettings(const fs::path& mainIni) {
    VantorWindowSettings s;
    // An empty path yields the defaults: COMPort 2, speed index 1, no sensitivity and no port
    // path.
    if (mainIni.empty()) {
        return s;
    }
    const common::IniFile ini(mainIni);
    // Out-of-range ports are clamped rather than rejected: 7 becomes 4 and 0 becomes 1.
    s.comPort = static_cast<int>(std::clamp<long>(ini.ReadInteger(kSection, "COMPort", 2), 1, 4));
    // Any stored value other than 0 selects 115200.
    s.speedIndex = ini.ReadInteger(kSection, "VantorSpeed", 1) == 0 ? 0 : 1;
    s.sensitivity = ParseDecimal(ini.ReadString(kSection, "VantorSens", ""));
    // The negated range test also drops a NaN, which fails both comparisons.
    if (s.sensitivity && !(*s.sensitivity >= 0.01 && *s.sensitivity <= 999.99)) {
        s.sensitivity.reset();
    }
    s.portPath = ini.ReadString(kSection, "VantorPortPath", "");
    return s;
}

bool WriteVantorSettings(const fs::path& mainIni, const VantorWindowSettings& s, bool withSensitivity) {
    if (mainIni.empty()) {
        return false;
    }
    try {
        common::IniFile ini(mainIni);
        ini.WriteInteger(kSection, "COMPort", s.comPort);
        ini.WriteInteger(kSection, "VantorSpeed", s.speedIndex);
        if (withSensitivity && s.sensitivity) {
            ini.WriteString(kSection, "VantorSens", NumberText(*s.sensitivity));
        }
        // An empty path removes the key, so a later read of a numbered port finds no stale path.
        if (s.portPath.empty()) {
            ini.DeleteKey(kSection, "VantorPortPath");
        } else {
            ini.WriteString(kSection, "VantorPortPath", s.portPath);
        }
        // Nothing reaches the file until UpdateFile. A failure there throws and becomes false.
        ini.UpdateFile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<VantorPortChoice> VantorPorts(const fs::path& linkIni, const fs::path& devDir) {
    return CollectorPorts(linkIni, devDir);
}

int VantorBaud(int speedIndex) {
    // Any index other than 0 gives 115200.
    return speedIndex == 0 ? 57600 : 115200;
}

std::vector<std::string> VantorSummaryLines(const routes::collectors::RunSummary& summary, bool upload) {
    return CollectorSummaryLines(summary, upload, routes::collectors::VantorResultShown);
}

std::string VantorConnectionFailedText(const std::string& portCaption) {
    return CollectorConnectionFailedText(portCaption);
}

}  // namespace velmar::ui
