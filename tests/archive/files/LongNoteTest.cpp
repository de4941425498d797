/*
 * Tests two kinds of note through their write and read functions. A measurement note is stored as
 * block 6 in the block directory of a measurement file. A directory note is stored in a text file
 * named lnotes.txt, whatever the case of the name, inside the directory. Helpers read the raw
 * directory straight from the file bytes, so what the write functions put on disk is checked
 * without going through the read functions. Text is checked as cp1251 with CR LF line ends, and
 * every refused write must leave the file bytes exactly as they were.
 */
#include "archive/files/LongNote.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "TestSupport.hpp"
#include "archive/files/ZamerFile.hpp"

using namespace std::string_literals;

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using velmar::test::ReadBytes;
using velmar::test::TempDir;
using velmar::test::WriteBytes;

// The block directory as it lies in the file: 30 entries of {int16 id, int32 offset, int32 length} at 960.
struct RawEntry {
    int id;
    std::uint32_t offset;
    std::uint32_t length;
};
// Scans all 30 ten-byte entries from offset 960 and returns the first whose id matches. For
// example, entry 2 lies at 960 + 20 = 980, with its offset at 982 and its length at 986. The int32
// fields come back as unsigned. An id that is not found gives {0, 0, 0}.
RawEntry RawBlock(const std::string& file, int id) {
    for (int i = 0; i < 30; ++i) {
        const std::size_t at = 960 + 10 * static_cast<std::size_t>(i);
        std::int16_t entryId;
        std::int32_t offset;
        std::int32_t length;
        std::memcpy(&entryId, file.data() + at, 2);
        std::memcpy(&offset, file.data() + at + 2, 4);
        std::memcpy(&length, file.data() + at + 6, 4);
        if (entryId == id) {
            return {entryId, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)};
        }
    }
    return {0, 0, 0};
}

// Returns the bytes of block id, or an empty string when the id has no entry or the entry reaches
// past the end of the file. A broken directory therefore fails the comparison instead of throwing
// from substr.
std::string BlockBytes(const fs::path& path, int id) {
    const std::string file = ReadBytes(path);
    const RawEntry entry = RawBlock(file, id);
    if (entry.id == 0 || entry.offset + entry.length > file.size()) {
        return {};
    }
    return file.substr(entry.offset, entry.length);
}

// Each test calls this in its own temporary directory, so no two tests share a file.
fs::path NewMeasurement(const TempDir& dir) {
    const fs::path path = dir / "M3240115.001";
    TZamerFile::CreateFile(path, 2);
    return path;
}

TEST(LongNote, WriteMeasurementNote_storesCp1251LinesWithCrLfAndAClosingZero) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    // The note goes in as UTF-8 with LF line ends. The block must hold its cp1251 form with CR LF
    // and one closing NUL, and reading it back must undo both conversions.
    ASSERT_TRUE(WriteMeasurementNote(path, "Вибрация\nвысокая").Ok());
    // Laid out by hand from the cp1251 table: В и б р а ц и я CR LF в ы с о к а я NUL.
    const std::string expected =
        "\xC2\xE8\xE1\xF0\xE0\xF6\xE8\xFF"
        "\r\n"
        "\xE2\xFB\xF1\xEE\xEA\xE0\xFF"
        "\0"s;
    EXPECT_EQ(BlockBytes(path, 6), expected);
    EXPECT_EQ(ReadMeasurementNote(path), "Вибрация\nвысокая");
}

TEST(LongNote, ReadMeasurementNote_readsAHandLaidBlockUpToItsZero) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    std::string file = ReadBytes(path);
    // The block is appended to the file, so its offset is the file size before the append.
    const std::uint32_t offset = static_cast<std::uint32_t>(file.size());
    const std::string block = "\xCF\xF0\xE8\xEC\xE5\xF0\r\n2\0garbage"s;  // "Пример", CR LF, "2", NUL, rest
    file += block;
    const std::int16_t id = 6;
    const std::int32_t length = static_cast<std::int32_t>(block.size());
    // Overwrites the first directory entry, bytes 960 to 969, with id 6, the offset and the full
    // length, which counts the NUL and the bytes after it. The reader must stop at the NUL, not at
    // the length.
    std::memcpy(file.data() + 960, &id, 2);
    std::memcpy(file.data() + 962, &offset, 4);
    std::memcpy(file.data() + 966, &length, 4);
    WriteBytes(path, file);
    EXPECT_EQ(ReadMeasurementNote(path), "Пример\n2");
}

TEST(LongNote, WriteMeasurementNote_shorterReusesItsPlaceLongerMovesToTheEnd) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    // 100 characters plus the closing zero give the length of 101 asserted below.
    ASSERT_TRUE(WriteMeasurementNote(path, std::string(100, 'a')).Ok());
    const std::string first = ReadBytes(path);
    const RawEntry placed = RawBlock(first, 6);
    ASSERT_EQ(placed.length, 101u);

    // "short" needs 6 bytes, which fit in the 101 already reserved, so the offset and the file
    // size stay the same and only the length shrinks.
    ASSERT_TRUE(WriteMeasurementNote(path, "short").Ok());
    const std::string second = ReadBytes(path);
    EXPECT_EQ(RawBlock(second, 6).offset, placed.offset);
    EXPECT_EQ(RawBlock(second, 6).length, 6u);
    EXPECT_EQ(second.size(), first.size());

    // 300 characters plus the zero make 301 bytes, more than the 101-byte place. The block
    // therefore goes to the old end of the file, first.size(), which equals second.size().
    ASSERT_TRUE(WriteMeasurementNote(path, std::string(300, 'b')).Ok());
    const std::string third = ReadBytes(path);
    EXPECT_EQ(RawBlock(third, 6).offset, first.size());
    EXPECT_EQ(ReadMeasurementNote(path), std::string(300, 'b'));
}

TEST(LongNote, WriteMeasurementNote_refusesWhatCannotBeStoredAndWritesNothing) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    const std::string before = ReadBytes(path);

    // Neither the emoji nor the check mark has a cp1251 form. The detail must name each of them,
    // and the file must stay unchanged.
    const NoteResult misfit = WriteMeasurementNote(path, "ok 😀 ✓");
    EXPECT_EQ(misfit.status, NoteStatus::kMisfits);
    EXPECT_NE(misfit.detail.find("😀"), std::string::npos);
    EXPECT_NE(misfit.detail.find("✓"), std::string::npos);
    EXPECT_EQ(ReadBytes(path), before);

    ::chmod(path.c_str(), 0444);
    // On a read-only file the status is kReadOnly, not kFailed, and again no byte changes.
    EXPECT_EQ(WriteMeasurementNote(path, "text").status, NoteStatus::kReadOnly);
    EXPECT_EQ(ReadBytes(path), before);

    // A missing file reads as nullopt, and a write to it reports kFailed.
    EXPECT_EQ(ReadMeasurementNote(dir / "missing"), std::nullopt);
    EXPECT_EQ(WriteMeasurementNote(dir / "missing", "x").status, NoteStatus::kFailed);
}

TEST(LongNote, WriteDirectoryNote_writesCp1251CrLfLinesUnderTheExistingSpelling) {
    TempDir dir;
    // With no note file present, the lowercase name is used and every line ends with CR LF, the
    // last one included.
    ASSERT_TRUE(WriteDirectoryNote(dir.path(), "Строка 1\nстрока 2").Ok());
    EXPECT_EQ(ReadBytes(dir / "lnotes.txt"), "\xD1\xF2\xF0\xEE\xEA\xE0 1\r\n\xF1\xF2\xF0\xEE\xEA\xE0 2\r\n");

    // A file from another system: another spelling, LF and a lone CR, no end on the last line.
    fs::remove(dir / "lnotes.txt");
    WriteBytes(dir / "LNOTES.TXT", "one\ntwo\rthree");
    // LF, a lone CR and CR LF all end a line. The lines come back joined by LF, with no trailing
    // LF because the last line had no end.
    EXPECT_EQ(ReadDirectoryNote(dir.path()), "one\ntwo\nthree");
    // The write keeps the spelling already present, LNOTES.TXT, instead of adding a second
    // lowercase file. An empty note gives an empty file, not a lone CR LF.
    ASSERT_TRUE(WriteDirectoryNote(dir.path(), "").Ok());
    EXPECT_EQ(ReadBytes(dir / "LNOTES.TXT"), "");
    EXPECT_FALSE(fs::exists(dir / "lnotes.txt"));

    // A directory with no note reads as an empty string, not as a failure.
    EXPECT_EQ(ReadDirectoryNote(dir / "none"), "");
}

TEST(LongNote, WriteDirectoryNote_refusesMisfitsAndReadOnlyFilesKeepingTheOldNote) {
    TempDir dir;
    WriteBytes(dir / "lnotes.txt", "old\r\n");
    // These characters have no cp1251 form, so the status is kMisfits.
    EXPECT_EQ(WriteDirectoryNote(dir.path(), "日本").status, NoteStatus::kMisfits);
    ::chmod((dir / "lnotes.txt").c_str(), 0444);
    // Even a note that would encode is refused on a read-only file, and the old bytes survive both
    // refusals.
    EXPECT_EQ(WriteDirectoryNote(dir.path(), "new").status, NoteStatus::kReadOnly);
    EXPECT_EQ(ReadBytes(dir / "lnotes.txt"), "old\r\n");
}

TEST(LongNote, DecodeNoteLines_endsOfLines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // An empty input gives no lines and a lone CR LF gives one empty line. A final CR LF adds no
    // extra empty line, a single LF also splits, and bytes above 0x7F are decoded as cp1251.
    const Case cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"\xC0\n\xFF", {"А", "я"}},
    };
    for (const Case& c : cases) {
        // Streaming the raw bytes names the failing case.
        EXPECT_EQ(DecodeNoteLines(c.bytes), c.lines) << c.bytes;
    }
}

}  // namespace
}  // namespace velmar::archive
