#pragma once
// A serial port through termios on a device path (/dev/ttyS0, /dev/ttyUSB0, a pty): raw 8-bit bytes, the
// speed and framing the link settings give, queue counts by FIONREAD and TIOCOUTQ, purge by tcflush. The
// descriptor is non-blocking; waits go through the link's Waiter so that a stop is seen within a step.

#include <string>

#include "link/transport/ByteStream.hpp"

namespace velmar::link {

struct SerialSettings {
    std::string device;
    int baud = 9600;
    int parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int stopBits = 0;  // 0 one, 1 one and a half (taken as two), 2 two
    int dataBits = 8;
    bool hardwareFlow = false;
};

class SerialStream final : public ByteStream {
  public:
    SerialStream(SerialSettings settings, Waiter& waiter) : settings_(std::move(settings)), waiter_(waiter) {}
    ~SerialStream() override { Close(); }

    int Open() override;
    void Close() noexcept override;
    bool IsOpen() const override { return fd_ >= 0; }
    bool Write(std::span<const std::uint8_t> bytes) override;
    std::size_t Read(std::span<std::uint8_t> bytes, TimePoint deadline) override;
    std::size_t Available() override;
    void Flush() override;
    bool Drain(TimePoint deadline) override;
    void SetBaud(int bitsPerSecond) override { settings_.baud = bitsPerSecond; }
    bool ChangeSpeed(int bitsPerSecond) override;
    void SetParity(int parity) override { settings_.parity = parity; }
    void PurgeInput() override;

    // Bytes written but not yet sent.
    std::size_t OutputQueued() const;

  private:
    // Lets a control byte just written leave the port before a purge (see Flush).
    void DrainControlByte();

    SerialSettings settings_;
    Waiter& waiter_;
    int fd_ = -1;
    // The last write was a lone control byte (an acknowledgement, a request) that may not have left yet.
    bool controlUnsent_ = false;
};

// Writes all bytes to a non-blocking descriptor, waiting on the Waiter while it is full; false on an error,
// a stop or when `deadline` passes.
bool WriteAllDescriptor(int fd, std::span<const std::uint8_t> bytes, Waiter& waiter, TimePoint deadline);
// Reads until full, the deadline, a stop, end of file or an error; the count read.
std::size_t ReadDescriptor(int fd, std::span<std::uint8_t> bytes, Waiter& waiter, TimePoint deadline,
                           bool* peerGone = nullptr);

}  // namespace velmar::link
