#include "link/transport/SerialStream.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace velmar::link {
namespace {

speed_t SpeedConstant(int baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        // 14400, 56000, 128000 and 256000 have no termios constant; the nearest standard speed above
        // keeps such a setting usable with adapters that round.
        case 14400:
            return B19200;
        case 56000:
            return B57600;
        case 128000:
            return B115200;
        case 256000:
            return B230400;
        default:
            return B9600;
    }
}

}  // namespace

bool WriteAllDescriptor(int fd, std::span<const std::uint8_t> bytes, Waiter& waiter, TimePoint deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (waiter.StopRequested() || waiter.Now() >= deadline) {
            return false;
        }
        waiter.Clock().WaitDescriptor(fd, true, Millis(1));
    }
    return true;
}

std::size_t ReadDescriptor(int fd, std::span<std::uint8_t> bytes, Waiter& waiter, TimePoint deadline,
                           bool* peerGone) {
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            // End of file on a socket, or a hang-up on a tty.
            if (peerGone != nullptr) {
                *peerGone = true;
            }
            break;
        }
        if (waiter.StopRequested() || waiter.Now() >= deadline) {
            break;
        }
        waiter.Clock().WaitDescriptor(fd, false, Millis(1));
    }
    return got;
}

int SerialStream::Open() {
    Close();
    const int fd = ::open(settings_.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -61;
    }
    termios tio{};
    if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return -61;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    switch (settings_.dataBits) {
        case 5:
            tio.c_cflag |= CS5;
            break;
        case 6:
            tio.c_cflag |= CS6;
            break;
        case 7:
            tio.c_cflag |= CS7;
            break;
        default:
            tio.c_cflag |= CS8;
            break;
    }
    if (settings_.parity == 1) {
        tio.c_cflag |= PARENB | PARODD;
    } else if (settings_.parity == 2) {
        tio.c_cflag |= PARENB;
    } else if (settings_.parity == 3) {
        // Mark and space: the parity bit is stuck at 1 or 0.
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
    } else if (settings_.parity == 4) {
        tio.c_cflag |= PARENB | CMSPAR;
    }
    if (settings_.stopBits != 0) {
        tio.c_cflag |= CSTOPB;
    }
    if (settings_.hardwareFlow) {
        tio.c_cflag |= CRTSCTS;
    }
    // MIN 1 with a non-blocking descriptor: an empty queue reads as EAGAIN. MIN 0 would read as 0 bytes,
    // which cannot be told from a hang-up, and every read would end at once instead of waiting.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedConstant(settings_.baud);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return -61;
    }
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    controlUnsent_ = false;
    return 1;
}

void SerialStream::Close() noexcept {
    if (fd_ >= 0) {
        // The last acknowledgement of an exchange is often written just before the port closes: it leaves
        // first, and is not purged on its way (see Flush).
        const bool control = controlUnsent_;
        DrainControlByte();
        ::tcflush(fd_, control ? TCIFLUSH : TCIOFLUSH);
        ::close(fd_);
        fd_ = -1;
    }
}

bool SerialStream::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) {
        return false;
    }
    // A lone byte is a protocol's control byte (ACK, NAK, "C", EOT): the one kind of output a purge that
    // follows must not throw away.
    controlUnsent_ = bytes.size() == 1;
    // The driver takes what fits at once; the rest waits at most as long as a slow line needs for it.
    return WriteAllDescriptor(fd_, bytes, waiter_, waiter_.After(static_cast<long>(bytes.size()) + 1000));
}

std::size_t SerialStream::Read(std::span<std::uint8_t> bytes, TimePoint deadline) {
    if (fd_ < 0) {
        return 0;
    }
    return ReadDescriptor(fd_, bytes, waiter_, deadline);
}

std::size_t SerialStream::Available() {
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) {
        return 0;
    }
    return static_cast<std::size_t>(n);
}

std::size_t SerialStream::OutputQueued() const {
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &n) != 0 || n < 0) {
        return 0;
    }
    return static_cast<std::size_t>(n);
}

void SerialStream::DrainControlByte() {
    if (fd_ < 0 || !controlUnsent_) {
        return;
    }
    controlUnsent_ = false;
    // One byte takes at most a few milliseconds even at 300 bit/s; with hardware flow control the line may
    // be held, so the wait is polled and bounded instead of an unbounded tcdrain.
    if (!settings_.hardwareFlow) {
        ::tcdrain(fd_);
        return;
    }
    const TimePoint deadline = waiter_.After(100);
    while (OutputQueued() > 0 && waiter_.Now() < deadline) {
        waiter_.Clock().Sleep(Millis(1));
    }
}

void SerialStream::Flush() {
    if (fd_ < 0) {
        return;
    }
    if (controlUnsent_) {
        // A purge right after an acknowledgement would drop it before it is sent (on a pty it may sit with
        // the far end unread, where an output purge reaches it too). Once drained there is no output left
        // worth purging, so only the input goes.
        DrainControlByte();
        ::tcflush(fd_, TCIFLUSH);
        return;
    }
    ::tcflush(fd_, TCIOFLUSH);
}

bool SerialStream::ChangeSpeed(int bitsPerSecond) {
    settings_.baud = bitsPerSecond;
    if (fd_ < 0) {
        return true;
    }
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        return false;
    }
    const speed_t speed = SpeedConstant(bitsPerSecond);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    // TCSADRAIN lets what is queued leave at the old speed first; the bounded drain before it keeps a held
    // line (hardware flow) from blocking here for ever. Output that did not leave in time (or a stop) keeps
    // the old speed: switching under it would send its rest as garbage.
    if (!Drain(waiter_.After(1000 + static_cast<long>(OutputQueued())))) {
        return false;
    }
    controlUnsent_ = false;
    return ::tcsetattr(fd_, TCSADRAIN, &tio) == 0;
}

void SerialStream::PurgeInput() {
    if (fd_ >= 0) {
        ::tcflush(fd_, TCIFLUSH);
    }
}

bool SerialStream::Drain(TimePoint deadline) {
    // tcdrain blocks without a bound; polling the output queue keeps the wait stoppable and bounded.
    while (fd_ >= 0) {
        if (OutputQueued() == 0) {
            return true;
        }
        if (waiter_.StopRequested() || waiter_.Now() >= deadline) {
            return false;
        }
        waiter_.Step();
    }
    return false;
}

}  // namespace velmar::link
