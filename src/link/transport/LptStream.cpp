/*
 * Drives the parallel-port handshake through an LptRegisters object. LptStream opens the
 * registers, then Write and Read move a block byte by byte through WriteByte and ReadByte. Each of
 * these polls the status register between Waiter steps until the handshake bit changes, its
 * deadline passes or a stop is requested. PpdevRegisters maps the register calls onto ppdev ioctls
 * and keeps the data direction as its own flag.
 */
#include "link/transport/LptStream.hpp"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velmar::link {
namespace {

class PpdevRegisters final : public LptRegisters {
  public:
    explicit PpdevRegisters(std::string device) : device_(std::move(device)) {}
    ~PpdevRegisters() override { Close(); }

    bool Open() override {
        Close();
        fd_ = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            return false;
        }
        // ppdev takes register requests only on a claimed port; a failed claim closes the
        // descriptor again so that no descriptor is left open.
        if (::ioctl(fd_, PPCLAIM) != 0) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        return true;
    }
    void Close() noexcept override {
        if (fd_ >= 0) {
            ::ioctl(fd_, PPRELEASE);
            ::close(fd_);
            fd_ = -1;
        }
    }
    std::uint8_t Status() override { return Get(PPRSTATUS); }
    std::uint8_t Data() override { return Get(PPRDATA); }
    void SetData(std::uint8_t value) override { ::ioctl(fd_, PPWDATA, &value); }
    std::uint8_t Control() override {
        // The control register read from ppdev carries no direction bit, so bit 5 is put back from
        // the remembered flag; read-modify-write callers then keep the direction they set.
        return static_cast<std::uint8_t>(Get(PPRCONTROL) | (dirIn_ ? 0x20 : 0));
    }
    void SetControl(std::uint8_t value) override {
        // ppdev keeps the direction apart from the four control lines.
        const int dir = (value & 0x20) != 0 ? 1 : 0;
        // The direction request is issued only when bit 5 changes, and only the four low control
        // lines are written.
        if ((dir != 0) != dirIn_) {
            ::ioctl(fd_, PPDATADIR, &dir);
            dirIn_ = dir != 0;
        }
        std::uint8_t lines = value & 0x0F;
        ::ioctl(fd_, PPWCONTROL, &lines);
    }

  private:
    std::uint8_t Get(unsigned long request) {
        std::uint8_t v = 0;
        // A closed port reads as 0.
        if (fd_ >= 0) {
            ::ioctl(fd_, request, &v);
        }
        return v;
    }

    std::string device_;
    int fd_ = -1;
    bool dirIn_ = false;
};

}  // namespace

std::unique_ptr<LptRegisters> MakePpdevRegisters(std::string device) {
    return std::make_unique<PpdevRegisters>(std::move(device));
}

int LptStream::Open() {
    // Reopening first ends any earlier session.
    Close();
    if (!registers_ || !registers_->Open()) {
        return -82;
    }
    open_ = true;
    return 1;
}

void LptStream::Close() noexcept {
    if (open_) {
        registers_->Close();
    }
    open_ = false;
}

bool LptStream::WriteByte(std::uint8_t value, long timeoutMs) {
    const TimePoint deadline = waiter_.After(timeoutMs);
    while ((registers_->Status() & 0x80) != 0 && !waiter_.StopRequested()) {
        if (waiter_.Now() > deadline) {
            return false;
        }
        waiter_.Step();
    }
    // A stop during the busy wait returns false without putting the byte on the data lines.
    if (waiter_.StopRequested()) {
        return false;
    }
    registers_->SetData(value);
    const std::uint8_t control = registers_->Control();
    // The strobe raises and drops bit 0 around the saved control value and leaves the other bits
    // as they were.
    registers_->SetControl(control | 0x01);
    registers_->SetControl(control & ~0x01);
    return true;
}

bool LptStream::ReadByte(std::uint8_t& value, long timeoutMs) {
    registers_->SetControl(registers_->Control() | 0x02);
    TimePoint deadline = waiter_.After(timeoutMs);
    bool ok = true;
    while ((registers_->Status() & 0x40) != 0 && !waiter_.StopRequested()) {
        if (waiter_.Now() > deadline) {
            ok = false;
            break;
        }
        waiter_.Step();
    }
    if (!ok || waiter_.StopRequested()) {
        // On a timeout or stop, bit 1 and the input direction are both cleared, so the port is
        // left in output mode.
        registers_->SetControl(registers_->Control() & ~0x22);
        return false;
    }
    registers_->SetControl(registers_->Control() | 0x20);
    value = registers_->Data();
    registers_->SetControl(registers_->Control() & ~0x02);
    // The wait for bit 6 to come back gets a fresh deadline of the same length; if that wait times
    // out, value already holds the byte but the call reports false.
    deadline = waiter_.After(timeoutMs);
    while ((registers_->Status() & 0x40) == 0 && !waiter_.StopRequested()) {
        if (waiter_.Now() > deadline) {
            ok = false;
            break;
        }
        waiter_.Step();
    }
    // The data lines return to output whether or not the second wait succeeded.
    registers_->SetControl(registers_->Control() & ~0x20);
    return ok;
}

bool LptStream::Write(std::span<const std::uint8_t> bytes) {
    if (!open_) {
        return false;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Example: with 50 ms per byte the first byte may wait 500 ms and each later byte 50 ms.
        if (!WriteByte(bytes[i], i == 0 ? byteTimeoutMs_ * 10 : byteTimeoutMs_)) {
            return false;
        }
    }
    return true;
}

std::size_t LptStream::Read(std::span<std::uint8_t> bytes, TimePoint) {
    if (!open_) {
        return 0;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first byte may wait twenty times the per-byte time; the count is the bytes read
        // before the first failure, e.g. 3 when the fourth does not come.
        if (!ReadByte(bytes[i], i == 0 ? byteTimeoutMs_ * 20 : byteTimeoutMs_)) {
            return i;
        }
    }
    return bytes.size();
}

}  // namespace velmar::link
