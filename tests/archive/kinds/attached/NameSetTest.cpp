// Name sets: the *.NAM files that name a machine's points and channels and fix which channel of a
// measurement file is which point and direction.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "archive/NodeTestSupport.hpp"
#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/codec/Codepage.hpp"

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// One numbered section of the generated file. The full and short names are always written, while a
// null point or node leaves that key out, so the reader has to fall back to its defaults.
struct Entry {
    const char* full;
    const char* shortName;
    const char* point;  // nullptr: key missing
    const char* node;   // nullptr: key missing
};

// A name set file as its editor writes it: cp1251, CRLF, one numbered section per entry.
std::string NameSetFile(const char* name, const std::string& count, std::initializer_list<Entry> entries) {
    // The Title section carries Name and Count. A null name leaves the Name key out, which
    // File_withoutANameOrUnreadableIsRefused relies on.
    std::string text = "[Title]\r\n";
    if (name != nullptr) {
        text += std::string("Name=") + name + "\r\n";
    }
    // Count is passed as text so tests can write values such as -3 or 1000000000 that the reader
    // must bound by itself rather than trust.
    text += "Count=" + count + "\r\n";
    // Sections are numbered from 1 in the order given, so the k-th initializer entry becomes
    // channel k of the set.
    int k = 1;
    for (const Entry& e : entries) {
        text +=
            "[" + std::to_string(k++) + "]\r\nFullName=" + e.full + "\r\nShortName=" + e.shortName + "\r\n";
        if (e.point != nullptr) {
            text += std::string("Point=") + e.point + "\r\n";
        }
        if (e.node != nullptr) {
            text += std::string("Node=") + e.node + "\r\n";
        }
    }
    // The text is built in UTF-8 and converted once at the end, so the bytes on disk are cp1251 as
    // the reader expects.
    return common::Utf8ToCp1251(text);
}

class NameSetTest : public ::testing::Test {
  protected:
    // Each call overwrites the same SET.NAM and makes a parentless node over it. Because the entry
    // table is read on first use, a node not yet queried sees whatever bytes the file holds at
    // that moment.
    NodePtrOf<TNameSetDBLevel> Load(const std::string& bytes) {
        velmar::test::WriteBytes(file, bytes);
        return MakeNode<TNameSetDBLevel>(context, nullptr, file);
    }

    // Reduces each entry to its (point, direction) pair so ElementsAre can check the numbering in
    // file order.
    std::vector<std::pair<int, int>> Pairs(const TNameSetDBLevel& set) {
        std::vector<std::pair<int, int>> pairs;
        for (const ChannelInfo& e : set.Entries()) {
            pairs.emplace_back(e.point, e.direction);
        }
        return pairs;
    }

    velmar::test::TempDir dir;
    fs::path file = dir / "SET.NAM";
    ArchiveContext context;
};

TEST_F(NameSetTest, Numbering_pointEntriesStartPointsAndOtherEntriesAreTheirDirections) {
    // Traced numbering: entry 1 has Point=1 and starts point 1 as (1,-1). Entries 2 and 3 have
    // Point=0, Node=0 and become directions 1 and 2 of that point. Entry 4 starts point 2, and
    // entry 5 is its direction 1.
    auto set = Load(NameSetFile("Насос", "5",
                                {{"Подшипник 1", "П1", "1", nullptr},
                                 {"Подшипник 1, верт", "П1В", "0", "0"},
                                 {"Подшипник 1, попер", "П1П", "0", "0"},
                                 {"Подшипник 2", "П2", "1", nullptr},
                                 {"Подшипник 2, верт", "П2В", "0", "0"}}));
    EXPECT_THAT(Pairs(*set), ElementsAre(std::pair(1, -1), std::pair(1, 1), std::pair(1, 2), std::pair(2, -1),
                                         std::pair(2, 1)));
    // Channel numbers are 1-based positions in the file: point 1, direction 1 is entry 2.
    EXPECT_EQ(set->GetChannelNumber(1, 1), 2);
    EXPECT_EQ(set->GetChannelNumber(1, 2), 3);
    EXPECT_EQ(set->GetChannelNumber(2, 1), 5);
    // Direction -1 addresses the point entry itself, here entry 4.
    EXPECT_EQ(set->GetChannelNumber(2, -1), 4);
    // Point 2 has only one direction, so asking for its second gives 0, meaning no channel.
    EXPECT_EQ(set->GetChannelNumber(2, 2), 0);
    EXPECT_EQ(set->PointCount(), 2);
    // The direction count is the largest direction number of any point: point 1 reaches 2.
    EXPECT_EQ(set->DirectionCount(), 2);
    EXPECT_EQ(set->GetChannelCount(), 5);
    ChannelInfo info;
    ASSERT_TRUE(set->GetChannelInfo(4, info));
    EXPECT_TRUE(info.pointOnly);
    EXPECT_EQ(info.name, "Подшипник 2");
    // Channel 0 and channel 6, one past the five entries, are both refused.
    EXPECT_FALSE(set->GetChannelInfo(0, info));
    EXPECT_FALSE(set->GetChannelInfo(6, info));
    int point = 0;
    int direction = 0;
    // This is the inverse of GetChannelNumber: channel 3 maps back to point 1, direction 2.
    ASSERT_TRUE(set->ChannelToPointDirection(3, point, direction));
    EXPECT_EQ(std::pair(point, direction), std::pair(1, 2));
}

TEST_F(NameSetTest, Numbering_nodeEntriesAreChannelsOfTheirOwnAndMissingKeysDefaultToTrue) {
    // Traced: "Температура" (node missing) is node channel (0,1). "Агрегат" (point missing) starts
    // point 1. "Давление" (Node=1) is node channel (0,2). "Вертикально" (Node=0) is direction 1 of
    // point 1. "Ток" (Node=5) is node channel (0,3).
    auto set = Load(NameSetFile("Датчики", "5",
                                {{"Температура", "Т", "0", nullptr},
                                 {"Агрегат", "А", nullptr, nullptr},
                                 {"Давление", "Д", "0", "1"},
                                 {"Вертикально", "В", "0", "0"},
                                 {"Ток", "I", "0", "5"}}));
    // Point missing: a point. Node missing or any integer but 0: a node.
    EXPECT_THAT(Pairs(*set), ElementsAre(std::pair(0, 1), std::pair(1, -1), std::pair(0, 2), std::pair(1, 1),
                                         std::pair(0, 3)));
    // The three node channels under point 0 give the largest direction number, 3.
    EXPECT_EQ(set->DirectionCount(), 3);
    // Only "Агрегат" counts as a point; node channels do not.
    EXPECT_EQ(set->PointCount(), 1);
}

TEST_F(NameSetTest, Names_fullOrShortByPartAndPointWithEntryForParts13And14) {
    auto set = Load(NameSetFile("Насос", "4",
                                {{"Подшипник 1", "П1", "1", nullptr},
                                 {"вертикально", "В", "0", "0"},
                                 {"Температура", "Т", "0", "1"},
                                 {"поперечно", "П", "0", "0"}}));
    struct Row {
        int point;
        int direction;
        int part;
        const char* name;
    };
    // By these rows, parts 0, 9 and 11 give an entry's full name and 1, 10 and 12 its short one.
    // Part 13 joins the point's full name, a blank and the direction's full name. Part 14 joins
    // the short names with no blank. A point-only entry gives "" for 13 and 14, and a node channel
    // gives just its own name. An unlisted part, a missing point or direction 0 give "".
    const Row rows[] = {
        {1, -1, 0, "Подшипник 1"},
        {1, -1, 9, "Подшипник 1"},
        {1, 1, 11, "вертикально"},
        {1, -1, 1, "П1"},
        {1, 1, 10, "В"},
        {1, 2, 12, "П"},
        {1, 2, 13, "Подшипник 1 поперечно"},
        {1, 1, 14, "П1В"},
        {1, -1, 13, ""},
        {1, -1, 14, ""},
        {0, 1, 13, "Температура"},
        {0, 1, 14, "Т"},
        {1, 1, 7, ""},
        {2, 1, 11, ""},
        {0, 0, 11, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.point) + "/" + std::to_string(row.direction) + " part " +
                     std::to_string(row.part));
        EXPECT_EQ(set->GetPointDirectionName(row.point, row.direction, row.part), row.name);
    }
    // GetChannelName addresses by channel number instead: channel 2 is direction 1 of point 1.
    // Part 13 here gives the plain full name, not the joined one.
    EXPECT_EQ(set->GetChannelName(2, 0), "вертикально");
    EXPECT_EQ(set->GetChannelName(2, 13), "вертикально");
    EXPECT_EQ(set->GetChannelName(2, 12), "В");
    // Channel 5 lies beyond the four entries and gives an empty name.
    EXPECT_EQ(set->GetChannelName(5, 0), "");
    EXPECT_EQ(set->GetName(), "Насос");
    EXPECT_EQ(set->GetIconKey(), "NSET");
}

TEST_F(NameSetTest, Table_endsAtTheFirstMissingEntryWhateverCountClaims) {
    // The claimed count is far beyond the two sections written; reading stops at the first missing
    // section, so the count is 2.
    auto set =
        Load(NameSetFile("Насос", "1000000000", {{"Подшипник 1", "П1", "1", nullptr}, {"в", "В", "0", "0"}}));
    EXPECT_EQ(set->GetChannelCount(), 2);
    // A negative count reads nothing, so even the section that exists is ignored and every lookup
    // gives 0.
    auto negative = Load(NameSetFile("Насос", "-3", {{"Подшипник 1", "П1", "1", nullptr}}));
    EXPECT_EQ(negative->GetChannelCount(), 0);
    EXPECT_EQ(negative->GetChannelNumber(1, -1), 0);
}

TEST_F(NameSetTest, Table_isReadOnFirstUseAndNamesAreCut) {
    auto set = Load(NameSetFile("Насос", "1", {{"Подшипник 1", "П1", "1", nullptr}}));
    // Rewritten after the node was made, before anything asked for an entry.
    velmar::test::WriteBytes(
        file, NameSetFile("Насос", "2",
                          {{"Подшипник номер один очень длинное имя, которое не помещается в поле", "ПОДШ1ДЛ",
                            "1", nullptr},
                           {"в", "В", "0", "0"}}));
    // A count of 2 shows the table came from the rewritten file, not the one present when the node
    // was made.
    EXPECT_EQ(set->GetChannelCount(), 2);
    ChannelInfo info;
    ASSERT_TRUE(set->GetChannelInfo(1, info));
    // The full name is kept to its first 60 characters: the expected text ends after "помещаетс",
    // its 60th character.
    EXPECT_EQ(info.name, "Подшипник номер один очень длинное имя, которое не помещаетс");
    // The short name is kept to 6 characters, so the 7-character "ПОДШ1ДЛ" loses its last letter.
    EXPECT_EQ(info.shortName, "ПОДШ1Д");
}

TEST_F(NameSetTest, File_withoutANameOrUnreadableIsRefused) {
    // Unlike the entry table, the Name key is checked when the node is made, so construction
    // itself throws.
    try {
        Load(NameSetFile(nullptr, "0", {}));
        ADD_FAILURE() << "a name set without a name was read";
    } catch (const EFailOpenFile& error) {
        EXPECT_STREQ(error.what(), "Плохой файл наименований");
    }
    try {
        // A missing file fails at construction as well, with its own message.
        MakeNode<TNameSetDBLevel>(context, nullptr, dir / "NONE.NAM");
        ADD_FAILURE() << "a missing file was read";
    } catch (const EFailOpenFile& error) {
        EXPECT_STREQ(error.what(), "Нет файла наименований");
    }
}

}  // namespace
}  // namespace velmar::archive
