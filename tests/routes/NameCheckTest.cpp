// The machine-name check: names compared as each collector holds them, the correction loop, and what a
// cancelled check leaves in the route.

#include "routes/NameCheck.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "RouteTestSupport.hpp"
#include "common/io/Paths.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RouteFile.hpp"
#include "routes/RoutePlan.hpp"

namespace velmar::routes {
namespace {

namespace fs = std::filesystem;

TEST(NameCheckTest, DeviceNameKey_collidesAsTheCollectorSeesNames) {
    // Each of the 16 characters is one Cyrillic letter, so character counts differ from byte
    // counts in UTF-8.
    const std::string sixteen = "Насос питательны";  // 16 characters
    // Each row says whether the collector's name keys for a and b are equal. For Vantor,
    // sixteen+"1" and sixteen+"2" differ only in the 17th character and collide, while Pelcor
    // keeps them apart. Keltra's rows differ in the 15th character and still collide. Trelon's
    // names differ only in the 16th character and collide too.
    const struct {
        Collector collector;
        std::string a, b;
        bool collide;
    } cases[] = {
        // differing in the 17th character: alike on a 16-character display, not on a 20-character one
        {Collector::kVantor, sixteen + "й 1", sixteen + "й 2", true},
        {Collector::kVantor, sixteen + "1", sixteen + "2", true},
        {Collector::kPelcor40, sixteen + "1", sixteen + "2", false},
        {Collector::kPelcor60, sixteen + "1", sixteen + "2", false},
        {Collector::kKeltra, "Вентилятор 12 А", "Вентилятор 12 Б", true},
        {Collector::kTessit, "Насос 101", "Насос 102", true},
        {Collector::kTrelon, "Компрессор 1 цех", "Компрессор 1 це", true},
        {Collector::kDorvin, "Компрессор 1 цех", "Компрессор 1 ЦЕХ", false},
        // letter case: the collectors that keep it tell the names apart; Pelcor upper-cases them
        {Collector::kVantor, "Pump", "PUMP", false},
        {Collector::kKeltra, "Насос", "НАСОС", false},
        {Collector::kPelcor40, "Pump", "PUMP", true},
        {Collector::kPelcor60, "насос", "НАСОС", true},
        // blanks: the collectors cut first, then drop blanks
        {Collector::kVantor, "  Насос", "Насос  ", true},
        {Collector::kVantor, "Насос питательн X", "Насос питательн Y", true},
        // characters code page 866 lacks arrive as "?" on the collectors that use it
        {Collector::kVantor, "Насос «А»", "Насос „А“", true},
        {Collector::kKeltra, "Насос «А»", "Насос „А“", false},
    };
    for (const auto& c : cases) {
        // Keys are compared rather than names, since two distinct strings may reach the collector
        // as the same name. The collector is printed as its number.
        EXPECT_EQ(DeviceNameKey(c.collector, c.a) == DeviceNameKey(c.collector, c.b), c.collide)
            << static_cast<int>(c.collector) << ": \"" << c.a << "\" / \"" << c.b << "\"";
    }
    // The two leading blanks count toward the 16 kept characters and are then dropped. That leaves
    // 14 characters, so "ны" is lost along with the tail.
    EXPECT_EQ(ShortenedName(Collector::kVantor, "  " + sixteen + "й 1"), "Насос питатель");
    // Tessit keeps eight characters, which is why "Насос 101" and "Насос 102" collide above.
    EXPECT_EQ(ShortenedName(Collector::kTessit, "Насос 101"), "Насос 10");
}

// An empty string means the proposed name is accepted. A blank-only name is refused as empty. A
// name is refused as a duplicate when its key still equals the existing name's key: for Vantor,
// trailing blanks are dropped; for Pelcor40, letter case is ignored.
TEST(NameCheckTest, CorrectionProblem_refusesEmptyAndStillAlikeNames) {
    EXPECT_EQ(CorrectionProblem(Collector::kVantor, "Насос", "   "), "Имя не должно быть пустым !");
    EXPECT_EQ(CorrectionProblem(Collector::kVantor, "Насос", "Насос  "), "Имена не должны совпадать !");
    EXPECT_EQ(CorrectionProblem(Collector::kPelcor40, "Насос", "НАСОС"), "Имена не должны совпадать !");
    EXPECT_EQ(CorrectionProblem(Collector::kVantor, "Насос", "Насос 2"), "");
}

// Two kinds of refusal. First, characters Windows-1251 cannot store are listed once each, in order
// of first appearance ("✓ 漢 ✓" is reported as "✓ 漢"). Second, characters the file can store but
// the collector's code page cannot are listed space-separated. Keltra accepts the quotes and dash,
// and Vantor accepts "Ёлка №2".
TEST(NameCheckTest, CorrectionProblem_namesCharactersTheFileOrTheCollectorCannotHold) {
    struct Case {
        Collector collector;
        const char* proposed;
        const char* said;
    };
    const Case cases[] = {
        {Collector::kVantor, "Н-3 ✓", "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓"},
        {Collector::kKeltra, "Н-3 ✓ 漢 ✓",
         "Этих символов нет в кодировке Windows-1251, их нельзя сохранить: ✓ 漢"},
        // cp1251 has the quotes and the dash, the collector's cp866 has not: they would show as "?" there.
        {Collector::kVantor, "Н-3 «А» — 2",
         "Этих символов нет в кодировке прибора \"Виброанализатор Vantor\", он покажет вместо них «?»: « » "
         "—"},
        {Collector::kKeltra, "Н-3 «А» — 2", ""},
        {Collector::kVantor, "Ёлка №2", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CorrectionProblem(c.collector, "Насос", c.proposed), c.said) << c.proposed;
    }
}

// One question put to the corrector, in the order the check passes it.
struct Correction {
    std::string existing, proposed;
};

class ScriptedCorrector {
  public:
    std::deque<std::optional<std::string>> replies;  // none or exhausted: cancel
    std::vector<Correction> asked;

    // The returned callable captures this, so the ScriptedCorrector must outlive every call to it.
    NameCorrector Get() {
        return
            [this](const std::string& existing, const std::string& proposed) -> std::optional<std::string> {
                asked.push_back({existing, proposed});
                if (replies.empty()) {
                    return std::nullopt;
                }
                // The reply is copied out before pop_front destroys the front element.
                std::optional<std::string> reply = replies.front();
                replies.pop_front();
                return reply;
            };
    }
};

// Builds machine-level items with only the name set; the other fields keep their defaults.
std::vector<TRouteItem> Machines(std::initializer_list<const char*> names) {
    std::vector<TRouteItem> items;
    for (const char* name : names) {
        TRouteItem item;
        item.level = kRouteLevelMachine;
        item.itemName = name;
        items.push_back(item);
    }
    return items;
}

// The pointers point into items, so items must not grow or shrink while the check uses them.
std::vector<TRouteItem*> Pointers(std::vector<TRouteItem>& items) {
    std::vector<TRouteItem*> pointers;
    for (TRouteItem& item : items) {
        pointers.push_back(&item);
    }
    return pointers;
}

TEST(NameCheckTest, CheckMachineNames_restartsAfterEachCorrection) {
    std::vector<TRouteItem> items = Machines({"Насос", "Насос", "Насос"});
    ScriptedCorrector corrector;
    // "Насос " would still collide and is asked again; the third machine then collides with the first, and
    // once renamed like the second, with the second.
    corrector.replies = {"Насос ", "Насос 2", "Насос 2", "Насос 3"};
    const NameCheckResult result = CheckMachineNames(Pointers(items), Collector::kVantor, corrector.Get());
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.corrections, 3);
    EXPECT_EQ(items[0].itemName, "Насос");
    EXPECT_EQ(items[1].itemName, "Насос 2");
    EXPECT_EQ(items[2].itemName, "Насос 3");
    // Four questions but three corrections. "Насос " still collides once trailing blanks are
    // dropped, so it is refused, not counted, and the same pair is asked again. Renaming machine 3
    // to "Насос 2" fixes its clash with machine 1 but creates one with machine 2, so the check
    // starts over and asks about that pair.
    ASSERT_EQ(corrector.asked.size(), 4u);
    EXPECT_EQ(corrector.asked[2].existing, "Насос");    // machines 1 and 3
    EXPECT_EQ(corrector.asked[3].existing, "Насос 2");  // after the restart: machines 2 and 3
}

TEST(NameCheckTest, CheckMachineNames_noCollisionAsksNothing) {
    // Vantor keeps letter case, so "Pump" and "PUMP" have different keys and the corrector is
    // never called.
    std::vector<TRouteItem> items = Machines({"Pump", "PUMP", "Насос"});
    ScriptedCorrector corrector;
    const NameCheckResult result = CheckMachineNames(Pointers(items), Collector::kVantor, corrector.Get());
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.corrections, 0);
    EXPECT_TRUE(corrector.asked.empty());
}

TEST(NameCheckTest, CheckMachineNames_cancelKeepsEarlierCorrectionsAndSavesThem) {
    velmar::test::TempDir dir;
    std::vector<test::RecordLayout> records;
    for (const char* name : {"Насос", "Насос", "Насос"}) {
        const auto chain = test::MachineChain("Ст", name, 1, true);
        records.insert(records.end(), chain.begin(), chain.end());
    }
    // Written in the route-file format through the test helpers, then opened as a route node over
    // that file.
    const fs::path path = dir / "R3261213.001";
    velmar::test::WriteBytes(path, test::RouteBytes("Обход", records));
    archive::ArchiveContext context;
    auto route = archive::MakeNode<TRouteDBLevel>(context, nullptr, path);

    ScriptedCorrector corrector;
    // The reply list runs out at the second question, so the scripted corrector cancels there.
    corrector.replies = {"Насос 2"};  // then the user cancels at the next pair
    // Keltra is used here because its key treats the identical names as a collision, just as
    // Vantor's does.
    const NameCheckResult result = CheckMachineNames(*route, Collector::kKeltra, corrector.Get());
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.corrections, 1);
    EXPECT_TRUE(result.saved);

    // records[4] holds the second machine's name, so the saved file must match the original layout
    // with only that name changed.
    records[4].itemName = "Насос 2";
    EXPECT_EQ(velmar::test::ReadBytes(path), test::RouteBytes("Обход", records));
}

TEST(NameCheckTest, CheckMachineNames_unwritableRouteAsksNothingAndKeepsItsFile) {
    velmar::test::TempDir dir;
    std::vector<test::RecordLayout> records;
    for (const char* name : {"Насос", "Насос"}) {
        const auto chain = test::MachineChain("Ст", name, 1, true);
        records.insert(records.end(), chain.begin(), chain.end());
    }
    const fs::path path = dir / "R3261213.001";
    const std::string bytes = test::RouteBytes("Обход", records);
    velmar::test::WriteBytes(path, bytes);
    archive::ArchiveContext context;
    auto route = archive::MakeNode<TRouteDBLevel>(context, nullptr, path);
    // The file is made read-only after the route is opened, so the check itself must notice it
    // cannot write.
    common::SetReadOnly(path, true);
    EXPECT_FALSE(RouteFileWritable(path));

    ScriptedCorrector corrector;
    corrector.replies = {"Насос 2"};
    const NameCheckResult result = CheckMachineNames(*route, Collector::kVantor, corrector.Get());
    EXPECT_FALSE(result.completed);
    EXPECT_TRUE(result.readOnly);
    // An unwritable route with a collision stops before any question, so the scripted reply is
    // never used.
    EXPECT_TRUE(corrector.asked.empty());
    // Neither the route in memory nor the file on disk is changed.
    EXPECT_EQ(route->Items(route->MachineItemIndex(2))->itemName, "Насос");
    common::SetReadOnly(path, false);
    EXPECT_EQ(velmar::test::ReadBytes(path), bytes);

    // Without a collision there is nothing to write: the check passes on an unwritable route.
    std::vector<test::RecordLayout> distinct = records;
    distinct[4].itemName = "Насос 2";
    velmar::test::WriteBytes(path, test::RouteBytes("Обход", distinct));
    common::SetReadOnly(path, true);
    auto other = archive::MakeNode<TRouteDBLevel>(context, nullptr, path);
    const NameCheckResult passed = CheckMachineNames(*other, Collector::kVantor, corrector.Get());
    EXPECT_TRUE(passed.completed);
    // readOnly is reported only when a correction would be needed, not merely because the file
    // cannot be written.
    EXPECT_FALSE(passed.readOnly);
    common::SetReadOnly(path, false);
}

TEST(NameCheckTest, RouteFileWritable_immutableFileIsNot) {
    velmar::test::TempDir dir;
    const fs::path path = dir / "R3261213.001";
    velmar::test::WriteBytes(path, test::RouteBytes("Обход", {}));
    EXPECT_TRUE(RouteFileWritable(path));
    // A path that does not exist yet counts as writable.
    EXPECT_TRUE(RouteFileWritable(dir / "R3261213.002"));  // not there yet
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The comma expression adds the immutable bit only after GETFLAGS succeeds, then writes the
    // flags back. Either ioctl can fail without the privilege or on file systems that lack the
    // flag.
    const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!set) {
        ::close(fd);
        GTEST_SKIP() << "this file system or user cannot mark a file immutable";
    }
    EXPECT_FALSE(RouteFileWritable(path));
    // The flag is cleared through the same descriptor, and the file is writable again afterwards.
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_TRUE(RouteFileWritable(path));
}

TEST(RoutePlanTest, NamesTheCollectorsCodePageLacks_areTold) {
    velmar::test::TempDir dir;
    std::vector<test::RecordLayout> records = test::MachineChain("Ст", "Агр «1»", 1);
    // records[2] is the measuring point of this machine, so the dash lands in a point name and the
    // quotes in the machine name.
    records[2].itemName = "1—В";
    const fs::path path = dir / "R3261213.001";
    velmar::test::WriteBytes(path, test::RouteBytes("Обход", records));
    archive::ArchiveContext context;
    auto route = archive::MakeNode<TRouteDBLevel>(context, nullptr, path);
    const RoutePlan plan = BuildRoutePlan(*route);
    // One line per item that has characters missing from the collector's code page. A point's line
    // names its machine as well as the point. Each line lists the missing characters, separated by
    // spaces.
    EXPECT_EQ(UnsendableChannels(*route, plan, Collector::kVantor),
              (std::vector<std::string>{
                  "Агрегат \"Агр «1»\": в кодировке прибора \"Виброанализатор Vantor\" нет символов « »",
                  "Агрегат \"Агр «1»\", точка \"1—В\": в кодировке прибора \"Виброанализатор Vantor\" нет "
                  "символов —"}));
    // Keltra's code page holds the quotes and the dash, so nothing is reported for it.
    EXPECT_TRUE(UnsendableChannels(*route, plan, Collector::kKeltra).empty());
}

TEST(RoutePlanTest, BuildRoutePlan_andChannelsACollectorCannotTake) {
    velmar::test::TempDir dir;
    std::vector<test::RecordLayout> records = test::MachineChain("Ст", "Агр 1", 2, true);
    std::vector<test::RecordLayout> second = test::MachineChain("Ст", "Агр 2", 1);
    records[2].fn = 40000;  // beyond a 16-bit field
    second[2].fn = 0;       // left by an older program
    records.insert(records.end(), second.begin(), second.end());
    const fs::path path = dir / "R3261213.001";
    velmar::test::WriteBytes(path, test::RouteBytes("Обход", records));
    archive::ArchiveContext context;
    auto route = archive::MakeNode<TRouteDBLevel>(context, nullptr, path);

    const RoutePlan plan = BuildRoutePlan(*route);
    ASSERT_EQ(plan.machines.size(), 2u);
    // Plan indexes are route item indexes: the first machine is item 2 with its points at 3 and 4,
    // and the second machine is item 6 with its point at 7.
    EXPECT_EQ(plan.machines[0].itemIndex, 2);
    EXPECT_EQ(plan.machines[0].channelIndexes, (std::vector<int>{3, 4}));
    EXPECT_EQ(plan.machines[1].itemIndex, 6);
    EXPECT_EQ(plan.machines[1].channelIndexes, (std::vector<int>{7}));
    EXPECT_EQ(plan.ChannelCount(), 3);

    // Vantor and Trelon refuse both odd fn values, 40000 and 0.
    EXPECT_EQ(UnsendableChannels(*route, plan, Collector::kVantor).size(), 2u);
    EXPECT_EQ(UnsendableChannels(*route, plan, Collector::kTrelon).size(), 2u);
    // Pelcor60 takes 40000 but not 0, so only the second machine's point is reported.
    const std::vector<std::string> pelcor = UnsendableChannels(*route, plan, Collector::kPelcor60);
    ASSERT_EQ(pelcor.size(), 1u);
    EXPECT_NE(pelcor[0].find("Агр 2"), std::string::npos);
}

}  // namespace
}  // namespace velmar::routes
