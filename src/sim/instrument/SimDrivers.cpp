/*
 * Connects an InstrumentSim engine to a host in five ways: an in-process line stepped by a virtual
 * clock, a loopback TCP server, a pty server, and fake USB and parallel-port register models.
 * Every path passes the host's bytes to Receive and collects replies with TakeOutput. Both servers
 * poll on their own thread and hold the base mutex_ only around engine calls, so WithSim runs
 * between whole reads. Stop sets the flag, joins the thread and only then closes descriptors, so
 * the thread never touches a closed one.
 */
#include "sim/instrument/SimDrivers.hpp"
#include "sim/SimPty.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velmar::sim {

// The ticker captures sim and line by reference, so both must outlive the clock's tickers. Nothing
// is taken from the line while the host side is closed.
void AttachToLine(InstrumentSim& sim, link::InProcessLine& line, link::VirtualClock& clock, int baud) {
    clock.AddTicker([&sim, &line, baud] {
        if (!line.HostOpen()) {
            return;
        }
        // Bytes are taken even when they will be ignored. At host 9600 baud against an engine at
        // 19200 they are discarded, not left for later.
        const std::vector<std::uint8_t> in = line.TakeFromHost();
        // At a different speed the instrument hears only framing errors.
        if (!in.empty() && (baud == 0 || line.HostBaud() == 0 || line.HostBaud() == baud)) {
            sim.Receive(in);
        }
        if (sim.HasOutput()) {
            line.SendToHost(sim.TakeOutput());
        }
        // The hang-up follows the send so the final reply still reaches the host.
        if (sim.HungUp()) {
            line.HangUp();
        }
    });
}

namespace {

// Loops until every byte is written. On EAGAIN or EINTR it waits up to 10 ms for writability and
// retries. A zero write or any other error returns false.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            return false;
        }
    }
    return true;
}

class TcpSimServer final : public SimServer {
  public:
    // Binds loopback only. With port 0 the kernel picks one, and getsockname reads it back so
    // Address reports the real port. The thread starts last, after port_ is set.
    TcpSimServer(InstrumentSim sim, int port) : SimServer(std::move(sim)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 4) != 0) {
            // errno is copied before close, which could overwrite it.
            const std::string why = std::strerror(errno);
            if (listen_ >= 0) {
                ::close(listen_);
            }
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
        }
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~TcpSimServer() override { Stop(); }

    std::string Address() const override { return "tcp:127.0.0.1:" + std::to_string(port_); }
    // Run notices stop_ within one 20 ms poll timeout. A second call does nothing, since the
    // thread is no longer joinable and the descriptors are -1.
    void Stop() override {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
        if (client_ >= 0) {
            ::close(client_);
            client_ = -1;
        }
        if (listen_ >= 0) {
            ::close(listen_);
            listen_ = -1;
        }
    }

  private:
    void Run() {
        std::vector<std::uint8_t> buf(65536);
        while (!stop_) {
            pollfd p[2] = {{listen_, POLLIN, 0}, {client_, POLLIN, 0}};
            // Without a client only the listening socket is polled and p[1] is ignored.
            const int count = client_ >= 0 ? 2 : 1;
            if (::poll(p, static_cast<nfds_t>(count), 20) <= 0) {
                continue;
            }
            if ((p[0].revents & POLLIN) != 0) {
                const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) {
                    // A new connection replaces the current client and resets the engine through
                    // Reconnect. If the engine is still hung up afterwards, the newcomer is closed
                    // at once.
                    if (client_ >= 0) {
                        ::close(client_);
                    }
                    client_ = c;
                    const int one = 1;
                    ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    std::lock_guard lock(mutex_);
                    sim_.Reconnect();
                    if (sim_.HungUp()) {
                        ::close(client_);
                        client_ = -1;
                    }
                }
                // The next pass reads data, because p[1] described the client that may just have
                // been closed.
                continue;
            }
            if (count == 2 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::read(client_, buf.data(), buf.size());
                // Zero means the peer closed; negative is an error. Either way the client is
                // dropped without telling the engine.
                if (n <= 0) {
                    ::close(client_);
                    client_ = -1;
                    continue;
                }
                std::vector<std::uint8_t> out;
                bool hungUp = false;
                {
                    std::lock_guard lock(mutex_);
                    sim_.Receive(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)));
                    out = sim_.TakeOutput();
                    hungUp = sim_.HungUp();
                }
                // The write happens outside the lock so a slow client does not block WithSim. A
                // hung-up engine closes the client after its last reply goes out.
                if ((!out.empty() && !WriteAll(client_, out)) || hungUp) {
                    ::close(client_);
                    client_ = -1;
                }
            }
        }
    }

    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class PtySimServer final : public SimServer {
  public:
    explicit PtySimServer(InstrumentSim sim) : SimServer(std::move(sim)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~PtySimServer() override { Stop(); }

    std::string Address() const override { return "serial:" + pty_.Path(); }
    void Stop() override {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
        pty_.Close();
    }

  private:
    void Run() {
        std::vector<std::uint8_t> buf(65536);
        while (!stop_) {
            pollfd p{pty_.Master(), POLLIN, 0};
            // While no client holds the slave open, poll reports a hang-up at once. The 20 ms
            // sleep keeps that from spinning.
            if (::poll(&p, 1, 20) <= 0 || (p.revents & POLLIN) == 0) {
                if ((p.revents & (POLLHUP | POLLERR)) != 0) {
                    ::usleep(20000);
                }
                continue;
            }
            const ssize_t n = ::read(pty_.Master(), buf.data(), buf.size());
            if (n <= 0) {
                continue;
            }
            std::vector<std::uint8_t> out;
            {
                std::lock_guard lock(mutex_);
                sim_.Receive(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)));
                out = sim_.TakeOutput();
            }
            pty_.Write(out, stop_);
        }
    }

    SimPty pty_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

// The server thread starts in the constructor, so it is already running on return.
std::unique_ptr<SimServer> StartTcpServer(InstrumentSim sim, int port) {
    return std::make_unique<TcpSimServer>(std::move(sim), port);
}

std::unique_ptr<SimServer> StartPtyServer(InstrumentSim sim) {
    return std::make_unique<PtySimServer>(std::move(sim));
}

// Every write is recorded, rejected or not. Outside direct mode a length that is not a multiple of
// kUsbPacket fails with nothing transferred, and the engine sees none of it.
int FakeUsbBackend::Write(const std::uint8_t* data, int length, int* transferred, int) {
    *transferred = 0;
    writes.push_back(length);
    writePackets.emplace_back(data, data + length);
    if (!direct_ && length % link::kUsbPacket != 0) {
        return 1;
    }
    sim_.Receive(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)));
    const std::vector<std::uint8_t> out = sim_.TakeOutput();
    pending_.insert(pending_.end(), out.begin(), out.end());
    *transferred = length;
    return 0;
}

int FakeUsbBackend::Read(std::uint8_t* data, int length, int* transferred, int) {
    *transferred = 0;
    reads.push_back(length);
    // A read with no reply pending fails.
    if ((!direct_ && length % link::kUsbPacket != 0) || pending_.empty()) {
        return 1;
    }
    const std::size_t n = std::min(pending_.size(), static_cast<std::size_t>(length));
    std::copy_n(pending_.begin(), n, data);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    // With 10 bytes pending, a one-packet read copies 10, zero-fills the rest and reports the full
    // length. A two-packet read reports 10 and fails. In direct mode every short read reports its
    // count and fails.
    if (n < static_cast<std::size_t>(length)) {
        if (direct_ || length > link::kUsbPacket) {
            *transferred = static_cast<int>(n);
            return 1;
        }
        // A short last packet: the device pads it.
        std::fill(data + n, data + length, std::uint8_t{0});
    }
    *transferred = length;
    return 0;
}

std::uint8_t FakeLptPort::Status() {
    // Bit 0x80 mirrors busy. Bit 0x40 is set when no reply byte is ready, and a byte counts as
    // ready only while control bit 0x02 is set and replies are queued.
    std::uint8_t s = busy ? 0x80 : 0x00;
    const bool byteReady = (control_ & 0x02) != 0 && !out_.empty();
    if (!byteReady) {
        s |= 0x40;
    }
    return s;
}

std::uint8_t FakeLptPort::Data() {
    // While control bit 0x20 is set, the front reply byte is handed out and marked taken.
    // Otherwise the last SetData value reads back.
    if ((control_ & 0x20) != 0 && !out_.empty()) {
        byteTaken_ = true;
        return out_.front();
    }
    return data_;
}

void FakeLptPort::SetControl(std::uint8_t value) {
    const std::uint8_t before = control_;
    control_ = value;
    // A rising edge on bit 0x01 sends data_ to the engine as one byte and queues its replies.
    if ((before & 0x01) == 0 && (value & 0x01) != 0) {
        ++strobes;
        const std::uint8_t b = data_;
        sim_.Receive(std::span<const std::uint8_t>(&b, 1));
        const std::vector<std::uint8_t> out = sim_.TakeOutput();
        out_.insert(out_.end(), out.begin(), out.end());
    }
    // A reply byte leaves the queue only after Data handed it out and bit 0x02 then falls. Without
    // that edge the same byte reads again.
    if ((before & 0x02) != 0 && (value & 0x02) == 0 && byteTaken_) {
        out_.erase(out_.begin());
        byteTaken_ = false;
    }
}

}  // namespace velmar::sim
