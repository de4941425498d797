/*
 * Reads the settings dialog's values from LINK.INI and writes them back. Reading differs from
 * ReadLinkIni: ports are clamped into 1..4 instead of reset to 1, LptDosDriver is taken from the
 * file, RepeatCount defaults to 5, and HelpFile and TempDir stay as texts. Writing checks every
 * text first and only then touches the file, ending with UpdateFile.
 */
#include "link/LinkSettingsForm.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/codec/Codepage.hpp"
#include "common/io/IniFile.hpp"

namespace velmar::link {

LinkSettingsForm ReadLinkSettingsForm(const std::filesystem::path& iniFile) {
    LinkSettingsForm f;
    const common::IniFile ini(iniFile);
    // Clamped, e.g. 7 → 4 and 0 → 1.
    f.comPort = static_cast<int>(std::clamp<long>(ini.ReadInteger("Main", "ComPort", 1), 1, 4));
    const long baud = ini.ReadInteger("Main", "BaudRate", 0);
    // A round trip through the speed code; any value read ends up in 0..4, never -1.
    f.speedChoice = ChoiceOfBaudCode(BaudCodeOfChoice((baud < 0 || baud > 4) ? 0 : static_cast<int>(baud)));
    f.lptPort = static_cast<int>(std::clamp<long>(ini.ReadInteger("Main", "LptPort", 1), 1, 4));
    f.lptDosDriver = ini.ReadBool("Main", "LptDosDriver", false);
    const long status = ini.ReadInteger("Main", "Status", 2);
    f.portKind = static_cast<PortKind>((status < 0 || status > 3) ? 2 : status);
    f.ip = ini.ReadString("Main", "IP", "192.168.0.1");
    f.repeatCount = static_cast<int>(
        std::clamp<long>(ini.ReadInteger("Parameters", "RepeatCount", 5), kMinRepeatCount, kMaxRepeatCount));
    f.helpFile = ini.ReadString("Main", "HelpFile", "LINK.HLP");
    f.tempDir = ini.ReadString("Main", "TempDir", "Temp");
    return f;
}

void WriteLinkSettingsForm(const std::filesystem::path& iniFile, const LinkSettingsForm& form) {
    // All three texts are checked before the file is opened, so a misfit writes nothing; the
    // exception's text is the characters that do not fit.
    for (const std::string* text : {&form.ip, &form.helpFile, &form.tempDir}) {
        const std::string misfits = common::Cp1251Misfits(*text);
        if (!misfits.empty()) {
            throw std::invalid_argument(misfits);
        }
    }
    common::IniFile ini(iniFile);
    ini.WriteInteger("Main", "ComPort", form.comPort);
    // A speed choice of -1 (none) is written as 0, AUTO.
    ini.WriteInteger("Main", "BaudRate", std::max(form.speedChoice, 0));
    ini.WriteInteger("Main", "LptPort", form.lptPort);
    ini.WriteBool("Main", "LptDosDriver", form.lptDosDriver);
    ini.WriteInteger("Main", "Status", static_cast<int>(form.portKind));
    ini.WriteString("Main", "IP", form.ip);
    ini.WriteInteger("Parameters", "RepeatCount",
                     std::clamp(form.repeatCount, kMinRepeatCount, kMaxRepeatCount));
    ini.WriteString("Main", "HelpFile", form.helpFile);
    ini.WriteString("Main", "TempDir", form.tempDir);
    // Only here do the keys written above reach the file.
    ini.UpdateFile();
}

}  // namespace velmar::link
