#pragma once
// The parallel-port link: a byte handshake on the data, status and control registers.
//  - write a byte: wait while status bit 7 is set, put the byte on the data lines, pulse control bit 0;
//  - read a byte: raise control bit 1, wait while status bit 6 is set, turn the data lines to input (control
//    bit 5), take the byte, drop bit 1, wait until bit 6 is set again, turn the data lines back.
// The first byte of a block waits ten (write) or twenty (read) times the per-byte time, for the instrument
// to get going. The registers are behind an interface: ppdev on Linux, a register model in the tests.

#include <cstdint>
#include <memory>
#include <string>

#include "link/transport/ByteStream.hpp"

namespace velmar::link {

class LptRegisters {
  public:
    virtual ~LptRegisters() = default;
    // False when the port cannot be opened or claimed.
    virtual bool Open() = 0;
    virtual void Close() noexcept = 0;
    virtual std::uint8_t Status() = 0;
    virtual std::uint8_t Data() = 0;
    virtual void SetData(std::uint8_t value) = 0;
    virtual std::uint8_t Control() = 0;
    // Bit 5 turns the data lines to input.
    virtual void SetControl(std::uint8_t value) = 0;
};

// The registers through ppdev on a device path (/dev/parport0).
std::unique_ptr<LptRegisters> MakePpdevRegisters(std::string device);

class LptStream final : public ByteStream {
  public:
    LptStream(std::unique_ptr<LptRegisters> registers, long byteTimeoutMs, Waiter& waiter)
        : registers_(std::move(registers)), byteTimeoutMs_(byteTimeoutMs), waiter_(waiter) {}
    ~LptStream() override { Close(); }

    // -82 when the driver cannot be opened.
    int Open() override;
    void Close() noexcept override;
    bool IsOpen() const override { return open_; }
    bool Write(std::span<const std::uint8_t> bytes) override;
    // Byte by byte with the handshake's own timeouts; stops at the first byte that does not come.
    std::size_t Read(std::span<std::uint8_t> bytes, TimePoint deadline) override;
    std::size_t Available() override { return 0; }
    void Flush() override {}
    bool Drain(TimePoint) override { return open_; }

    bool WriteByte(std::uint8_t value, long timeoutMs);
    bool ReadByte(std::uint8_t& value, long timeoutMs);

  private:
    std::unique_ptr<LptRegisters> registers_;
    long byteTimeoutMs_;
    Waiter& waiter_;
    bool open_ = false;
};

}  // namespace velmar::link
