#pragma once
// What the Vantor windows decide without a screen beyond what every collector window does
// (CollectorWindowModel): the settings they keep in MAIN.INI (section Import: COMPort as the index 1..4 of
// the port list, VantorSpeed 0/1 for 57600/115200 baud, VantorSens the sensitivity; a port typed or found
// beyond the four goes into VantorPortPath) and the words of the exchange's result codes in the summary.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "routes/collectors/CollectorRun.hpp"
#include "ui/routes/collectors/CollectorWindowModel.hpp"

namespace velmar::ui {

using VantorPortChoice = CollectorPortChoice;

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

// The ports every collector window offers.
std::vector<VantorPortChoice> VantorPorts(const std::filesystem::path& linkIni,
                                          const std::filesystem::path& devDir = "/dev");

int VantorBaud(int speedIndex);

// The summary lines of every collector window, a failure told in the Vantor exchange's words.
std::vector<std::string> VantorSummaryLines(const routes::collectors::RunSummary& summary, bool upload);

// The connection failure text: the collector did not answer on `portCaption`.
std::string VantorConnectionFailedText(const std::string& portCaption);

}  // namespace velmar::ui
