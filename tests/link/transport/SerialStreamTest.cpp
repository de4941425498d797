// The termios port on a real pty: the framing it sets, that a read waits for bytes rather than ending on an
// empty queue, that a hang-up ends a read at once, and that purging input keeps what we wrote.

#include "link/transport/SerialStream.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velmar::link {
namespace {

struct Pty {
    int master = -1;
    std::string slavePath;
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            char name[128] = {};
            ::ptsname_r(master, name, sizeof name);
            slavePath = name;
        }
    }
    ~Pty() { CloseMaster(); }
    void CloseMaster() {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    std::string ReadMaster() {
        std::string out;
        char buf[256];
        for (int i = 0; i < 50; ++i) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<std::size_t>(n));
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return out;
    }
};

TEST(SerialStream, Open_setsParityAndAReadThatWaits) {
    const struct {
        int parity;
        tcflag_t set;
        tcflag_t clear;
    } kCases[] = {
        // A pty always clears PARENB (it has no parity bit to send); the bits that choose the kind of
        // parity stay, and show that the port asked for the right one.
        {0, 0, PARODD | CMSPAR}, {1, PARODD, CMSPAR}, {2, 0, PARODD | CMSPAR},
        {3, PARODD | CMSPAR, 0}, {4, CMSPAR, PARODD},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.parity);
        Pty pty;
        ASSERT_FALSE(pty.slavePath.empty());
        SteadyClock clock;
        StopFlag stop{false};
        Waiter waiter(clock, stop);
        SerialStream port({pty.slavePath, 9600}, waiter);
        port.SetParity(c.parity);
        ASSERT_EQ(port.Open(), 1);
        // Another descriptor of the same device sees the settings the port made.
        const int probe = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        termios tio{};
        ASSERT_EQ(::tcgetattr(probe, &tio), 0);
        ::close(probe);
        EXPECT_EQ(tio.c_cflag & c.set, c.set);
        EXPECT_EQ(tio.c_cflag & c.clear, 0u);
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cc[VMIN], 1);
    }
}

TEST(SerialStream, Read_waitsForBytesAndEndsAtOnceOnAHangUp) {
    Pty pty;
    ASSERT_FALSE(pty.slavePath.empty());
    SteadyClock clock;
    StopFlag stop{false};
    Waiter waiter(clock, stop);
    SerialStream port({pty.slavePath, 115200}, waiter);
    ASSERT_EQ(port.Open(), 1);
    std::uint8_t buf[4] = {};

    // Nothing there: the read waits out its deadline instead of returning at once.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buf, waiter.After(200)), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(180));

    // Bytes that arrive during the wait are taken.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(::write(pty.master, "ab", 2), 2);
    });
    EXPECT_EQ(port.Read(std::span<std::uint8_t>(buf, 2), waiter.After(2000)), 2u);
    writer.join();
    EXPECT_EQ(buf[0], 'a');

    // The far end closes: the read ends long before its deadline.
    pty.CloseMaster();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buf, waiter.After(3000)), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST(SerialStream, PurgeInput_dropsInputAndKeepsWhatWasWritten) {
    Pty pty;
    ASSERT_FALSE(pty.slavePath.empty());
    SteadyClock clock;
    StopFlag stop{false};
    Waiter waiter(clock, stop);
    SerialStream port({pty.slavePath, 115200}, waiter);
    ASSERT_EQ(port.Open(), 1);
    ASSERT_EQ(::write(pty.master, "stale", 5), 5);
    for (int i = 0; i < 100 && port.Available() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(port.Available(), 5u);
    const std::uint8_t ack[] = {0x06};
    ASSERT_TRUE(port.Write(ack));
    port.PurgeInput();
    EXPECT_EQ(port.Available(), 0u);
    EXPECT_EQ(pty.ReadMaster(), std::string("\x06"));
}

TEST(SerialStream, ChangeSpeed_switchesAnOpenPortAfterWhatWasWritten) {
    Pty pty;
    ASSERT_FALSE(pty.slavePath.empty());
    SteadyClock clock;
    StopFlag stop{false};
    Waiter waiter(clock, stop);
    SerialStream port({pty.slavePath, 9600}, waiter);
    ASSERT_EQ(port.Open(), 1);
    const std::uint8_t hello[] = {'o', 'l', 'd'};
    ASSERT_TRUE(port.Write(hello));
    ASSERT_EQ(::write(pty.master, "in", 2), 2);
    for (int i = 0; i < 100 && port.Available() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    ASSERT_TRUE(port.ChangeSpeed(115200));
    EXPECT_TRUE(port.IsOpen());
    const int probe = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(probe, &tio), 0);
    ::close(probe);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B115200));
    // Neither queue was purged: what was written before the switch arrives, what came in is still there.
    EXPECT_EQ(pty.ReadMaster(), std::string("old"));
    EXPECT_EQ(port.Available(), 2u);
    const std::uint8_t after[] = {'n', 'e', 'w'};
    ASSERT_TRUE(port.Write(after));
    EXPECT_EQ(pty.ReadMaster(), std::string("new"));

    // A closed port keeps the speed for its next open.
    port.Close();
    EXPECT_TRUE(port.ChangeSpeed(57600));
    ASSERT_EQ(port.Open(), 1);
    const int probe2 = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe2, 0);
    ASSERT_EQ(::tcgetattr(probe2, &tio), 0);
    ::close(probe2);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B57600));
}

TEST(SerialStream, Flush_rightAfterAControlByteStillSendsIt) {
    const std::uint8_t ack[] = {0x06};
    const std::uint8_t packet[] = {0x01, 0x01, 0xFE, 'd', 'a', 't', 'a'};
    // A purge right after an acknowledgement, and a close right after one: the byte reaches the far end
    // and the stale input is gone.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close);
        Pty pty;
        ASSERT_FALSE(pty.slavePath.empty());
        SteadyClock clock;
        StopFlag stop{false};
        Waiter waiter(clock, stop);
        SerialStream port({pty.slavePath, 115200}, waiter);
        ASSERT_EQ(port.Open(), 1);
        ASSERT_EQ(::write(pty.master, "stale", 5), 5);
        for (int i = 0; i < 100 && port.Available() < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(port.Write(packet));
        EXPECT_EQ(pty.ReadMaster(), std::string(reinterpret_cast<const char*>(packet), sizeof packet));
        ASSERT_TRUE(port.Write(ack));
        if (close) {
            port.Close();
        } else {
            port.Flush();
            EXPECT_EQ(port.Available(), 0u);
        }
        EXPECT_EQ(pty.ReadMaster(), std::string("\x06"));
    }
}

}  // namespace
}  // namespace velmar::link
