#pragma once
// Ways to reach the simulated instrument: over the in-process line on a virtual clock (tests), over a pty
// pair or loopback TCP in a thread of its own (the command line and end-to-end tests), and through models
// of the USB and parallel-port hardware that play the instrument's side of their packet and handshake rules.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/transport/InProcessLine.hpp"
#include "link/transport/LptStream.hpp"
#include "link/transport/UsbStream.hpp"
#include "sim/instrument/InstrumentSim.hpp"

namespace velmar::sim {

// Connects the engine to the far end of an in-process line; each step of the clock moves the bytes. The
// engine listens at `baud` on serial lines (0: any speed): at another speed it hears only noise.
void AttachToLine(InstrumentSim& sim, link::InProcessLine& line, link::VirtualClock& clock, int baud = 0);

// The engine behind a server in a thread of its own. Stop() (or the destructor) ends it.
class SimServer {
  public:
    virtual ~SimServer() = default;
    // What a client puts after --port: "tcp:127.0.0.1:PORT" or "serial:/dev/pts/N".
    virtual std::string Address() const = 0;
    virtual void Stop() = 0;
    // Runs `fn` on the engine while the server thread cannot touch it.
    template <typename F>
    void WithSim(F&& fn) {
        std::lock_guard lock(mutex_);
        fn(sim_);
    }

  protected:
    explicit SimServer(InstrumentSim sim) : sim_(std::move(sim)) {}
    InstrumentSim sim_;
    std::mutex mutex_;
};

// Listens on 127.0.0.1:port (0: a free port); one client at a time.
std::unique_ptr<SimServer> StartTcpServer(InstrumentSim sim, int port = 0);
// Opens a pty pair; the client opens the slave's path.
std::unique_ptr<SimServer> StartPtyServer(InstrumentSim sim);

// The instrument side of the USB rule: packets go straight into the engine, answers come back in the packets
// the host asks for. Packet sizes are recorded; outside 2.01/2.02 mode any read or write that is not a whole
// number of 64-byte packets fails, as the device would.
class FakeUsbBackend final : public link::UsbBackend {
  public:
    FakeUsbBackend(InstrumentSim& sim, bool directMode) : sim_(sim), direct_(directMode) {}
    int Init() override { return failInit ? 1 : 0; }
    int Done() override { return 0; }
    int Write(const std::uint8_t* data, int length, int* transferred, int timeoutMs) override;
    int Read(std::uint8_t* data, int length, int* transferred, int timeoutMs) override;

    bool failInit = false;
    std::vector<int> writes;
    std::vector<int> reads;
    std::vector<std::vector<std::uint8_t>> writePackets;

  private:
    InstrumentSim& sim_;
    bool direct_;
    std::vector<std::uint8_t> pending_;
};

// The instrument side of the parallel-port handshake on modelled registers.
class FakeLptPort final : public link::LptRegisters {
  public:
    explicit FakeLptPort(InstrumentSim& sim) : sim_(sim) {}
    bool Open() override { return !failOpen; }
    void Close() noexcept override {}
    std::uint8_t Status() override;
    std::uint8_t Data() override;
    void SetData(std::uint8_t value) override { data_ = value; }
    std::uint8_t Control() override { return control_; }
    void SetControl(std::uint8_t value) override;

    bool failOpen = false;
    // The instrument stays busy: every write times out.
    bool busy = false;
    int strobes = 0;

  private:
    InstrumentSim& sim_;
    std::uint8_t data_ = 0;
    std::uint8_t control_ = 0;
    std::vector<std::uint8_t> out_;
    bool byteTaken_ = false;
};

}  // namespace velmar::sim
