/*
 * Tests editing the technical-parameter table of a measurement file, which holds 50 entries of an
 * id and a double from offset 171, together with the description's comment field. Helpers lay
 * entries into the file bytes directly and read all 50 back, so a test sees every entry, including
 * ones it did not edit. The tests follow one path: ReadTechParamSheet reads a sheet,
 * TechParamChanges derives edits from old and new values, and WriteTechParamEdits applies them.
 * Every refusal, whether a full table, an unfit comment, a bad value or a read-only file, must
 * leave each byte as it was.
 */
#include "archive/files/TechParams.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.hpp"
#include "archive/files/ZamerFile.hpp"

using namespace std::string_literals;

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using velmar::test::ReadBytes;
using velmar::test::TempDir;
using velmar::test::WriteBytes;

// 50 entries of 10 bytes fill offsets 171 to 670, and the description block that follows starts at
// 671.
constexpr std::size_t kTable = 171;        // 50 entries of {int16 id, float64 value}
// The comment lies 4 bytes into the description block.
constexpr std::size_t kComment = 671 + 4;  // char[51] of the description

using Entries = std::vector<std::pair<int, double>>;

// Zeroes the whole table first, so entries not given read as free {0, 0}. Entry i goes at 171 +
// 10i.
void LayEntries(const fs::path& path, const Entries& entries) {
    std::string file = ReadBytes(path);
    std::memset(file.data() + kTable, 0, 500);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto id = static_cast<std::int16_t>(entries[i].first);
        std::memcpy(file.data() + kTable + 10 * i, &id, 2);
        std::memcpy(file.data() + kTable + 10 * i + 2, &entries[i].second, 8);
    }
    WriteBytes(path, file);
}

// Every entry of the table in file order, free ones included as {0, 0}.
Entries StoredEntries(const fs::path& path) {
    const std::string file = ReadBytes(path);
    Entries entries;
    for (std::size_t i = 0; i < 50; ++i) {
        std::int16_t id;
        double value;
        std::memcpy(&id, file.data() + kTable + 10 * i, 2);
        std::memcpy(&value, file.data() + kTable + 10 * i + 2, 8);
        entries.emplace_back(id, value);
    }
    return entries;
}

// Each test gets its own file in its own temporary directory.
fs::path NewMeasurement(const TempDir& dir) {
    const fs::path path = dir / "M3240115.001";
    TZamerFile::CreateFile(path, 1);
    return path;
}

TEST(TechParams, WriteTechParamEdits_changesOnlyEditedEntriesAndKeepsForeignOnes) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    // An import's own values, and parameter 2 recorded earlier.
    LayEntries(path, {{500, 3.5}, {71, 12.0}, {-7, 1.0}});
    // Sheet values are indexed from 0, and parameter index i corresponds to id 70 + i, so id 71
    // fills values[1] and values[0] stays empty.
    const std::optional<TechParamSheet> sheet = ReadTechParamSheet(path, {"Обороты", "Нагрузка", "Ток"});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->values[1], 12.0);
    EXPECT_FALSE(sheet->values[0]);

    TechParamValues after = sheet->values;
    after[0] = 1480.0;  // new
    after[2] = 2.5;     // new
    // parameter 2 unchanged, the other 47 empty: none of them is written
    const std::vector<TechParamEdit> edits = TechParamChanges(sheet->values, after);
    ASSERT_EQ(edits, (std::vector<TechParamEdit>{{70, 1480.0}, {72, 2.5}}));
    ASSERT_TRUE(WriteTechParamEdits(path, edits, std::nullopt).Ok());

    // Existing entries keep their places, foreign ids 500 and -7 included, and the new ids take
    // the first free entries after them.
    Entries expected = {{500, 3.5}, {71, 12.0}, {-7, 1.0}, {70, 1480.0}, {72, 2.5}};
    expected.resize(50, {0, 0.0});
    EXPECT_EQ(StoredEntries(path), expected);
}

TEST(TechParams, WriteTechParamEdits_fullTableIsReportedAndLeftAsItWas) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    Entries full;
    // 49 foreign entries plus id 71 fill all 50 entries.
    for (int i = 0; i < 49; ++i) {
        full.emplace_back(200 + i, i);
    }
    full.emplace_back(71, 5.0);
    LayEntries(path, full);
    const std::string before = ReadBytes(path);

    // Updating 71 reuses its entry, but 70 and 72 each need a free entry and none is left.
    const std::vector<TechParamEdit> tooMany = {{71, 6.0}, {70, 1.0}, {72, 2.0}};
    const TechParamResult refused = WriteTechParamEdits(path, tooMany, std::string("comment"));
    EXPECT_EQ(refused.status, TechParamStatus::kTableFull);
    // notStored lists each id that found no entry. The update of 71 that would have fitted is not
    // written either, since no byte changes.
    EXPECT_EQ(refused.notStored, (std::vector<int>{70, 72}));
    EXPECT_EQ(ReadBytes(path), before);

    // Clearing a value frees its entry for another.
    ASSERT_TRUE(
        WriteTechParamEdits(path, std::vector<TechParamEdit>{{71, std::nullopt}, {70, 9.0}}, std::nullopt)
            .Ok());
    // Clearing 71 frees entry 49, and 70 takes that entry in the same call.
    const Entries after = StoredEntries(path);
    EXPECT_EQ(after[49], (std::pair<int, double>{70, 9.0}));
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const auto& e) { return e.first == 71; }), 0);
}

TEST(TechParams, WriteTechParamEdits_commentGoesIntoTheDescriptionAsCp1251) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    // An empty edit list still writes the comment.
    ASSERT_TRUE(WriteTechParamEdits(path, {}, std::string("Насос №2")).Ok());
    const std::string file = ReadBytes(path);
    // Compares 9 bytes: the encoded text and its terminator. The last digit is written as \x32
    // because a hex escape would otherwise absorb a following digit, and the s suffix keeps the
    // NUL.
    EXPECT_EQ(file.substr(kComment, 9), "\xCD\xE0\xF1\xEE\xF1 \xB9\x32\0"s.substr(0, 9));

    const std::string before = ReadBytes(path);
    struct Case {
        std::string comment;
        TechParamStatus status;
    };
    // A character with no cp1251 form gives kMisfits. 51 characters exceed the 50 the field holds
    // before its terminator and give kTooLong.
    const Case refused[] = {
        {"насос ✓", TechParamStatus::kMisfits},
        {std::string(51, 'x'), TechParamStatus::kTooLong},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(WriteTechParamEdits(path, std::vector<TechParamEdit>{{70, 1.0}}, c.comment).status,
                  c.status)
            << c.comment;
    }
    // A NaN value is refused with kBadValue. After all three refusals no byte differs from before.
    EXPECT_EQ(WriteTechParamEdits(path, std::vector<TechParamEdit>{{70, std::nan("")}}, std::nullopt).status,
              TechParamStatus::kBadValue);
    EXPECT_EQ(ReadBytes(path), before);
}

// Values and comment go to the file in one write: either both change or neither, on disk and in the object.
TEST(TechParams, SetTechParamsAndDescription_changesBothOrNeither) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    ASSERT_TRUE(
        WriteTechParamEdits(path, std::vector<TechParamEdit>{{70, 1480.0}}, std::string("Проба")).Ok());
    Entries expected = {{70, 1480.0}};
    expected.resize(50, {0, 0.0});
    EXPECT_EQ(StoredEntries(path), expected);
    EXPECT_EQ(TZamerFile::OpenFile(path).GetDescription().Comment(), "Проба");

    const std::string before = ReadBytes(path);
    // A separate object reads the file written above.
    TZamerFile file = TZamerFile::OpenFile(path);
    ZamerTechParams table = file.GetTechParams();
    // table[0] is the entry holding id 70, the only stored one.
    table[0].value = 5.0;
    ZamerDescription description = file.GetDescription();
    description.SetComment("другой");
    ::chmod(path.c_str(), 0444);
    // The read-only file makes the combined write throw. Afterwards the object still reports the
    // old value and comment, so the failed write did not touch its cached table or description.
    EXPECT_THROW(file.SetTechParamsAndDescription(table, description), EFailOpenFile);
    ::chmod(path.c_str(), 0644);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(file.GetTechParams()[0].value, 1480.0);
    EXPECT_EQ(file.GetDescription().Comment(), "Проба");
}

TEST(TechParams, WriteTechParamEdits_readOnlyFileIsNotWritten) {
    TempDir dir;
    const fs::path path = NewMeasurement(dir);
    const std::string before = ReadBytes(path);
    ::chmod(path.c_str(), 0444);
    // A read-only file is refused with kReadOnly, and its bytes stay as they were.
    EXPECT_EQ(WriteTechParamEdits(path, std::vector<TechParamEdit>{{70, 1.0}}, std::nullopt).status,
              TechParamStatus::kReadOnly);
    EXPECT_EQ(ReadBytes(path), before);
    // Reading still works and marks the sheet readOnly, while a missing file gives no sheet.
    const std::optional<TechParamSheet> sheet = ReadTechParamSheet(path, {});
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->readOnly);
    EXPECT_FALSE(ReadTechParamSheet(dir / "missing", {}));
}

}  // namespace
}  // namespace velmar::archive
