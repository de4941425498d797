// The name-set editor's checks, file names, file layout and the archive it joins.

#include <gtest/gtest.h>

#include "archive/ArchiveSession.hpp"
#include "archive/kinds/attached/NameSetDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "common/codec/Codepage.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/editors/NameSetModel.hpp"

namespace velmar::ui {
namespace {

using test::TestHome;

// Blanks are trimmed before the comparison, so " Вертикально " collides with a sibling and "  "
// counts as empty. skip is the index of the sibling being edited, so with skip 0 the entry may
// keep entry 0's own name; -1 compares with every sibling.
TEST(NameSetModel, EntryChecksLookAtSiblingsOnly) {
    const std::vector<NameEntry> siblings = {{"Вертикально", "В"}, {"Поперечно", "П"}};
    struct Case {
        NameEntry entry;
        int skip;
        EntryProblem problem;
    };
    const Case cases[] = {
        {{"Осевое", "О"}, -1, EntryProblem::None},
        {{"  ", "О"}, -1, EntryProblem::EmptyFullName},
        {{"Осевое", ""}, -1, EntryProblem::EmptyShortName},
        {{" Вертикально ", "Х"}, -1, EntryProblem::DuplicateFullName},
        {{"Другое", "П"}, -1, EntryProblem::DuplicateShortName},
        {{"Вертикально", "В2"}, 0, EntryProblem::None},               // the entry being edited
        {{"Осевое ★", "О"}, -1, EntryProblem::UnstorableCharacters},  // would be written as "?"
        {{"Осевое", "О✓"}, -1, EntryProblem::UnstorableCharacters},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameSetModel::CheckEntry(siblings, c.entry, c.skip), c.problem) << c.entry.fullName;
    }
    // Each problem has a message id; DuplicateShortName maps to 9416.
    EXPECT_EQ(NameSetModel::MessageIdOf(EntryProblem::DuplicateShortName), 9416);
    // The message lists the characters cp1251 lacks from both names, in order, separated by
    // blanks.
    EXPECT_EQ(NameSetModel::MessageOf(EntryProblem::UnstorableCharacters, {"Осевое ★", "О✓"}),
              "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ★ ✓");
    // Normalized cuts the full name to 60 characters and the short name to 6: "1234567" becomes
    // "123456".
    EXPECT_EQ(NameSetModel::Normalized({std::string(70, 'x'), "1234567"}).fullName.size(), 60u);
    EXPECT_EQ(NameSetModel::Normalized({"x", "1234567"}).shortName, "123456");
}

TEST(NameSetModel, FileNamesStayInsideThePassportDirectory) {
    velmar::test::TempDir psp;
    // An existing NS4RAD.NAM lets the cases below meet a taken name.
    velmar::test::WriteBytes(psp / "NS4RAD.NAM", "[Title]\r\nName=x\r\n");
    // Blanks are trimmed, and .NAM is added unless the name already ends in .nam, which is then
    // kept as typed.
    EXPECT_EQ(NameSetModel::NormalizedFileName(" pump "), "pump.NAM");
    EXPECT_EQ(NameSetModel::NormalizedFileName("pump.nam"), "pump.nam");
    struct Case {
        const char* name;
        const char* file;
        SaveProblem problem;
    };
    // Names with either kind of path separator, or starting with a dot, are refused. A name
    // matching an existing file in any letter case, with or without the extension, counts as
    // taken.
    const Case cases[] = {
        {"Set", "pump", SaveProblem::None},
        {" ", "pump", SaveProblem::EmptyName},
        {"Set", "  ", SaveProblem::EmptyFileName},
        {"Set", "../pump", SaveProblem::BadFileName},
        {"Set", "..\\pump", SaveProblem::BadFileName},
        {"Set", "sub/pump", SaveProblem::BadFileName},
        {"Set", ".hidden", SaveProblem::BadFileName},
        {"Set", "ns4rad", SaveProblem::FileExists},
        {"Set", "Ns4Rad.nam", SaveProblem::FileExists},
        {"Set ★", "pump", SaveProblem::UnstorableCharacters},  // the name goes into the file as cp1251
        {"Set", "pump☃", SaveProblem::UnstorableCharacters},   // the file name into the machines' INF files
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameSetModel::CheckSave(c.name, c.file, psp.path()), c.problem) << c.file;
    }
    // SaveMisfits gives the misfit characters of the name and then of the file name, separated by
    // a blank.
    EXPECT_EQ(NameSetModel::SaveMisfits("Set ★", "pump☃"), "★ ☃");
}

NameSetModel TwoPointModel() {
    NameSetModel model;
    // Two points, each with their directions, plus one free channel.
    model.points.push_back({{"Подшипник 1", "П1"}, {{"Вертикально", "В"}, {"Поперечно", "П"}}});
    model.points.push_back({{"Подшипник 2", "П2"}, {{"Осевое", "О"}}});
    model.freeChannels.push_back({"Ток двигателя", "Ток"});
    return model;
}

TEST(NameSetModel, FileLaysOutPointsDirectionsThenFreeChannels) {
    // Entries are numbered from 1 in this order: a point, then its directions, then the next
    // point, with free channels last. Point=1 marks a point and Node=1 a free channel, Count is 6
    // for the six entries, and the trimmed set name goes under [Title].
    const std::string expected = common::Utf8ToCp1251(
        "[Title]\r\nName=Насос\r\nCount=6\r\n\r\n"
        "[1]\r\nFullName=Подшипник 1\r\nShortName=П1\r\nPoint=1\r\nNode=0\r\n\r\n"
        "[2]\r\nFullName=Вертикально\r\nShortName=В\r\nPoint=0\r\nNode=0\r\n\r\n"
        "[3]\r\nFullName=Поперечно\r\nShortName=П\r\nPoint=0\r\nNode=0\r\n\r\n"
        "[4]\r\nFullName=Подшипник 2\r\nShortName=П2\r\nPoint=1\r\nNode=0\r\n\r\n"
        "[5]\r\nFullName=Осевое\r\nShortName=О\r\nPoint=0\r\nNode=0\r\n\r\n"
        "[6]\r\nFullName=Ток двигателя\r\nShortName=Ток\r\nPoint=0\r\nNode=1\r\n");
    EXPECT_EQ(TwoPointModel().FileBytes(" Насос "), expected);
}

TEST(NameSetModel, WrittenSetJoinsTheArchiveAndReadsBackAsPointsAndChannels) {
    TestHome home;
    auto session = archive::ArchiveSession::Open(home.Base());
    archive::TProgDBLevel& root = session->Root();
    const std::size_t before = root.NameSets().size();
    // Writes pump.NAM into the root's passport directory and adds the new set to the root's name
    // sets.
    archive::TNameSetDBLevel* set = TwoPointModel().WriteInto(root, "Насос", "pump");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(std::filesystem::exists(root.PassportDirectory() / "pump.NAM"));
    EXPECT_EQ(root.NameSets().size(), before + 1);
    // FindNameSet matches the file name with letter case ignored.
    EXPECT_EQ(root.FindNameSet("PUMP.nam"), set);
    EXPECT_EQ(set->GetName(), "Насос");
    EXPECT_EQ(set->PointCount(), 2);
    // Point 1 is entry 2 of the file, and its directions are entries 2 and 3, so direction 2 gives
    // 3. Point 0 stands for the free channels, so index 1 gives entry 6.
    EXPECT_EQ(set->GetChannelNumber(1, 2), 3) << "point 1, direction 2 is the third entry";
    EXPECT_EQ(set->GetChannelNumber(0, 1), 6) << "the free channel is node 1";
    // A second write to the same file, in other letter case, throws std::system_error and does not
    // overwrite.
    EXPECT_THROW(TwoPointModel().WriteInto(root, "Насос", "PUMP.NAM"), std::system_error)
        << "an existing file is never replaced";
}

}  // namespace
}  // namespace velmar::ui
