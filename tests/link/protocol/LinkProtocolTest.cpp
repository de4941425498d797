/*
 * Tests TLink against the simulated instrument: the search at fixed and automatic speed, retries
 * with reopening of the port, answer reading, and stopping in the middle of a wait. It also tests
 * object reads block by block, list reads, object writes, deletion and the choice of import
 * handler. Each test builds a SimLink, whose virtual clock lets timeouts of seconds pass at once.
 * Most tests call Connect first, and they inject faults through the simulator's Faults() settings,
 * often timed by its count of answers already sent.
 */
#include <gtest/gtest.h>

#include "link/LinkTestSupport.hpp"
#include "link/LinkVocabulary.hpp"

namespace velmar::link {
namespace {

using test::SimLink;

// Reads an object into a byte vector, counting the callbacks.
struct Collected {
    // Every delivered block is appended whole, padding included, so the size is a multiple of the
    // block size.
    std::vector<std::uint8_t> bytes;
    int starts = 0;
    int blocks = 0;
    int finishes = 0;
    // The callbacks capture this, so the Collected object must outlive the read that uses them.
    ReadCallbacks Callbacks() {
        ReadCallbacks cb;
        cb.start = [this](const HeaderAnswer&) { return ++starts, 1; };
        cb.block = [this](std::span<const std::uint8_t> p, int) {
            ++blocks;
            bytes.insert(bytes.end(), p.begin(), p.end());
            return 1;
        };
        cb.finish = [this](int) { return ++finishes, 1; };
        return cb;
    }
};

// Write callbacks that accept every step, for tests that only watch the frames on the line.
WriteCallbacks NoWriteCallbacks() {
    WriteCallbacks cb;
    cb.start = [](const HeaderAnswer&) { return 1; };
    cb.block = [](std::span<const std::uint8_t>, int) { return 1; };
    cb.finish = [](int) { return 1; };
    return cb;
}

TEST(LinkProtocol, SearchPribor_fixedSpeedFillsTheIdentification) {
    SimLink s;
    ASSERT_EQ(s.link->SearchPribor(), 1);
    EXPECT_EQ(s.link->Ident().deviceType, 70u);
    EXPECT_EQ(s.link->Ident().protocolVersion, 201u);
    EXPECT_FALSE(s.link->PortOpened()) << "the port is closed after identification";
    // Only one opening is made, because identification at a fixed speed needs no second try.
    EXPECT_EQ(s.line.OpenCount(), 1);
}

TEST(LinkProtocol, SearchPribor_automaticSpeedTriesTheFourSpeedsInTurn) {
    // The simulator listens at one speed, and the search tries 115200 first and then lower speeds.
    // The number of openings therefore equals ChoiceOfBaudCode of the code found, from 1 for code
    // 12 up to 4 for code 6.
    const std::pair<int, int> cases[] = {{115200, 12}, {57600, 11}, {38400, 9}, {9600, 6}};
    for (const auto& [baud, code] : cases) {
        SimLink s(201, PortKind::kCom, baud);
        s.link->Params().baudCode = 0;
        ASSERT_EQ(s.link->SearchPribor(), 1) << baud;
        EXPECT_EQ(s.link->Params().baudCode, code);
        // One opening per speed tried.
        EXPECT_EQ(s.line.OpenCount(), ChoiceOfBaudCode(code));
        // Frames sent at a wrong speed never reach the simulator as commands, so only one command
        // is recorded.
        EXPECT_EQ(s.sim.Commands().size(), 1u);
    }
}

TEST(LinkProtocol, SearchPribor_noInstrumentTriesEverySpeedRepeatCountTimes) {
    SimLink s(201, PortKind::kCom, 1200);  // listens at a speed the search never uses
    s.link->Params().baudCode = 0;
    s.link->Params().repeatCount = 2;
    EXPECT_EQ(s.link->SearchPribor(), code::kDeviceNotFound);
    // Four speeds with two attempts each still take only four openings, so the attempts at one
    // speed share one opening.
    EXPECT_EQ(s.line.OpenCount(), 4);
    EXPECT_EQ(s.link->Params().baudCode, 6) << "the search leaves the last speed, 9600";
    // Two attempts per speed, each waiting the whole first-byte timeout.
    EXPECT_GE(s.clock.Elapsed().count(), 4 * 2 * 5000);
}

TEST(LinkProtocol, SearchPribor_unpluggedPortIsAPortError) {
    SimLink s;
    s.line.SetPlugged(false);
    // An unplugged line fails when the port is opened, which is reported as kPortInit rather than
    // as a missing instrument.
    EXPECT_EQ(s.link->SearchPribor(), code::kPortInit);
}

TEST(LinkProtocol, SendCommandRepeat_singleAttemptFailsWithoutReopening) {
    SimLink s;
    s.Connect();
    s.link->Params().repeatCount = 1;
    // Drops the very next answer the simulator would send.
    s.sim.Faults().dropAnswer = s.sim.Answers() + 1;
    std::array<std::uint8_t, kHeaderSize> answer{};
    EXPECT_EQ(s.link->SendCommandRepeat(answer, 2, 0, 0, 3, 0), code::kNoAnswer);
    EXPECT_EQ(s.line.OpenCount(), 2) << "one for the search, one for the action";
    EXPECT_TRUE(s.LogHas("SendCommandRepeat -1 "));
    // With a single attempt the failure is logged, but no reopen is tried.
    EXPECT_FALSE(s.LogHas("SendCommandRepeat reopen "));
}

TEST(LinkProtocol, SendCommandRepeat_reopensBetweenAttempts) {
    struct Case {
        const char* fault;
        bool checksum;
    };
    // Both a missing answer and an answer with a bad checksum make the next attempt close and
    // reopen the port.
    for (const Case c : {Case{"dropped answer", false}, Case{"bad checksum", true}}) {
        SCOPED_TRACE(c.fault);
        SimLink s;
        s.Connect();
        if (c.checksum) {
            s.sim.Faults().badChecksumAnswer = s.sim.Answers() + 1;
        } else {
            s.sim.Faults().dropAnswer = s.sim.Answers() + 1;
        }
        std::array<std::uint8_t, kHeaderSize> answer{};
        const auto before = s.clock.Elapsed();
        // The header of object 3 comes back on the second attempt.
        EXPECT_EQ(s.link->SendCommandRepeat(answer, 2, 0, 0, 3, 0), 1);
        // Three openings: the search, the action and the reopen.
        EXPECT_EQ(s.line.OpenCount(), 3);
        EXPECT_TRUE(s.LogHas("SendCommandRepeat reopen "));
        // Close, 200 ms, reopen, 800 ms between the two attempts.
        EXPECT_GE((s.clock.Elapsed() - before).count(), 1000);
        EXPECT_EQ(ParseHeader(answer)->n, 6) << "object 3 in six blocks";
    }
}

TEST(LinkProtocol, SendCommandRepeat_givesUpAfterRepeatCount) {
    SimLink s;
    s.Connect();
    s.link->Params().repeatCount = 4;
    s.line.SetPlugged(false);  // the reopen fails: every later attempt finds the port closed
    s.sim.Faults().dropAnswer = s.sim.Answers() + 1;
    std::array<std::uint8_t, kHeaderSize> answer{};
    EXPECT_EQ(s.link->SendCommandRepeat(answer, 2, 0, 0, 3, 0), code::kNoAnswer);
    // Two openings come before the action, then one failed try at each of the three reopens
    // between the four attempts.
    EXPECT_EQ(s.line.OpenCount(), 2 + 3);
}

TEST(LinkProtocol, ReadAnswer_shortAnswerIsNoAnswerNotAChecksumError) {
    for (PortKind kind : {PortKind::kCom, PortKind::kEthernet}) {
        SimLink s(201, kind);
        ASSERT_EQ(s.link->OpenPort(), 1);
        // A full header with its checksum, which the tests below cut short and corrupt.
        const auto header = BuildHeader({0, 0, 1, 71});
        // With only 11 of its 12 bytes the answer is too short, so ReadAnswer answers 0 rather
        // than kChecksum.
        s.line.SendToHost(std::span(header).first(11));
        std::array<std::uint8_t, kHeaderSize> answer{};
        EXPECT_EQ(s.link->ReadAnswer(answer), 0);
        s.line.SendToHost(header);
        EXPECT_EQ(s.link->ReadAnswer(answer), 1);
        auto bad = header;
        // One changed bit in the status field makes the checksum fail.
        bad[4] ^= 1;
        s.line.SendToHost(bad);
        EXPECT_EQ(s.link->ReadAnswer(answer), code::kChecksum);
    }
}

TEST(LinkProtocol, Stop_endsEveryWaitWithinAStep) {
    // The stop comes at a moment inside each kind of wait: the first byte, the retry pause, the search.
    struct Case {
        const char* what;
        long stopAfterMs;
        std::function<int(SimLink&)> run;
    };
    // The 1100 ms slack on each case bounds how long a wait may run on past the stop request. 5500
    // ms falls after the 5000 ms first-byte timeout of the dropped answer, inside the pause before
    // the retry.
    const Case cases[] = {
        {"first-byte wait", 2000,
         [](SimLink& s) {
             std::array<std::uint8_t, kHeaderSize> a{};
             return s.link->ReadAnswer(a);
         }},
        {"retry", 5500,
         [](SimLink& s) {
             s.sim.Faults().dropAnswer = s.sim.Answers() + 1;
             std::array<std::uint8_t, kHeaderSize> a{};
             return s.link->SendCommandRepeat(a, 2, 0, 0, 3, 0);
         }},
        {"block read", 300,
         [](SimLink& s) {
             Collected c;
             return s.link->StartRead(2, 0, 6, c.Callbacks());
         }},
        {"write", 200,
         [](SimLink& s) {
             const std::vector<std::uint8_t> data(4000, 1);
             return s.link->WriteObject(11, 0, data, NoWriteCallbacks());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimLink s;
        s.Connect();
        s.StopAfter(c.stopAfterMs);
        const auto before = s.clock.Elapsed();
        EXPECT_EQ(c.run(s), code::kStopped);
        EXPECT_LE((s.clock.Elapsed() - before).count(), c.stopAfterMs + 1100);
    }
    // The simulator listens at a speed the search never uses, so without the stop the search would
    // run through every speed and attempt; stopping at 7000 ms must end it before 7100.
    SimLink s(201, PortKind::kCom, 1200);
    s.link->Params().baudCode = 0;
    s.StopAfter(7000);
    EXPECT_EQ(s.link->SearchPribor(), code::kStopped);
    EXPECT_LT(s.clock.Elapsed().count(), 7100);
}

TEST(LinkProtocol, StartRead_deliversTheBlocksInOrder) {
    SimLink s;
    s.Connect();
    Collected c;
    ASSERT_EQ(s.link->StartRead(2, 0, 6, c.Callbacks()), 1);
    // Store index 5 holds the object numbered 6.
    const auto& object = s.sim.Store()[5];
    ASSERT_EQ(object.entry.low, 6);
    // 1289 + 8192 bytes in 1024-byte blocks: ten blocks, the last one zero-filled.
    EXPECT_EQ(c.blocks, 10);
    EXPECT_EQ(c.finishes, 1);
    ASSERT_EQ(c.bytes.size(), 10u * 1024u);
    EXPECT_TRUE(std::equal(object.data.begin(), object.data.end(), c.bytes.begin()));
    EXPECT_TRUE(std::all_of(c.bytes.begin() + static_cast<std::ptrdiff_t>(object.data.size()), c.bytes.end(),
                            [](std::uint8_t b) { return b == 0; }));
    // Complete is true here and false after the aborted and failed reads below.
    EXPECT_TRUE(s.link->Complete());
    // LogHas only checks that each line is present, not the order of the lines; the 10 is the
    // block count.
    for (const char* line : {"StartRead106 6", "StartRead106a", "StartRead106b", "StartRead106c 10",
                             "StartRead106 end1", "Stop"}) {
        EXPECT_TRUE(s.LogHas(line)) << line;
    }
}

TEST(LinkProtocol, StartRead_emptyHeaderEndsWithTwoAndNoBlocks) {
    SimLink s;
    s.Connect();
    // When the headers announce no blocks, the read ends with kEmptyObject before any block or
    // finish callback.
    s.sim.Faults().emptyHeaders = true;
    Collected c;
    EXPECT_EQ(s.link->StartRead(2, 0, 6, c.Callbacks()), code::kEmptyObject);
    EXPECT_EQ(c.blocks, 0);
    EXPECT_EQ(c.finishes, 0);
    EXPECT_TRUE(s.LogHas("StartRead106 end2"));
}

TEST(LinkProtocol, StartRead_headerAnnouncingMoreThanTheCapIsRefusedBeforeAnyBlock) {
    struct Case {
        std::uint16_t blocks;
        std::uint16_t payload;
        int result;
    };
    // 0xFFFF blocks of 0xFFF8 bytes: the 4 GB a damaged header can claim; 64 MiB exactly still reads.
    const Case cases[] = {
        {0xFFFF, 0xFFF8, code::kObjectTooLarge}, {1025, 0xFFF8, code::kObjectTooLarge}, {2, 0x8000, 1}};
    // 1025 blocks of 0xFFF8 bytes come to 67,166,200 bytes, just over 64 MiB (67,108,864), while
    // 1024 blocks would stay under.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.blocks);
        SimLink s;
        s.Connect();
        s.sim.Faults().announcedBlocks = k.blocks;
        s.sim.Faults().readPayload = k.payload;
        Collected c;
        EXPECT_EQ(s.link->StartRead(2, 0, 6, c.Callbacks()), k.result);
        if (k.result == code::kObjectTooLarge) {
            EXPECT_EQ(c.starts, 0) << "the receiver never heard of the object";
            EXPECT_EQ(c.blocks, 0);
            // A block request is a command 2 whose last word is not zero, and none may have been
            // sent.
            const bool blockAsked =
                std::any_of(s.sim.Commands().begin(), s.sim.Commands().end(),
                            [](const CommandFrame& f) { return f.command == 2 && f.words[3] != 0; });
            EXPECT_FALSE(blockAsked);
        }
    }
    EXPECT_EQ(
        ResultText(LinkTexts(), code::kObjectTooLarge),
        "Объект в приборе слишком велик для чтения: больше 64 МБ. Заголовок объекта, вероятно, поврежден");
}

TEST(LinkProtocol, StartRead_blockSizeBelowItsFrameIsRefused) {
    SimLink s;
    s.Connect();
    s.sim.Faults().listBlockSize = 5;  // shorter than its own frame, let alone an entry
    std::vector<ListEntry> entries;
    // ReadList meets the short block size and answers kDataRead, keeping no entries.
    EXPECT_EQ(s.link->ReadList(entries, {}), code::kDataRead);
    EXPECT_TRUE(entries.empty());
}

TEST(LinkProtocol, StartRead_unknownProtocolReadsNothing) {
    // Under an unknown protocol version, StartRead answers 0 and delivers nothing.
    SimLink s(150);
    s.Connect();
    Collected c;
    EXPECT_EQ(s.link->StartRead(2, 0, 6, c.Callbacks()), 0);
    EXPECT_TRUE(c.bytes.empty());
}

TEST(LinkProtocol, StartRead_droppedConnectionMidObjectAborts) {
    SimLink s;
    s.Connect();
    // The simulator hangs up at block 3, so two blocks arrive, no finish is called and the abort
    // is logged with 3.
    s.sim.Faults().hangUpAtObjectBlock = 3;
    Collected c;
    EXPECT_EQ(s.link->StartRead(2, 0, 6, c.Callbacks()), code::kNoAnswer);
    EXPECT_EQ(c.blocks, 2);
    EXPECT_EQ(c.finishes, 0);
    EXPECT_FALSE(s.link->Complete());
    EXPECT_TRUE(s.LogHas("StartRead106 abort 3"));
    EXPECT_TRUE(s.LogHas("Stop"));
}

TEST(LinkProtocol, StartRead_receiverFailureEndsTheTransfer) {
    SimLink s;
    s.Connect();
    Collected c;
    ReadCallbacks cb = c.Callbacks();
    // The receiver's own failure code for block 2 becomes the result of the read.
    cb.block = [](std::span<const std::uint8_t>, int i) { return i == 2 ? code::kCreateTempFile : 1; };
    EXPECT_EQ(s.link->StartRead(2, 0, 6, cb), code::kCreateTempFile);
    EXPECT_FALSE(s.link->Complete());
}

TEST(LinkProtocol, ReadList_everyEntryInOrder) {
    SimLink s;
    s.Connect();
    std::vector<ListEntry> entries;
    ASSERT_EQ(s.link->ReadList(entries, {}), 1);
    ASSERT_EQ(entries.size(), s.sim.Store().size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].low, s.sim.Store()[i].entry.low);
        EXPECT_EQ(entries[i].name, s.sim.Store()[i].entry.name);
        EXPECT_EQ(entries[i].dataType, s.sim.Store()[i].entry.dataType);
    }
    std::vector<ListEntry> signals;
    // The filter keeps entries whose type code, the low byte of dataType, is 0.
    ASSERT_EQ(s.link->ReadList(signals, [](const ListEntry& e) { return e.TypeCode() == 0; }), 1);
    EXPECT_EQ(signals.size(), 3u);
}

TEST(LinkProtocol, ReadList_keepsAtMost5001Entries) {
    SimLink s;
    auto& store = s.sim.Store();
    store.clear();
    // There are 5003 objects, each with high byte 0xFF, so Number() equals the low number.
    for (int i = 1; i <= 5003; ++i) {
        sim::SimObject o;
        o.entry.low = static_cast<std::uint16_t>(i);
        o.entry.high = 0xFF;
        store.push_back(o);
    }
    s.Connect();
    std::vector<ListEntry> entries;
    bool overflow = false;
    ASSERT_EQ(s.link->ReadList(entries, {}, &overflow), 1);
    // The list stops after the first 5001 entries, kept in order, and reports the overflow through
    // the optional pointer.
    EXPECT_EQ(entries.size(), 5001u);
    EXPECT_TRUE(overflow);
    EXPECT_EQ(entries.back().low, 5001);
}

struct WriteCase {
    std::uint32_t protocol;
    std::size_t size;
    std::size_t frames;
};

TEST(LinkProtocol, WriteObject_splitsIntoPayloadBlocks) {
    // The simulator's write payload is 256 bytes per frame.
    const std::size_t p = 256;
    // The number of frames is the size divided by the payload, rounded up: 513 bytes need 3
    // frames, and 0 bytes send no data frame at all.
    const WriteCase cases[] = {{201, 0, 0},         {201, p, 1}, {201, 2 * p, 2},
                               {201, 2 * p + 1, 3}, {106, 0, 0}, {106, 2 * p + 1, 3}};
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.protocol) + " " + std::to_string(c.size));
        SimLink s(c.protocol);
        s.Connect();
        std::vector<std::uint8_t> data(c.size);
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        const std::size_t before = s.sim.Commands().size();
        ASSERT_EQ(s.link->WriteObject(11, 0, data, NoWriteCallbacks()), 1);
        ASSERT_EQ(s.sim.DataFrames().size(), c.frames);
        const auto& cmds = s.sim.Commands();
        // Start, one block request per frame, end.
        ASSERT_EQ(cmds.size() - before, c.frames + 2);
        EXPECT_EQ(cmds[before].words, (std::array<std::uint16_t, 4>{0, 0, 0, 0}));
        // The words of the closing command depend on the protocol version.
        const auto end = c.protocol == 106 ? std::array<std::uint16_t, 4>{0, 1, 0, 0}
                                           : std::array<std::uint16_t, 4>{2, 0, 0, 0};
        EXPECT_EQ(cmds.back().words, end);
        if (c.frames == 3) {
            const auto& last = s.sim.DataFrames()[2];
            // The last frame is still a full payload: one data byte followed by zero fill.
            ASSERT_EQ(last.size(), p);
            EXPECT_EQ(last[0], data[2 * p]);
            EXPECT_TRUE(std::all_of(last.begin() + 1, last.end(), [](std::uint8_t b) { return b == 0; }));
        }
    }
}

TEST(LinkProtocol, WriteObject_refusesPayloadSizesFromTheWireThatCannotBeRight) {
    // A payload size of 0, or one above 8192, taken from the instrument's answer is refused with
    // kDataRead before any data frame goes out.
    for (std::uint16_t p : {std::uint16_t{0}, std::uint16_t{8193}, std::uint16_t{9000}}) {
        SimLink s;
        s.Connect();
        s.sim.Faults().writePayload = p;
        const std::vector<std::uint8_t> data(100, 1);
        EXPECT_EQ(s.link->WriteObject(11, 0, data, NoWriteCallbacks()), code::kDataRead) << p;
        EXPECT_TRUE(s.sim.DataFrames().empty());
    }
}

TEST(LinkProtocol, WriteObject_endStatus) {
    // A positive end status comes back plus 100, so 7 becomes 107, while -99 and -160 both become
    // kDataRead.
    const std::pair<std::int16_t, int> cases[] = {{7, 107}, {-99, code::kDataRead}, {-160, code::kDataRead}};
    for (const auto& [status, expected] : cases) {
        SimLink s;
        s.Connect();
        s.sim.Faults().writeEndStatus = status;
        const std::vector<std::uint8_t> data(10, 1);
        EXPECT_EQ(s.link->WriteObject(11, 0, data, NoWriteCallbacks()), expected) << status;
    }
}

TEST(LinkProtocol, WriteObject_unacknowledgedFrames) {
    // When the instrument refuses every frame, protocol 106 answers kWriteNotAcknowledged and 107
    // answers kDeviceNotResponding. Either way the first frame is sent RepeatCount times, which is
    // three in SimLink.
    const std::pair<std::uint32_t, int> cases[] = {{106, code::kWriteNotAcknowledged},
                                                   {107, code::kDeviceNotResponding}};
    for (const auto& [protocol, expected] : cases) {
        SimLink s(protocol);
        s.Connect();
        s.sim.Faults().refuseWrites = true;
        const std::vector<std::uint8_t> data(10, 1);
        EXPECT_EQ(s.link->WriteObject(11, 0, data, NoWriteCallbacks()), expected) << protocol;
        EXPECT_EQ(s.sim.DataFrames().size(), 3u) << "RepeatCount attempts";
    }
}

TEST(LinkProtocol, DeleteObject_confirmsOnlyTheEchoedNumber) {
    SimLink s;
    s.Connect();
    EXPECT_EQ(s.link->DeleteObject(3), 1);
    // The store loses the deleted object and keeps seven.
    EXPECT_EQ(s.sim.Store().size(), 7u);
    EXPECT_EQ(s.link->DeleteObject(3), 0) << "gone already";
    // An echo of a different number counts as a failure even though the delete was sent.
    s.sim.Faults().wrongDeleteEcho = true;
    EXPECT_EQ(s.link->DeleteObject(4), 0);
}

TEST(LinkProtocol, HandlerForDevice_typesBeyondTheTableFallBackToSlotFive) {
    SimLink s;
    // The simulator is replaced in place, and the search then reads device type 70000. That type
    // lies outside the import table, so HandlerForDevice falls back to slot 5, which stays empty
    // until a handler is set.
    s.sim = sim::InstrumentSim({70000, 1, 100, 201, 0, 0}, sim::DemoStore());
    ASSERT_EQ(s.link->SearchPribor(), 1);
    EXPECT_EQ(s.link->Ident().deviceType, 70000u);
    EXPECT_FALSE(s.link->HandlerForDevice());
    s.link->Params().importTable[5] = [](const std::filesystem::path&, int) { return 5; };
    ASSERT_TRUE(s.link->HandlerForDevice());
    EXPECT_EQ(s.link->HandlerForDevice()({}, 0), 5);
}

}  // namespace
}  // namespace velmar::link
