/*
 * Writes the entries of a PackPlan to a 7z file through libarchive, into a PendingNewFile that is
 * published under the target name only after the archive has closed. Compressed output reaches the
 * file through WriteToPending; its Sink keeps the file gateway's error message, which ArchiveError
 * then prefers. Failures in the loop are thrown as Failure and a refusal from the progress
 * callback as Cancelled; both are caught at the end and turned into a PackResult, while the
 * unique_ptr deleters free the archive and each entry on every path. Progress counts each byte of
 * file content plus one unit per entry.
 */
#include "archive/files/pack/ArchivePacker.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "archive/TextIds.hpp"
#include "common/StringTable.hpp"
#include "common/TextIds.hpp"
#include "common/io/FileError.hpp"
#include "common/io/FileGateway.hpp"

namespace velmar::archive {

namespace fs = std::filesystem;

namespace {

// 64 KiB per read from a source file and per write into the archive.
constexpr std::size_t kChunk = std::size_t{1} << 16;

struct Sink {
    common::PendingNewFile* file = nullptr;
    std::string error;
};

// libarchive's write callback: returns the full length on success, and -1 makes the library fail
// the call that was writing. The exception is caught here so it never unwinds through C code.
la_ssize_t WriteToPending(struct archive*, void* data, const void* buffer, size_t length) {
    auto* sink = static_cast<Sink*>(data);
    try {
        sink->file->Write(std::string_view(static_cast<const char*>(buffer), length));
        return static_cast<la_ssize_t>(length);
    } catch (const std::exception& error) {
        sink->error = error.what();
        return -1;
    }
}

struct ArchiveFree {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(struct archive_entry* e) const { archive_entry_free(e); }
};

class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Thrown by the progress report and caught separately, so cancelling gives kCancelled with no
// message.
class Cancelled {};

// The 7z writer turns entry names into UTF-16 through the character set of the current locale, and under
// the "C" locale every Cyrillic name would be lost. This thread reads UTF-8 while a pack is written; the
// process locale stays as it is.
class Utf8ThreadLocale {
  public:
    // When C.UTF-8 cannot be created, the thread locale is left as it was and the destructor does
    // nothing.
    Utf8ThreadLocale() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_ != static_cast<locale_t>(nullptr)) {
            previous_ = ::uselocale(utf8_);
        }
    }
    ~Utf8ThreadLocale() {
        if (utf8_ != static_cast<locale_t>(nullptr)) {
            ::uselocale(previous_);
            ::freelocale(utf8_);
        }
    }
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

  private:
    locale_t utf8_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

// What went wrong in the 7z writer: the file gateway's message when writing the pack failed, else ours.
// The library's own words are English and say little to the user.
std::string ArchiveError(struct archive* /*a*/, const Sink& sink) {
    // When the write callback failed, the library's own error only says that the callback failed,
    // so the stored message is the useful one.
    if (!sink.error.empty()) {
        return sink.error;
    }
    return common::LoadText(text::kPackWriterFailed);
}

}  // namespace

PackResult WritePack(const PackPlan& plan, const fs::path& target, const PackProgress& progress) {
    std::error_code ec;
    // symlink_status counts even a dangling symlink as existing. This early check is repeated by
    // TryPublish at the end, since a file may appear in between.
    if (fs::exists(fs::symlink_status(target, ec))) {
        return {PackStatus::kExists,
                common::FormatText(common::text::kNotReplacingExisting, {target.string()}), 0};
    }
    if (!target.has_filename()) {
        return {PackStatus::kFailed, common::FormatText(text::kPackNoFileName, {target.string()}), 0};
    }
    // Held in an optional so that a failure to create it becomes kFailed here rather than
    // escaping.
    std::optional<common::PendingNewFile> pending;
    try {
        pending.emplace(target);
    } catch (const std::system_error& error) {
        return {PackStatus::kFailed, error.what(), 0};
    }
    Sink sink{&*pending, {}};
    // Declared before the archive, so the archive is freed while the UTF-8 locale is still in
    // force.
    const Utf8ThreadLocale utf8;
    std::unique_ptr<struct archive, ArchiveFree> a(archive_write_new());
    // Two files of 100 and 50 bytes plus one directory give 150 + 3 = 153 units; an empty plan
    // reports 1.0.
    const std::uint64_t units = plan.totalBytes + plan.entries.size();
    std::uint64_t done = 0;
    const auto report = [&](const std::string& name) {
        if (progress &&
            !progress(units == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(units), name)) {
            throw Cancelled{};
        }
    };
    try {
        if (!a || archive_write_set_format_7zip(a.get()) != ARCHIVE_OK ||
            archive_write_set_options(a.get(), "7zip:compression=lzma2,7zip:compression-level=5") !=
                ARCHIVE_OK ||
            // No padding of the last block: a 7z file ends with its header, and tools warn about a tail.
            archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK ||
            archive_write_open2(a.get(), &sink, nullptr, WriteToPending, nullptr, nullptr) != ARCHIVE_OK) {
            throw Failure(ArchiveError(a.get(), sink));
        }
        std::vector<std::uint8_t> buffer(kChunk);
        for (const PackEntry& item : plan.entries) {
            report(item.name);
            std::unique_ptr<struct archive_entry, EntryFree> entry(archive_entry_new());
            archive_entry_set_pathname_utf8(entry.get(), item.name.c_str());
            struct stat st {};
            // When lstat fails, the entry keeps no modification time and packing goes on.
            if (::lstat(item.source.c_str(), &st) == 0) {
                archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
            }
            // A directory carries no data and counts as one unit.
            if (item.directory) {
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                archive_entry_set_perm(entry.get(), 0755);
                if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) {
                    throw Failure(item.name + ": " + ArchiveError(a.get(), sink));
                }
                ++done;
                continue;
            }
            common::RegularFile file = common::RegularFile::Open(item.source);
            if (!file.IsOpen()) {
                throw Failure(
                    file.Error()
                        ? common::FormatText(common::text::kCantOpenFile,
                                             {item.source.string(), common::ErrorCodeText(file.Error())})
                        : common::FormatText(common::text::kNotRegularFile, {item.source.string()}));
            }
            // The plan recorded each file's size; a different size now means the file changed
            // since planning, and the pack fails rather than store a mismatched entry.
            if (file.Size() != item.size) {
                throw Failure(common::FormatText(text::kPackFileChanged, {item.source.string()}));
            }
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.size));
            if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) {
                throw Failure(item.name + ": " + ArchiveError(a.get(), sink));
            }
            std::uint64_t offset = 0;
            while (offset < item.size) {
                const std::size_t want =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, item.size - offset));
                const std::int64_t got =
                    common::ReadUpTo(file.Descriptor(), offset, std::span<std::uint8_t>(buffer.data(), want));
                if (got < 0) {
                    throw Failure(
                        common::FileErrorText(common::text::kCantReadFile, item.source.string(), errno));
                }
                // Reads stop at the planned size, so end of file before it means the file shrank
                // while being packed.
                if (got == 0) {
                    throw Failure(common::FormatText(text::kPackFileChanged, {item.source.string()}));
                }
                // Anything short of the full count is a failure, including a failing write through
                // WriteToPending.
                if (archive_write_data(a.get(), buffer.data(), static_cast<size_t>(got)) != got) {
                    throw Failure(item.name + ": " + ArchiveError(a.get(), sink));
                }
                offset += static_cast<std::uint64_t>(got);
                done += static_cast<std::uint64_t>(got);
                report(item.name);
            }
            // The one unit per entry counted in units.
            ++done;
        }
        // Closing writes the remaining compressed data and the 7z header through WriteToPending,
        // so a write failure can still surface here.
        if (archive_write_close(a.get()) != ARCHIVE_OK) {
            throw Failure(ArchiveError(a.get(), sink));
        }
        // A last report with no name can still cancel, and does so before anything is published.
        report({});
        // The archive is freed before publishing, so nothing more is written to the pending file
        // after it takes the target name.
        a.reset();
        // False means the target appeared meanwhile; this is reported like the early existence
        // check.
        if (!pending->TryPublish(target)) {
            return {PackStatus::kExists,
                    common::FormatText(common::text::kNotReplacingExisting, {target.string()}), 0};
        }
    } catch (const Cancelled&) {
        return {PackStatus::kCancelled, {}, 0};
    } catch (const Failure& failure) {
        return {PackStatus::kFailed, failure.what(), 0};
    } catch (const std::exception& error) {
        // Errors thrown outside the Failure path, such as by allocation, still return kFailed with
        // their message.
        return {PackStatus::kFailed, error.what(), 0};
    }
    // The count includes directory entries as well as files.
    return {PackStatus::kDone, {}, plan.entries.size()};
}

}  // namespace velmar::archive
