/*
 * Connects a TCP client to a numeric host and port without blocking, trying each resolved address
 * until one connects within the timeout, then reads and writes through the shared descriptor
 * helpers, which wait on the Waiter. A failed write, or a read that reports the peer gone, sets
 * peerGone_; that makes IsOpen false while the descriptor stays open until Close or the next Open.
 * Open answers 1 on success and -61 when the port is out of range, the address does not resolve or
 * no address connects.
 */
#include "link/transport/TcpStream.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "link/transport/SerialStream.hpp"

namespace velmar::link {

int TcpStream::Open() {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // A numeric address only: a name lookup could wait on the network without a bound.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port_);
    // A port of 0 or above 65535 fails before getaddrinfo runs, so `found` is never filled and
    // nothing needs freeing.
    if (port_ <= 0 || port_ > 65535 || ::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found) != 0) {
        return -61;
    }
    int result = -61;
    // Because result becomes 1 on the first success, the remaining addresses are never tried.
    for (addrinfo* a = found; a != nullptr && result != 1; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // EINPROGRESS means the non-blocking connect is still pending. An immediate success skips
        // the wait, and any other error leaves rc nonzero so the socket is closed.
        if (rc != 0 && errno == EINPROGRESS) {
            const TimePoint deadline = waiter_.After(connectTimeoutMs_);
            while (true) {
                int err = 0;
                socklen_t len = sizeof err;
                // Each pass waits at most one millisecond, so a stop request or the deadline is
                // noticed within about a millisecond.
                waiter_.Clock().WaitDescriptor(fd, true, Millis(1));
                // A nonzero pending socket error means the connect failed, and the next address is
                // tried.
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err != 0) {
                    rc = -1;
                    break;
                }
                sockaddr_storage peer{};
                socklen_t peerLen = sizeof peer;
                // A peer address is only available once the connection is established.
                if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0) {
                    rc = 0;
                    break;
                }
                if (waiter_.StopRequested() || waiter_.Now() >= deadline) {
                    rc = -1;
                    break;
                }
            }
        }
        if (rc == 0) {
            // Small requests go out at once instead of being held back to coalesce. The result of
            // setsockopt is ignored.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fd_ = fd;
            peerGone_ = false;
            result = 1;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return result;
}

void TcpStream::Close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    peerGone_ = false;
}

bool TcpStream::Write(std::span<const std::uint8_t> bytes) {
    if (!IsOpen()) {
        return false;
    }
    // Each write has its own bound of 3000 ms from now, whatever the caller's timing. Any failure,
    // whether timeout, stop or error, is taken as the peer being gone.
    const bool ok = WriteAllDescriptor(fd_, bytes, waiter_, waiter_.After(3000));
    if (!ok) {
        peerGone_ = true;
    }
    return ok;
}

std::size_t TcpStream::Read(std::span<std::uint8_t> bytes, TimePoint deadline) {
    if (fd_ < 0) {
        return 0;
    }
    bool gone = false;
    const std::size_t got = ReadDescriptor(fd_, bytes, waiter_, deadline, &gone);
    // Only the flag is set here; the descriptor is closed by Close or the next Open.
    if (gone) {
        peerGone_ = true;
    }
    return got;
}

std::size_t TcpStream::Available() {
    int n = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) {
        return 0;
    }
    return static_cast<std::size_t>(n);
}

void TcpStream::Flush() {
    // Input only: what was sent is on its way.
    std::vector<std::uint8_t> sink(1024);
    // Discards input in pieces of up to 1024 bytes while FIONREAD reports data. A read that
    // returns 0 or an error ends the loop.
    while (fd_ >= 0 && Available() > 0) {
        if (::read(fd_, sink.data(), sink.size()) <= 0) {
            break;
        }
    }
}

}  // namespace velmar::link
