/*
 * Opens, creates and edits measurement files in two layouts, 3.00 and 3.01, and writes only 3.01.
 * Opening reads the leading fixed blocks in one read and refuses a file whose signature, size or
 * channel count does not fit before it caches anything. Creation writes a whole image through a
 * PendingNewFile, which is published under a free measurement name. Reads and writes share one
 * reference-counted handle, either read-only or read-write. Each fixed block is cached with a
 * loaded_ flag and read on first use. Each setter writes first and keeps the cache in step with
 * the file when a write fails. Every failure throws EFailOpenFile through Fail.
 */
#include "archive/files/ZamerFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "archive/TextIds.hpp"
#include "archive/files/ZamerFileParts.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/codec/Codepage.hpp"
#include "common/codec/RecordMoment.hpp"
#include "common/io/FileError.hpp"
#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;
using namespace layout;
using namespace zamer;

// Doubles of harmonics are stored as the host holds them.
static_assert(std::endian::native == std::endian::little, "measurement files are little-endian");

namespace {

// The header names the file by its absolute path when that can be resolved, and by the path as
// given otherwise.
ZamerHeader NewHeader(const fs::path& path, const common::CivilTime& moment) {
    ZamerHeader header;
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    header.SetText((ec ? path : full).string());
    common::SetRecordMoment(header, moment);
    return header;
}

}  // namespace

namespace zamer {

// A nonzero error is an errno value shown as the reason; zero means a short read.
void Fail(Failure failure, const fs::path& path, int error) {
    const std::string file = path.string();
    // A read that came back short has no errno: the file ended before what it claims to hold.
    const std::string reason =
        error != 0 ? common::ErrnoText(error) : common::LoadText(common::text::kReasonFileEndsEarly);
    std::string message;
    switch (failure) {
        case kNoFile:
            message = common::FormatText(text::kZamerNoFile, {file});
            break;
        case kWrongVersion:
            message = common::FormatText(text::kZamerWrongVersion, {file});
            break;
        case kDamaged:
            message = common::FormatText(text::kZamerDamaged, {file});
            break;
        case kCantCreate:
            // A creation refused without an errno, such as a channel count out of range, gets the
            // message without a reason.
            message = error != 0 ? common::FormatText(text::kZamerCantCreate, {file, reason})
                                 : common::FormatText(text::kZamerCantCreateBare, {file});
            break;
        case kCantOpen:
            message = common::FormatText(text::kZamerCantOpen, {file, reason});
            break;
        case kReadOnly:
            message = common::FormatText(text::kZamerReadOnly, {file});
            break;
        case kCantRead:
            message = common::FormatText(text::kZamerCantRead, {file, reason});
            break;
        case kCantWrite:
            // pwrite that stores nothing without an error is a full disk in all but name.
            message = common::FormatText(text::kZamerCantWrite,
                                         {file, error != 0 ? reason : common::ErrnoText(ENOSPC)});
            break;
        case kNotRead:
            message = common::FormatText(text::kZamerNotRead, {file});
            break;
        case kTooLarge:
            message = common::FormatText(text::kZamerTooLarge, {file});
            break;
        case kNoFreeName:
            message = common::FormatText(text::kZamerNoFreeName, {file});
            break;
    }
    throw EFailOpenFile(message);
}

// The result refers either to the pending file's target or to `path`, so it must not outlive them.
const fs::path& ShownPath(const common::PendingNewFile* pending, const fs::path& path) {
    // A file still being built lives under a hidden name the user never chose; messages name its target.
    return pending != nullptr ? pending->Target() : path;
}

}  // namespace zamer

// ---- names of new files ----

std::string MeasurementFileStem(char letter, int year, int month, int day) {
    // Letter 'A' on 2024-03-07 gives "A3240307"; in 1999 it would be "A2990307". Adding 100 before
    // the second % keeps the two digits non-negative for negative years.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%c%02d%02d%02d", letter, year >= 2000 ? '3' : '2',
                  ((year % 100) + 100) % 100, month, day);
    return buffer;
}

std::string MeasurementFileName(char letter, int year, int month, int day, int sequence) {
    char buffer[24];
    // At least three digits: sequence 7 gives ".007", 1234 gives ".1234".
    std::snprintf(buffer, sizeof buffer, ".%03d", sequence);
    return MeasurementFileStem(letter, year, month, day) + buffer;
}

fs::path FindFreeMeasurementName(const fs::path& dir, char letter, const common::CivilTime& date) {
    // One listing, compared in upper case: a name differing only in case is taken too.
    std::unordered_set<std::string> taken;
    std::error_code ec;
    // A directory that cannot be listed leaves `taken` empty, and the listing stops at the first
    // error.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        taken.insert(common::UpperCase(it->path().filename().string()));
    }
    constexpr int kLastSequence = 999999;
    for (int sequence = 1; sequence <= kLastSequence; ++sequence) {
        std::string name = MeasurementFileName(letter, date.year, date.month, date.day, sequence);
        if (taken.count(common::UpperCase(name)) == 0) {
            return dir / name;
        }
    }
    // Fail always throws, so nothing is returned after the loop.
    Fail(kNoFreeName, dir);
}

// ---- the file ----

TZamerFile::TZamerFile(TZamerFile&& other) noexcept {
    *this = std::move(other);
}

// The own handle is closed first. The moved-from object is left with no handle and zero counts, so
// its destructor cannot close the handle this object now owns.
TZamerFile& TZamerFile::operator=(TZamerFile&& other) noexcept {
    if (this != &other) {
        Reset();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        openCount_ = std::exchange(other.openCount_, 0);
        writable_ = std::exchange(other.writable_, false);
        holdCount_ = std::exchange(other.holdCount_, 0);
        readOnly_ = other.readOnly_;
        version_ = other.version_;
        signature_ = other.signature_;
        loaded_ = std::exchange(other.loaded_, {});
        header_ = other.header_;
        params_ = other.params_;
        techParams_ = other.techParams_;
        description_ = other.description_;
        directory_ = other.directory_;
        cachedChannel_ = other.cachedChannel_;
        cachedChannelNumber_ = std::exchange(other.cachedChannelNumber_, -1);
        pending_ = std::move(other.pending_);
        letter_ = other.letter_;
    }
    return *this;
}

TZamerFile::~TZamerFile() {
    Reset();
}

// Only the handle and the counts are reset; cached blocks stay.
void TZamerFile::Reset() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    openCount_ = 0;
    holdCount_ = 0;
    writable_ = false;
}

TZamerFile TZamerFile::OpenFile(fs::path path) {
    return OpenFileIn(AT_FDCWD, std::move(path));
}

// With a directory handle, only the last path component is opened relative to it; path_ keeps the
// whole path for messages.
TZamerFile TZamerFile::OpenFileIn(int directoryFd, fs::path path) {
    TZamerFile file;
    file.path_ = std::move(path);
    const std::string& whole = file.path_.native();
    const char* name = whole.c_str();
    if (directoryFd != AT_FDCWD) {
        const std::size_t slash = whole.rfind('/');
        name += slash == std::string::npos ? 0 : slash + 1;
    }
    // A FIFO or a device under a measurement's name is turned away without stalling the listing of a
    // machine.
    common::RegularFile opened = common::RegularFile::OpenAt(directoryFd, name);
    switch (opened.Status()) {
        case common::FileReadStatus::kRead:
            break;
        case common::FileReadStatus::kMissing:
        case common::FileReadStatus::kNotRegular:
            // Fail throws, so neither case falls through: a missing or non-regular file is
            // kNoFile, and any other status is kCantOpen with its error.
            Fail(kNoFile, file.path_);
        default:
            Fail(kCantOpen, file.path_, opened.Error().value());
    }
    file.readOnly_ = !opened.OwnerWritable();
    const std::uint64_t size = opened.Size();
    // From here on the object owns the handle and closes it on every way out.
    file.fd_ = opened.Release();

    std::array<std::uint8_t, kLeadingBytes> buffer;
    const std::int64_t got =
        common::ReadUpTo(file.fd_, 0, std::span(buffer).first(std::min<std::uint64_t>(size, kLeadingBytes)));
    if (got < 0) {
        Fail(kCantRead, file.path_, errno);
    }
    const auto bytes = std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(got));
    ZamerSignature signature{};
    // Too few bytes even for a signature count as a wrong version, not as damage.
    if (bytes.size() < signature.size()) {
        Fail(kWrongVersion, file.path_);
    }
    std::copy_n(bytes.begin(), signature.size(), signature.begin());
    if (signature == kSignature301) {
        file.version_ = kVersion301;
    } else if (signature == kSignature300) {
        file.version_ = kVersion300;
    } else {
        Fail(kWrongVersion, file.path_);
    }

    // A file cut short or claiming more channels than it holds is refused here, before anything trusts its
    // offsets. A read that came back shorter than the size just seen means the file shrank meanwhile: it is
    // refused the same way, so a partial read never reaches the cache.
    const bool old = file.version_ == kVersion300;
    const std::uint64_t records = old ? kRecords300 : kRecords301;
    const std::uint64_t recordSize = old ? kRecordSize300 : TChannelRecord::kSize;
    if (size < records || bytes.size() < kLeadingBytes) {
        Fail(kDamaged, file.path_);
    }
    const auto& offsets = old ? kOffsets300 : kOffsets301;
    const auto& sizes = old ? kSizes300 : kSizes301;
    for (const Fixed block : {kSignatureBlock, kHeaderBlock, kParamsBlock, kTechBlock, kDescriptionBlock}) {
        file.DecodeFixed(block, bytes.subspan(offsets[block], sizes[block]));
    }
    // The bytes after the fixed area must hold channelCount whole records. With records of 100
    // bytes and 250 bytes left, 2 fit, so a count of 3 is refused.
    if ((size - records) / recordSize < file.description_.channelCount) {
        Fail(kDamaged, file.path_);
    }
    // Flags are set only after every check has passed. The directory block stays unloaded and is
    // read when first asked for.
    for (const Fixed block : {kSignatureBlock, kHeaderBlock, kParamsBlock, kTechBlock, kDescriptionBlock}) {
        file.loaded_[block] = true;
    }
    return file;
}

TZamerFile TZamerFile::NewFile(const fs::path& path, int channelCount, const common::CivilTime& moment,
                               common::PendingNewFile& pending) {
    // The channel count is stored as uint16.
    if (channelCount < 0 || channelCount > std::numeric_limits<std::uint16_t>::max()) {
        Fail(kCantCreate, path);
    }
    TZamerFile file;
    file.path_ = path;
    file.header_ = NewHeader(path, moment);
    file.description_.channelCount = static_cast<std::uint16_t>(channelCount);
    const std::vector<std::uint8_t> image = NewFileImage(file.header_, file.description_);
    try {
        pending.Write(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    } catch (const std::system_error& e) {
        Fail(kCantCreate, path, e.code().value());
    }
    file.version_ = kVersion301;
    file.signature_ = kSignature301;
    // Every block counts as loaded, the directory included, because the image was just written
    // from these values.
    file.loaded_.fill(true);
    return file;
}

TZamerFile TZamerFile::CreateFile(const fs::path& path, int channelCount,
                                  std::optional<common::CivilTime> moment) {
    try {
        common::PendingNewFile pending(path);
        // The file becomes visible under `path` only at Publish; readOnly_ is taken afterwards,
        // from the published file.
        TZamerFile file = NewFile(path, channelCount, moment.value_or(common::LocalNow()), pending);
        pending.Publish();
        file.readOnly_ = common::IsReadOnly(path);
        return file;
    } catch (const std::system_error& e) {
        Fail(kCantCreate, path, e.code().value());
    }
}

TZamerFile TZamerFile::BuildNewMeasurement(const fs::path& dir, int channelCount,
                                           std::optional<common::CivilTime> moment, char letter) {
    const common::CivilTime when = moment.value_or(common::LocalNow());
    const fs::path target = FindFreeMeasurementName(dir, letter, when);
    try {
        auto pending = std::make_unique<common::PendingNewFile>(target);
        TZamerFile file = NewFile(target, channelCount, when, *pending);
        // Until Publish, the object works on the hidden file. The letter is kept, so that Publish
        // can choose another name in the same series.
        file.path_ = pending->HiddenPath();
        file.pending_ = std::move(pending);
        file.letter_ = letter;
        file.readOnly_ = common::IsReadOnly(file.path_);
        return file;
    } catch (const std::system_error& e) {
        Fail(kCantCreate, target, e.code().value());
    }
}

void TZamerFile::Publish() {
    if (!pending_) {
        return;
    }
    fs::path target = pending_->Target();
    // Someone else may take the name before the file gets it; then it takes the next free one, and the
    // header, which names the file, follows unless the caller gave it a text of its own.
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool published = false;
        try {
            published = pending_->TryPublish(target);
        } catch (const std::system_error& e) {
            // The pending file is dropped before Fail throws.
            pending_.reset();
            Fail(kCantCreate, target, e.code().value());
        }
        if (published) {
            path_ = target;
            pending_.reset();
            return;
        }
        const ZamerHeader header = GetHeader();
        const fs::path next =
            FindFreeMeasurementName(target.parent_path(), letter_, common::RecordMomentOf(header));
        // The text is renamed only while it still equals what NewHeader writes for the old target;
        // a text set by the caller stays.
        if (header.text == NewHeader(target, common::RecordMomentOf(header)).text) {
            ZamerHeader renamed = header;
            renamed.text = NewHeader(next, common::RecordMomentOf(header)).text;
            SetHeader(renamed);
        }
        target = next;
    }
    Fail(kCantCreate, target);
}

TZamerFile TZamerFile::CreateNewMeasurement(const fs::path& dir, int channelCount,
                                            std::optional<common::CivilTime> moment, char letter) {
    const common::CivilTime when = moment.value_or(common::LocalNow());
    // Someone else may take the free name between the look and the creation; then the next one is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Each attempt lists the directory again, so a name taken meanwhile is skipped.
        const fs::path path = FindFreeMeasurementName(dir, letter, when);
        try {
            return CreateFile(path, channelCount, when);
        } catch (const EFailOpenFile&) {
            std::error_code ec;
            // When the failed path does not exist, the failure was no clash of names and is thrown
            // on; otherwise the next free name is tried.
            if (!fs::exists(fs::symlink_status(path, ec))) {
                throw;
            }
        }
    }
    Fail(kNoFreeName, dir);
}

// ---- handle ----

void TZamerFile::OpenRead() {
    // openCount_ counts matching CloseFile calls; only the first open acquires a handle.
    if (openCount_ == 0) {
        // A handle left by OpenFile is taken over as it is.
        if (fd_ < 0) {
            fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) {
                Fail(kCantOpen, ShownPath(pending_.get(), path_), errno);
            }
        }
        // Later read opens share whatever handle is already open.
        writable_ = false;
    }
    ++openCount_;
}

void TZamerFile::OpenWrite() {
    // An old-version file throws EAbort before anything is opened.
    RefuseOldVersion();
    // A read-only handle is replaced by a read-write one under the same count, so earlier readers
    // keep working on the new handle.
    if (!writable_) {
        // Root may write whatever the bits say; the attribute is honoured all the same.
        readOnly_ = common::IsReadOnly(path_);
        if (readOnly_) {
            Fail(kReadOnly, ShownPath(pending_.get(), path_));
        }
        const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            Fail(kCantOpen, ShownPath(pending_.get(), path_), errno);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
        writable_ = true;
    }
    ++openCount_;
}

void TZamerFile::CloseFile() {
    if (openCount_ == 0) {
        return;
    }
    // The handle closes only when the last open is matched.
    if (--openCount_ == 0) {
        ::close(fd_);
        fd_ = -1;
        writable_ = false;
    }
}

// Only the first Hold opens; the handle stays until the matching last Release.
void TZamerFile::Hold() {
    if (holdCount_ == 0) {
        OpenRead();
    }
    ++holdCount_;
}

void TZamerFile::Release() {
    if (holdCount_ == 0) {
        return;
    }
    if (--holdCount_ == 0) {
        CloseFile();
    }
}

void TZamerFile::RefuseOldVersion() const {
    if (version_ == kVersion300) {
        throw EAbort();
    }
}

bool TZamerFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) {
    ReadScope scope(*this);
    // An error or a file that ends early both fail; the latter leaves errno at 0 for the message.
    errno = 0;
    // True only when every byte was read. errno at 0 after a short read makes Fail use the "ends
    // early" text.
    return common::ReadUpTo(fd_, offset, bytes) == static_cast<std::int64_t>(bytes.size());
}

void TZamerFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    WriteScope scope(*this);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        // An interrupted write is retried; zero bytes written or any other error fails.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail(kCantWrite, ShownPath(pending_.get(), path_), errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

std::uint64_t TZamerFile::FileSize() {
    ReadScope scope(*this);
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        Fail(kCantRead, ShownPath(pending_.get(), path_), errno);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

bool TZamerFile::AreaInFile(std::uint64_t offset, std::uint64_t length) {
    const std::uint64_t size = FileSize();
    // Written so as not to overflow: size 1000, offset 900 and length 200 give 200 > 100, so the
    // area is refused.
    return offset <= size && length <= size - offset;
}

std::uint64_t TZamerFile::DataAreaStart() {
    // The data area begins after the fixed area and the channel records.
    return kRecords301 + TChannelRecord::kSize * static_cast<std::uint64_t>(ChannelCount());
}

std::optional<std::uint64_t> TZamerFile::ChooseArea(std::uint64_t oldOffset, std::uint64_t oldLength,
                                                    std::uint64_t newLength, std::uint64_t limit) {
    // The old area is reused only when it really is a data area of this file; an entry pointing into the
    // fixed blocks or the channel records must not let new data overwrite them.
    if (oldLength >= newLength && oldOffset >= DataAreaStart() && AreaInFile(oldOffset, oldLength)) {
        return oldOffset;
    }
    const std::uint64_t end = FileSize();
    // `end > limit - newLength` avoids the overflow of end + newLength: limit 1000, end 950 and
    // length 100 give 950 > 900, so there is no area.
    if (newLength > limit || end > limit - newLength) {
        return std::nullopt;
    }
    return end;
}

// ---- fixed blocks ----

void TZamerFile::LoadFixed(Fixed block) {
    // A cached block is never read again.
    if (loaded_[block]) {
        return;
    }
    const bool old = version_ == kVersion300;
    std::array<std::uint8_t, kLargestFixed> buffer;
    // The buffer fits the largest block; the view takes this block's size in the file's version.
    const auto bytes = std::span(buffer).first(old ? kSizes300[block] : kSizes301[block]);
    if (!ReadAt(old ? kOffsets300[block] : kOffsets301[block], bytes)) {
        Fail(kCantRead, ShownPath(pending_.get(), path_), errno);
    }
    DecodeFixed(block, bytes);
    loaded_[block] = true;
}

// Both layouts are decoded; the directory has only the one layout.
void TZamerFile::DecodeFixed(Fixed block, std::span<const std::uint8_t> bytes) {
    const bool old = version_ == kVersion300;
    switch (block) {
        case kSignatureBlock:
            std::copy_n(bytes.begin(), signature_.size(), signature_.begin());
            break;
        case kHeaderBlock:
            header_ =
                old ? layout300::DecodeHeader(bytes) : ZamerHeader::Decode(bytes.first<ZamerHeader::kSize>());
            break;
        case kParamsBlock:
            params_ =
                old ? layout300::DecodeParams(bytes)
                    : common::MeasurementParams::Decode(bytes.first<common::MeasurementParams::kSize>());
            break;
        case kTechBlock:
            techParams_ = old ? layout300::DecodeTechParams(bytes) : DecodeTechParams(bytes);
            break;
        case kDescriptionBlock:
            description_ = old ? layout300::DecodeDescription(bytes)
                               : ZamerDescription::Decode(bytes.first<ZamerDescription::kSize>());
            break;
        case kDirectoryBlock:
            directory_ = DecodeDirectory(bytes);
            break;
    }
}

void TZamerFile::EncodeFixed(Fixed block, std::vector<std::uint8_t>& out) const {
    // Always the 3.01 layout, zero-filled to the block's size.
    out.assign(kSizes301[block], 0);
    switch (block) {
        case kSignatureBlock:
            std::copy(signature_.begin(), signature_.end(), out.begin());
            break;
        case kHeaderBlock:
            header_.Encode(std::span<std::uint8_t, ZamerHeader::kSize>(out));
            break;
        case kParamsBlock:
            params_.Encode(std::span<std::uint8_t, common::MeasurementParams::kSize>(out));
            break;
        case kTechBlock:
            EncodeTechParams(techParams_, out);
            break;
        case kDescriptionBlock:
            description_.Encode(std::span<std::uint8_t, ZamerDescription::kSize>(out));
            break;
        case kDirectoryBlock:
            EncodeDirectory(directory_, out);
            break;
    }
}

void TZamerFile::WriteFixedBytes(Fixed block, std::span<const std::uint8_t> bytes) {
    RefuseOldVersion();
    WriteScope scope(*this);
    if (FileSize() < kOffsets301[block]) {
        // A file cut short before this block gets the blocks before it first, but only ones that were read
        // in full: an unread block is never written as zeros.
        std::vector<std::uint8_t> earlier;
        // Blocks before this one in enum order are written at their 3.01 offsets.
        for (int b = 0; b < block; ++b) {
            if (!loaded_[b]) {
                Fail(kNotRead, ShownPath(pending_.get(), path_));
            }
            EncodeFixed(static_cast<Fixed>(b), earlier);
            WriteAt(kOffsets301[b], earlier);
        }
    }
    WriteAt(kOffsets301[block], bytes);
}

void TZamerFile::WriteFixed(Fixed block) {
    RefuseOldVersion();
    // An unread block would be written from default values, so it is refused.
    if (!loaded_[block]) {
        Fail(kNotRead, ShownPath(pending_.get(), path_));
    }
    std::vector<std::uint8_t> bytes;
    EncodeFixed(block, bytes);
    WriteFixedBytes(block, bytes);
}

void TZamerFile::WriteSignature() {
    WriteFixed(kSignatureBlock);
}
void TZamerFile::WriteHeader() {
    WriteFixed(kHeaderBlock);
}
void TZamerFile::WriteParams() {
    WriteFixed(kParamsBlock);
}
void TZamerFile::WriteTechParams() {
    WriteFixed(kTechBlock);
}
void TZamerFile::WriteDescription() {
    WriteFixed(kDescriptionBlock);
}
void TZamerFile::WriteDirectory() {
    WriteFixed(kDirectoryBlock);
}

ZamerHeader TZamerFile::GetHeader() {
    LoadFixed(kHeaderBlock);
    return header_;
}

void TZamerFile::SetHeader(const ZamerHeader& header) {
    RefuseOldVersion();
    // The block is written from the argument first, and the cache changes only after the write
    // succeeds.
    std::array<std::uint8_t, ZamerHeader::kSize> bytes{};
    header.Encode(bytes);
    WriteFixedBytes(kHeaderBlock, bytes);
    header_ = header;
    loaded_[kHeaderBlock] = true;
}

common::MeasurementParams TZamerFile::GetParams() {
    LoadFixed(kParamsBlock);
    return params_;
}

void TZamerFile::SetParams(const common::MeasurementParams& params) {
    RefuseOldVersion();
    std::array<std::uint8_t, common::MeasurementParams::kSize> bytes{};
    params.Encode(bytes);
    WriteFixedBytes(kParamsBlock, bytes);
    params_ = params;
    loaded_[kParamsBlock] = true;
}

ZamerDescription TZamerFile::GetDescription() {
    LoadFixed(kDescriptionBlock);
    return description_;
}

void TZamerFile::SetDescription(const ZamerDescription& description) {
    RefuseOldVersion();
    std::array<std::uint8_t, ZamerDescription::kSize> bytes{};
    description.Encode(bytes);
    WriteFixedBytes(kDescriptionBlock, bytes);
    description_ = description;
    loaded_[kDescriptionBlock] = true;
    // The cached channel is invalidated after the description changes.
    cachedChannelNumber_ = -1;
}

ZamerTechParams TZamerFile::GetTechParams() {
    LoadFixed(kTechBlock);
    return techParams_;
}

ZamerDirectory TZamerFile::GetDirectory() {
    LoadFixed(kDirectoryBlock);
    return directory_;
}

std::optional<double> TZamerFile::GetTechParam(int id) {
    if (!ValidId(id)) {
        return std::nullopt;
    }
    LoadFixed(kTechBlock);
    // The first entry with the identifier wins.
    for (const auto& e : techParams_) {
        if (e.id == id) {
            return e.value;
        }
    }
    return std::nullopt;
}

void TZamerFile::SetTechParams(const ZamerTechParams& table) {
    RefuseOldVersion();
    // Loaded first, so that a file whose table cannot be read is not given one made up here.
    LoadFixed(kTechBlock);
    // On failure the cache gets the old table back, so it matches the file.
    const ZamerTechParams previous = techParams_;
    techParams_ = table;
    try {
        WriteFixed(kTechBlock);
    } catch (...) {
        techParams_ = previous;
        throw;
    }
}

void TZamerFile::SetTechParamsAndDescription(const ZamerTechParams& table,
                                             const ZamerDescription& description) {
    RefuseOldVersion();
    // Both loaded first, for the same reason as in SetTechParams.
    LoadFixed(kTechBlock);
    LoadFixed(kDescriptionBlock);
    // The two blocks lie next to each other, so one write covers both: either both change or neither.
    static_assert(kOffsets301[kTechBlock] + kSizes301[kTechBlock] == kOffsets301[kDescriptionBlock]);
    const ZamerTechParams previousTable = techParams_;
    const ZamerDescription previousDescription = description_;
    techParams_ = table;
    description_ = description;
    try {
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> second;
        EncodeFixed(kTechBlock, bytes);
        EncodeFixed(kDescriptionBlock, second);
        // The joined bytes go to the table's offset and run on over the description.
        bytes.insert(bytes.end(), second.begin(), second.end());
        WriteFixedBytes(kTechBlock, bytes);
    } catch (...) {
        techParams_ = previousTable;
        description_ = previousDescription;
        throw;
    }
    // As in SetDescription, the cached channel is invalidated.
    cachedChannelNumber_ = -1;
}

bool TZamerFile::SetTechParam(int id, double value) {
    RefuseOldVersion();
    if (!ValidId(id)) {
        return false;
    }
    LoadFixed(kTechBlock);
    // Same choice as in WriteTechParamEdits: the existing entry, otherwise the first free one.
    auto it = std::find_if(techParams_.begin(), techParams_.end(), [&](const auto& e) { return e.id == id; });
    if (it == techParams_.end()) {
        it = std::find_if(techParams_.begin(), techParams_.end(), [](const auto& e) { return e.id == 0; });
    }
    if (it == techParams_.end()) {
        return false;  // full: the caller must tell the user
    }
    const ZamerTechParam previous = *it;
    *it = {static_cast<std::int16_t>(id), value};
    try {
        WriteFixed(kTechBlock);
    } catch (...) {
        *it = previous;
        throw;
    }
    return true;
}

}  // namespace velmar::archive
