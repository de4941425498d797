#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ObjectBuilder.hpp"
#include "import/formats/ObjectFamilies.hpp"

namespace velmar::import {
namespace {

namespace fs = std::filesystem;

class ObjectHandlersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velmar-import-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const char* name, std::span<const std::uint8_t> bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    fs::path dir_;
};

test::ObjectBuilder Dorvin(bool goodSum) {
    test::ObjectBuilder o(287);
    o.U16(1, 4).Checksum(0, 43, 43).U8(45, 1).U8(46, 2).U8(47, 2).F32(48, 100.0f).U16(56, 2).F32(60, 1.0f);
    o.Words(287, {5, 6});
    if (!goodSum) {
        o.U8(43, static_cast<std::uint8_t>(o.Bytes()[43] ^ 1));
    }
    return o;
}

TEST_F(ObjectHandlersTest, HandleObjectFile_deletesTheFileWhetherTakenOrRejected) {
    ImportRecordList list;
    const fs::path good = Write("good.msm", Dorvin(true).Span());
    EXPECT_EQ(HandleObjectFile(good, 60, &list), 1);
    EXPECT_EQ(list.items.size(), 1u);
    EXPECT_FALSE(fs::exists(good));

    // A wrong head checksum: no record, no message, and the file is gone all the same.
    const fs::path bad = Write("bad.msm", Dorvin(false).Span());
    EXPECT_EQ(HandleObjectFile(bad, 60, &list), 0);
    EXPECT_EQ(list.items.size(), 1u);
    EXPECT_FALSE(fs::exists(bad));

    // A device type without a handler here still leaves the temporary directory clean.
    const fs::path other = Write("other.msm", Dorvin(true).Span());
    EXPECT_EQ(HandleObjectFile(other, 220, &list), 0);
    EXPECT_FALSE(fs::exists(other));
}

TEST_F(ObjectHandlersTest, HandleObjectFile_withoutSinkOrFileDoesNothing) {
    const fs::path kept = Write("kept.msm", Dorvin(true).Span());
    EXPECT_EQ(HandleObjectFile(kept, 60, nullptr), 0);
    EXPECT_TRUE(fs::exists(kept));

    ImportRecordList list;
    EXPECT_EQ(HandleObjectFile(dir_ / "missing.msm", 60, &list), 0);
    // A directory under the name is not an object and is not removed.
    fs::create_directory(dir_ / "dir.msm");
    EXPECT_EQ(HandleObjectFile(dir_ / "dir.msm", 60, &list), 0);
    EXPECT_TRUE(fs::is_directory(dir_ / "dir.msm"));
    EXPECT_TRUE(list.items.empty());
}

// Each way an object can fail to go in has its own outcome and reason; a channel without values is left
// out and named without costing the other channel its records.
TEST(ObjectHandlers, ImportObject_saysWhatBecameOfEachObject) {
    // Two channels announced with two values each, but only the first channel's values are there.
    test::ObjectBuilder cutShort = Dorvin(true);
    cutShort.U8(45, 1 | 2).Checksum(0, 43, 43);
    // An unknown kind byte: the channel has no values of its own.
    test::ObjectBuilder unknownKind = Dorvin(true);
    unknownKind.U8(46, 7);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int deviceType;
        ObjectOutcome outcome;
        std::size_t records;
        std::vector<std::string> leftOut;
        std::string reason;
    };
    const Case cases[] = {
        {"good", Dorvin(true).Bytes(), 60, ObjectOutcome::kRecords, 1, {}, ""},
        {"wrong head checksum",
         Dorvin(false).Bytes(),
         60,
         ObjectOutcome::kRejected,
         0,
         {},
         "объект отвергнут: неверная контрольная сумма или это не замер"},
        {"no family",
         Dorvin(true).Bytes(),
         220,
         ObjectOutcome::kNoHandler,
         0,
         {},
         "нет обработчика для приборов этого типа"},
        {"cut short",
         cutShort.Bytes(),
         10,
         ObjectOutcome::kRecords,
         1,
         {"Замер4 Канал 2 [СИГ, Виброскорость]"},
         ""},
        {"unknown kind",
         unknownKind.Bytes(),
         10,
         ObjectOutcome::kNoValues,
         0,
         {"Замер4 Канал 1"},
         "ни в одном канале нет значений"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRecordList list;
        const ObjectReport report = ImportObject(c.bytes, c.deviceType, {&list});
        EXPECT_EQ(report.outcome, c.outcome);
        EXPECT_EQ(list.items.size(), c.records);
        ASSERT_EQ(report.leftOut.size(), c.leftOut.size());
        for (std::size_t i = 0; i < c.leftOut.size(); ++i) {
            EXPECT_EQ(report.leftOut[i].rfind(c.leftOut[i], 0), 0u) << report.leftOut[i];
        }
        EXPECT_EQ(ObjectOutcomeReason(report.outcome), c.reason);
        for (const CaptionedRecord& r : list.items) {
            EXPECT_TRUE(HasValues(r.record));
        }
    }
}

// The file of an object that did not go in stays for the user; an imported one goes.
TEST_F(ObjectHandlersTest, ImportObjectFile_keepsTheFileOfWhatWasNotImported) {
    ImportRecordList list;
    const fs::path good = Write("good.msm", Dorvin(true).Span());
    EXPECT_TRUE(ImportObjectFile(good, 60, {&list}).Imported());
    EXPECT_FALSE(fs::exists(good));
    const fs::path bad = Write("bad.msm", Dorvin(false).Span());
    EXPECT_EQ(ImportObjectFile(bad, 60, {&list}).outcome, ObjectOutcome::kRejected);
    EXPECT_TRUE(fs::exists(bad));
    EXPECT_EQ(ImportObjectFile(dir_ / "missing.msm", 60, {&list}).outcome, ObjectOutcome::kUnreadable);
    EXPECT_EQ(list.items.size(), 1u);
}

TEST(ObjectHandlers, HasObjectHandler_coversTheFiveFamiliesOnly) {
    for (int t : {10, 50, 60, 120, 20, 140, 12, 71, 11, 51, 61, 70}) {
        EXPECT_TRUE(HasObjectHandler(t)) << t;
    }
    for (int t : {0, 13, 130, 200, 210, 220, 240}) {
        EXPECT_FALSE(HasObjectHandler(t)) << t;
    }
}

}  // namespace
}  // namespace velmar::import
