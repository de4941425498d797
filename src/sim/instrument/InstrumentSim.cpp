/*
 * Emulates the instrument's end of the link: Receive buffers bytes, skips to each "QX#" frame
 * start and passes either a command frame to HandleCommand or, while a write expects one, a sized
 * data frame to HandleDataFrame. Every reply goes through Answer, which counts answers and applies
 * the drop, broken-checksum and hang-up faults before queuing bytes for TakeOutput. A write runs
 * in order: a command 10 or 11 with W0 and W1 zero opens it, W0 = 1 announces a data frame of
 * writePayload + 8 bytes, and any other words end it, storing a new object (11) or remembering a
 * requested name (10) for the all-zero query that follows.
 */
#include "sim/instrument/InstrumentSim.hpp"

#include <algorithm>

#include "common/codec/Codepage.hpp"
#include "link/LinkVocabulary.hpp"

namespace velmar::sim {

using link::kCommandSize;

InstrumentSim::InstrumentSim(link::Identification identity, std::vector<SimObject> store)
    : identity_(identity), store_(std::move(store)) {}

// Only parsing and write state are cleared; the store, hungUp_, the recorded commands and the
// answer counter stay, so a hung-up engine remains silent.
void InstrumentSim::Reconnect() {
    input_.clear();
    output_.clear();
    writing_ = false;
    expectFrame_ = 0;
}

// Swapping hands the whole buffer out and leaves output_ empty, so each answer is taken exactly
// once.
std::vector<std::uint8_t> InstrumentSim::TakeOutput() {
    std::vector<std::uint8_t> out;
    out.swap(output_);
    return out;
}

void InstrumentSim::Receive(std::span<const std::uint8_t> bytes) {
    // Once hung up, incoming bytes are discarded, not even buffered.
    if (hungUp_) {
        return;
    }
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    while (!hungUp_) {
        // Find a frame start; anything before it is line noise or packet padding.
        while (input_.size() >= 3 && !(input_[0] == 'Q' && input_[1] == 'X' && input_[2] == '#')) {
            input_.pop_front();
        }
        // With fewer than three bytes, a first byte other than 'Q' can never begin "QX#" and is
        // dropped; a leading 'Q' is kept to wait for more input.
        if (input_.size() < 3 && !input_.empty() && input_[0] != 'Q') {
            input_.pop_front();
            continue;
        }
        // While a data frame is expected, the first expectFrame_ bytes are tried as that frame;
        // with the default writePayload of 256 that is 264 bytes.
        if (expectFrame_ != 0) {
            if (input_.size() < expectFrame_) {
                return;
            }
            std::vector<std::uint8_t> frame(input_.begin(),
                                            input_.begin() + static_cast<std::ptrdiff_t>(expectFrame_));
            if (link::ChecksumGood(frame)) {
                input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(expectFrame_));
                expectFrame_ = 0;
                HandleDataFrame(frame);
                continue;
            }
            // Not the data frame: maybe the computer gave up and sent a command instead.
            expectFrame_ = 0;
        }
        // Too few bytes for a command: wait for the next Receive rather than discard anything.
        if (input_.size() < kCommandSize) {
            return;
        }
        std::vector<std::uint8_t> frame(input_.begin(), input_.begin() + kCommandSize);
        const auto command = link::ParseCommand(frame);
        // A start that does not parse loses only its first byte, so the scan resumes at the next
        // possible "QX#".
        if (!command) {
            input_.pop_front();
            continue;
        }
        input_.erase(input_.begin(), input_.begin() + kCommandSize);
        // Recorded before handling, so Commands() also lists commands whose answer is dropped or
        // that cause a hang-up.
        commands_.push_back(*command);
        HandleCommand(*command);
    }
}

void InstrumentSim::Answer(std::vector<std::uint8_t> bytes) {
    // The counter includes dropped answers, which is what makes the fault settings 1-based
    // positions over the engine's life.
    ++answers_;
    if (answers_ == faults_.dropAnswer) {
        return;
    }
    if (answers_ == faults_.badChecksumAnswer && bytes.size() >= 2) {
        // XOR with 0x5A always changes the last byte, so that answer arrives with a checksum that
        // no longer matches.
        bytes[bytes.size() - 1] ^= 0x5A;
    }
    output_.insert(output_.end(), bytes.begin(), bytes.end());
    // The hang-up is set after queuing, so the answer that reaches the limit is still sent.
    if (faults_.hangUpAfterAnswers != 0 && answers_ >= faults_.hangUpAfterAnswers) {
        hungUp_ = true;
    }
}

void InstrumentSim::AnswerHeader(std::int16_t status, std::uint8_t flag, std::uint16_t n, std::uint16_t s) {
    const auto h = link::BuildHeader({status, flag, n, s});
    Answer({h.begin(), h.end()});
}

void InstrumentSim::AnswerBlock(std::span<const std::uint8_t> payload, std::size_t frameSize) {
    std::vector<std::uint8_t> f(frameSize, 0);
    link::PutFrameStart(f);
    // The payload goes in after the 5-byte frame start and is cut to what the frame holds; unused
    // bytes stay zero before sealing.
    std::copy_n(payload.begin(), std::min(payload.size(), frameSize - link::kBlockOverhead), f.begin() + 5);
    link::SealFrame(f);
    Answer(std::move(f));
}

const SimObject* InstrumentSim::Find(std::uint16_t high, std::uint16_t low) const {
    for (const SimObject& o : store_) {
        if (o.entry.low == low && o.entry.HighPart() == high) {
            return &o;
        }
    }
    return nullptr;
}

// One above the highest low number, at least 1; the demo store's 1..8 gives 9. A low of 0xFFFF
// wraps to 0 and so never raises it.
std::uint16_t InstrumentSim::NextNumber() const {
    std::uint16_t n = 1;
    for (const SimObject& o : store_) {
        n = std::max<std::uint16_t>(n, static_cast<std::uint16_t>(o.entry.low + 1));
    }
    return n;
}

void InstrumentSim::HandleCommand(const link::CommandFrame& c) {
    const auto& w = c.words;
    switch (c.command) {
        case 1: {
            const auto id = link::BuildIdentification(identity_);
            Answer({id.begin(), id.end()});
            return;
        }
        case 9: {
            const std::size_t frame =
                faults_.listBlockSize != 0 ? faults_.listBlockSize : link::kListBlockSize;
            // W3 = 0 asks for the header (entry count capped at 0xFFFF, frame size); W3 = k
            // returns store entry k - 1.
            if (w[3] == 0) {
                if (faults_.emptyHeaders) {
                    AnswerHeader(0, 0, 0, 0);
                } else {
                    AnswerHeader(0, 0,
                                 static_cast<std::uint16_t>(std::min<std::size_t>(store_.size(), 0xFFFF)),
                                 static_cast<std::uint16_t>(frame));
                }
                return;
            }
            // An index past the store, or a frame too small for its overhead, gets no answer at
            // all.
            if (w[3] > store_.size() || frame < link::kBlockOverhead) {
                return;
            }
            const auto e = link::BuildListEntry(store_[w[3] - 1].entry);
            AnswerBlock(e, frame);
            return;
        }
        case 2: {
            const SimObject* o = Find(w[1], w[2]);
            // A readPayload of 0 is taken as 1 so the block count never divides by zero.
            const std::size_t p = std::max<std::size_t>(faults_.readPayload, 1);
            if (o == nullptr) {
                AnswerHeader(0, 0xFF, 0, 0);
                return;
            }
            // Ceiling division: a demo signal of 5385 bytes at 1024 per block needs 6 blocks, and
            // the header's S of p + 7 is the frame size.
            const std::size_t filled = (o->data.size() + p - 1) / p;
            const std::size_t blocks = faults_.announcedBlocks != 0 ? faults_.announcedBlocks : filled;
            if (w[3] == 0) {
                if (faults_.emptyHeaders || blocks == 0) {
                    AnswerHeader(0, 0, 0, 0);
                } else {
                    AnswerHeader(0, 0, static_cast<std::uint16_t>(blocks), static_cast<std::uint16_t>(p + 7));
                }
                return;
            }
            if (w[3] > blocks) {
                return;
            }
            // The hang-up happens before any answer, so the requested block never arrives.
            if (faults_.hangUpAtObjectBlock != 0 && w[3] == faults_.hangUpAtObjectBlock) {
                hungUp_ = true;
                return;
            }
            const std::size_t from = (w[3] - 1) * p;
            if (from >= o->data.size()) {
                AnswerBlock({}, p + 7);
                return;
            }
            AnswerBlock(
                std::span<const std::uint8_t>(o->data).subspan(from, std::min(p, o->data.size() - from)),
                p + 7);
            return;
        }
        case 10:
        case 11: {
            // An all-zero command 10 is the query only while a request is pending; otherwise it
            // falls through and opens a write.
            if (c.command == 10 && requestPending_ && w[0] == 0 && w[1] == 0 && w[2] == 0 && w[3] == 0) {
                // The query after a request: the list entry of the object asked for.
                requestPending_ = false;
                link::ListEntry found;
                found.dataType = link::kEmptySlotType;
                for (const SimObject& o : store_) {
                    if (common::EqualsNoCase(o.entry.name, requestName_)) {
                        found = o.entry;
                        break;
                    }
                }
                const auto e = link::BuildListEntry(found);
                AnswerBlock(e, link::kListBlockSize);
                return;
            }
            // Also restarts a write already in progress, discarding its collected data.
            if (w[0] == 0 && w[1] == 0) {
                writing_ = true;
                writeCommand_ = c.command;
                writeData_.clear();
                AnswerHeader(0, 0, faults_.writePayload, 0);
                return;
            }
            // A continuation or end without an open write is refused with status -1.
            if (!writing_) {
                AnswerHeader(-1, 0xFF, 0, 0);
                return;
            }
            if (w[0] == 1) {
                expectFrame_ = faults_.writePayload + 8u;
                AnswerHeader(0, 0, faults_.writePayload, 0);
                return;
            }
            // The end of a write: W1 = 2 (107 and later) or W2 = 1 (106).
            writing_ = false;
            if (faults_.writeEndStatus != 0) {
                AnswerHeader(faults_.writeEndStatus, 0, 0, 0);
                return;
            }
            if (writeCommand_ == 10) {
                requestPending_ = true;
                requestName_ = link::RequestObjectName(writeData_);
            } else {
                SimObject o;
                o.entry.low = NextNumber();
                o.entry.shownNumber = o.entry.low;
                // The new object's type is taken from the first written byte, 0 for an empty
                // write.
                o.entry.dataType = writeData_.empty() ? 0 : writeData_[0];
                o.entry.high = 0xFF;
                o.entry.name = "Записан";
                o.data = writeData_;
                store_.push_back(std::move(o));
            }
            AnswerHeader(0, 0, 0, 0);
            return;
        }
        case 13: {
            const std::uint16_t low = w[0];
            const std::uint16_t high = w[1];
            auto it = std::find_if(store_.begin(), store_.end(), [&](const SimObject& o) {
                return o.entry.low == low && o.entry.HighPart() == high;
            });
            if (it == store_.end()) {
                AnswerHeader(0, 0xFF, 0, 0);
                return;
            }
            store_.erase(it);
            // Deleting echoes the low number, or one more under wrongDeleteEcho.
            AnswerHeader(0, 0, faults_.wrongDeleteEcho ? static_cast<std::uint16_t>(low + 1) : low, 0);
            return;
        }
        default:
            AnswerHeader(-1, 0xFF, 0, 0);
            return;
    }
}

void InstrumentSim::HandleDataFrame(std::span<const std::uint8_t> frame) {
    // Bytes 6 up to the last two are the payload; they are recorded even when writes are refused,
    // and the acknowledgement echoes the frame's word at 3.
    dataFrames_.emplace_back(frame.begin() + 6, frame.end() - 2);
    if (faults_.refuseWrites) {
        return;
    }
    writeData_.insert(writeData_.end(), frame.begin() + 6, frame.end() - 2);
    AnswerHeader(0, 0, link::Word(frame, 3), 0);
}

}  // namespace velmar::sim
