#pragma once
// The instrument's USB link: four calls to a backend (open, close, bulk write, bulk read, each bounded by
// 500 ms) and the packet rule of the instruments. Devices before protocol 2.01 move data only in whole
// 64-byte packets: a write sends the largest multiple of 64 first, then one more packet holding the rest
// padded with zeros (so an exact multiple is followed by an all-zero packet); a read takes the multiple of
// 64 and then one packet whose first bytes complete the answer. Protocols 2.01 and 2.02 move any count in
// one call.

#include <cstdint>
#include <memory>

#include "link/transport/ByteStream.hpp"

namespace velmar::link {

class UsbBackend {
  public:
    virtual ~UsbBackend() = default;
    // 0 when the device is open.
    virtual int Init() = 0;
    virtual int Done() = 0;
    // 0 when all `length` bytes moved; `transferred` receives the count that did.
    virtual int Write(const std::uint8_t* data, int length, int* transferred, int timeoutMs) = 0;
    virtual int Read(std::uint8_t* data, int length, int* transferred, int timeoutMs) = 0;
};

// The backend on libusb-1.0: the first device with the vendor and product id, interface 0, its first bulk
// endpoints. Init answers 1 when the library, the device or the interface is not available.
std::unique_ptr<UsbBackend> MakeLibUsbBackend(int vendorId, int productId);

inline constexpr int kUsbPacket = 64;
inline constexpr int kUsbTimeoutMs = 500;

class UsbStream final : public ByteStream {
  public:
    UsbStream(std::unique_ptr<UsbBackend> backend, Waiter& waiter)
        : backend_(std::move(backend)), waiter_(waiter) {}
    ~UsbStream() override { Close(); }

    int Open() override;
    void Close() noexcept override;
    bool IsOpen() const override { return open_; }
    bool Write(std::span<const std::uint8_t> bytes) override;
    // Reads exactly bytes.size() or fails (0); the deadline does not apply, each call has its own bound.
    std::size_t Read(std::span<std::uint8_t> bytes, TimePoint deadline) override;
    std::size_t Available() override { return 0; }
    void Flush() override {}
    bool Drain(TimePoint) override { return open_; }
    void SetProtocolVersion(std::uint32_t version) override { version_ = version; }

  private:
    bool Direct() const { return version_ == 201 || version_ == 202; }

    std::unique_ptr<UsbBackend> backend_;
    Waiter& waiter_;
    bool open_ = false;
    std::uint32_t version_ = 0;
};

}  // namespace velmar::link
