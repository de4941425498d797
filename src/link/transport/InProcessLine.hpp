#pragma once
// A line inside the process: the host end is a ByteStream, the far end is driven by whoever plays the
// instrument (a simulator stepped by the virtual clock). Single-threaded: both ends are used from the thread
// that waits on the clock, so a transfer over it is deterministic.
//
// The line also plays the cable: it can be unplugged (opening fails with -61), it carries the host's line
// speed so that a far end listening at another speed sees nothing, and the far end can hang up.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "link/transport/ByteStream.hpp"

namespace velmar::link {

class InProcessLine {
  public:
    // The host end; it lives as long as the line.
    std::unique_ptr<ByteStream> MakeHostStream(Waiter& waiter);

    // ---- the far end ----
    bool HostOpen() const { return hostOpen_; }
    int HostBaud() const { return baud_; }
    // The speeds the host switched an open line to, in order.
    const std::vector<int>& SpeedChanges() const { return speedChanges_; }
    int HostParity() const { return parity_; }
    // Bytes the host wrote since the last call.
    std::vector<std::uint8_t> TakeFromHost();
    void SendToHost(std::span<const std::uint8_t> bytes);
    // The far end drops the connection: the host reads nothing more and its writes fail until it reopens.
    void HangUp() { hungUp_ = true; }

    void SetPlugged(bool plugged) { plugged_ = plugged; }

    // Counters for tests.
    int OpenCount() const { return opens_; }
    int CloseCount() const { return closes_; }

  private:
    friend class InProcessStream;

    std::deque<std::uint8_t> toHost_;
    std::vector<std::uint8_t> fromHost_;
    bool hostOpen_ = false;
    bool hungUp_ = false;
    bool plugged_ = true;
    int baud_ = 0;
    int pendingBaud_ = 0;
    std::vector<int> speedChanges_;
    int parity_ = 0;
    int pendingParity_ = 0;
    int opens_ = 0;
    int closes_ = 0;
};

}  // namespace velmar::link
