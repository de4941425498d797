#pragma once
// The measurement file: one measurement of a machine (its channels and the conditions they were recorded
// under) in one binary file of the machine's directory. TZamerFile is its only reader and writer.
//
// Two layouts exist. Version 301 is read and written. Version 300 is an older layout that is read and turned
// into the version 301 records in memory; every attempt to change such a file raises EAbort and leaves it as
// it was.
//
// Every length and offset found in a file is checked against the file's size and against the caller's
// buffer before it is used. A fixed block is cached only after it was read in full, and a block that was
// never read successfully is never written back, so a failed read cannot turn into zeros on disk. New data
// goes to the disk before the record or the directory entry that points to it.
//
// The records and their layout are in ZamerRecords.hpp, the coding of the values in SampleCoding.hpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/files/SampleCoding.hpp"
#include "archive/files/ZamerRecords.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/MeasurementParams.hpp"
#include "common/codec/DayCount.hpp"

namespace velmar::common {
class PendingNewFile;
}

namespace velmar::archive {

// "M3240115": the letter, "3" from the year 2000 on and "2" before, then yymmdd.
std::string MeasurementFileStem(char letter, int year, int month, int day);
// The stem, a point and the sequence number: three digits 001..999, then 1000, 1001, ... unpadded.
std::string MeasurementFileName(char letter, int year, int month, int day, int sequence);
// The first name of that date not taken in `dir` by any entry in any letter case.
std::filesystem::path FindFreeMeasurementName(const std::filesystem::path& dir, char letter,
                                              const common::CivilTime& date);

class TZamerFile {
  public:
    static constexpr int kVersion300 = 300;
    static constexpr int kVersion301 = 301;
    // The scale chosen by the writer codes the largest value as this many steps.
    static constexpr double kAutoScaleSteps = archive::kAutoScaleSteps;
    // Stored integers saturate here.
    static constexpr int kMaxSteps = kMaxSampleSteps;

    // Opens an existing file: checks the signature and that the fixed blocks and every channel record are
    // there. Raises EFailOpenFile (no such file, an unknown version, a damaged file, a failed opening or
    // reading), its message naming the file and the reason for the user.
    //
    // The signature, header, parameters, technological parameters and description are read here, in one
    // read, and served from the cache afterwards; the block directory is read when first needed. The
    // handle used for that read stays open for the first Hold or operation that follows, which takes it
    // over instead of opening the file again; the object closes it when it goes without one.
    // The path is taken by value so that a caller done with its own can move it in rather than copy it.
    static TZamerFile OpenFile(std::filesystem::path path);
    // As OpenFile, for a `path` that names an entry of the directory the caller holds open as `directoryFd`:
    // the file is opened by its name in there, which spares the walk along the whole path for every file
    // of a machine holding thousands. AT_FDCWD opens `path` as it stands.
    static TZamerFile OpenFileIn(int directoryFd, std::filesystem::path path);

    // Creates a new version 301 file with `channelCount` empty channel records, the header's text the path
    // and its date `moment` (now when not given). Never replaces anything: an existing file of that name
    // raises EFailOpenFile and stays as it was. The file appears under its name only
    // when complete.
    static TZamerFile CreateFile(const std::filesystem::path& path, int channelCount,
                                 std::optional<common::CivilTime> moment = std::nullopt);

    // Creates a new measurement file in `dir` under the first free name of the moment's date (letter "M"
    // unless told otherwise); a name taken meanwhile by someone else moves on to the next number.
    static TZamerFile CreateNewMeasurement(const std::filesystem::path& dir, int channelCount,
                                           std::optional<common::CivilTime> moment = std::nullopt,
                                           char letter = 'M');

    // Builds a new measurement file for `dir` under a hidden name that no listing of the directory shows,
    // named for the first free name of the moment's date. The file is read and written as any other; it
    // appears in the directory only by Publish, and goes again when the object goes unpublished. Raises
    // EFailOpenFile.
    static TZamerFile BuildNewMeasurement(const std::filesystem::path& dir, int channelCount,
                                          std::optional<common::CivilTime> moment = std::nullopt,
                                          char letter = 'M');
    // Gives a file made by BuildNewMeasurement its name, never replacing anything: a name taken meanwhile
    // moves on to the next free one, the header's text following it. Path() is the published name
    // afterwards. Raises EFailOpenFile when it cannot, and the hidden file is gone.
    void Publish();
    bool IsPending() const { return pending_ != nullptr; }

    TZamerFile(TZamerFile&& other) noexcept;
    TZamerFile& operator=(TZamerFile&& other) noexcept;
    TZamerFile(const TZamerFile&) = delete;
    TZamerFile& operator=(const TZamerFile&) = delete;
    // Releases every hold and closes the handle.
    ~TZamerFile();

    const std::filesystem::path& Path() const { return path_; }
    // Hands the path on to a reader that is done with the file, which is left without one.
    std::filesystem::path TakePath() && { return std::move(path_); }
    int Version() const { return version_; }
    ZamerSignature GetSignature() const { return signature_; }
    // The read-only attribute (the owner-write bit), as seen at opening or at the last attempt to write.
    bool IsReadOnly() const { return readOnly_; }

    // Nested opening of the handle; each operation opens and closes it itself unless it is held open.
    // OpenWrite refuses a read-only file (EFailOpenFile) and a
    // version 300 file (EAbort).
    void OpenRead();
    void OpenWrite();
    void CloseFile();
    bool IsOpen() const { return openCount_ > 0; }

    // Keeps the file open across several operations.
    void Hold();
    void Release();
    bool IsHeld() const { return holdCount_ > 0; }

    // Write the cached block. Refused (EFailOpenFile) when the block was never read successfully or set.
    void WriteSignature();
    void WriteHeader();
    void WriteParams();
    void WriteTechParams();
    void WriteDescription();
    void WriteDirectory();

    // The fixed blocks, read once and then served from the cache. A block that cannot be read raises
    // EFailOpenFile and stays unread. The setters write the block and then cache it.
    ZamerHeader GetHeader();
    void SetHeader(const ZamerHeader& header);
    common::MeasurementParams GetParams();
    void SetParams(const common::MeasurementParams& params);
    ZamerDescription GetDescription();
    void SetDescription(const ZamerDescription& description);
    ZamerTechParams GetTechParams();
    ZamerDirectory GetDirectory();

    // The value of the first entry with that identifier.
    std::optional<double> GetTechParam(int id);
    // Updates the entry with that identifier or takes the first free one. False when the table is full (or
    // the identifier is not a valid one): nothing was stored.
    bool SetTechParam(int id, double value);
    // Replaces the whole table in one write (entries that should go get identifier 0).
    void SetTechParams(const ZamerTechParams& table);
    // Replaces the table and the description in one write: should it fail, the file and the object keep
    // both as they were.
    void SetTechParamsAndDescription(const ZamerTechParams& table, const ZamerDescription& description);

    // Reads the block into `buffer`: the number of bytes read, or -1 when there is no such block, when it
    // does not lie within the file, when it does not fit the buffer, or when the read fails.
    std::int64_t ReadBlock(int id, std::span<std::uint8_t> buffer);
    std::optional<std::vector<std::uint8_t>> ReadBlock(int id);
    // Rewrites the block in place when its old area is large enough, else appends it at the end of the
    // file. False when nothing was stored: no data, an invalid identifier or no free directory entry.
    bool WriteBlock(int id, std::span<const std::uint8_t> data);
    // -1 when there is no such block.
    std::int64_t BlockLength(int id);

    // The same on the ten block entries of channel k; writing also writes the channel record (and so marks
    // it in use). Channels outside 1..ChannelCount() have no blocks.
    std::int64_t ReadChannelBlock(int k, int id, std::span<std::uint8_t> buffer);
    std::optional<std::vector<std::uint8_t>> ReadChannelBlock(int k, int id);
    bool WriteChannelBlock(int k, int id, std::span<const std::uint8_t> data);
    std::int64_t ChannelBlockLength(int k, int id);

    // Channel k of 1..ChannelCount(); outside that range a record not in use. A record that cannot be read
    // raises EFailOpenFile.
    TChannelRecord GetChannel(int k);
    // Writes the record marked in use with packing 0. False (nothing written) for k outside the range.
    bool SetChannel(int k, const TChannelRecord& record);
    int ChannelCount();

    // Bytes a buffer needs for the channel's values as doubles; -1 when the channel is not in use or its
    // data do not lie within the file.
    std::int64_t ChannelDataSize(int k);
    // Reads the channel's values as doubles into `out` (at most out.size() of them, at most what is stored):
    // harmonics as stored; pairs as amplitude × scale and phase in degrees; other values × scale. Returns the
    // number of doubles filled, or -1 when the channel is not in use, has no data, is packed, points outside
    // the file, holds numbers that cannot be data (IsPlausibleChannel, a harmonic that is no plausible
    // number), or the read fails.
    std::int64_t ReadChannelData(int k, std::span<double> out);
    std::optional<std::vector<double>> ReadChannelData(int k);

    // Stores the channel's values (for pairs: amplitude, phase, amplitude, phase, ...), reusing the old data
    // area when it is large enough and appending otherwise, then writes the channel record with the new
    // offset, length and scale. A scale of 0 in the record is replaced by |peak| / 15000 (with a peak of 0,
    // the largest |value| / 15000; 1.0 when that is 0 too); should the values not fit the integers at that
    // scale, by their largest |value| / 15000. Values beyond ±32767 steps of a scale the caller chose are
    // stored as ±32767 and counted in *clipped, as are values that are not numbers (stored as 0). Returns the
    // bytes stored, or -1 when the channel is not in use or there is nothing to store.
    std::int64_t WriteChannelData(int k, std::span<const double> values, std::size_t* clipped = nullptr);

    // The stored bytes as they are; empty when the channel is not in use or its data lie outside the file.
    std::optional<std::vector<std::uint8_t>> ReadChannelRaw(int k);
    // Stores int16 samples of a signal channel (kind 2) as they are; the scale stays. Bytes stored or -1.
    std::int64_t WriteChannelRaw(int k, std::span<const std::int16_t> samples);

    bool MatchesRequirements(const common::MeasurementParams& required);

  private:
    using Fixed = layout::Fixed;
    static constexpr int kFixedCount = layout::kFixedCount;

    TZamerFile() = default;
    void Reset() noexcept;
    // A new version 301 file's object, its image written to `pending`.
    static TZamerFile NewFile(const std::filesystem::path& path, int channelCount,
                              const common::CivilTime& moment, common::PendingNewFile& pending);

    void LoadFixed(Fixed block);
    // `bytes` holds exactly the block in the layout of the file's version.
    void DecodeFixed(Fixed block, std::span<const std::uint8_t> bytes);
    void EncodeFixed(Fixed block, std::vector<std::uint8_t>& out) const;
    void WriteFixedBytes(Fixed block, std::span<const std::uint8_t> bytes);
    void WriteFixed(Fixed block);
    void RefuseOldVersion() const;

    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    std::uint64_t FileSize();
    std::uint64_t DataAreaStart();
    bool AreaInFile(std::uint64_t offset, std::uint64_t length);
    std::optional<std::uint64_t> ChooseArea(std::uint64_t oldOffset, std::uint64_t oldLength,
                                            std::uint64_t newLength, std::uint64_t limit);

    std::int64_t ReadEntry(const ZamerBlockEntry* entry, std::span<std::uint8_t> buffer);
    std::optional<std::vector<std::uint8_t>> ReadEntry(const ZamerBlockEntry* entry);
    // Stores the data of block `id` and points its entry (or the first free one) at them; false when no
    // entry is free.
    bool PlaceBlock(std::span<ZamerBlockEntry> entries, int id, std::span<const std::uint8_t> data);
    const ZamerBlockEntry* FindChannelBlock(int k, int id, TChannelRecord& record);
    // Places `length` bytes of channel data (the old area when large enough, else the end of the file), lets
    // `writeData` write them there and adjust the record, then writes the record pointing at them.
    std::int64_t StoreChannelBytes(
        int k, TChannelRecord record, std::uint64_t length,
        const std::function<void(std::uint64_t offset, TChannelRecord& record)>& writeData);

    std::filesystem::path path_;
    // Open while openCount_ > 0; with openCount_ == 0 it is either -1 or the read-only handle OpenFile left
    // for the next opening to take over.
    int fd_ = -1;
    int openCount_ = 0;
    bool writable_ = false;
    int holdCount_ = 0;
    bool readOnly_ = false;
    int version_ = kVersion301;
    ZamerSignature signature_{};

    std::array<bool, kFixedCount> loaded_{};
    ZamerHeader header_;
    common::MeasurementParams params_;
    ZamerTechParams techParams_{};
    ZamerDescription description_;
    ZamerDirectory directory_{};

    TChannelRecord cachedChannel_;
    int cachedChannelNumber_ = -1;

    // Set while a file made by BuildNewMeasurement waits for Publish.
    std::unique_ptr<common::PendingNewFile> pending_;
    char letter_ = 'M';
};

}  // namespace velmar::archive
