#pragma once
// The link settings in memory and their file LINK.INI: which port, how to reach the instrument on it, how
// often to try a command, where read objects go. Reading validates every value the way the program has
// always done (a wrong port number becomes 1, an unknown speed choice becomes the automatic search, an
// unknown port kind becomes USB); on Linux the ports are device paths and a TCP port taken from extra keys.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmar::link {

enum class PortKind : std::uint8_t { kCom = 0, kLpt = 1, kUsb = 2, kEthernet = 3 };

// A handler that turns a file just read from the instrument into archive data: (path, device type) → code.
using ImportHandler = std::function<int(const std::filesystem::path& file, int deviceType)>;

inline constexpr int kDefaultEthernetPort = 21173;
inline constexpr int kMinRepeatCount = 1;
inline constexpr int kMaxRepeatCount = 100;

struct LinkParams {
    bool lptDosDriver = false;
    std::filesystem::path iniFile;
    std::filesystem::path workDir;
    std::string types;  // "$hh" tokens of the accepted data types
    std::array<ImportHandler, 256> importTable{};
    ImportHandler import;
    long readTimeout = 5000;
    int repeatCount = 3;
    int comPort = 1;
    int parity = 0;
    int stopBits = 0;
    int dataBits = 4;  // index into 4, 5, 6, 7, 8 bits... kept as the program stored it: 4 = eight bits
    int flowControl = 0;
    int baudCode = 6;  // index into the speed list; 0 = automatic search
    PortKind portKind = PortKind::kCom;
    long readBufSize = 9216;
    long writeBufSize = 9216;
    std::string ip = "192.168.0.1";
    long ethTimeout = 3000;
    int lptPort = 1;
    long lptTimeout = 250;
    int lptAddress = 0x378;
    // Linux: device paths of the four serial and parallel ports, the instrument's TCP port, the USB ids.
    std::array<std::string, 4> comDevices{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    std::array<std::string, 4> lptDevices{"/dev/parport0", "/dev/parport1", "/dev/parport2", "/dev/parport3"};
    int ethernetPort = kDefaultEthernetPort;
    int usbVendorId = 0;
    int usbProductId = 0;
};

// Speed list index → bits per second (0 is the automatic search and has none).
int BaudOfCode(int code);
// Bits per second → speed list index; -1 for a speed not in the list.
int CodeOfBaud(int bitsPerSecond);
// LINK.INI keeps a choice index 0..4 (AUTO, 115200, 57600, 38400, 9600) instead of the speed index.
int BaudCodeOfChoice(int choice);
// The reverse: 0..4, or -1 for a speed code that is not one of the choices.
int ChoiceOfBaudCode(int code);

// The defaults, with `iniFile` = iniDir/LINK.INI.
LinkParams DefaultLinkParams(const std::filesystem::path& iniDir);

// Reads LINK.INI over the defaults. `baseDir` is the program's base directory, under which TempDir names the
// directory of read objects. A missing or unreadable file leaves the defaults.
LinkParams ReadLinkIni(const std::filesystem::path& iniFile, const std::filesystem::path& baseDir);

// The serial device of the selected COM port: ComDevice1..4, COM1's for any number outside 2..4.
std::string ComDevice(const LinkParams& params);
std::string LptDevice(const LinkParams& params);

// ---- accepted data types ----

// "$hh" per type code, in order.
std::string TypesValue(const std::vector<int>& typeCodes);
// Whether `type` is one of the tokens of `types` (cut into length div 3 tokens; tokens that are not numbers
// are skipped).
bool TypeAccepted(const std::string& types, int type);

}  // namespace velmar::link
