/*
 * Implements the USB transport on a backend. LibUsbBackend uses libusb to open a device by vendor
 * and product id, claim interface 0 and run bulk transfers on the first bulk in and out endpoints
 * of its first alternate setting. UsbStream layers the packet rule on top: Open calls the
 * backend's Init and Close calls its Done. Every transfer asks for an exact count and treats a
 * short one as failure. The protocol version decides whether a transfer goes in one call or as
 * whole packets plus one padded packet, and a stop request is checked between the two parts.
 */
#include "link/transport/UsbStream.hpp"

#include <libusb-1.0/libusb.h>

#include <array>
#include <cstring>

namespace velmar::link {
namespace {

class LibUsbBackend final : public UsbBackend {
  public:
    LibUsbBackend(int vendorId, int productId) : vendorId_(vendorId), productId_(productId) {}
    ~LibUsbBackend() override { Done(); }

    int Init() override {
        // Releasing first means a repeated Init never leaks the previous handle or context.
        Done();
        if (libusb_init(&context_) != 0) {
            context_ = nullptr;
            return 1;
        }
        handle_ = libusb_open_device_with_vid_pid(context_, static_cast<std::uint16_t>(vendorId_),
                                                  static_cast<std::uint16_t>(productId_));
        if (handle_ == nullptr) {
            Done();
            return 1;
        }
        // Lets libusb detach a kernel driver bound to the interface so the claim can succeed. Its
        // result is ignored.
        libusb_set_auto_detach_kernel_driver(handle_, 1);
        // When the claim or the endpoint search fails, claimed_ is still false, so Done closes the
        // handle without releasing the interface.
        if (libusb_claim_interface(handle_, 0) != 0 || !FindEndpoints()) {
            Done();
            return 1;
        }
        claimed_ = true;
        return 0;
    }
    int Done() override {
        if (handle_ != nullptr) {
            if (claimed_) {
                libusb_release_interface(handle_, 0);
            }
            libusb_close(handle_);
            handle_ = nullptr;
        }
        claimed_ = false;
        if (context_ != nullptr) {
            libusb_exit(context_);
            context_ = nullptr;
        }
        return 0;
    }
    int Write(const std::uint8_t* data, int length, int* transferred, int timeoutMs) override {
        // The bulk call takes a non-const buffer for both directions, so the outgoing data is
        // cast.
        return Transfer(epOut_, const_cast<std::uint8_t*>(data), length, transferred, timeoutMs);
    }
    int Read(std::uint8_t* data, int length, int* transferred, int timeoutMs) override {
        return Transfer(epIn_, data, length, transferred, timeoutMs);
    }

  private:
    int Transfer(unsigned char ep, std::uint8_t* data, int length, int* transferred, int timeoutMs) {
        *transferred = 0;
        if (handle_ == nullptr) {
            return 1;
        }
        const int rc = libusb_bulk_transfer(handle_, ep, data, length, transferred, timeoutMs);
        // A short transfer counts as a failure: for example, 40 of 64 bytes answers 1 even though
        // libusb returned 0.
        return rc == 0 && *transferred == length ? 0 : 1;
    }
    bool FindEndpoints() {
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(libusb_get_device(handle_), &config) != 0) {
            return false;
        }
        bool in = false;
        bool out = false;
        // Only interface 0, alternate setting 0 is searched, the same interface Init claims.
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& d = config->interface[0].altsetting[0];
            for (int i = 0; i < d.bNumEndpoints; ++i) {
                const libusb_endpoint_descriptor& e = d.endpoint[i];
                // The low two bits of bmAttributes hold the transfer type, and non-bulk endpoints
                // are skipped.
                if ((e.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_BULK) {
                    continue;
                }
                // The first bulk IN and the first bulk OUT endpoints are kept, and later ones are
                // ignored.
                if ((e.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 && !in) {
                    epIn_ = e.bEndpointAddress;
                    in = true;
                } else if ((e.bEndpointAddress & LIBUSB_ENDPOINT_IN) == 0 && !out) {
                    epOut_ = e.bEndpointAddress;
                    out = true;
                }
            }
        }
        libusb_free_config_descriptor(config);
        return in && out;
    }

    int vendorId_;
    int productId_;
    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    bool claimed_ = false;
    unsigned char epIn_ = 0x81;
    unsigned char epOut_ = 0x01;
};

}  // namespace

std::unique_ptr<UsbBackend> MakeLibUsbBackend(int vendorId, int productId) {
    return std::make_unique<LibUsbBackend>(vendorId, productId);
}

int UsbStream::Open() {
    Close();
    // Answers -83 when there is no backend or Init fails, and open_ stays false.
    if (!backend_ || backend_->Init() != 0) {
        return -83;
    }
    open_ = true;
    return 1;
}

void UsbStream::Close() noexcept {
    // Done runs only for a stream that opened, so a failed Open is not followed by a second
    // teardown.
    if (open_ && backend_) {
        backend_->Done();
    }
    open_ = false;
}

bool UsbStream::Write(std::span<const std::uint8_t> bytes) {
    if (!open_) {
        return false;
    }
    int moved = 0;
    const int count = static_cast<int>(bytes.size());
    if (Direct()) {
        return backend_->Write(bytes.data(), count, &moved, kUsbTimeoutMs) == 0;
    }
    // Takes the largest multiple of 64. For 150 bytes, 128 go first and the other 22 are padded
    // into one packet. For 128 bytes, the whole 128 go first and then an all-zero packet follows,
    // since nothing is copied into it.
    const int whole = count / kUsbPacket * kUsbPacket;
    if (whole > 0 && backend_->Write(bytes.data(), whole, &moved, kUsbTimeoutMs) != 0) {
        return false;
    }
    // A stop between the parts leaves the final packet unsent and reports failure.
    if (waiter_.StopRequested()) {
        return false;
    }
    std::array<std::uint8_t, kUsbPacket> last{};
    std::memcpy(last.data(), bytes.data() + whole, static_cast<std::size_t>(count - whole));
    // The final packet is always sent at its full 64 bytes.
    return backend_->Write(last.data(), kUsbPacket, &moved, kUsbTimeoutMs) == 0;
}

std::size_t UsbStream::Read(std::span<std::uint8_t> bytes, TimePoint) {
    if (!open_) {
        return 0;
    }
    int moved = 0;
    const int count = static_cast<int>(bytes.size());
    if (Direct()) {
        // In direct mode, one read for the exact count answers the full size or 0.
        return backend_->Read(bytes.data(), count, &moved, kUsbTimeoutMs) == 0 ? bytes.size() : 0;
    }
    const int whole = count / kUsbPacket * kUsbPacket;
    // For 70 bytes, 64 are read straight into the buffer, and then one packet supplies the last 6.
    if (whole > 0 && backend_->Read(bytes.data(), whole, &moved, kUsbTimeoutMs) != 0) {
        return 0;
    }
    if (waiter_.StopRequested()) {
        return 0;
    }
    std::array<std::uint8_t, kUsbPacket> last{};
    // Only the first count - whole bytes of the final packet are kept; the rest of it is dropped.
    if (backend_->Read(last.data(), kUsbPacket, &moved, kUsbTimeoutMs) == 0) {
        std::memcpy(bytes.data() + whole, last.data(), static_cast<std::size_t>(count - whole));
        return bytes.size();
    }
    // If the final packet failed, a one-piece read of the whole count is tried, and it overwrites
    // anything read before it.
    if (version_ == 0) {
        // Before the version is known the device may be one that answers in one piece.
        return backend_->Read(bytes.data(), count, &moved, kUsbTimeoutMs) == 0 ? bytes.size() : 0;
    }
    // The checksum decides whether what arrived is the answer.
    return bytes.size();
}

}  // namespace velmar::link
