#pragma once
// A Trelon instrument in software: bytes in, bytes out. It holds an object store (the list the instrument
// shows and the data of each object), answers every command of the link (identification, list, object read,
// request by name, object write, delete) and can be told to misbehave in the ways real lines do: a broken
// checksum on a chosen answer, an answer that never comes, a connection that drops, an empty header, a
// refused write, a wrong echo on delete.
//
// The engine has no thread and no clock of its own; a driver feeds it (the in-process line on a virtual
// clock, a pty, a TCP socket, the USB and parallel-port models).

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "link/protocol/Frames.hpp"

namespace velmar::sim {

struct SimObject {
    link::ListEntry entry;
    std::vector<std::uint8_t> data;
};

struct SimFaults {
    // 1-based numbers of answers (counted over the engine's life) whose checksum is broken or which are
    // never sent; 0 for none.
    int badChecksumAnswer = 0;
    int dropAnswer = 0;
    // After this many answers the connection drops (0: never); the engine then answers nothing more.
    int hangUpAfterAnswers = 0;
    // The connection drops when block k (1-based) of an object read is asked for (0: never).
    int hangUpAtObjectBlock = 0;
    // Object reads answer a header with N = 0.
    bool emptyHeaders = false;
    // Data frames of writes are never acknowledged.
    bool refuseWrites = false;
    // The answer to the end of a write carries this status (an existing object, or a refusal when negative).
    std::int16_t writeEndStatus = 0;
    // The payload per block offered to writes.
    std::uint16_t writePayload = 256;
    // Deletes echo another number.
    bool wrongDeleteEcho = false;
    // Block frames of reads carry this many payload bytes (the last block zero-filled).
    std::uint16_t readPayload = 1024;
    // Object reads announce this many blocks (0: as many as the object fills); blocks past the object's
    // data come zero-filled. With readPayload 0xFFF8 and 0xFFFF blocks the header claims 4 GB.
    std::uint16_t announcedBlocks = 0;
    // The list answers with a block frame of this size instead of 71 (0: 71).
    std::uint16_t listBlockSize = 0;
};

class InstrumentSim {
  public:
    InstrumentSim(link::Identification identity, std::vector<SimObject> store);

    // Takes bytes from the computer; answers become available from TakeOutput.
    void Receive(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> TakeOutput();
    bool HasOutput() const { return !output_.empty(); }
    // Whether the connection was dropped by the fault settings.
    bool HungUp() const { return hungUp_; }
    // A new connection: parsing starts over, the store and the counters stay. An instrument that dropped
    // the connection by a fault stays silent.
    void Reconnect();

    SimFaults& Faults() { return faults_; }
    const link::Identification& Identity() const { return identity_; }
    const std::vector<SimObject>& Store() const { return store_; }
    std::vector<SimObject>& Store() { return store_; }

    // Every command frame received, in order.
    const std::vector<link::CommandFrame>& Commands() const { return commands_; }
    int Answers() const { return answers_; }
    // Data frames received in writes (payloads as sent, padding included).
    const std::vector<std::vector<std::uint8_t>>& DataFrames() const { return dataFrames_; }

  private:
    void HandleCommand(const link::CommandFrame& c);
    void HandleDataFrame(std::span<const std::uint8_t> frame);
    void Answer(std::vector<std::uint8_t> bytes);
    void AnswerHeader(std::int16_t status, std::uint8_t flag, std::uint16_t n, std::uint16_t s);
    void AnswerBlock(std::span<const std::uint8_t> payload, std::size_t frameSize);
    const SimObject* Find(std::uint16_t high, std::uint16_t low) const;
    std::uint16_t NextNumber() const;

    link::Identification identity_;
    std::vector<SimObject> store_;
    SimFaults faults_;
    std::deque<std::uint8_t> input_;
    std::vector<std::uint8_t> output_;
    std::vector<link::CommandFrame> commands_;
    std::vector<std::vector<std::uint8_t>> dataFrames_;
    int answers_ = 0;
    bool hungUp_ = false;

    // A write in progress.
    bool writing_ = false;
    std::uint8_t writeCommand_ = 0;
    std::size_t expectFrame_ = 0;  // size of the data frame expected next, 0 for none
    std::vector<std::uint8_t> writeData_;
    // A request by name that was written and waits for its query.
    bool requestPending_ = false;
    std::string requestName_;
};

// The demo store: signals and spectra in folders and a route, as a walk-around instrument would hold them.
std::vector<SimObject> DemoStore();
link::Identification DemoIdentity(std::uint32_t protocolVersion = 201, std::uint32_t deviceType = 70);

// The pump demo: a pump's measurements (velocity spectra of 800 lines, acceleration signals of 8192
// samples with bearing-fault impacts, a tachometer marker, a coast-down) laid out as the objects of
// `deviceType`'s family, in a folder; empty for a device type whose objects the import does not read.
bool HasPumpDemo(int deviceType);
std::vector<SimObject> PumpDemoStore(int deviceType);

}  // namespace velmar::sim
