#pragma once
// What every collector window decides without a screen: the serial ports offered, the port's caption in
// messages, the texts of a port that does not open and of a collector that does not answer, and the summary
// shown when a run ends. A collector's own model adds only its settings and the words of its result codes.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "routes/collectors/CollectorRun.hpp"

namespace velmar::ui {

struct CollectorPortChoice {
    std::string caption;  // what the list shows
    std::string device;   // the path opened
    int comIndex = 0;     // 1 .. 4 for the four numbered ports, 0 for the others
};

// COM1 .. COM4 on the devices LINK.INI names (ComDevice1..4, default /dev/ttyS0..3), then the USB serial
// adapters found in `devDir`.
std::vector<CollectorPortChoice> CollectorPorts(const std::filesystem::path& linkIni,
                                                const std::filesystem::path& devDir = "/dev");

// A port that could not be opened.
std::string CollectorBadPortText(const std::string& device);
// The collector did not answer on `portCaption` ("COM2", or the device path of another port).
std::string CollectorConnectionFailedText(const std::string& portCaption);

// The words of an exchange's (negative) result code.
using ResultTextFn = std::function<std::string(int code)>;

// The lines shown when a run ends: what was done, what was not and why, warnings; empty for a run that did
// everything with nothing to tell. A failed run is told in `resultText`'s words for its code, or with its
// own detail when it has no code.
std::vector<std::string> CollectorSummaryLines(const routes::collectors::RunSummary& summary, bool upload,
                                               const ResultTextFn& resultText);

}  // namespace velmar::ui
