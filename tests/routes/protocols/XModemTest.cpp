// The XModem engine against hand-written far ends on an in-process line with a virtual clock: the exchanges
// collectors rely on, the failures of a noisy or silent line, split transfers, and a stop in the middle.

#include "routes/protocols/XModem.hpp"

#include <gtest/gtest.h>

#include <set>

#include "XModemTestSupport.hpp"
#include "common/StringTable.hpp"
#include "routes/TextIds.hpp"
#include "routes/protocols/XModemTextIds.hpp"

namespace velmar::routes::xmodem {
namespace {

using namespace peers;

// The status expected when a transfer gives up after its retries, in either direction. The \r is
// part of the text.
const std::string kTooManyRetries = "Ошибка связи: достигнуто\rмаксимальное число повторов";

// Repeatable pattern: seed * 31 + i * 7 + i / 256, cut to a byte, so other seeds give other data.
Bytes Data(std::size_t size, int seed = 1) {
    Bytes d(size);
    for (std::size_t i = 0; i < size; ++i)
        d[i] = static_cast<std::uint8_t>(seed * 31 + i * 7 + (i >> 8));
    return d;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

int Count(const Bytes& bytes, std::uint8_t value) {
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), value));
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---------------------------------------------------------------------------------------------------------
// Port and states

TEST(TXModem, OpenPort_setsSpeedAndParityAndReportsTheFailedPortByNumber) {
    Rig rig;
    int state = -1;
    std::string status;
    EXPECT_EQ(rig.engine->State(), kNotInitialised);
    EXPECT_EQ(rig.engine->Status(), "Не инициализирован COM порт");

    // Unplugged: state 2 with the port's number, and OpenPort does nothing until the status is taken.
    rig.line.SetPlugged(false);
    // OpenPort takes the baud rate, the port number and a parity letter. The number goes into the
    // failure text.
    EXPECT_FALSE(rig.engine->OpenPort(9600, 3, 'N'));
    EXPECT_EQ(rig.engine->State(), kError);
    EXPECT_EQ(rig.engine->Status(), "Не удалось инициализировать порт COM3");
    rig.line.SetPlugged(true);
    const int opensBefore = rig.line.OpenCount();
    // While the error stands, OpenPort does not even try the line: its open count stays the same.
    EXPECT_FALSE(rig.engine->OpenPort(9600, 3, 'N'));
    EXPECT_EQ(rig.line.OpenCount(), opensBefore);
    // TakeStatus hands over the error state and clears it, leaving kReady with an empty status.
    rig.engine->TakeStatus(state, status);
    EXPECT_EQ(state, kError);
    EXPECT_EQ(rig.engine->State(), kReady);
    EXPECT_EQ(rig.engine->Status(), "");

    const struct {
        char letter;
        int parity;
    } kCases[] = {{'N', 0}, {'o', 1}, {'E', 2}, {'M', 3}, {'s', 4}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.letter);
        EXPECT_TRUE(rig.engine->OpenPort(57600, 2, c.letter));
        EXPECT_EQ(rig.engine->State(), kReady);
        EXPECT_EQ(rig.line.HostBaud(), 57600);
        EXPECT_EQ(rig.line.HostParity(), c.parity);
    }
    // A parity the port cannot have is a failed open, not a silent "none".
    EXPECT_FALSE(rig.engine->OpenPort(57600, 2, 'X'));
    EXPECT_FALSE(rig.line.HostOpen());
    EXPECT_EQ(rig.engine->Status(), "Не удалось инициализировать порт COM2");
}

TEST(TXModem, Transfers_refuseTheWrongStateAndAClosedPort) {
    Rig rig;
    Bytes buffer(256);
    // count starts at 99 to show that a refused call sets it to 0.
    std::size_t count = 99;
    // Never opened: the port's own message.
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kError);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rig.engine->Status(), "Не открыта запись в Com порт");
    // State 2 blocks both directions until TakeStatus.
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kError);
    EXPECT_FALSE(rig.engine->SendBlocks(Data(10), true));
    EXPECT_EQ(rig.engine->Status(), "Не открыта запись в Com порт");
    int state = 0;
    std::string status;
    rig.engine->TakeStatus(state, status);
    ASSERT_TRUE(rig.Open());

    // A buffer that cannot hold one block.
    Bytes small(127);
    EXPECT_EQ(rig.engine->ReceiveBlocks(small, count), kError);
    EXPECT_EQ(rig.engine->Status(), "Размер буфера приема меньше 128");
    EXPECT_TRUE(rig.fromHost.empty());
}

// ---------------------------------------------------------------------------------------------------------
// Receiving

TEST(TXModem, Receive_badCrcIsAnsweredWithNakAndTheResentBlockAccepted) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    ScriptedSender sender;
    const Bytes one = Payload(1), two = Payload(2);
    // The first copy of block 1 is damaged. The engine must NAK it and take the copy sent after
    // it.
    sender.replies = {Corrupted(Block(1, one)), Block(1, one), Block(2, two), {EOT}};
    rig.peer = [&](const Bytes& got) { return sender.React(got); };

    Bytes buffer(1024);
    std::size_t count = 0;
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kReady);
    // Two 128-byte blocks.
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 256), Join({one, two}));
    // Advancing the virtual clock lets the last answer reach the scripted sender before its
    // controls are checked.
    rig.clock.Sleep(link::Millis(1));  // let the far end see the last answer
    // C starts the transfer, NAK answers the damaged block, then one ACK each for block 1, block 2
    // and EOT.
    EXPECT_EQ(sender.controls, (Bytes{C, NAK, ACK, ACK, ACK}));
    EXPECT_EQ(rig.engine->Status(), "");
    // "#6" is ACK as ShowBytes prints it.
    EXPECT_TRUE(Contains(rig.log, "Передано подтверждение #6")) << Concat(rig.log);
    EXPECT_TRUE(Contains(rig.log, "Блок принят успешно"));
    EXPECT_TRUE(Contains(rig.log, "Передано подтверждение на конец файла #6"));
}

TEST(TXModem, Receive_repeatedBlockIsAcknowledgedAndStoredOnce) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    ScriptedSender sender;
    const Bytes one = Payload(1), two = Payload(2);
    // The sender missed our first ACK and sends block 1 again.
    sender.replies = {Block(1, one), Block(1, one), Block(2, two), {EOT}};
    rig.peer = [&](const Bytes& got) { return sender.React(got); };

    Bytes buffer(1024);
    std::size_t count = 0;
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kReady);
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 256), Join({one, two}));
    rig.clock.Sleep(link::Millis(1));
    // The repeated block is answered with ACK, not NAK, and its data is not stored twice.
    EXPECT_EQ(Count(sender.controls, NAK), 0);
}

TEST(TXModem, Receive_blockNumberAfter255IsZero) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    ReactiveSender sender;
    for (int i = 0; i < 300; ++i)
        sender.blocks.push_back(Payload(i));
    // Payload i goes out as block (i + 1) mod 256, so indices 254, 255 and 256 are blocks 255, 0
    // and 1.
    sender.corruptOnce = {254, 255, 256};  // damage around the wrap: blocks numbered 255, 0 and 1
    rig.peer = [&](const Bytes& got) { return sender.React(got); };

    // With exactly 300 blocks of room the call would stop once the buffer is full, as the 300-byte
    // test shows, and would not read the EOT.
    Bytes buffer(301 * 128);  // room for one more, so that the EOT is read in the same call
    std::size_t count = 0;
    ASSERT_EQ(rig.engine->ReceiveBlocks(buffer, count), kReady) << rig.engine->Status();
    ASSERT_EQ(count, 300u * 128);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(Bytes(buffer.begin() + i * 128, buffer.begin() + (i + 1) * 128), Payload(i)) << i;
    // One NAK for each damaged block.
    EXPECT_EQ(sender.naks, 3);
}

TEST(TXModem, Receive_retriesEndAfterFiveFailuresInARowAndAGoodBlockResetsThem) {
    const Bytes one = Payload(1), two = Payload(2), three = Payload(3);
    const Bytes bad1 = Corrupted(Block(1, one));
    const Bytes bad2 = Corrupted(Block(2, two));
    const Bytes bad3 = Corrupted(Block(3, three));
    // 1029 bytes is the size of a 1K block with STX, a 2-byte header and a 2-byte CRC. The engine
    // counts it as a failure.
    Bytes stx(1029, 0x11);  // a 1K block, which this engine does not take
    stx[0] = STX;
    // Each case gives the replies the sender works through, the state the receive ends in, the
    // bytes it stored and the NAKs the sender saw. The second case gets 8 NAKs because each good
    // block starts the failure count again. Out-of-sequence block 3 after block 1 fails like a
    // damaged one.
    const struct {
        const char* name;
        std::deque<Bytes> replies;
        int state;
        std::size_t count;
        int naks;
    } kCases[] = {
        {"five bad in a row", {bad1, bad1, bad1, bad1, bad1, bad1}, kError, 0, 5},
        {"four bad, good, four bad, good",
         {bad1, bad1, bad1, bad1, Block(1, one), bad2, bad2, bad2, bad2, Block(2, two), {EOT}},
         kReady,
         256,
         8},
        {"good, then five bad", {Block(1, one), bad2, bad2, bad2, bad2, bad2, bad2}, kError, 128, 5},
        {"wrong number after good",
         {Block(1, one), Block(3, three), Block(3, three), Block(3, three), Block(3, three), Block(3, three),
          Block(3, three)},
         kError,
         128,
         5},
        {"a damaged complement",
         {[&] {
              // Only the complement byte is wrong. That costs one NAK, and the resend is accepted.
              Bytes b = Block(1, one);
              b[2] ^= 1;
              return b;
          }(),
          Block(1, one),
          {EOT}},
         kReady,
         128,
         1},
        {"a cut block then silence",
         {[&] {
             // Block 1 is cut to 60 bytes and nothing follows. The part block and the silence
             // after it end the receive with nothing stored.
             Bytes b = Block(1, one);
             b.resize(60);
             return b;
         }()},
         kError,
         0,
         5},
        {"1K blocks", {stx, stx, stx, stx, stx, stx}, kError, 0, 5},
        {"good block then silence", {Block(1, one)}, kError, 128, 5},
        {"bad three then good",
         {Block(1, one), Block(2, two), bad3, bad3, Block(3, three), {EOT}},
         kReady,
         384,
         2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Open());
        ScriptedSender sender;
        sender.replies = c.replies;
        rig.peer = [&](const Bytes& got) { return sender.React(got); };
        Bytes buffer(1024);
        std::size_t count = 0;
        EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), c.state);
        EXPECT_EQ(count, c.count);
        rig.clock.Sleep(link::Millis(1));
        EXPECT_EQ(Count(sender.controls, NAK), c.naks);
        if (c.state == kError) {
            EXPECT_EQ(rig.engine->Status(), kTooManyRetries);
        }
        // Whatever the line did, the whole receive stays within its time-outs.
        EXPECT_LT(rig.Elapsed(), 20000);
    }
}

TEST(TXModem, Receive_intoA300ByteBufferStopsAfterTwoBlocksAndTheNextCallContinues) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    ReactiveSender sender;
    sender.blocks = {Payload(1), Payload(2), Payload(3)};
    rig.peer = [&](const Bytes& got) { return sender.React(got); };

    // 0xEE marks the buffer, to show that nothing past the stored blocks is written.
    Bytes buffer(300, 0xEE);
    std::size_t count = 0;
    // 300 bytes hold two blocks but not a third, so the call returns kReceiveContinues and keeps
    // the transfer open.
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kReceiveContinues);
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 256), Join({Payload(1), Payload(2)}));
    EXPECT_EQ(buffer[256], 0xEE);  // nothing beyond the blocks stored
    EXPECT_EQ(rig.engine->Status(), "Не завершена операция приема данных");
    EXPECT_TRUE(Contains(rig.log, "Не завершена операция приема данных"));
    // A send is refused while the receive is open.
    EXPECT_FALSE(rig.engine->SendBlocks(Data(10), true));
    EXPECT_EQ(rig.engine->State(), kReceiveContinues);

    Bytes more(300);
    // The next call stores block 3 and takes the EOT. count covers only this call's bytes.
    EXPECT_EQ(rig.engine->ReceiveBlocks(more, count), kReady);
    EXPECT_EQ(count, 128u);
    EXPECT_EQ(Bytes(more.begin(), more.begin() + 128), Payload(3));
    rig.clock.Sleep(link::Millis(1));
    EXPECT_TRUE(sender.eotAcked);
    EXPECT_EQ(sender.requests, 1);  // the continuation did not start the transfer again
    EXPECT_EQ(Count(sender.controls, NAK), 0);
}

TEST(TXModem, Receive_cancelTwiceBreaksTheLinkAndASingleCancelIsAFailure) {
    const Bytes one = Payload(1);
    // Each CAN the sender sends is answered with ACK. Two in a row break the link. One CAN
    // followed by another byte is only a failed block, answered with NAK, and the transfer goes
    // on.
    const struct {
        const char* name;
        std::deque<Bytes> replies;
        int state;
        std::string status;
        Bytes controls;
    } kCases[] = {
        {"CAN CAN", {{CAN, CAN}}, kError, "Связь прервана", {C, ACK, ACK}},
        {"CAN then another byte", {{CAN}, {0x00}, Block(1, one), {EOT}}, kReady, "", {C, ACK, NAK, ACK, ACK}},
        {"block, then CAN CAN", {Block(1, one), {CAN, CAN}}, kError, "Связь прервана", {C, ACK, ACK, ACK}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Open());
        ScriptedSender sender;
        sender.replies = c.replies;
        rig.peer = [&](const Bytes& got) { return sender.React(got); };
        Bytes buffer(512);
        std::size_t count = 0;
        EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), c.state);
        EXPECT_EQ(rig.engine->Status(), c.status);
        rig.clock.Sleep(link::Millis(1));
        EXPECT_EQ(sender.controls, c.controls);
    }
}

// Nothing answers: the engine keeps sending C for about five seconds of virtual time, then fails
// with its no-answer status.
TEST(TXModem, Receive_silenceIsNoAnswerAfterFiveSecondsOfRequests) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    Bytes buffer(512);
    std::size_t count = 0;
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kError);
    EXPECT_EQ(rig.engine->Status(), "Нет ответа");
    EXPECT_GE(rig.Elapsed(), 5000);
    EXPECT_LE(rig.Elapsed(), 6100);
    rig.clock.Sleep(link::Millis(1));
    EXPECT_GE(Count(rig.fromHost, C), 5);
    // Every byte the host sent was a C.
    EXPECT_EQ(rig.fromHost.size(), static_cast<std::size_t>(Count(rig.fromHost, C)));
}

TEST(TXModem, Receive_noiseBeforeTheFirstBlockIsSkippedWhileAsking) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    ScriptedSender sender;
    // A stale ACK and a stray "C" answer the first two requests; the third gets the block.
    sender.replies = {{ACK}, {C}, Block(1, Payload(1)), {EOT}};
    rig.peer = [&](const Bytes& got) { return sender.React(got); };
    Bytes buffer(512);
    std::size_t count = 0;
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kReady);
    EXPECT_EQ(count, 128u);
}

TEST(TXModem, Receive_aSenderRepeatingItsBlockForeverIsStopped) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    // Block 1 again after every ACK: each repeat is answered, none stored, and the receive ends.
    rig.peer = [&](const Bytes& got) {
        Bytes out;
        for (const std::uint8_t b : got)
            if (b == C || b == ACK)
                out = Block(1, Payload(1));
        return out;
    };
    Bytes buffer(1024);
    std::size_t count = 0;
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kError);
    EXPECT_EQ(count, 128u);
    EXPECT_EQ(rig.engine->Status(), kTooManyRetries);
}

TEST(TXModem, Receive_senderHangingUpIsAPortErrorAtOnce) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    ReactiveSender sender;
    sender.blocks = {Payload(1), Payload(2), Payload(3)};
    // The line is hung up just after block 1 goes out, and block 2 is never sent.
    rig.peer = [&](const Bytes& got) {
        Bytes out = sender.React(got);
        if (sender.next == 1) {
            rig.line.HangUp();
            out.clear();
        }
        return out;
    };
    Bytes buffer(1024);
    std::size_t count = 0;
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kError);
    // The port's read error ends the receive at once, well inside 1000 ms, instead of after the
    // time-outs.
    EXPECT_EQ(rig.engine->Status(), "Ошибка приема данных: 5");
    EXPECT_EQ(count, 128u);
    EXPECT_LT(rig.Elapsed(), 1000);
}

TEST(TXModem, Receive_stopRequestEndsTheTransferAndCancelsTheSender) {
    Rig rig;
    ASSERT_TRUE(rig.Open());
    ReactiveSender sender;
    for (int i = 0; i < 10; ++i)
        sender.blocks.push_back(Payload(i));
    rig.peer = [&](const Bytes& got) {
        Bytes out = sender.React(got);
        if (sender.next == 3)
            rig.stop = true;  // the operator presses Stop while block 4 is on its way
        return out;
    };
    Bytes buffer(2048);
    std::size_t count = 0;
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kError);
    EXPECT_EQ(rig.engine->Status(), "Обмен остановлен по команде оператора");
    // The stop is noticed within 100 ms, and the sender's last two controls are CAN CAN.
    EXPECT_LT(rig.Elapsed(), 100);
    rig.stop = false;
    rig.clock.Sleep(link::Millis(1));
    ASSERT_GE(sender.controls.size(), 2u);
    EXPECT_EQ(Bytes(sender.controls.end() - 2, sender.controls.end()), (Bytes{CAN, CAN}));
    // After the status is taken, the engine works again.
    int state = 0;
    std::string status;
    // As after any error, TakeStatus reports kError and returns the engine to kReady.
    rig.engine->TakeStatus(state, status);
    EXPECT_EQ(state, kError);
    EXPECT_EQ(rig.engine->State(), kReady);
}

// ---------------------------------------------------------------------------------------------------------
// Sending

struct SendRig : Rig {
    Receiver receiver;
    bool requested = false;
    SendRig() {
        // The far end sends one C on its first call and after that only what the receiver answers,
        // so the whole send gets a single start request.
        peer = [this](const Bytes& got) {
            Bytes out;
            if (!requested) {
                requested = true;
                out.push_back(C);
            }
            const Bytes answer = receiver.React(got);
            out.insert(out.end(), answer.begin(), answer.end());
            return out;
        };
    }
};

// 130 bytes make two blocks. The second holds two data bytes and 126 zeros, and the complement of
// its number 2 is 253.
TEST(TXModem, Send_130BytesMakesTwoBlocksTheSecondFilledWithZeros) {
    SendRig rig;
    ASSERT_TRUE(rig.Open());
    const Bytes data = Data(130);
    EXPECT_TRUE(rig.engine->SendBlocks(data, true));
    EXPECT_EQ(rig.engine->State(), kReady);
    rig.clock.Sleep(link::Millis(1));
    ASSERT_EQ(rig.receiver.blocks.size(), 2u);
    // The blocks byte for byte, laid out here from the wire layout.
    EXPECT_EQ(rig.receiver.blocks[0], Block(1, Bytes(data.begin(), data.begin() + 128)));
    Bytes tail{data[128], data[129]};
    tail.resize(128, 0x00);
    EXPECT_EQ(rig.receiver.blocks[1], Block(2, tail));
    EXPECT_EQ(rig.receiver.blocks[1][2], 253);
    EXPECT_EQ(rig.receiver.eots, 1);
    EXPECT_EQ(rig.receiver.badBlocks, 0);
    // EOT is the last byte the host sent.
    EXPECT_EQ(rig.fromHost.back(), EOT);
}

TEST(TXModem, Send_inPortionsNumbersContinuouslyAndEndsWithEotOnlyAtTheEnd) {
    SendRig rig;
    ASSERT_TRUE(rig.Open());
    const Bytes first = Data(256, 1), second = Data(100, 2);
    // false ends the portion without EOT and leaves kSendContinues with its status text.
    EXPECT_TRUE(rig.engine->SendBlocks(first, false));
    EXPECT_EQ(rig.engine->State(), kSendContinues);
    EXPECT_EQ(rig.engine->Status(), "Не завершена операция передачи данных");
    rig.clock.Sleep(link::Millis(1));
    EXPECT_EQ(rig.receiver.eots, 0);
    EXPECT_EQ(rig.receiver.blocks.size(), 2u);
    // A receive is refused while the send is open.
    Bytes buffer(256);
    std::size_t count = 0;
    // The open send makes ReceiveBlocks return the current state, kSendContinues, without
    // receiving.
    EXPECT_EQ(rig.engine->ReceiveBlocks(buffer, count), kSendContinues);

    // The next portion does not wait for another "C" (the receiver sends only one).
    EXPECT_TRUE(rig.engine->SendBlocks(second, true));
    EXPECT_EQ(rig.engine->State(), kReady);
    rig.clock.Sleep(link::Millis(1));
    ASSERT_EQ(rig.receiver.blocks.size(), 3u);
    // Block numbering goes on from the first portion's two blocks to 3.
    EXPECT_EQ(rig.receiver.blocks[2][1], 3);
    EXPECT_EQ(rig.receiver.eots, 1);
    Bytes expected = Join({first, second});
    // 356 bytes are padded with zeros to three whole blocks.
    expected.resize(384, 0x00);
    EXPECT_EQ(rig.receiver.stored, expected);
}

TEST(TXModem, Send_answersToABlock) {
    const Bytes a{ACK}, n{NAK}, c{C}, can{CAN}, none{};
    // The receiver uses up one answer for each block sent, and `numbers` lists the blocks in the
    // order they went out. C before any ACK repeats the start, so block 1 is sent again. C after
    // an ACK counts as a failure. A lone CAN followed by other bytes also only costs a resend.
    // Five failures in a row give up with kTooManyRetries.
    const struct {
        const char* name;
        std::deque<Bytes> answers;
        bool ok;
        std::string status;
        std::vector<int> numbers;  // the block numbers as they went out
    } kCases[] = {
        {"C before the first ACK sends it again", {c, a, a}, true, "", {1, 1, 2}},
        {"C after the first ACK is a failure",
         {a, c, c, c, c, c},
         false,
         kTooManyRetries,
         {1, 2, 2, 2, 2, 2}},
        {"C after the first ACK, then ACK", {a, c, a}, true, "", {1, 2, 2}},
        {"NAK sends the block again", {n, a, n, n, a}, true, "", {1, 1, 2, 2, 2}},
        {"five NAKs", {n, n, n, n, n}, false, kTooManyRetries, {1, 1, 1, 1, 1}},
        {"CAN CAN", {{CAN, CAN}}, false, "Связь прервана", {1}},
        {"CAN then noise", {{CAN, 0x55}, a, a}, true, "", {1, 1, 2}},
        {"noise before the ACK", {{0x00, 0x7F, ACK}, a}, true, "", {1, 2}},
        {"silence", {none, none, none, none, none}, false, kTooManyRetries, {1, 1, 1, 1, 1}},
    };
    for (const auto& cs : kCases) {
        SCOPED_TRACE(cs.name);
        SendRig rig;
        ASSERT_TRUE(rig.Open());
        rig.receiver.answers = cs.answers;
        EXPECT_EQ(rig.engine->SendBlocks(Data(256), true), cs.ok);
        EXPECT_EQ(rig.engine->Status(), cs.status);
        rig.clock.Sleep(link::Millis(1));
        std::vector<int> numbers;
        for (const auto& b : rig.receiver.blocks)
            numbers.push_back(b[1]);
        EXPECT_EQ(numbers, cs.numbers);
        EXPECT_EQ(rig.receiver.eots > 0, cs.ok);
        // Three seconds per unanswered block at most.
        EXPECT_LT(rig.Elapsed(), 3100L * static_cast<long>(cs.numbers.size()) + 1000);
    }
}

TEST(TXModem, Send_startNeedsAC) {
    const struct {
        const char* name;
        Bytes first;
        std::string status;
        long minElapsed;
    } kCases[] = {
        {"silence", {}, "Нет ответа", 10000},
        {"a receiver asking with NAK", {NAK}, "Неверные данные", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.Open());
        bool sent = false;
        rig.peer = [&](const Bytes&) {
            Bytes out;
            if (!sent)
                out = c.first;
            sent = true;
            return out;
        };
        EXPECT_FALSE(rig.engine->SendBlocks(Data(10), true));
        EXPECT_EQ(rig.engine->Status(), c.status);
        EXPECT_GE(rig.Elapsed(), c.minElapsed);
        EXPECT_LE(rig.Elapsed(), 11000);
        rig.clock.Sleep(link::Millis(1));
        EXPECT_TRUE(rig.fromHost.empty());  // no block went out
    }
}

TEST(TXModem, Send_unacknowledgedEotStillSucceedsAndIsLogged) {
    SendRig rig;
    // The receiver never acknowledges EOT. EOT is resent about once a second for about ten
    // seconds, and the send still succeeds and logs that the EOT went unconfirmed.
    rig.receiver.ackEot = false;
    ASSERT_TRUE(rig.Open());
    EXPECT_TRUE(rig.engine->SendBlocks(Data(50), true));
    EXPECT_EQ(rig.engine->State(), kReady);
    EXPECT_GE(rig.Elapsed(), 10000);
    EXPECT_LE(rig.Elapsed(), 11100);
    EXPECT_GE(rig.receiver.eots, 9);  // repeated about once a second
    EXPECT_TRUE(Contains(rig.log, "Конец файла передан, подтверждение не получено")) << Concat(rig.log);
}

TEST(TXModem, Send_receiverHangingUpAfterTheLastBlockLosesNothing) {
    // The far end acknowledges every block and drops the line before answering EOT, as a receiving program
    // that exits does.
    SendRig rig;
    ASSERT_TRUE(rig.Open());
    auto inner = rig.peer;
    rig.peer = [&](const Bytes& got) {
        Bytes out = inner(got);
        // Once both blocks are acknowledged, the answer is put straight on the line and the line
        // is hung up. Only the EOT is left unconfirmed, so the send succeeds quickly and logs it.
        if (rig.receiver.blocks.size() == 2) {
            rig.line.SendToHost(out);
            rig.line.HangUp();
            out.clear();
        }
        return out;
    };
    EXPECT_TRUE(rig.engine->SendBlocks(Data(200), true)) << rig.engine->Status();
    EXPECT_EQ(rig.engine->State(), kReady);
    EXPECT_LT(rig.Elapsed(), 1000);
    EXPECT_TRUE(Contains(rig.log, "Конец файла передан, подтверждение не получено")) << Concat(rig.log);

    // A line that fails while blocks are still unacknowledged is an error, with the port's message, at
    // once rather than after the retries' time-outs.
    SendRig cut;
    ASSERT_TRUE(cut.Open());
    auto cutInner = cut.peer;
    cut.peer = [&](const Bytes& got) {
        Bytes out = cutInner(got);
        // Here the line drops after the first block, while block 2 is still unacknowledged.
        if (cut.receiver.blocks.size() == 1) {
            cut.line.HangUp();
            out.clear();
        }
        return out;
    };
    // The engine fails at once with the port's read error, not after the retries.
    EXPECT_FALSE(cut.engine->SendBlocks(Data(200), true));
    EXPECT_EQ(cut.engine->Status(), "Ошибка приема данных: 5");
    EXPECT_LT(cut.Elapsed(), 1000);
}

TEST(TXModem, Send_stopRequestEndsTheTransferAndCancelsTheReceiver) {
    SendRig rig;
    ASSERT_TRUE(rig.Open());
    auto inner = rig.peer;
    rig.peer = [&](const Bytes& got) {
        Bytes out = inner(got);
        // The stop flag is set once two blocks have been taken. The engine must end within 100 ms
        // with no EOT and send CAN CAN last.
        if (rig.receiver.blocks.size() == 2)
            rig.stop = true;
        return out;
    };
    EXPECT_FALSE(rig.engine->SendBlocks(Data(128 * 8), true));
    EXPECT_EQ(rig.engine->State(), kError);
    EXPECT_EQ(rig.engine->Status(), "Обмен остановлен по команде оператора");
    EXPECT_LT(rig.Elapsed(), 100);
    rig.stop = false;
    rig.clock.Sleep(link::Millis(1));
    EXPECT_EQ(rig.receiver.eots, 0);
    EXPECT_EQ(Bytes(rig.fromHost.end() - 2, rig.fromHost.end()), (Bytes{CAN, CAN}));
}

// ---------------------------------------------------------------------------------------------------------
// Log and texts

TEST(TXModem, ShowBytes_printableAsThemselvesOthersAsNumbers) {
    // Bytes from 0x20 to 0x7E, CR and LF appear as themselves. Other bytes below 0x20 appear as
    // '#' and their decimal value, and bytes from 0xC0 as letters.
    const struct {
        Bytes bytes;
        std::string shown;
    } kCases[] = {
        {{ACK}, "#6"},
        {{'O', 'K', '\r', '\n'}, "OK\r\n"},
        {{0x00, 0x1F, 0x20, 0x7E}, "#0#31 ~"},
        {{0xC0, 0xFF}, "Ая"},  // Windows-1251 letters, as the collectors write them
        {{}, ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ShowBytes(c.bytes), c.shown);
}

// Each XModem text id must have a string-table entry, lie in 31000–31499, and clash with no route
// text id or other XModem id. insert().second is false on a duplicate.
TEST(TXModem, TextIds_haveTextsInTheirOwnRange) {
    std::set<int> taken;
    for (const auto& entry : routes::text::kRouteTextIds)
        taken.insert(entry.id);
    for (const auto& entry : text::kXModemTextIds) {
        EXPECT_TRUE(common::StringTableHasId(entry.id)) << entry.name;
        EXPECT_GE(entry.id, 31000) << entry.name;
        EXPECT_LE(entry.id, 31499) << entry.name;
        EXPECT_TRUE(taken.insert(entry.id).second) << entry.name << " shares its number";
    }
}

}  // namespace
}  // namespace velmar::routes::xmodem
