/*
 * Converts the link settings between LINK.INI and LinkParams and maps speed codes, dialog speed
 * choices and accepted-type strings. ReadLinkIni starts from the defaults and replaces each value
 * the file gives, sending out-of-range values to fixed fallbacks. The file stores the speed as a
 * choice, which BaudCodeOfChoice turns into an index into the speed list, and BaudOfCode turns
 * that index into bits per second. ComDevice and LptDevice pick the device path of the selected
 * port.
 */
#include "link/LinkParams.hpp"

#include <algorithm>
#include <charconv>

#include "common/io/IniFile.hpp"

namespace velmar::link {
namespace {

// The index is the speed code; entry 0 stands for the automatic search.
constexpr std::array<int, 15> kSpeeds = {0,     300,   600,   1200,  2400,   4800,   9600,  14400,
                                         19200, 38400, 56000, 57600, 115200, 128000, 256000};
// Choice i to speed code: 0 stays 0 (AUTO), 1 → 12 (115200), 2 → 11 (57600), 3 → 9 (38400), 4 → 6
// (9600).
constexpr std::array<int, 5> kChoices = {0, 12, 11, 9, 6};

}  // namespace

int BaudOfCode(int code) {
    return code >= 0 && code < static_cast<int>(kSpeeds.size()) ? kSpeeds[code] : 0;
}

int CodeOfBaud(int bitsPerSecond) {
    // Starts at 1, so a speed of 0 never maps to the automatic search and gives -1.
    for (std::size_t i = 1; i < kSpeeds.size(); ++i) {
        if (kSpeeds[i] == bitsPerSecond) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int BaudCodeOfChoice(int choice) {
    return choice >= 0 && choice < static_cast<int>(kChoices.size()) ? kChoices[choice] : 0;
}

int ChoiceOfBaudCode(int code) {
    // Code 0 gives choice 0; codes not among the five, e.g. 7 (14400), give -1.
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        if (kChoices[i] == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

LinkParams DefaultLinkParams(const std::filesystem::path& iniDir) {
    LinkParams p;
    p.iniFile = iniDir / "LINK.INI";
    return p;
}

LinkParams ReadLinkIni(const std::filesystem::path& iniFile, const std::filesystem::path& baseDir) {
    // Even a missing file gives the given ini path and workDir = baseDir/Temp.
    LinkParams p = DefaultLinkParams(iniFile.parent_path());
    p.iniFile = iniFile;
    p.workDir = baseDir / "Temp";
    const common::IniFile ini(iniFile);
    if (!ini.Loaded()) {
        return p;
    }
    long v = ini.ReadInteger("Main", "ComPort", 1);
    // Out of range becomes 1, e.g. 5 → 1 and 0 → 1.
    p.comPort = (v < 1 || v > 4) ? 1 : static_cast<int>(v);
    v = ini.ReadInteger("Main", "BaudRate", 0);
    // Two steps: a choice outside 0..4 becomes 0, then the choice becomes a speed code, e.g. 2 →
    // 11.
    p.baudCode = BaudCodeOfChoice((v < 0 || v > 4) ? 0 : static_cast<int>(v));
    v = ini.ReadInteger("Main", "LptPort", 1);
    p.lptPort = (v < 1 || v > 4) ? 1 : static_cast<int>(v);
    // The resident DOS driver exists only on old Windows; the key is kept for the dialog and has no effect.
    p.lptDosDriver = false;
    v = ini.ReadInteger("Main", "Status", 2);
    // A missing Status key gives USB (2), while a LinkParams built without a file keeps kCom.
    p.portKind = static_cast<PortKind>((v < 0 || v > 3) ? 2 : v);
    p.ip = ini.ReadString("Main", "IP", "192.168.0.1");
    const std::string tempDir = ini.ReadString("Main", "TempDir", "Temp");
    // An empty TempDir means the base directory itself.
    p.workDir = tempDir.empty() ? baseDir : baseDir / tempDir;
    // A count below one would never end the retries and a huge one would hang a missing instrument for
    // hours: the dialog's range holds.
    v = ini.ReadInteger("Parameters", "RepeatCount", 3);
    // E.g. 0 → 1 and 500 → 100.
    p.repeatCount = static_cast<int>(std::clamp<long>(v, kMinRepeatCount, kMaxRepeatCount));
    // Fixed; the file has no say in it.
    p.readTimeout = 5000;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        // The current entries are the defaults, so missing keys keep the /dev/ttyS and
        // /dev/parport paths.
        p.comDevices[i] = ini.ReadString("Main", "ComDevice" + n, p.comDevices[i]);
        p.lptDevices[i] = ini.ReadString("Main", "LptDevice" + n, p.lptDevices[i]);
    }
    v = ini.ReadInteger("Main", "EthernetPort", kDefaultEthernetPort);
    // Anything outside 1..65535, e.g. 0 or 70000, gives 21173.
    p.ethernetPort = (v < 1 || v > 65535) ? kDefaultEthernetPort : static_cast<int>(v);
    v = ini.ReadInteger("Main", "UsbVendorId", 0);
    // Ids that do not fit 16 bits become 0.
    p.usbVendorId = (v < 0 || v > 0xFFFF) ? 0 : static_cast<int>(v);
    v = ini.ReadInteger("Main", "UsbProductId", 0);
    p.usbProductId = (v < 0 || v > 0xFFFF) ? 0 : static_cast<int>(v);
    return p;
}

std::string ComDevice(const LinkParams& params) {
    // Numbers outside 2..4, e.g. 0 or 9, take COM1's device.
    const int n = (params.comPort >= 2 && params.comPort <= 4) ? params.comPort : 1;
    return params.comDevices[n - 1];
}

std::string LptDevice(const LinkParams& params) {
    const int n = (params.lptPort >= 1 && params.lptPort <= 4) ? params.lptPort : 1;
    return params.lptDevices[n - 1];
}

std::string TypesValue(const std::vector<int>& typeCodes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int code : typeCodes) {
        // Only the low byte counts, e.g. 0x1A3 → "$A3" and -1 → "$FF".
        const int c = code & 0xFF;
        out += '$';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

bool TypeAccepted(const std::string& types, int type) {
    // Fixed 3-byte steps: a stray byte shifts every later token, and a partial token at the end is
    // ignored.
    for (std::size_t i = 0; i + 3 <= types.size(); i += 3) {
        const std::string_view token(types.data() + i, 3);
        if (token[0] != '$') {
            continue;
        }
        int value = 0;
        // Both hex digits must be consumed; "$1G" parses 1 but stops before G, so that token is
        // skipped.
        const auto [ptr, ec] = std::from_chars(token.data() + 1, token.data() + 3, value, 16);
        if (ec == std::errc() && ptr == token.data() + 3 && value == type) {
            return true;
        }
    }
    return false;
}

}  // namespace velmar::link
