/*
 * Checks the USB and parallel-port streams in two ways. Hand-written UsbBackend doubles stand in
 * for the device, so the tests can see the packet sizes UsbStream writes for each protocol
 * version, how it recovers from a failed read, and the error Open returns when no device exists.
 * Full TLink sessions then run against simulator-backed fake USB and LPT devices. In each case the
 * stream takes the backend by unique_ptr, and the test keeps a raw pointer to it to read what the
 * backend recorded.
 */
#include <gtest/gtest.h>

#include "link/LinkTestSupport.hpp"
#include "link/LinkVocabulary.hpp"
#include "link/transport/LptStream.hpp"
#include "link/transport/UsbStream.hpp"

namespace velmar::link {
namespace {

// A USB backend that records what it is asked and answers from a script.
class RecordingUsb final : public UsbBackend {
  public:
    int Init() override { return 0; }
    int Done() override { return 0; }
    // Stores each packet as its own byte vector and reports the whole length as sent, so the
    // stream never sees a short write. The last argument is ignored.
    int Write(const std::uint8_t* data, int length, int* transferred, int) override {
        packets.emplace_back(data, data + length);
        *transferred = length;
        return 0;
    }
    // Logs the requested length first, so failed calls are logged too. While failReads is
    // positive, the call fails with nothing transferred and the count drops by one. Otherwise the
    // whole buffer is filled with 0xEE.
    int Read(std::uint8_t* data, int length, int* transferred, int) override {
        reads.push_back(length);
        if (failReads > 0) {
            --failReads;
            *transferred = 0;
            return 1;
        }
        std::fill(data, data + length, std::uint8_t{0xEE});
        *transferred = length;
        return 0;
    }
    // One entry per Write call, in call order.
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<int> reads;
    // How many of the next Read calls fail before reads start succeeding.
    int failReads = 0;
};

// waiter is built from clock and stop, so those two must stay declared above it. usb points into
// the backend that stream owns, and it is valid only while stream lives.
struct UsbFixture {
    VirtualClock clock;
    StopFlag stop{false};
    Waiter waiter{clock, stop};
    RecordingUsb* usb = nullptr;
    std::unique_ptr<UsbStream> stream;
    UsbFixture() {
        auto backend = std::make_unique<RecordingUsb>();
        usb = backend.get();
        stream = std::make_unique<UsbStream>(std::move(backend), waiter);
        EXPECT_EQ(stream->Open(), 1);
    }
};

TEST(UsbStream, Write_wholePacketsThenOnePaddedPacket) {
    struct Case {
        std::uint32_t version;
        std::size_t count;
        std::vector<int> packets;
    };
    // Expected packet sizes per version and byte count. At versions below 201, data is padded up
    // to 64-byte packets: 14 bytes become one 64-byte packet. An exact multiple gets an extra
    // packet: 64 bytes become 64 then 64, and 128 bytes are sent as one 128-byte write then 64. At
    // 201 and 202, the data goes out as given.
    const Case cases[] = {
        {0, 14, {64}},         {107, 64, {64, 64}}, {109, 65, {64, 64}},
        {106, 128, {128, 64}}, {201, 64, {64}},     {202, 14, {14}},
    };
    for (const Case& c : cases) {
        UsbFixture f;
        f.stream->SetProtocolVersion(c.version);
        const std::vector<std::uint8_t> data(c.count, 0xAB);
        ASSERT_TRUE(f.stream->Write(data));
        std::vector<int> sizes;
        for (const auto& p : f.usb->packets) {
            sizes.push_back(static_cast<int>(p.size()));
        }
        EXPECT_EQ(sizes, c.packets) << c.version << " " << c.count;
        if (c.version == 107) {
            // An exact multiple of 64 is followed by an all-zero packet.
            EXPECT_TRUE(std::all_of(f.usb->packets[1].begin(), f.usb->packets[1].end(),
                                    [](std::uint8_t b) { return b == 0; }));
        }
        // 65 bytes leave one data byte for the second packet, so that packet starts with 0xAB and
        // the rest is zero padding.
        if (c.version == 109) {
            EXPECT_EQ(f.usb->packets[1][0], 0xAB);
            EXPECT_EQ(f.usb->packets[1][1], 0);
        }
    }
}

TEST(UsbStream, Read_lastPacketFailure) {
    // 71 bytes are one full 64-byte packet plus 7, so the answer spans two reads.
    std::array<std::uint8_t, 71> buf{};
    {
        // Before the version is known the whole answer is asked for again in one call.
        UsbFixture f;
        // The first read (64) succeeds, the packet after it fails, the retry of 71 succeeds.
        struct FailSecond final : UsbBackend {
            int calls = 0;
            std::vector<int> sizes;
            int Init() override { return 0; }
            int Done() override { return 0; }
            int Write(const std::uint8_t*, int l, int* t, int) override { return *t = l, 0; }
            // Only the second call fails, returning 1 with zero bytes transferred; every other
            // call transfers the full length.
            int Read(std::uint8_t*, int l, int* t, int) override {
                sizes.push_back(l);
                *t = ++calls == 2 ? 0 : l;
                return calls == 2 ? 1 : 0;
            }
        };
        auto backend = std::make_unique<FailSecond>();
        FailSecond* raw = backend.get();
        UsbStream stream(std::move(backend), f.waiter);
        ASSERT_EQ(stream.Open(), 1);
        // Although the second packet failed, the full 71 bytes come back. The sizes show two
        // 64-byte packet reads followed by one read of all 71.
        EXPECT_EQ(stream.Read(buf, {}), buf.size());
        EXPECT_EQ(raw->sizes, (std::vector<int>{64, 64, 71}));
    }
    {
        // Once the version is known the checksum decides.
        UsbFixture f;
        struct FailLast final : UsbBackend {
            int calls = 0;
            int Init() override { return 0; }
            int Done() override { return 0; }
            int Write(const std::uint8_t*, int l, int* t, int) override { return *t = l, 0; }
            int Read(std::uint8_t*, int l, int* t, int) override {
                *t = ++calls == 2 ? 0 : l;
                return calls == 2 ? 1 : 0;
            }
        };
        // The fixture is used here only for its waiter; its own stream is left alone.
        UsbStream stream(std::make_unique<FailLast>(), f.waiter);
        stream.SetProtocolVersion(107);
        ASSERT_EQ(stream.Open(), 1);
        EXPECT_EQ(stream.Read(buf, {}), buf.size());
    }
    {
        // With no version set and the very first read failing, Read returns no bytes at all.
        UsbFixture f;
        f.usb->failReads = 1;
        EXPECT_EQ(f.stream->Read(buf, {}), 0u);
    }
}

TEST(UsbStream, Open_missingDeviceIsAUsbDriverError) {
    VirtualClock clock;
    StopFlag stop{false};
    Waiter waiter(clock, stop);
    // No device answers to these ids, so libusb finds nothing (or is not usable at all here).
    UsbStream stream(MakeLibUsbBackend(0xFFFE, 0xFFFE), waiter);
    EXPECT_EQ(stream.Open(), code::kUsbDriver);
    // A null backend gives the same driver error as a device that cannot be found.
    UsbStream none(nullptr, waiter);
    EXPECT_EQ(none.Open(), code::kUsbDriver);
}

// The whole protocol over the USB packet rule, against the simulator behind a device model.
TEST(UsbStream, Protocol_identifyListAndReadThroughPackets) {
    // 107 exercises the padded packet rule, 201 the unpadded one.
    for (std::uint32_t protocol : {107u, 201u}) {
        SCOPED_TRACE(protocol);
        VirtualClock clock;
        StopFlag stop{false};
        Waiter waiter(clock, stop);
        sim::InstrumentSim sim(sim::DemoIdentity(protocol), sim::DemoStore());
        // Repointed each time the factory builds a stream, so it refers to the backend of the most
        // recent stream.
        sim::FakeUsbBackend* fake = nullptr;
        LinkLog log;
        LinkParams params;
        params.portKind = PortKind::kUsb;
        TLink link(
            params, waiter,
            [&](const LinkParams&, Waiter& w) {
                // The device knows its own mode; before identification the host speaks in packets.
                auto b = std::make_unique<sim::FakeUsbBackend>(sim, protocol >= 201 && link.Identified());
                fake = b.get();
                return std::make_unique<UsbStream>(std::move(b), w);
            },
            log);
        ASSERT_EQ(link.SearchPribor(), 1);
        ASSERT_EQ(link.OpenPort(), 1);
        std::vector<ListEntry> entries;
        ASSERT_EQ(link.ReadList(entries, {}), 1);
        EXPECT_EQ(entries.size(), 8u);
        ASSERT_NE(fake, nullptr);
        // Below 201, every write the device saw must be a whole number of 64-byte packets. Writes
        // at 201 are not checked.
        for (int w : fake->writes) {
            if (protocol < 201) {
                EXPECT_EQ(w % 64, 0);
            }
        }
        EXPECT_EQ(link.DeleteObject(3), 1);
    }
}

TEST(LptStream, Protocol_identifyAndReadThroughTheHandshake) {
    VirtualClock clock;
    StopFlag stop{false};
    Waiter waiter(clock, stop);
    sim::InstrumentSim sim(sim::DemoIdentity(201), sim::DemoStore());
    sim::FakeLptPort* port = nullptr;
    LinkLog log;
    LinkParams params;
    params.portKind = PortKind::kLpt;
    TLink link(
        params, waiter,
        [&](const LinkParams& p, Waiter& w) {
            auto r = std::make_unique<sim::FakeLptPort>(sim);
            port = r.get();
            return std::make_unique<LptStream>(std::move(r), p.lptTimeout, w);
        },
        log);
    ASSERT_EQ(link.SearchPribor(), 1);
    // 70 is the device type that DemoIdentity(201) reports.
    EXPECT_EQ(link.Ident().deviceType, 70u);
    ASSERT_EQ(link.OpenPort(), 1);
    std::vector<ListEntry> entries;
    ASSERT_EQ(link.ReadList(entries, {}), 1);
    EXPECT_EQ(entries.size(), 8u);
    EXPECT_GE(port->strobes, 14 * 9) << "one strobe per byte sent";
    // A busy instrument never takes the first byte: the write times out after ten byte times.
    port->busy = true;
    // The virtual clock advances only through the waiter, so the timeout can be checked within a
    // narrow window of five units.
    const auto before = clock.Elapsed();
    EXPECT_EQ(link.SendCommand(1, 0, 0, 0, 0), 0);
    EXPECT_GE((clock.Elapsed() - before).count(), params.lptTimeout * 10);
    EXPECT_LE((clock.Elapsed() - before).count(), params.lptTimeout * 10 + 5);
}

// A missing ppdev node gives kLptDriver both from the stream itself and through TLink with the
// system stream factory. The same params switched to USB ids that no device answers give
// kUsbDriver.
TEST(LptStream, Open_missingDeviceIsAnLptDriverError) {
    VirtualClock clock;
    StopFlag stop{false};
    Waiter waiter(clock, stop);
    LptStream stream(MakePpdevRegisters("/nonexistent/parport9"), 250, waiter);
    EXPECT_EQ(stream.Open(), code::kLptDriver);
    LinkParams params;
    params.portKind = PortKind::kLpt;
    params.lptDevices[0] = "/nonexistent/parport9";
    LinkLog log;
    TLink link(params, waiter, SystemStreams(), log);
    EXPECT_EQ(link.OpenPort(), code::kLptDriver);
    params.portKind = PortKind::kUsb;
    params.usbVendorId = 0xFFFE;
    params.usbProductId = 0xFFFE;
    TLink usb(params, waiter, SystemStreams(), log);
    EXPECT_EQ(usb.OpenPort(), code::kUsbDriver);
}

}  // namespace
}  // namespace velmar::link
