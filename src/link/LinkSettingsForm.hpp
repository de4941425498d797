#pragma once
// What the link settings dialog shows and writes back, read from LINK.INI the way the dialog always has
// (its own default of five retries where the key is missing, the help file and the work folder on a hidden
// page) and written back key by key, keeping every other line of the file.

#include <filesystem>
#include <string>

#include "link/LinkParams.hpp"

namespace velmar::link {

struct LinkSettingsForm {
    PortKind portKind = PortKind::kUsb;
    int comPort = 1;      // 1..4
    int speedChoice = 0;  // 0..4: AUTO, 115200, 57600, 38400, 9600; -1 none
    int lptPort = 1;      // 1..4 (the dialog offers LPT1 and LPT2)
    bool lptDosDriver = false;
    std::string ip = "192.168.0.1";
    int repeatCount = 5;  // 1..100
    std::string helpFile = "LINK.HLP";
    std::string tempDir = "Temp";
};

// The form of `iniFile`; a missing file gives the dialog's defaults.
LinkSettingsForm ReadLinkSettingsForm(const std::filesystem::path& iniFile);

// Writes the form's keys into `iniFile` (created when missing) and flushes it. Throws std::system_error when
// the file cannot be written, std::invalid_argument for a text that cp1251 cannot hold (nothing is written).
void WriteLinkSettingsForm(const std::filesystem::path& iniFile, const LinkSettingsForm& form);

}  // namespace velmar::link
