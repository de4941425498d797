#pragma once
// A Vantor collector in software: numbered device routes with their points and measurements, answering the
// command blocks the program sends as one-block XModem transfers. It asks for each command with "C" (CRC-16
// packets) or, in sum mode, with NAK (8-bit sum packets), as a device of either kind does, and sends its
// replies as CRC-16 packets when the program asks with "C".
//
// It "walks" every route it is given at once: each point descriptor written into it gets a synthetic
// measurement of the kind, quantity, lines and range the descriptor asks, so that an upload followed by a
// download files real-looking measurements. Faults can be injected to test the program's side.
//
// Byte-driven and single-threaded: Receive takes what the program sent, Advance moves its clock (requests,
// time-outs), TakeOutput gives what it says. AttachToLine runs it on the in-process line with the virtual
// clock; StartVantorPtyServer runs it behind a pty in a thread of its own.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "link/transport/InProcessLine.hpp"
#include "link/transport/LinkClock.hpp"
#include "routes/protocols/XModemPacket.hpp"
#include "sim/SimPty.hpp"

namespace velmar::sim {

using VantorSimBlock = std::array<std::uint8_t, routes::xmodem::kDataSize>;

struct VantorSimPoint {
    std::optional<VantorSimBlock> descriptor;  // as the program wrote it
    VantorSimBlock header{};                   // the measurement header; size 0 = nothing measured
    std::vector<std::uint8_t> data;
};

struct VantorSimRoute {
    std::uint16_t number = 0;
    std::string name;  // code page 866 bytes, at most 16
    std::int16_t declaredPoints = 0;
    std::vector<VantorSimPoint> points;
};

struct VantorFaults {
    int corruptReplyPackets = 0;    // the next N reply packets go out with a wrong CRC (once each)
    int repeatReplyBlocks = 0;      // the next N acknowledged reply blocks are sent once more (same number)
    int nakCommands = 0;            // the next N command packets are answered NAK
    int singleCancels = 0;          // the next N command packets are answered with one CAN (and not taken)
    int cancelCommands = 0;         // the next N command packets are answered CAN CAN
    int silentReplies = 0;          // the next N commands are taken but never answered
    bool silent = false;            // says nothing at all
    bool listEndsByRepeat = false;  // the route list ends with its last record again instead of EOT
    // Every acknowledgement of a reply block is answered with block 1 of the reply again, for ever (a
    // device stuck in its send loop; an echoing cable looks the same from the program's side).
    bool endlessFirstBlock = false;
    std::set<std::uint16_t> failCreate;  // command 10 for these numbers answers an error code
    bool failCreateOnce = false;         // ... only the first time each
    std::set<int> failWritePoints;       // command 16 for these point ordinals answers an error code
    std::set<int> failReadPoints;        // command 14 for these points answers an error code
};

class VantorSim {
  public:
    using CheckMode = routes::xmodem::CheckMode;
    explicit VantorSim(CheckMode mode = CheckMode::Crc16);

    // ---- the device's memory ----
    // A route named `utf8Name` (stored in cp866) with `points` empty points; any number up to 32767, as the
    // route list's 16-bit count allows, although command 14 reaches only points 1..255.
    VantorSimRoute& AddRoute(std::uint16_t number, std::string_view utf8Name, int points);
    std::vector<VantorSimRoute>& Routes() { return routes_; }
    VantorSimRoute* FindRoute(std::uint16_t number);
    // A measurement as the device would hold it: `header` bytes 0..127 as sent, `data` the samples.
    void SetMeasurement(std::uint16_t route, int point, const VantorSimBlock& header,
                        std::vector<std::uint8_t> data);
    // The synthetic measurement for a descriptor (what the walk puts under a written point).
    static void MeasureFromDescriptor(const VantorSimBlock& descriptor, VantorSimPoint& point);

    VantorFaults& Faults() { return faults_; }
    CheckMode Mode() const { return mode_; }
    // Command blocks taken, in order (the program's bytes, for tests).
    const std::vector<VantorSimBlock>& Commands() const { return commands_; }
    int CommandCount(std::uint8_t code) const;

    // ---- the line ----
    void Receive(std::span<const std::uint8_t> bytes, link::TimePoint now);
    void Advance(link::TimePoint now);
    bool HasOutput() const { return !out_.empty(); }
    std::vector<std::uint8_t> TakeOutput();
    // Back to waiting for a command (a new connection).
    void Reset();

    // How often the device repeats its request while waiting for a command.
    static constexpr long kRequestIntervalMs = 100;
    // A state other than waiting for a command ends when the program says nothing for this long.
    static constexpr long kIdleAfterMs = 3000;

  private:
    enum class State { kIdle, kCommandEot, kReplyRequest, kReplySending, kReplyEotAck };

    void Byte(std::uint8_t b, link::TimePoint now);
    void PacketComplete();
    void Execute(const VantorSimBlock& command);
    void SendReplyPacket(bool corruptAllowed);
    void Emit(std::uint8_t b) { out_.push_back(b); }

    VantorSimBlock Reply(std::uint8_t code) const;

    CheckMode mode_;
    VantorFaults faults_;
    std::vector<VantorSimRoute> routes_;
    std::optional<std::size_t> selected_;
    std::vector<VantorSimBlock> commands_;

    State state_ = State::kIdle;
    std::vector<std::uint8_t> packet_;  // a packet being received
    bool collecting_ = false;
    VantorSimBlock command_{};
    std::vector<VantorSimBlock> reply_;
    std::size_t replyIndex_ = 0;
    std::uint8_t replyNumber_ = 1;
    std::vector<std::uint8_t> out_;
    link::TimePoint lastInput_{};
    link::TimePoint lastRequest_{};
    bool started_ = false;
};

// Runs the simulator on the far end of an in-process line; each step of the clock moves the bytes.
void AttachToLine(VantorSim& sim, link::InProcessLine& line, link::VirtualClock& clock);

// The simulator behind a pty pair in a thread of its own; Address() is "serial:/dev/pts/N".
class VantorPtyServer {
  public:
    explicit VantorPtyServer(VantorSim sim);
    ~VantorPtyServer();
    VantorPtyServer(const VantorPtyServer&) = delete;
    VantorPtyServer& operator=(const VantorPtyServer&) = delete;

    std::string Address() const { return "serial:" + pty_.Path(); }
    std::string Path() const { return pty_.Path(); }
    void Stop();
    template <typename F>
    void WithSim(F&& fn) {
        std::lock_guard lock(mutex_);
        fn(sim_);
    }

  private:
    void Run();

    VantorSim sim_;
    std::mutex mutex_;
    SimPty pty_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A demo device: two routes measured earlier, for trying the download without an upload.
VantorSim DemoVantorSim(VantorSim::CheckMode mode = VantorSim::CheckMode::Crc16);

}  // namespace velmar::sim
