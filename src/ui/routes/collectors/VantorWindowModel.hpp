#pragma once
// What the Vantor windows decide without a screen: the settings they keep in MAIN.INI (section Import:
// COMPort as the index 1..4 of the port list, VantorSpeed 0/1 for 57600/115200 baud, VantorSens the
// sensitivity; a port typed or found beyond the four goes into VantorPortPath), the ports offered, and the
// summary shown when a run ends.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "routes/collectors/CollectorRun.hpp"

namespace velmar::ui {

struct VantorPortChoice {
    std::string caption;  // what the list shows
    std::string device;   // the path opened
    int comIndex = 0;     // 1 .. 4 for the four numbered ports, 0 for the others
};

struct VantorWindowSettings {
    int comPort = 2;     // 1 .. 4
    int speedIndex = 1;  // 0: 57600, 1: 115200
    std::optional<double> sensitivity;
    std::string portPath;  // a port other than the four numbered ones; empty: COMPort
};

inline constexpr double kDefaultVantorSensitivity = 2.82;

VantorWindowSettings ReadVantorSettings(const std::filesystem::path& mainIni);
// Writes what Start stores; the sensitivity only for the upload. False when the file cannot be written.
bool WriteVantorSettings(const std::filesystem::path& mainIni, const VantorWindowSettings& settings,
                         bool withSensitivity);

// COM1 .. COM4 on the devices LINK.INI names (ComDevice1..4, default /dev/ttyS0..3), then the USB serial
// adapters found in `devDir`.
std::vector<VantorPortChoice> VantorPorts(const std::filesystem::path& linkIni,
                                          const std::filesystem::path& devDir = "/dev");

int VantorBaud(int speedIndex);

// The lines shown when a run ends: what was done, what was not and why, warnings; empty for a run that did
// everything with nothing to tell.
std::vector<std::string> VantorSummaryLines(const routes::collectors::RunSummary& summary, bool upload);

// The connection failure text: the collector did not answer on `portCaption`.
std::string VantorConnectionFailedText(const std::string& portCaption);

}  // namespace velmar::ui
