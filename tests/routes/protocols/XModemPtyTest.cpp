// The XModem engine against another XModem implementation over a real pty: lrzsz's rx and sx, run behind
// socat, which makes the pty our serial port opens through termios and starts the peer only once we have
// opened it. Skipped where lrzsz or socat is not installed (scripts/install-deps.sh installs both).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "link/transport/SerialStream.hpp"
#include "routes/protocols/XModem.hpp"

namespace velmar::routes::xmodem {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Tries each ':'-separated PATH entry for an executable `program`, falling back to /usr/bin:/bin
// when PATH is unset. `<=` also tries an empty last entry as a bare name. When find gives npos,
// `end` becomes the size, and `end + 1` then ends the loop.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Repeatable pseudo-random bytes from a linear congruential step. Each byte is bits 16–23 of the
// state, so every run sends the same data.
Bytes Data(std::size_t size) {
    Bytes d(size);
    std::uint32_t x = 12345;
    for (auto& b : d) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return d;
}

// Reads the whole file as bytes. A missing file gives an empty vector.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// socat with the peer command in its own directory; the port appears as `dir/port`.
class Peer {
  public:
    // The child moves into `dir` and sends its stdout and stderr to socat.log there. It then execs
    // socat; exit codes 126 and 127 mark a failed chdir or exec. The parent only keeps the pid. If
    // fork fails, pid_ stays -1 and the destructor does nothing.
    Peer(const fs::path& dir, const std::string& command) : dir_(dir) {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(dir.c_str()) != 0)
                ::_exit(126);
            const int log = ::open("socat.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) {
                ::dup2(log, 1);
                ::dup2(log, 2);
            }
            // The peer command gets its own pty, which socat joins to the one linked as dir/port.
            // wait-slave holds socat back until our side opens that port.
            const std::string exec = "EXEC:" + command + ",pty,raw,echo=0";
            ::execlp("socat", "socat", "pty,raw,echo=0,link=port,wait-slave", exec.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // A child already reaped by Finish is not signalled or waited on again.
    ~Peer() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::string Port() const { return (dir_ / "port").string(); }
    // Polls 500 times at 10 ms, about five seconds, for socat to create the link.
    bool WaitForPort() const {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(Port()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits for socat (and the peer under it) to end; false when it had to be killed.
    bool Finish(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            // WNOHANG lets the loop keep its own deadline. On false the child is left running for
            // the destructor to kill.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string Log() const {
        const Bytes b = ReadFile(dir_ / "socat.log");
        return std::string(b.begin(), b.end());
    }

  private:
    fs::path dir_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

class XModemPty : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("socat") || !OnPath("rx") || !OnPath("sx"))
            GTEST_SKIP() << "lrzsz (rx, sx) and socat are needed";
        // mkdtemp rewrites the XXXXXX in place, so `name` then holds the created directory.
        char name[] = "/tmp/velmar-xmodem-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        // dir_ stays empty when SetUp skipped the test before creating it.
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(XModemPty, SendBlocks_toRxWritesTheFileIntact) {
    // 1000 bytes end in a part-filled eighth block. 130 * 128 + 5 bytes make 131 blocks, the last
    // holding 5 bytes.
    for (const std::size_t size : {std::size_t{1000}, std::size_t{130 * 128 + 5}}) {
        SCOPED_TRACE(size);
        const Bytes data = Data(size);
        fs::remove(dir_ / "out.bin");
        Peer peer(dir_, "rx -c -b -q out.bin");
        ASSERT_TRUE(peer.WaitForPort());
        link::SteadyClock clock;
        link::StopFlag stop{false};
        link::Waiter waiter(clock, stop);
        link::SerialStream port({peer.Port(), 115200}, waiter);
        TXModem engine(port, waiter);
        std::vector<std::string> log;
        engine.OnLog = [&](const std::string& line) { log.push_back(line); };
        // The middle argument is the port number; parity is none, since a pty carries no parity.
        ASSERT_TRUE(engine.OpenPort(115200, 1, 'N'));
        // Two portions, so that the continued numbering reaches the peer too.
        const std::size_t half = (size / 2 / 128) * 128;
        // false leaves the transfer open with no EOT. The second call continues the numbering and
        // ends with EOT.
        ASSERT_TRUE(engine.SendBlocks(std::span(data).first(half), false)) << engine.Status();
        ASSERT_TRUE(engine.SendBlocks(std::span(data).subspan(half), true)) << engine.Status();
        engine.ClosePort();
        // rx exits after the EOT, which ends socat. On time-out the socat log goes into the
        // failure message.
        ASSERT_TRUE(peer.Finish(std::chrono::seconds(20))) << peer.Log();

        const Bytes got = ReadFile(dir_ / "out.bin");
        // The file holds whole blocks: the data, then the zeros the last block was filled up with.
        ASSERT_EQ(got.size(), (size + 127) / 128 * 128) << peer.Log();
        EXPECT_TRUE(std::equal(data.begin(), data.end(), got.begin()));
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(size), got.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST_F(XModemPty, ReceiveBlocks_fromSxWholeAndInSmallPortions) {
    const Bytes data = Data(1000);
    {
        std::ofstream out(dir_ / "in.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    // 65536 bytes take the whole file in one call. 300 bytes hold two blocks per call, so the
    // transfer runs through several calls that return kReceiveContinues.
    for (const std::size_t capacity : {std::size_t{65536}, std::size_t{300}}) {
        SCOPED_TRACE(capacity);
        Peer peer(dir_, "sx -b -q in.bin");
        ASSERT_TRUE(peer.WaitForPort());
        link::SteadyClock clock;
        link::StopFlag stop{false};
        link::Waiter waiter(clock, stop);
        link::SerialStream port({peer.Port(), 115200}, waiter);
        TXModem engine(port, waiter);
        ASSERT_TRUE(engine.OpenPort(115200, 1, 'N'));
        Bytes received;
        Bytes buffer(capacity);
        int state = kReceiveContinues;
        // Each call's `count` bytes are appended. The 20-call cap stops a receive that never ends.
        for (int call = 0; call < 20 && state == kReceiveContinues; ++call) {
            std::size_t count = 0;
            state = engine.ReceiveBlocks(buffer, count);
            received.insert(received.end(), buffer.begin(),
                            buffer.begin() + static_cast<std::ptrdiff_t>(count));
        }
        ASSERT_EQ(state, kReady) << engine.Status() << "\n" << peer.Log();
        EXPECT_TRUE(peer.Finish(std::chrono::seconds(20))) << peer.Log();
        // sx fills its last block with Ctrl-Z.
        ASSERT_EQ(received.size(), 1024u);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), received.begin()));
        EXPECT_TRUE(
            std::all_of(received.begin() + 1000, received.end(), [](std::uint8_t b) { return b == 0x1A; }));
    }
}

}  // namespace
}  // namespace velmar::routes::xmodem
