#pragma once
// The Vantor collector: numbered device routes, each a named list of points with one measurement per point,
// reached by 128-byte command blocks that each travel as a one-block XModem transfer. The device asks for a
// command with "C" (CRC-16 packets) or with NAK (8-bit sum packets) and answers with one or more blocks that
// the program always asks for with "C".
//
// Runs off the user-interface thread: every wait is on the link's Waiter (a stop request ends it within a
// step) and every wait and every repeat has a bound, so a silent or babbling device fails a command instead
// of hanging the run. Result codes are negative on failure.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/records/ImportRecord.hpp"
#include "link/transport/ByteStream.hpp"
#include "routes/RouteItem.hpp"
#include "routes/collectors/CollectorRun.hpp"
#include "routes/protocols/XModemPacket.hpp"

namespace velmar::routes::collectors {

using VantorBlock = std::array<std::uint8_t, xmodem::kDataSize>;

// Command codes and the reply codes that mean success.
namespace vantor {
inline constexpr std::uint8_t kTest = 0;
inline constexpr std::uint8_t kRouteList = 6;
inline constexpr std::uint8_t kCreateRoute = 10;
inline constexpr std::uint8_t kSelectRoute = 12;
inline constexpr std::uint8_t kReadPoint = 14;
inline constexpr std::uint8_t kWritePoint = 16;
inline constexpr std::uint8_t kEndRoute = 18;

inline constexpr std::uint8_t kReplyTest = 64;
inline constexpr std::uint8_t kReplyRouteList = 70;
inline constexpr std::uint8_t kReplySelect = 76;
inline constexpr std::uint8_t kReplyEnd = 82;
// Codes from here on are the device's error codes.
inline constexpr std::uint8_t kFirstErrorCode = 128;

// The routes a run keeps from the device's list; the list itself may be longer (numbering still sees it).
inline constexpr std::size_t kKeptRoutes = 100;
// Command 14 names a point with one byte: points beyond this cannot be read, and an upload sends no more.
inline constexpr int kMaxPoints = 255;
// The largest measurement a point can hold: two channels of 65536 16-bit samples.
inline constexpr std::int32_t kMaxDataSize = 2 * 2 * 65536;
// From this many samples on, the device's reference value is not taken over (the archive derives it).
inline constexpr int kRefValueSampleLimit = 9001;
}  // namespace vantor

// Result codes.
inline constexpr int kVantorOk = 0;
inline constexpr int kVantorNoRequest = -1;   // the device never asked for a command
inline constexpr int kVantorSendFailed = -2;  // the command packet was not taken
inline constexpr int kVantorCancelled = -3;   // the device cancelled (CAN CAN)
inline constexpr int kVantorNoReply = -4;     // no good reply came
inline constexpr int kVantorStopped = -5;
inline constexpr int kVantorDeviceError = -6;    // the reply code says the command failed
inline constexpr int kVantorPortError = -7;      // the port refused bytes
inline constexpr int kVantorBadData = -8;        // a reply that cannot be what it claims
inline constexpr int kVantorNumbersUsedUp = -9;  // the collector's route numbers would pass 65535
inline constexpr int kVantorRepeating = -10;     // the same reply block came again and again

// The text of a result code as the user reads it (windows and command line alike), from the string table.
std::string VantorResultText(int code);
std::string VantorResultShown(int code);

// Timing and bounds of the command exchange.
struct VantorTiming {
    long requestReadMs = 499;  // one read while waiting for the device's request
    int requestReads = 8;
    long answerBaseMs = 100;  // the wait for output to leave: this plus 1 ms per byte
    long answerWaitMs = 103;  // the wait for the answer to a packet
    int eotTries = 6;
    int maxErrors = 5;        // NAKs or bad packets beyond this fail the command
    int maxSends = 12;        // sends of one command packet, whatever the answers
    long replyWaitMs = 1000;  // one wait for a reply packet (the device may be preparing a measurement)
    int replyWaits = 10;      // waits for the first reply packet before the command fails
    // Repeats of the block just taken that are acknowledged again (our acknowledgement was lost); more, or
    // repeats beyond replyWaitMs * replyWaits, end the command: a device stuck on one block, or a cable that
    // echoes our own bytes, never ends a reply by itself.
    int maxRepeats = 5;
    long packetRestMs = 1000;  // the rest of a packet once its first byte came
};

// One command at a time over the port. The block buffer is shared by all commands of a run: a reply
// replaces it, and the next command sends what the caller left in it (some commands rely on bytes of the
// previous reply).
class VantorLink {
  public:
    VantorLink(link::ByteStream& stream, link::Waiter& waiter, VantorTiming timing = {});

    VantorBlock& Block() { return block_; }
    void ClearBlock() { block_.fill(0); }

    // Called with each reply block (already in Block()); true asks for a further block of the same reply.
    using MoreBlocks = std::function<bool(const VantorBlock& block)>;

    // Sends `code` with the block and receives the reply into the block. kVantorOk when the transfer went
    // through and the reply code means success for `code`; kVantorDeviceError when it does not.
    int Command(std::uint8_t code, const MoreBlocks& more = {});

    // How the device asked for the last command: CRC-16 or 8-bit sum packets.
    std::optional<xmodem::CheckMode> Mode() const { return mode_; }
    // Errors (NAKs, bad packets, repeats) seen in the run so far.
    int ErrorCount() const { return errors_; }
    // The reply code of the last command: byte 0 of its first reply block (later blocks of a measurement are
    // samples).
    std::uint8_t ReplyCode() const { return replyCode_; }

  private:
    int SendBlock();
    int ReceiveReply(const MoreBlocks& more);
    // One byte, or none when `ms` passed or a stop came.
    std::optional<std::uint8_t> ReadByte(long ms);
    // Reads until `bytes` are full, the deadline passes or a stop comes; the count read.
    std::size_t ReadFull(std::span<std::uint8_t> bytes, link::TimePoint deadline);
    bool WriteByte(std::uint8_t byte);

    link::ByteStream& stream_;
    link::Waiter& waiter_;
    VantorTiming timing_;
    VantorBlock block_{};
    std::optional<xmodem::CheckMode> mode_;
    int errors_ = 0;
    std::uint8_t replyCode_ = 0;
};

// Whether `reply` (the reply code) means success for command `code`.
bool VantorReplySucceeded(std::uint8_t code, std::uint8_t reply);

// ---- names ----

// The first `count` characters of UTF-8 text.
std::string CutCharacters(std::string_view utf8, std::size_t count);
// A name as the device holds it: the first `count` characters in code page 866 (Ё and ё included).
std::string VantorName(std::string_view utf8, std::size_t count);

// ---- route list ----

struct VantorRoute {
    std::uint16_t number = 0;
    std::int16_t points = 0;
    std::string name;  // code page 866 bytes, zero bytes at the end removed
};

struct VantorRouteList {
    std::vector<VantorRoute> routes;  // the first kKeptRoutes of the list
    std::uint16_t largestNumber = 0;  // over the whole list
    std::size_t total = 0;            // routes the device listed
};

// Decodes the route record of a list block.
VantorRoute DecodeVantorRoute(const VantorBlock& block);
// Command 6. The list ends at EOT or at a block that repeats the previous block's route number.
int ReadVantorRouteList(VantorLink& link, VantorRouteList& list);

// The device route to download for a machine: among routes whose name equals the machine's (first 16
// characters, trimmed, compared as the device holds it; also in the form older programs sent Ё and ё),
// the one with the largest number, since every upload creates new routes above the existing ones. `several`
// is set when more than one matched.
const VantorRoute* FindVantorRoute(const VantorRouteList& list, std::string_view machineName,
                                   bool* several = nullptr);

// ---- point descriptor ----

int VantorLinesCode(int lines);
int VantorAveragesCode(int averages);
// The descriptor block of command 16 for channel item `channel`, the `ordinal`-th of machine `machineName`.
VantorBlock VantorPointDescriptor(std::string_view machineName, const TRouteItem& channel, int ordinal,
                                  float sensitivity);
// Why the channel cannot be described to the device (a frequency beyond the 16-bit fields); empty when it
// can.
std::string VantorDescriptorProblem(const TRouteItem& channel);

// ---- measurements ----

// The number of data blocks that follow a measurement header, or a problem.
struct VantorPointShape {
    int channels = 1;
    std::int32_t size = 0;  // data bytes
    int blocks = 0;
    bool measured = false;  // a size above 0
    bool takenOver = true;  // the kind byte is not 2
};
// Nothing, with `problem` set, for a header whose channel count or data size cannot be right.
std::optional<VantorPointShape> VantorPointShapeOf(std::span<const std::uint8_t> header,
                                                   std::string* problem);

// Converts a point's header block and the data that followed it into one import record per channel. Nothing,
// with `problem` set, when the header and the data do not agree (too little data, an impossible size, a zero
// upper frequency or line count). `routePointName`, the route's name of the point, stands in the caption of
// channel 1 for the device's point name when the latter is its first four characters (all the device keeps),
// so that the caption still matches the archive channel of that name.
std::optional<std::vector<import::CaptionedRecord>> ConvertVantorPoint(std::span<const std::uint8_t> header,
                                                                       std::span<const std::uint8_t> data,
                                                                       std::string* problem,
                                                                       std::string_view routePointName = {});

// ---- the exchanges ----

struct VantorSettings {
    float sensitivity = 2.82f;
};

// Opens the collector's serial port: 8 data bits, odd parity, one stop bit at `baud`. A line that cannot
// carry parity (a pty, as the simulator and some adapters offer) is opened without it. Nothing when the port
// cannot be opened.
std::unique_ptr<link::ByteStream> OpenVantorSerial(const std::string& device, int baud, link::Waiter& waiter);

// Connection test (command 0).
int VantorConnect(VantorLink& link);

// Creates one device route per machine of `route`, numbered after the largest the device holds, with one
// point descriptor per channel. Failures of single machines and points are counted in the summary.
RunSummary VantorUpload(VantorLink& link, const CollectorRoute& route, const VantorSettings& settings,
                        const CollectorProgress& progress, link::Waiter& waiter);

// Reads, for each machine of `route`, the device route of its name and files its measurements through `sink`.
RunSummary VantorDownload(VantorLink& link, const CollectorRoute& route, DownloadSink& sink,
                          const CollectorProgress& progress, link::Waiter& waiter);

// Reads the measurements of one device route; `status` as the skeleton's reader reports it.
// `machine`, when given, names the points as the route does (point p is its channel p).
MachineRead VantorReadRoute(VantorLink& link, const VantorRoute& route, const CollectorProgress& progress,
                            link::Waiter& waiter, const CollectorMachine* machine = nullptr);

}  // namespace velmar::routes::collectors
