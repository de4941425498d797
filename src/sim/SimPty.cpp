#include "sim/SimPty.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace velmar::sim {

SimPty OpenSimPty() {
    SimPty pty;
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0) {
        const std::string why = std::strerror(errno);
        if (pty.master >= 0) {
            ::close(pty.master);
        }
        throw std::runtime_error("cannot open a pty: " + why);
    }
    char name[128] = {};
    ::ptsname_r(pty.master, name, sizeof name);
    pty.path = name;
    pty.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (pty.slave >= 0 && ::tcgetattr(pty.slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(pty.slave, TCSANOW, &tio);
    }
    ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    return pty;
}

}  // namespace velmar::sim
