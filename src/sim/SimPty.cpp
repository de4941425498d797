/*
 * Opens a pseudo-terminal pair and keeps the slave side open in raw mode so bytes pass through
 * unchanged. It makes the master non-blocking so that Write can retry in short polled steps
 * instead of blocking on a full buffer.
 */
#include "sim/SimPty.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velmar::sim {

SimPty::SimPty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Short-circuiting means grantpt and unlockpt run only on a valid master. errno is read before
    // Close, because the close calls inside it could change it.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        const std::string why = std::strerror(errno);
        Close();
        throw std::runtime_error("cannot open a pty: " + why);
    }
    char name[128] = {};
    ::ptsname_r(master_, name, sizeof name);
    path_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave_ >= 0 && ::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

bool SimPty::Write(const std::vector<std::uint8_t>& bytes, const std::atomic<bool>& stop) const {
    std::size_t done = 0;
    // About a second without the program taking anything.
    for (int stalled = 0; done < bytes.size() && stalled < 200 && !stop;) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            stalled = 0;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        } else {
            ++stalled;
            pollfd w{master_, POLLOUT, 0};
            ::poll(&w, 1, 5);
        }
    }
    return done == bytes.size();
}

void SimPty::Close() {
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace velmar::sim
