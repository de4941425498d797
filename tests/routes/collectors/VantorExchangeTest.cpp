// The Vantor exchange: descriptor and header bytes laid out here from the device's tables, route numbering
// and the route list's end rule, the conversion of measurements, every injected fault of the simulated
// collector, a stop in the middle of a download and a failing archive write.

#include "routes/collectors/VantorExchange.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <numeric>

#include "common/codec/Codepage.hpp"
#include "routes/DemoRoute.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteTestSupport.hpp"
#include "routes/collectors/VantorTestSupport.hpp"

namespace velmar::routes::collectors {
namespace {

using test::VantorBench;
using Mode = sim::VantorSim::CheckMode;

// Stores the low 16 bits of v little-endian, low byte first: 1000 becomes 0xE8 at `at` and 0x03 at
// at + 1, and -1 becomes two 0xFF bytes. Callers keep at + 1 inside the block.
void Put16(VantorBlock& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
// Uses the same little-endian order over four bytes; the cast keeps only the low eight bits of
// each shift, so 512 becomes 0x00, 0x02, 0x00, 0x00.
void Put32(VantorBlock& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}
// bit_cast hands over the float's bit pattern unchanged, and Put32 then sets the byte order with
// shifts, so the expected block does not depend on how the host stores floats.
void PutFloat(VantorBlock& b, std::size_t at, float v) {
    Put32(b, at, std::bit_cast<std::uint32_t>(v));
}
// Copies each value's low byte to consecutive positions from `at`; the caller keeps the whole list
// inside the block.
void PutBytes(VantorBlock& b, std::size_t at, std::initializer_list<int> bytes) {
    for (int v : bytes) {
        b[at++] = static_cast<std::uint8_t>(v);
    }
}

// ---- the point descriptor ----------------------------------------------------------------------------

struct DescriptorCase {
    // The first fields are the inputs given to test::Channel. The later ones are expected outputs:
    // a, spectrum and b are bytes 59 to 61, linesCode and averagesCode are bytes 65 and 66, and
    // f0Word and fnWord are the 16-bit words at 72 and 74.
    int kind, quantity, lines, averages;
    double f0, fn;
    bool tacho;
    int a, spectrum, b, linesCode, averagesCode, f0Word, fnWord;
};

// The expected block is built in full from a zeroed block, so any byte the descriptor sets beyond
// the table fails the comparison. Only the first nine characters of the machine name and four of
// the channel name appear in it.
TEST(VantorDescriptorTest, Descriptor_bytesFollowTheTable) {
    // In the first row 2.5 Hz gives word 2 and 1000.5 Hz gives 1000, and in the last row 3.5 Hz
    // gives 4: halves go to the even neighbour. The codes agree with the table test below; for
    // example, 400 lines and 4 averages both give code 2.
    const DescriptorCase cases[] = {
        // velocity spectrum; 2.5 Hz rounds to even, 1000.5 Hz too
        {4, 2, 400, 4, 2.5, 1000.5, true, 1, 1, 0, 2, 2, 2, 1000},
        {4, 4, 6400, 16, 0, 5000, false, 0, 1, 1, 5, 4, 0, 5000},  // acceleration
        {4, 1, 250, 3, 10, 200, false, 2, 1, 2, 1, 0, 10, 200},    // displacement; 3 averages have no code
        {2, 2, 100, 32, 0, 2000, false, 0, 0, 1, 0, 5, 0, 2000},   // a signal is always 0 / 1
        {4, 16, 1600, 8, 3.5, 800, false, 1, 1, 1, 4, 3, 4, 800},  // voltage: neither code
    };
    for (const DescriptorCase& c : cases) {
        // Names the failing row, since all rows share one set of expectations.
        SCOPED_TRACE(testing::Message() << "lines " << c.lines << " averages " << c.averages);
        TRouteItem channel =
            test::Channel("1ВертикальПП", c.kind, c.quantity, c.lines, c.f0, c.fn, c.averages, c.tacho);
        // The point position 3 lands in byte 64, the byte the upload tests read as the point's
        // 1-based number. The sensitivity 2.82 lands in both floats, at 82 and 86.
        const VantorBlock got = VantorPointDescriptor("Насос Н-1 главный", channel, 3, 2.82f);
        // Value-initialised, so every byte not set below is expected to be zero.
        VantorBlock want{};
        want[0] = 16;
        want[1] = 255;
        // "Насос Н-1" in code page 866 (9 characters)
        PutBytes(want, 12, {0x8D, 0xA0, 0xE1, 0xAE, 0xE1, 0x20, 0x8D, 0x2D, 0x31});
        if (c.kind == 2) {
            PutBytes(want, 22, {0x91, 0xA8, 0xA3, 0xAD, 0xA0, 0xAB});  // "Сигнал"
        } else {
            PutBytes(want, 22, {0x91, 0xAF, 0xA5, 0xAA, 0xE2, 0xE0});  // "Спектр"
        }
        PutBytes(want, 48, {0x31, 0x82, 0xA5, 0xE0});  // "1Вер"
        want[59] = static_cast<std::uint8_t>(c.a);
        want[60] = static_cast<std::uint8_t>(c.spectrum);
        want[61] = static_cast<std::uint8_t>(c.b);
        want[63] = 1;
        want[64] = 3;
        want[65] = static_cast<std::uint8_t>(c.linesCode);
        want[66] = static_cast<std::uint8_t>(c.averagesCode);
        want[68] = c.tacho ? 1 : 0;
        want[70] = 1;
        want[71] = 1;
        Put16(want, 72, c.f0Word);
        Put16(want, 74, c.fnWord);
        Put16(want, 76, 56);
        Put16(want, 78, 10000);
        Put16(want, 80, 10000);
        PutFloat(want, 82, 2.82f);
        PutFloat(want, 86, 2.82f);
        // Compares every byte and names its index, so one misplaced field shows exactly where it
        // went wrong.
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i], want[i]) << "byte " << i;
        }
    }
}

TEST(VantorDescriptorTest, LinesAndAveragesCodes_matchTheTable) {
    // Each pair sits on a boundary: 199 and 200 give codes 0 and 1, 799 and 800 give 2 and 3, and
    // 3199 and 3200 give 4 and 5; 6400 also gives 5.
    const std::pair<int, int> lines[] = {{0, 0},   {100, 0}, {199, 0},  {200, 1},  {250, 1},  {400, 2},
                                         {799, 2}, {800, 3}, {1600, 4}, {3199, 4}, {3200, 5}, {6400, 5}};
    for (auto [n, code] : lines) {
        EXPECT_EQ(VantorLinesCode(n), code) << n << " lines";
    }
    // Only 2, 4, 8, 16 and 32 averages have codes, 1 to 5. The counts 1, 3, 64 and 0 all give 0,
    // so code 0 alone does not tell one average from an unlisted count.
    const std::pair<int, int> averages[] = {{1, 0},  {2, 1},  {3, 0},  {4, 2}, {8, 3},
                                            {16, 4}, {32, 5}, {64, 0}, {0, 0}};
    for (auto [n, code] : averages) {
        EXPECT_EQ(VantorAveragesCode(n), code) << n << " averages";
    }
}

TEST(VantorDescriptorTest, Names_travelInFullCodePage866) {
    // Ё and ё have their own places in code page 866; sending their cp1251 bytes would read as other letters.
    EXPECT_EQ(VantorName("Ёмкость ёж", 16), std::string("\xF0\xAC\xAA\xAE\xE1\xE2\xEC\x20\xF1\xA6"));
    // Eighteen letters are cut to sixteen bytes: code page 866 has one byte per Cyrillic letter,
    // so the limit counts characters and bytes alike.
    EXPECT_EQ(VantorName("АБВГДЕЖЗИЙКЛМНОПРС", 16).size(), 16u);
    // CutCharacters counts characters, not UTF-8 bytes: four Cyrillic letters are eight bytes, and
    // a byte cut would keep only two of them.
    EXPECT_EQ(CutCharacters("Вентилятор", 4), "Вент");
    // An upper frequency of 40000 Hz is refused with the shown text. 32767, the largest signed
    // 16-bit value, is accepted with an empty problem.
    EXPECT_EQ(VantorDescriptorProblem(test::Channel("1", 4, 2, 400, 0, 40000)),
              "частота вне диапазона прибора");
    EXPECT_EQ(VantorDescriptorProblem(test::Channel("1", 4, 2, 400, 0, 32767)), "");
}

// ---- measurement headers -----------------------------------------------------------------------------

VantorBlock Header(int channels, int kind, int quantity, int fn, int lines, int first, float scale,
                   std::int32_t size) {
    // Builds a measurement header. Byte 3 holds the channel count minus one, and the names sit at
    // 12, 48 and 53. The words at 98, 100 and 102 carry the upper frequency, the lines and the
    // first line. Byte 106 holds the scale, 114 and 118 hold one reference value per channel, and
    // 122 holds the data size in bytes.
    VantorBlock h{};
    h[0] = 78;
    h[3] = static_cast<std::uint8_t>(channels - 1);
    PutBytes(h, 12, {0x8D, 0xA0, 0xE1, 0xAE, 0xE1, 0x31});  // "Насос1"
    PutBytes(h, 48, {0x31, 0x82});                          // "1В"
    PutBytes(h, 53, {0x32, 0x83});                          // "2Г"
    // Quantity and kind are device codes here, and the converter maps them: kind 1 with quantity 1
    // comes out as kind 4, quantity 2 in the two-channel test, and 0, 0 comes out as a signal of
    // kind 2, quantity 4.
    h[59] = static_cast<std::uint8_t>(quantity);
    h[60] = static_cast<std::uint8_t>(kind);
    h[61] = 0;
    // Day, month, a two-digit year, hour, minute and second; the converter widens the year by
    // 2000, as the two-channel test expects.
    PutBytes(h, 92, {13, 12, 26, 9, 41, 7});
    Put16(h, 98, fn);
    Put16(h, 100, lines);
    Put16(h, 102, first);
    PutFloat(h, 106, scale);
    PutFloat(h, 114, 1.5f);
    PutFloat(h, 118, 2.5f);
    // Cast to unsigned, so a negative size reaches the header as its two's-complement bits, which
    // the refusal test's negative case relies on.
    Put32(h, 122, static_cast<std::uint32_t>(size));
    return h;
}

// Produces little-endian 16-bit samples that swing around start: even i adds i and odd i subtracts
// it, so start 10 gives 10, 9, 12, 7, 14.
std::vector<std::uint8_t> Samples(int count, int start) {
    std::vector<std::uint8_t> data;
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<std::int16_t>(start + i * (i % 2 == 0 ? 1 : -1));
        data.push_back(static_cast<std::uint8_t>(v & 0xFF));
        data.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return data;
}

TEST(VantorPointTest, TwoChannels_splitIntoTwoCaptionedRecords) {
    // The size counts both channels: two channels of 399 two-byte samples make 1596 bytes. The
    // data holds the first channel's samples followed by the second's.
    const VantorBlock h = Header(2, 1, 1, 500, 400, 2, 0.5f, 2 * 2 * 399);
    std::vector<std::uint8_t> data = Samples(399, 10);
    const std::vector<std::uint8_t> second = Samples(399, -300);
    data.insert(data.end(), second.begin(), second.end());
    std::string problem;
    const auto records = ConvertVantorPoint(h, data, &problem);
    ASSERT_TRUE(records) << problem;
    ASSERT_EQ(records->size(), 2u);
    const import::ImportRecord& a = (*records)[0].record;
    const import::ImportRecord& b = (*records)[1].record;
    EXPECT_EQ((*records)[0].caption,
              "1В Насос1 Канал 1 [" + common::KindShortName(4) + ", " + common::QuantityName(2) + "]");
    EXPECT_EQ((*records)[1].caption,
              "2Г Насос1 Канал 2 [" + common::KindShortName(4) + ", " + common::QuantityName(2) + "]");
    EXPECT_EQ(a.kind, 4);
    EXPECT_EQ(a.quantity, 2);
    ASSERT_EQ(a.Count(), 399);
    ASSERT_EQ(b.Count(), 399);
    // The scale 0.5 times the first samples, 10 and 9, gives 5.0 and 4.5.
    EXPECT_DOUBLE_EQ(a.values[0], 5.0);
    EXPECT_DOUBLE_EQ(a.values[1], 4.5);
    EXPECT_DOUBLE_EQ(b.values[0], -150.0);  // the second half of the samples
    // The second channel's odd samples are -300 - i. The largest odd i below 399 is 397, so the
    // peak is 697 before scaling.
    EXPECT_DOUBLE_EQ(b.maxAbs, 0.5 * (300 + 397));
    EXPECT_FLOAT_EQ(static_cast<float>(a.refValue), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(b.refValue), 2.5f);
    // spectrum: FN 500 over 400 lines from line 2
    EXPECT_DOUBLE_EQ(a.xStep, 1.25);
    EXPECT_DOUBLE_EQ(a.xOrigin, 2.5);
    EXPECT_DOUBLE_EQ(a.xEnd, 500);
    EXPECT_EQ(a.date, (import::ImportDateTime{13, 12, 2026, 9, 41, 7}));
}

TEST(VantorPointTest, Signal_stepsFollowTheUpperFrequency) {
    // Device codes 0, 0 make a time signal: upper frequency 1000, 800 lines and 2048 samples.
    const VantorBlock h = Header(1, 0, 0, 1000, 800, 0, 1.0f, 2048 * 2);
    const std::vector<std::uint8_t> data = Samples(2048, 0);
    std::string problem;
    const auto records = ConvertVantorPoint(h, data, &problem);
    ASSERT_TRUE(records) << problem;
    ASSERT_EQ(records->size(), 1u);
    const import::ImportRecord& r = (*records)[0].record;
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.quantity, 4);
    // With an upper frequency of 1000 the step is 1/2560, and 2048 samples end 2047 steps after
    // zero.
    EXPECT_DOUBLE_EQ(r.xStep, 1.0 / 2560);
    EXPECT_DOUBLE_EQ(r.xEnd, 2047.0 / 2560);
    EXPECT_DOUBLE_EQ(r.xOrigin, 0);
    EXPECT_EQ(r.Count(), 2048);
}

TEST(VantorPointTest, LongRecords_leaveTheReferenceToTheArchive) {
    // With 9001 samples the converter leaves the reference at zero, although the header carries
    // 1.5 at byte 114. A null problem pointer is accepted here.
    const VantorBlock h = Header(1, 0, 0, 1000, 800, 0, 1.0f, 9001 * 2);
    const auto records = ConvertVantorPoint(h, Samples(9001, 0), nullptr);
    ASSERT_TRUE(records);
    EXPECT_EQ((*records)[0].record.refValue, 0.0);
}

TEST(VantorPointTest, Header_thatDisagreesWithItsData_isRefused) {
    struct Case {
        const char* what;
        VantorBlock header;
        std::size_t dataBytes;
    };
    // Built with one channel, then byte 3 is raised to 2, which reads as three channels.
    VantorBlock threeChannels = Header(1, 1, 1, 500, 400, 0, 1.0f, 800);
    threeChannels[3] = 2;
    // In each case the header and the data cannot both be right. The one-byte case splits a size
    // of 3 over two channels, which is less than a single 16-bit sample each, and the no-data case
    // has size 0.
    const Case cases[] = {
        {"negative size", Header(1, 1, 1, 500, 400, 0, 1.0f, -2), 800},
        {"huge size", Header(1, 1, 1, 500, 400, 0, 1.0f, 0x7FFFFFFF), 800},
        {"three channels", threeChannels, 800},
        {"less data than the size", Header(1, 1, 1, 500, 400, 0, 1.0f, 800), 799},
        {"zero upper frequency", Header(1, 1, 1, 0, 400, 0, 1.0f, 800), 800},
        {"zero lines", Header(1, 1, 1, 500, 0, 0, 1.0f, 800), 800},
        {"one byte per channel", Header(2, 1, 1, 500, 400, 0, 1.0f, 3), 128},
        {"no data", Header(1, 1, 1, 500, 400, 0, 1.0f, 0), 0},
    };
    for (const Case& c : cases) {
        std::string problem;
        // Filled with ones, so only the sizes and headers differ between cases.
        const std::vector<std::uint8_t> data(c.dataBytes, 1);
        EXPECT_FALSE(ConvertVantorPoint(c.header, data, &problem)) << c.what;
        // A refusal must also say why, so the problem text is filled.
        EXPECT_FALSE(problem.empty()) << c.what;
    }
    // An odd size: whole samples only, never one past the data.
    const auto odd = ConvertVantorPoint(Header(2, 1, 1, 500, 400, 0, 1.0f, 803),
                                        std::vector<std::uint8_t>(803, 0), nullptr);
    // 803 bytes over two channels is 401 bytes each. Whole samples use 400 of them, so the second
    // channel holds 200 samples.
    ASSERT_TRUE(odd);
    EXPECT_EQ((*odd)[1].record.Count(), 200);
}

// ---- the command exchange ----------------------------------------------------------------------------

TEST(VantorLinkTest, Command_worksInBothCheckModes) {
    // Each check mode runs on a fresh bench. After connecting, the link reports the simulator's
    // mode, and block byte 0 holds the test reply's code.
    for (Mode mode : {Mode::Crc16, Mode::Sum8}) {
        VantorBench bench(mode);
        EXPECT_EQ(VantorConnect(*bench.link), kVantorOk);
        EXPECT_EQ(bench.link->Mode(), mode);
        EXPECT_EQ(bench.link->Block()[0], vantor::kReplyTest);
        // A second command on the same line: the exchange left both sides in step.
        EXPECT_EQ(VantorConnect(*bench.link), kVantorOk);
        // The simulator counts both test commands, so neither was swallowed or sent twice, and the
        // link counted no error on either.
        EXPECT_EQ(bench.sim.CommandCount(vantor::kTest), 2);
        EXPECT_EQ(bench.link->ErrorCount(), 0);
    }
}

TEST(VantorLinkTest, Faults_areRecoveredOrFailTheCommandInBoundedTime) {
    // errorsSeen says whether the link's error count rose. It separates faults recovered by
    // repeating from ones handled without an error, such as a single CAN.
    struct Case {
        const char* what;
        std::function<void(sim::VantorFaults&)> inject;
        int result;
        bool errorsSeen;
    };
    // Two bad replies or two NAKs are recovered by repeating, while fifty exhaust the bound and
    // end in the listed result. A single CAN passes and a CAN pair cancels. Silence ends in
    // kVantorNoRequest, and a lost reply ends in kVantorNoReply.
    const Case cases[] = {
        {"bad CRC twice", [](sim::VantorFaults& f) { f.corruptReplyPackets = 2; }, kVantorOk, true},
        {"bad CRC beyond the bound", [](sim::VantorFaults& f) { f.corruptReplyPackets = 50; }, kVantorNoReply,
         true},
        {"command packet NAKed", [](sim::VantorFaults& f) { f.nakCommands = 2; }, kVantorOk, true},
        {"NAKed beyond the bound", [](sim::VantorFaults& f) { f.nakCommands = 50; }, kVantorSendFailed, true},
        {"one CAN", [](sim::VantorFaults& f) { f.singleCancels = 1; }, kVantorOk, false},
        {"CAN CAN", [](sim::VantorFaults& f) { f.cancelCommands = 1; }, kVantorCancelled, false},
        {"silence", [](sim::VantorFaults& f) { f.silent = true; }, kVantorNoRequest, false},
        {"reply never sent", [](sim::VantorFaults& f) { f.silentReplies = 1; }, kVantorNoReply, false},
    };
    for (const Case& c : cases) {
        // A fresh bench per case, so faults and elapsed time do not carry over.
        VantorBench bench;
        c.inject(bench.sim.Faults());
        EXPECT_EQ(VantorConnect(*bench.link), c.result) << c.what;
        EXPECT_EQ(bench.link->ErrorCount() > 0, c.errorsSeen) << c.what;
        // Every wait and repeat is bounded: a minute of device time at most, whatever the device does.
        EXPECT_LT(bench.clock.Elapsed().count(), 60000) << c.what;
    }
}

TEST(VantorLinkTest, RepeatedReplyBlock_isAcknowledgedAndDropped) {
    // The simulator sends one reply block twice. The link acknowledges the copy, drops it so no
    // route is listed twice, and counts it as an error.
    VantorBench bench;
    bench.sim.AddRoute(3, "Насос 1", 1);
    bench.sim.AddRoute(4, "Насос 2", 1);
    bench.sim.AddRoute(5, "Насос 3", 1);
    bench.sim.Faults().repeatReplyBlocks = 1;
    VantorRouteList list;
    ASSERT_EQ(ReadVantorRouteList(*bench.link, list), kVantorOk);
    ASSERT_EQ(list.routes.size(), 3u);
    // Numbers 4 and 5 in their places show that the copy neither displaced nor duplicated a route.
    EXPECT_EQ(list.routes[1].number, 4);
    EXPECT_EQ(list.routes[2].number, 5);
    EXPECT_GT(bench.link->ErrorCount(), 0);
}

// Shared by the upload and download tests below, which expect a run to report exactly this text.
constexpr const char* kRepeatingText =
    "прибор без конца повторяет один и тот же блок ответа (неисправен прибор или кабель возвращает "
    "отправленное)";

TEST(VantorLinkTest, EndlessRepeatOfBlockOne_endsTheCommandInBoundedTime) {
    // A list and a measurement: the two replies that take further blocks after the first.
    for (const bool list : {true, false}) {
        VantorBench bench;
        bench.sim.AddRoute(3, "Насос 1", 1);
        bench.sim.AddRoute(4, "Насос 2", 1);
        // A minimal measurement header for route 3, point 1. Byte 0 is set as in Header, with
        // upper frequency 1000, 400 lines and a size of 512 that matches the data, so only the
        // repeat can fail the read.
        VantorBlock header{};
        PutBytes(header, 0, {78});
        Put16(header, 98, 1000);
        Put16(header, 100, 400);
        Put32(header, 122, 512);
        bench.sim.SetMeasurement(3, 1, header, std::vector<std::uint8_t>(512, 1));
        int result = kVantorOk;
        if (list) {
            bench.sim.Faults().endlessFirstBlock = true;
            VantorRouteList routes;
            result = ReadVantorRouteList(*bench.link, routes);
        } else {
            // The measurement path first selects route 3 (block byte 2) with the fault still off,
            // so the select succeeds. Then the fault is armed and point 1 is requested in block
            // byte 1.
            bench.link->ClearBlock();
            bench.link->Block()[2] = 3;
            ASSERT_EQ(bench.link->Command(vantor::kSelectRoute), kVantorOk);
            bench.sim.Faults().endlessFirstBlock = true;
            bench.link->ClearBlock();
            bench.link->Block()[1] = 1;
            // The callback accepts every block, so only the link's repeat guard can end the
            // command.
            result = bench.link->Command(vantor::kReadPoint, [](const VantorBlock&) { return true; });
        }
        EXPECT_EQ(result, kVantorRepeating) << list;
        EXPECT_LT(bench.clock.Elapsed().count(), 60000) << list;
    }
    EXPECT_EQ(VantorResultShown(kVantorRepeating), kRepeatingText);
}

TEST(VantorLinkTest, Stop_endsAWaitWithinAStep) {
    VantorBench bench;
    bench.sim.Faults().silent = true;
    // The ticker runs as simulated time advances and raises stop once 700 has passed.
    bench.clock.AddTicker([&] {
        if (bench.clock.Elapsed().count() >= 700) {
            bench.stop = true;
        }
    });
    EXPECT_EQ(VantorConnect(*bench.link), kVantorStopped);
    // A silent device would otherwise be waited on up to the link's own bound. Ending below 720
    // shows the wait gave up soon after the stop was raised.
    EXPECT_LT(bench.clock.Elapsed().count(), 720);
}

// ---- the route list ----------------------------------------------------------------------------------

TEST(VantorRouteListTest, List_endsAtEotOrARepeatedRouteNumber) {
    // Runs once per end rule: the simulator ends the list with EOT, or by sending a route number
    // again.
    for (bool byRepeat : {false, true}) {
        VantorBench bench;
        bench.sim.AddRoute(5, "А", 0);
        // Route numbers are compared in full. 261 is 0x105, so a low-byte comparison would take it
        // as a repeat of 5 and cut the list at two routes.
        bench.sim.AddRoute(261, "Б", 0);  // the same low byte as 5: a different route all the same
        bench.sim.AddRoute(9, "В", 2);
        bench.sim.Faults().listEndsByRepeat = byRepeat;
        VantorRouteList list;
        ASSERT_EQ(ReadVantorRouteList(*bench.link, list), kVantorOk) << byRepeat;
        ASSERT_EQ(list.routes.size(), 3u) << byRepeat;
        EXPECT_EQ(list.routes[1].number, 261);
        EXPECT_EQ(common::Cp866ToUtf8(list.routes[1].name), "Б");
        EXPECT_EQ(list.routes[2].points, 2);
        // The largest number is 261, not the last listed 9: the list keeps the maximum over every
        // number seen.
        EXPECT_EQ(list.largestNumber, 261);
        // The next command still finds the device in step.
        EXPECT_EQ(VantorConnect(*bench.link), kVantorOk) << byRepeat;
    }
}

TEST(VantorRouteListTest, LongList_keepsAHundredAndNumbersAfterAll) {
    VantorBench bench;
    // Creates 120 routes numbered 2, 4, and so on up to 240.
    for (int i = 1; i <= 120; ++i) {
        bench.sim.AddRoute(static_cast<std::uint16_t>(i * 2), "Маршрут " + std::to_string(i), 1);
    }
    VantorRouteList list;
    ASSERT_EQ(ReadVantorRouteList(*bench.link, list), kVantorOk);
    // Only the first hundred routes are kept, ending at route 200, but total and largestNumber
    // count all 120. An upload therefore still numbers after 240.
    EXPECT_EQ(list.routes.size(), 100u);
    EXPECT_EQ(list.total, 120u);
    EXPECT_EQ(list.largestNumber, 240);
    EXPECT_EQ(list.routes.back().number, 200);

    // Exactly a hundred: complete.
    VantorBench hundred;
    for (int i = 1; i <= 100; ++i) {
        hundred.sim.AddRoute(static_cast<std::uint16_t>(i), "М" + std::to_string(i), 1);
    }
    // The same list object is read again: a size of 100 rather than 200 shows that a read replaces
    // earlier contents.
    ASSERT_EQ(ReadVantorRouteList(*hundred.link, list), kVantorOk);
    EXPECT_EQ(list.routes.size(), 100u);
    EXPECT_EQ(list.total, 100u);
}

TEST(VantorRouteListTest, EmptyDevice_listsNothing) {
    VantorBench bench;
    VantorRouteList list;
    ASSERT_EQ(ReadVantorRouteList(*bench.link, list), kVantorOk);
    // An empty device lists no routes and leaves largestNumber at 0.
    EXPECT_TRUE(list.routes.empty());
    EXPECT_EQ(list.largestNumber, 0);
}

TEST(VantorRouteListTest, FindRoute_takesTheNewestOfEqualNamesAndBothFormsOfYo) {
    VantorRouteList list;
    // Each route is added with one point and its name as raw code page 866 bytes.
    auto add = [&](std::uint16_t number, std::string bytes) {
        list.routes.push_back({number, 1, std::move(bytes)});
    };
    add(4, common::Utf8ToCp866("Насос 1"));
    add(9, common::Utf8ToCp866("Насос 1"));
    add(6, common::Utf8ToCp866("Насос 1  "));
    add(7, common::Utf8ToCp866("Ёмкость"));
    add(8, std::string("\xA8\xAC\xAA\xAE\xE1\xE2\xEC"));  // "Ёмкость" as older programs sent it
    add(11, common::Utf8ToCp866("Очень длинное им"));
    bool several = false;
    // The search name's leading space is ignored, so routes 4 and 9 both match. The higher number,
    // 9, is taken, and several reports that more than one route matched.
    const VantorRoute* found = FindVantorRoute(list, " Насос 1", &several);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, 9);
    EXPECT_TRUE(several);
    // Both encodings of Ё match, and of routes 7 and 8 the higher number is taken.
    found = FindVantorRoute(list, "Ёмкость", &several);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, 8);
    EXPECT_TRUE(several);
    // The stored name holds only sixteen characters, so a longer search name matches on those. A
    // single match clears several.
    found = FindVantorRoute(list, "Очень длинное имя агрегата", &several);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->number, 11);
    EXPECT_FALSE(several);
    // Without the out-parameter, an unmatched name returns null.
    EXPECT_EQ(FindVantorRoute(list, "Насос 2"), nullptr);
}

// ---- upload ------------------------------------------------------------------------------------------

std::vector<int> CreatedNumbers(const sim::VantorSim& sim) {
    // Collects the route number from every create command the simulator received, in order,
    // reading bytes 2 and 3 as a little-endian word.
    std::vector<int> numbers;
    for (const sim::VantorSimBlock& b : sim.Commands()) {
        if (b[0] == vantor::kCreateRoute) {
            numbers.push_back(b[2] | (b[3] << 8));
        }
    }
    return numbers;
}

TEST(VantorUploadTest, Upload_numbersAfterTheLargestAndReusesAFailedNumber) {
    struct Case {
        // failCreate lists the numbers whose create fails. With failCreateOnce set below, each
        // fails only the first time it is tried.
        std::set<std::uint16_t> failCreate;
        std::vector<int> tried;
        int failedMachines;
    };
    // Existing routes 3 and 7 make 8 the first new number. When 8 fails once, machine 1 is lost,
    // machine 2 takes 8 again and succeeds, and machine 3 takes 9.
    const Case cases[] = {
        {{}, {8, 9, 10}, 0}, {{8}, {8, 8, 9}, 1},  // the next machine takes the number that failed
    };
    for (const Case& c : cases) {
        VantorBench bench;
        bench.sim.AddRoute(3, "Старый 1", 0);
        bench.sim.AddRoute(7, "Старый 2", 0);
        bench.sim.Faults().failCreate = c.failCreate;
        bench.sim.Faults().failCreateOnce = true;
        std::vector<int> percents;
        CollectorProgress progress;
        // Progress is reported once per machine, and 1/3 and 2/3 round to 33 and 67.
        progress.percent = [&](int p) { percents.push_back(p); };
        const RunSummary summary = VantorUpload(
            *bench.link, test::MakeRoute({"Насос 1", "Насос 2", "Насос 3"}), {2.5f}, progress, bench.waiter);
        EXPECT_EQ(summary.outcome, RunOutcome::kDone);
        EXPECT_EQ(CreatedNumbers(bench.sim), c.tried);
        EXPECT_EQ(summary.machinesFailed, c.failedMachines);
        EXPECT_EQ(summary.Complete(), c.failedMachines == 0);
        EXPECT_EQ(percents, (std::vector<int>{33, 67, 100}));
        // Each created route got its descriptors, written into the route the end command named.
        const sim::VantorSimRoute* last = bench.sim.FindRoute(static_cast<std::uint16_t>(c.tried.back()));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(common::Cp866ToUtf8(last->name), "Насос 3");
        ASSERT_EQ(last->points.size(), 2u);
        ASSERT_TRUE(last->points[1].descriptor);
        // The second point carries position 2 in byte 64, and the single sensitivity passed to
        // VantorUpload sits in its float at 82.
        EXPECT_EQ((*last->points[1].descriptor)[64], 2);
        float sensitivity = 0;
        std::memcpy(&sensitivity, last->points[1].descriptor->data() + 82, 4);
        EXPECT_FLOAT_EQ(sensitivity, 2.5f);
    }
}

TEST(VantorUploadTest, FailedPoint_isCountedNotReportedAsSuccess) {
    VantorBench bench;
    // Point 2 of 3 fails its write.
    bench.sim.Faults().failWritePoints = {2};
    const RunSummary summary =
        VantorUpload(*bench.link, test::MakeRoute({"Насос 1"}, 3), {}, CollectorProgress{}, bench.waiter);
    // The run still finishes as done: the failed point is counted and the machine is listed as not
    // filed, while the other two points are written.
    EXPECT_EQ(summary.outcome, RunOutcome::kDone);
    EXPECT_EQ(summary.pointsDone, 2);
    EXPECT_EQ(summary.pointsFailed, 1);
    EXPECT_FALSE(summary.Complete());
    ASSERT_EQ(summary.notFiled.size(), 1u);
    EXPECT_EQ(summary.notFiled[0].machine, "Насос 1");
}

TEST(VantorUploadTest, NumbersRunningOut_areRefusedBeforeAnythingIsCreated) {
    VantorBench bench;
    // Route 65534 exists, so two new routes would need 65535 and 65536, and the second does not
    // fit a 16-bit number.
    bench.sim.AddRoute(65534, "Последний", 0);
    const RunSummary summary = VantorUpload(*bench.link, test::MakeRoute({"Насос 1", "Насос 2"}), {},
                                            CollectorProgress{}, bench.waiter);
    EXPECT_EQ(summary.outcome, RunOutcome::kFailed);
    // No create command is sent at all, so the shortage is found before the first machine.
    EXPECT_TRUE(CreatedNumbers(bench.sim).empty());
}

TEST(VantorUploadTest, MoreThan255Channels_sendsTheFirst255AndReportsTheRest) {
    VantorBench bench;
    const RunSummary summary =
        VantorUpload(*bench.link, test::MakeRoute({"Насос 1"}, 300), {}, CollectorProgress{}, bench.waiter);
    EXPECT_EQ(summary.outcome, RunOutcome::kDone);
    EXPECT_EQ(summary.pointsDone, 255);
    // 300 - 255 = 45 points are counted as failed and described once, in the machine's single
    // not-filed entry.
    EXPECT_EQ(summary.pointsFailed, 45);
    EXPECT_FALSE(summary.Complete());
    ASSERT_EQ(summary.notFiled.size(), 1u);
    EXPECT_EQ(summary.notFiled[0].detail,
              "не передано 45 из 300; точки 256–300 не переданы: прибор принимает не более 255 точек "
              "маршрута");
    const sim::VantorSimRoute& device = bench.sim.Routes().back();
    // The route is declared on the device with 255 points, not 300.
    EXPECT_EQ(device.declaredPoints, 255);
    // No descriptor wrapped onto the first points: point 1 is still channel 1.
    ASSERT_TRUE(device.points[0].descriptor);
    EXPECT_EQ(common::Cp866ToUtf8(
                  std::string(reinterpret_cast<const char*>(device.points[0].descriptor->data() + 48), 2)),
              "1В");
    // Byte 64 holds the point position in a single byte, which a 256th position cannot fit. Every
    // write having position 1 or more shows that no point was sent wrapped.
    for (const sim::VantorSimBlock& b : bench.sim.Commands()) {
        if (b[0] == vantor::kWritePoint) {
            EXPECT_GE(b[64], 1);
        }
    }
}

TEST(VantorUploadTest, EndlessRepeat_failsTheRunWithItsReason) {
    VantorBench bench;
    // The route list, which the upload reads to number its routes, is a multi-block reply. The run
    // therefore fails on it before any create command and within the time bound.
    bench.sim.Faults().endlessFirstBlock = true;
    const RunSummary summary =
        VantorUpload(*bench.link, test::MakeRoute({"Насос 1"}), {}, CollectorProgress{}, bench.waiter);
    EXPECT_EQ(summary.outcome, RunOutcome::kFailed);
    EXPECT_EQ(summary.errorCode, kVantorRepeating);
    EXPECT_EQ(summary.error, kRepeatingText);
    EXPECT_TRUE(CreatedNumbers(bench.sim).empty());
    EXPECT_LT(bench.clock.Elapsed().count(), 60000);
}

TEST(VantorUploadTest, SilentDevice_failsTheRun) {
    VantorBench bench;
    bench.sim.Faults().silent = true;
    const RunSummary summary =
        VantorUpload(*bench.link, test::MakeRoute({"Насос 1"}), {}, CollectorProgress{}, bench.waiter);
    EXPECT_EQ(summary.outcome, RunOutcome::kFailed);
    // A silent device fails the run with some reason text.
    EXPECT_FALSE(summary.error.empty());
}

// ---- download ----------------------------------------------------------------------------------------

TEST(VantorDownloadTest, UploadThenDownload_handsOverEveryPointOfMatchingMachines) {
    VantorBench bench;
    // An older route of the same name has number 2. The upload adds newer routes with higher
    // numbers, and the download must read those instead.
    bench.sim.AddRoute(2, "Насос 2", 1);  // an older route of the same name, measured earlier
    const CollectorRoute route = test::MakeRoute({"Насос 1", "Насос 2"}, 2);
    // The upload gives each machine two points.
    ASSERT_TRUE(VantorUpload(*bench.link, route, {}, CollectorProgress{}, bench.waiter).Complete());

    CollectorRoute withUnknown = route;
    // Adds a machine that has no route on the device.
    withUnknown.machines.push_back(test::MakeRoute({"Вентилятор"}).machines[0]);
    test::RecordingSink sink;
    std::vector<std::string> lines;
    CollectorProgress progress;
    progress.info = [&](const std::string& text) { lines.push_back(text); };
    const RunSummary summary = VantorDownload(*bench.link, withUnknown, sink, progress, bench.waiter);
    EXPECT_EQ(summary.outcome, RunOutcome::kDone);
    // Only the two uploaded machines are filed, each with its two points.
    ASSERT_EQ(sink.filed.size(), 2u);
    for (const auto& machine : sink.filed) {
        ASSERT_EQ(machine.records.size(), 2u) << machine.name;
        const import::ImportRecord& r = machine.records[0].record;
        EXPECT_EQ(r.kind, 4);
        EXPECT_EQ(r.quantity, 2);
        EXPECT_DOUBLE_EQ(r.xStep, 2.5);  // 1000 Hz over 400 lines
        EXPECT_EQ(r.Count(), 401);
        // A peak above 1 shows the measured values came through, not an empty record.
        EXPECT_GT(r.maxAbs, 1.0);
    }
    EXPECT_EQ(sink.filed[0].records[0].caption.rfind("1В Насос 1 Канал 1 [", 0), 0u)
        << sink.filed[0].records[0].caption;
    // The unknown machine is reported with kNoDeviceRoute, yet the run counts as complete: a
    // machine the device never had is not a failed read.
    ASSERT_EQ(summary.notFiled.size(), 1u);
    EXPECT_EQ(summary.notFiled[0].machine, "Вентилятор");
    EXPECT_EQ(summary.notFiled[0].reason, NotFiledReason::kNoDeviceRoute);
    EXPECT_TRUE(summary.Complete());
    // Two machines of two records each make 4.
    EXPECT_EQ(summary.recordsFiled, 4);
    ASSERT_FALSE(lines.empty());
    // The route list is read first, so its progress line is the first one shown.
    EXPECT_EQ(lines[0], "Получение списка маршрутов");
}

TEST(VantorDownloadTest, DamagedAndFailedPoints_areReportedNotFiledSilently) {
    VantorBench bench;
    ASSERT_TRUE(
        VantorUpload(*bench.link, test::MakeRoute({"Насос 1"}, 3), {}, CollectorProgress{}, bench.waiter)
            .Complete());
    // The route just uploaded is the last in the simulator's list.
    sim::VantorSimRoute& device = bench.sim.Routes().back();
    // point 2 claims more data than it has; point 3 cannot be read at all
    device.points[1].data.resize(256);
    bench.sim.Faults().failReadPoints = {3};
    test::RecordingSink sink;
    const RunSummary summary =
        VantorDownload(*bench.link, test::MakeRoute({"Насос 1"}, 3), sink, CollectorProgress{}, bench.waiter);
    // Point 1 is filed and points 2 and 3 count as failed. The machine is still filed, with its
    // single good record.
    EXPECT_EQ(summary.pointsDone, 1);
    EXPECT_EQ(summary.pointsFailed, 2);
    EXPECT_FALSE(summary.Complete());
    ASSERT_EQ(sink.filed.size(), 1u);
    EXPECT_EQ(sink.filed[0].records.size(), 1u);
}

TEST(VantorDownloadTest, RouteOfMoreThan255Points_readsPoints1To255OnceAndReportsTheRest) {
    VantorBench bench;
    ASSERT_TRUE(
        VantorUpload(*bench.link, test::MakeRoute({"Насос 1"}, 2), {}, CollectorProgress{}, bench.waiter)
            .Complete());
    // The device announces 300 points (its count is 16 bits); only the first two hold measurements.
    sim::VantorSimRoute& device = bench.sim.Routes().back();
    device.declaredPoints = 300;
    device.points.resize(300);
    // Commands counted from here on belong to the download alone.
    const std::size_t before = bench.sim.Commands().size();
    test::RecordingSink sink;
    const RunSummary summary =
        VantorDownload(*bench.link, test::MakeRoute({"Насос 1"}, 2), sink, CollectorProgress{}, bench.waiter);
    EXPECT_EQ(summary.outcome, RunOutcome::kDone);
    std::vector<int> asked;
    // Collects the point number, block byte 1, of each read command.
    for (std::size_t i = before; i < bench.sim.Commands().size(); ++i) {
        if (bench.sim.Commands()[i][0] == vantor::kReadPoint) {
            asked.push_back(bench.sim.Commands()[i][1]);
        }
    }
    std::vector<int> expected(255);
    std::iota(expected.begin(), expected.end(), 1);
    // Points 1 to 255 are each requested once, in order.
    EXPECT_EQ(asked, expected);
    // Points 1 and 2 once each, not again as "points" 257 and 258.
    ASSERT_EQ(sink.filed.size(), 1u);
    // Points 3 to 255 are empty and add no records. They are not among the 45 failures, which are
    // points 256 to 300.
    EXPECT_EQ(sink.filed[0].records.size(), 2u);
    EXPECT_EQ(summary.pointsFailed, 45);
    EXPECT_FALSE(summary.Complete());
    ASSERT_EQ(summary.notFiled.size(), 1u);
    EXPECT_EQ(summary.notFiled[0].reason, NotFiledReason::kReadFailed);
    EXPECT_EQ(summary.notFiled[0].detail,
              "точки 256–300 не считаны: прибор адресует не более 255 точек маршрута");
}

TEST(VantorDownloadTest, EndlessRepeat_failsTheRunWithItsReason) {
    VantorBench bench;
    bench.sim.AddRoute(3, "Насос 1", 1);
    bench.sim.Faults().endlessFirstBlock = true;
    test::RecordingSink sink;
    const RunSummary summary =
        VantorDownload(*bench.link, test::MakeRoute({"Насос 1"}), sink, CollectorProgress{}, bench.waiter);
    // The repeat hits the route list, so the run fails with the repeat text, nothing is filed, and
    // the machine is reported as not read.
    EXPECT_EQ(summary.outcome, RunOutcome::kFailed);
    EXPECT_EQ(summary.error, kRepeatingText);
    EXPECT_TRUE(sink.filed.empty());
    ASSERT_EQ(summary.notFiled.size(), 1u);
    EXPECT_EQ(summary.notFiled[0].reason, NotFiledReason::kReadFailed);
}

TEST(VantorDownloadTest, StopInTheMiddle_filesNothingOfTheMachineBeingRead) {
    VantorBench bench;
    // Two machines of four points each.
    ASSERT_TRUE(VantorUpload(*bench.link, test::MakeRoute({"Насос 1", "Насос 2"}, 4), {}, CollectorProgress{},
                             bench.waiter)
                    .Complete());
    test::RecordingSink sink;
    CollectorProgress progress;
    // Counts reports of 50 percent, so the first report, within the first machine, passes.
    int calls = 0;
    progress.percent = [&](int p) {
        // Stop while the second machine is half read.
        if (p == 50 && ++calls == 2) {
            bench.stop = true;
        }
    };
    const RunSummary summary =
        VantorDownload(*bench.link, test::MakeRoute({"Насос 1", "Насос 2"}, 4), sink, progress, bench.waiter);
    // The first machine, finished before the stop, is filed. The half-read second machine is
    // dropped whole and reported as stopped.
    EXPECT_EQ(summary.outcome, RunOutcome::kStopped);
    ASSERT_EQ(sink.filed.size(), 1u);
    EXPECT_EQ(sink.filed[0].name, "Насос 1");
    ASSERT_EQ(summary.notFiled.size(), 1u);
    EXPECT_EQ(summary.notFiled[0].reason, NotFiledReason::kStopped);
    EXPECT_FALSE(summary.Complete());
}

// ---- into the archive --------------------------------------------------------------------------------

struct ArchiveBench {
    // Writes a demo route file into the archive root and opens the archive. It then searches every
    // station's children for the route level whose path is that file. route stays null if none
    // matches, which each test asserts first.
    ArchiveBench() {
        const std::filesystem::path file = WriteDemoRoute(demo.Root(), 46000);
        demo.Open();
        for (archive::TDBLevel* station : Stations()) {
            station->EnsureChildren();
            for (int i = 0; i < station->ChildCount(); ++i) {
                if (auto* r = dynamic_cast<TRouteDBLevel*>(station->ChildAt(i))) {
                    if (r->GetPath() == file) {
                        route = r;
                    }
                }
            }
        }
    }
    // Loads the root's children first, then returns every station in order.
    std::vector<archive::TDBLevel*> Stations() {
        std::vector<archive::TDBLevel*> out;
        demo.Root().EnsureChildren();
        for (int i = 0; i < demo.Root().ChildCount(); ++i) {
            out.push_back(demo.Root().ChildAt(i));
        }
        return out;
    }
    routes::test::DemoArchive demo;
    TRouteDBLevel* route = nullptr;
};

TEST(VantorArchiveTest, Download_writesOneMeasurementPerMachine) {
    ArchiveBench archive;
    ASSERT_NE(archive.route, nullptr);
    // CollectRoute turns the archive route into the machines and channels to upload.
    const CollectorRoute route = CollectRoute(*archive.route);
    ASSERT_FALSE(route.machines.empty());
    VantorBench bench;
    ASSERT_TRUE(VantorUpload(*bench.link, route, {}, CollectorProgress{}, bench.waiter).Complete());
    // The sink files each machine's records into the archive route.
    ArchiveDownloadSink sink(*archive.route);
    const RunSummary summary = VantorDownload(*bench.link, route, sink, CollectorProgress{}, bench.waiter);
    // On failure, the message shows the first machine not filed, with its reason and detail.
    EXPECT_TRUE(summary.Complete()) << (summary.notFiled.empty()
                                            ? ""
                                            : summary.notFiled[0].machine + ": " +
                                                  ReasonText(summary.notFiled[0].reason) + " " +
                                                  summary.notFiled[0].detail);
    // One written entry per machine in route order, so entry i matches machine i.
    ASSERT_EQ(summary.written.size(), route.machines.size());
    for (std::size_t i = 0; i < summary.written.size(); ++i) {
        const FiledMachine& filed = summary.written[i];
        EXPECT_TRUE(std::filesystem::exists(filed.file)) << filed.file;
        // Every point lands on its channel, also where the channel's name is longer than the four
        // characters the collector keeps of it.
        EXPECT_EQ(filed.channels, static_cast<int>(route.machines[i].channels.size())) << filed.machine;
    }
}

TEST(VantorArchiveTest, FailingArchiveWrite_isReportedAndKeptOnTheDevice) {
    ArchiveBench archive;
    ASSERT_NE(archive.route, nullptr);
    const CollectorRoute route = CollectRoute(*archive.route);
    VantorBench bench;
    ASSERT_TRUE(VantorUpload(*bench.link, route, {}, CollectorProgress{}, bench.waiter).Complete());
    import::DistributionOptions options;
    // The progress callback throws on its first call, so every attempt to file a machine fails.
    options.progress = [](int, int) -> bool { throw std::runtime_error("disk full"); };
    ArchiveDownloadSink sink(*archive.route, options);
    const RunSummary summary = VantorDownload(*bench.link, route, sink, CollectorProgress{}, bench.waiter);
    // Every device read succeeds, so the run itself is done. Only filing fails, and every machine
    // is reported with kWriteFailed.
    EXPECT_EQ(summary.outcome, RunOutcome::kDone);
    EXPECT_TRUE(summary.written.empty());
    EXPECT_FALSE(summary.Complete());
    EXPECT_TRUE(summary.HasFilingFailure());
    EXPECT_TRUE(summary.dataKeptOnDevice);
    ASSERT_EQ(summary.notFiled.size(), route.machines.size());
    EXPECT_EQ(summary.notFiled[0].reason, NotFiledReason::kWriteFailed);
    // The device still has it all: a second download files it once the disk is back.
    ArchiveDownloadSink healthy(*archive.route);
    // The download does not erase the device, so a second run with a working sink files
    // everything.
    EXPECT_TRUE(VantorDownload(*bench.link, route, healthy, CollectorProgress{}, bench.waiter).Complete());
}

TEST(VantorArchiveTest, MarkerRecords_areNoChannelsAndAFullFilingIsComplete) {
    ArchiveBench archive;
    ASSERT_NE(archive.route, nullptr);
    CollectorRoute route = CollectRoute(*archive.route);
    ASSERT_FALSE(route.machines.empty());
    route.machines.resize(1);
    VantorBench bench;
    ASSERT_TRUE(VantorUpload(*bench.link, route, {}, CollectorProgress{}, bench.waiter).Complete());
    // One real download through a recording sink supplies records to reuse below.
    test::RecordingSink read;
    ASSERT_TRUE(VantorDownload(*bench.link, route, read, CollectorProgress{}, bench.waiter).Complete());
    ASSERT_EQ(read.filed.size(), 1u);
    const std::vector<import::CaptionedRecord> channels = read.filed[0].records;
    ASSERT_FALSE(channels.empty());
    import::CaptionedRecord marker = channels[0];
    // The first real record, flagged as a marker.
    marker.record.marker = 1;

    struct Case {
        const char* what;
        bool withChannels;
        bool complete;
        NotFiledReason reason;
    };
    const Case cases[] = {
        // The marker gives the channels their phase: everything read was used, and the run says so.
        {"channels and a marker", true, true, NotFiledReason::kNotAssigned},
        // A marker alone is no measurement: nothing assigned, not a failed write.
        {"a marker alone", false, false, NotFiledReason::kNotAssigned},
    };
    for (const Case& c : cases) {
        ArchiveDownloadSink sink(*archive.route);
        // RunDownloadWalk calls the lambda once per machine in place of device reads and hands
        // what it returns to the sink.
        const RunSummary summary = RunDownloadWalk(route,
                                                   [&](const CollectorMachine&) {
                                                       MachineRead got;
                                                       if (c.withChannels) {
                                                           got.records = channels;
                                                       }
                                                       got.records.push_back(marker);
                                                       // Every record counts as read, so any shortfall can
                                                       // only come from filing.
                                                       got.pointsRead = static_cast<int>(got.records.size());
                                                       return got;
                                                   },
                                                   sink, {});
        EXPECT_EQ(summary.Complete(), c.complete) << c.what;
        if (c.withChannels) {
            ASSERT_EQ(summary.written.size(), 1u) << c.what;
            // The channel count excludes the marker: only the real records become channels.
            EXPECT_EQ(summary.written[0].channels, static_cast<int>(channels.size())) << c.what;
            EXPECT_TRUE(summary.notFiled.empty()) << c.what;
        } else {
            EXPECT_TRUE(summary.written.empty()) << c.what;
            ASSERT_EQ(summary.notFiled.size(), 1u) << c.what;
            // A marker alone is reported as not assigned rather than as a failed write.
            EXPECT_EQ(summary.notFiled[0].reason, c.reason) << c.what;
        }
    }
}

}  // namespace
}  // namespace velmar::routes::collectors
