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
