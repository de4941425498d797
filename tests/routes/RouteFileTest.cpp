// The route file and the route node's records, against files laid out byte by byte from the format's tables.

#include "routes/RouteFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RouteTestSupport.hpp"
#include "TestSupport.hpp"
#include "archive/node/Commands.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/io/Paths.hpp"
#include "routes/RouteDBLevel.hpp"

namespace velmar::routes {
namespace {

namespace fs = std::filesystem;
using test::MachineChain;
using test::Record;
using test::RecordLayout;
using test::RouteBytes;
using velmar::test::ReadBytes;
using velmar::test::TempDir;
using velmar::test::WriteBytes;

// Route nodes are built straight from files in a temporary directory, with a bare context and no
// parent, outside any archive.
class RouteFileTest : public ::testing::Test {
  protected:
    fs::path Write(const std::string& bytes, const char* name = "R3261213.001") {
        const fs::path path = dir_ / name;
        WriteBytes(path, bytes);
        return path;
    }
    archive::NodePtrOf<TRouteDBLevel> Node(const fs::path& path) {
        return archive::MakeNode<TRouteDBLevel>(context_, nullptr, path);
    }

    TempDir dir_;
    archive::ArchiveContext context_;
};

// The expected bytes are laid out from the table's offsets by Record, not by EncodeRouteItem.
// RouteParameters follows the layout's order: kind, quantity, lines, f0, fn, averages, tacho.
// Decoding the result must give back an equal item.
TEST_F(RouteFileTest, EncodeRouteItem_layoutMatchesTheTable) {
    RecordLayout layout;
    layout.hasChildren = 1;
    layout.hasNext = 1;
    layout.itemName = "1В";
    layout.objectName = "Подшипник 1";
    layout.level = 10;
    layout.station2 = "Насосная станция №1";
    layout.station3 = "Цех";
    layout.station4 = "";
    layout.machine = "Н-1 питательный";
    layout.channel = 3;
    layout.kind = 2;
    layout.quantity = 4;
    layout.lines = 51200;
    layout.f0 = 10.5;
    layout.fn = 12800.25;
    layout.averages = 8;
    layout.tacho = 1;
    const std::string expected = Record(layout);

    TRouteItem item;
    item.hasChildren = 1;
    item.hasNext = 1;
    item.itemName = "1В";
    item.objectName = "Подшипник 1";
    item.level = 10;
    item.stations = {"Насосная станция №1", "Цех", ""};
    item.machine = "Н-1 питательный";
    item.channel = 3;
    item.SetParameters(RouteParameters{2, 4, 51200, 10.5, 12800.25, 8, true});
    const auto encoded = EncodeRouteItem(item);
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), expected);
    EXPECT_EQ(DecodeRouteItem(std::span(encoded)), item);
}

// The name comes from the header. Index lookups past the end give 0, and Items, which is 1-based,
// gives null.
TEST_F(RouteFileTest, LoadItems_headerOnlyGivesNoItems) {
    auto route = Node(Write(test::Header("Пустой")));
    EXPECT_EQ(route->GetName(), "Пустой");
    ASSERT_TRUE(route->LoadItems());
    EXPECT_EQ(route->ItemCount(), 0);
    EXPECT_EQ(route->MachineCount(), 0);
    EXPECT_EQ(route->MachineItemIndex(1), 0);
    EXPECT_EQ(route->ChannelCountAfter(0), 0);
    EXPECT_EQ(route->Items(1), nullptr);
}

// With the older signature, levels above 4 are raised by 2 (5 to 7, 8 to 10) and levels 2 to 4 are
// kept. The single level-7 record, item 4, becomes the only machine.
TEST_F(RouteFileTest, LoadItems_oldFileRaisesLevelsAboveFour) {
    std::vector<RecordLayout> records(5);
    const int oldLevels[] = {2, 3, 4, 5, 8};
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].level = static_cast<std::uint8_t>(oldLevels[i]);
    }
    auto route = Node(Write(RouteBytes("Старый", records, "QXR10")));
    ASSERT_TRUE(route->LoadItems());
    ASSERT_EQ(route->ItemCount(), 5);
    const int expected[] = {2, 3, 4, 7, 10};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(route->Items(i)->level, expected[i - 1]) << "record " << i;
    }
    EXPECT_EQ(route->MachineCount(), 1);
    EXPECT_EQ(route->MachineItemIndex(1), 4);
}

TEST_F(RouteFileTest, LoadItems_trailingFragmentIsIgnored) {
    const std::string bytes = RouteBytes("Три", MachineChain("Ст", "Агр", 1)) + std::string(100, '\x7f');
    // 67 header bytes, then three 406-byte records (station, machine, one channel), then 100 bytes
    // too few for a fourth record.
    ASSERT_EQ(bytes.size(), 67u + 406u * 3u + 100u);
    const RouteFileContent content = ReadRouteFile(Write(bytes));
    EXPECT_EQ(content.items.size(), 3u);
    EXPECT_EQ(content.ignoredTail, 100u);
}

// Each short-string field is a length byte plus 60 bytes. A stored length of 255 for the item
// name, or 200 for the header's name, is cut to 60. The next field is still read from its own
// offset.
TEST_F(RouteFileTest, DecodeShortString_lengthBeyondTheFieldIsClamped) {
    RecordLayout layout;
    layout.itemName = std::string(60, 'A');
    layout.objectName = "OBJ";
    std::string bytes = Record(layout);
    bytes[2] = static_cast<char>(255);  // claims more than the field holds
    std::string file = test::Header("x") + bytes;
    file[6] = static_cast<char>(200);  // the header's name likewise
    const RouteFileContent content = ReadRouteFile(Write(file));
    ASSERT_EQ(content.items.size(), 1u);
    EXPECT_EQ(content.items[0].itemName, std::string(60, 'A'));
    EXPECT_EQ(content.items[0].objectName, "OBJ");
    // Clamped to 60: "x" followed by the header's zero bytes.
    EXPECT_EQ(content.header.name.size(), 60u);
}

// A header one byte short, or an empty file, fails with the plain message. A header whose
// signature differs, even only in case, fails with the signature message. A missing file throws
// too.
TEST_F(RouteFileTest, Constructor_refusesShortHeaderAndForeignSignature) {
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {test::Header("x").substr(0, 66), "Ops !"},
        {"", "Ops !"},
        {test::Header("x", "QXR12"), "Ops ! Invalid route signature !"},
        {test::Header("x", "qxr11"), "Ops ! Invalid route signature !"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path path = Write(c.bytes, ("R3261213.00" + std::to_string(++n)).c_str());
        try {
            Node(path);
            ADD_FAILURE() << "case " << n << " was accepted";
        } catch (const archive::EFailOpenFile& e) {
            EXPECT_STREQ(e.what(), c.message) << "case " << n;
        }
    }
    EXPECT_THROW(Node(dir_ / "R3261213.999"), archive::EFailOpenFile);
}

// Levels 7, 10, 7, 10, 10, 2 put machines at items 1 and 3. ChannelCountAfter(3) counts items 4
// and 5 and stops at the level-2 item 6. ChannelItemIndex(1, n) gives the n-th channel after item
// 1, and 0 past the last.
TEST_F(RouteFileTest, ChannelItemIndex_passesOverMachinesBetweenChannels) {
    std::vector<RecordLayout> records(6);
    const int levels[] = {7, 10, 7, 10, 10, 2};
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].level = static_cast<std::uint8_t>(levels[i]);
    }
    auto route = Node(Write(RouteBytes("r", records)));
    ASSERT_TRUE(route->LoadItems());
    EXPECT_EQ(route->MachineCount(), 2);
    EXPECT_EQ(route->MachineItemIndex(2), 3);
    EXPECT_EQ(route->MachineItemIndex(3), 0);
    EXPECT_EQ(route->ChannelCountAfter(1), 1);
    EXPECT_EQ(route->ChannelCountAfter(3), 2);
    EXPECT_EQ(route->ChannelItemIndex(1, 1), 2);
    EXPECT_EQ(route->ChannelItemIndex(1, 2), 4);  // the machine at 3 is passed over, not counted
    EXPECT_EQ(route->ChannelItemIndex(1, 3), 5);
    EXPECT_EQ(route->ChannelItemIndex(1, 4), 0);
}

// An old-signature file with 200 bytes of trailing junk. Saving renumbers the levels, keeps the
// edited name, writes the current signature and drops the tail.
TEST_F(RouteFileTest, SaveItems_writesNewSignatureAndOnlyTheRecordsHeld) {
    std::vector<RecordLayout> records = MachineChain("Ст", "Агр", 2);
    records[1].level = 5;  // the old numbering of a machine
    records[2].level = 8;
    records[3].level = 8;
    const fs::path path = Write(RouteBytes("Старый", records, "QXR10") + std::string(200, 'z'));
    auto route = Node(path);
    ASSERT_TRUE(route->LoadItems());
    route->Items(2)->itemName = "Агрегат 2";
    ASSERT_TRUE(route->SaveItems());

    records[1].level = 7;
    records[2].level = 10;
    records[3].level = 10;
    records[1].itemName = "Агрегат 2";
    EXPECT_EQ(ReadBytes(path), RouteBytes("Старый", records));  // no stale tail left behind
    // Every file left in the directory must be a route file, so no other file written while saving
    // remains.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        EXPECT_EQ(entry.path().filename().string().front(), 'R') << "left behind: " << entry.path();
    }
}

// A read-only file gives the read-only flags. The node is disabled, its menu holds none of the
// route commands, and saving and deleting both fail without touching the bytes.
TEST_F(RouteFileTest, ReadOnlyRoute_offersNoCommandsAndKeepsItsFile) {
    const std::string bytes = RouteBytes("Только чтение", MachineChain("Ст", "Агр", 1));
    const fs::path path = Write(bytes);
    common::SetReadOnly(path, true);
    auto route = Node(path);
    EXPECT_EQ(route->GetFlags(), TRouteDBLevel::kReadOnlyFlags);
    EXPECT_EQ(route->GetFlags(), 65);
    EXPECT_FALSE(route->IsEnabled());
    archive::CommandMenu menu;
    route->FillCommandMenu(menu);
    for (int command : {archive::kCommandDeleteRoute, archive::kCommandEditRoute,
                        archive::kCommandRouteDownload, archive::kCommandRouteUpload}) {
        EXPECT_EQ(menu.Find(command), nullptr) << command;
    }
    ASSERT_TRUE(route->LoadItems());
    EXPECT_FALSE(route->SaveItems());
    EXPECT_FALSE(route->DeleteStorage());
    EXPECT_EQ(ReadBytes(path), bytes);
}

// A writable route's flags, level, kind, icon, delete prompt and the captions of its four
// commands.
TEST_F(RouteFileTest, WritableRoute_levelFlagsIconAndCommands) {
    auto route = Node(Write(test::Header("М")));
    EXPECT_EQ(route->GetFlags(), 77);
    EXPECT_EQ(route->GetLevelNumber(), 8);
    EXPECT_EQ(route->GetLevelKind(), 6);
    EXPECT_EQ(route->GetIconKey(), "ROUTE");
    EXPECT_EQ(route->GetPromptText(archive::kPromptDelete), "Удалить файл маршрута ?");
    archive::CommandMenu menu;
    route->FillCommandMenu(menu);
    ASSERT_NE(menu.Find(archive::kCommandRouteDownload), nullptr);
    EXPECT_EQ(menu.Find(archive::kCommandRouteDownload)->caption, "Скачать замеры по маршруту");
    EXPECT_EQ(menu.Find(archive::kCommandRouteUpload)->caption, "Закачать маршрут в прибор");
    EXPECT_EQ(menu.Find(archive::kCommandEditRoute)->caption, "Исправить маршрут");
    EXPECT_EQ(menu.Find(archive::kCommandDeleteRoute)->caption, "Удалить маршрут");
}

// The file vanishes after the node is built, so loading and saving both report failure.
TEST_F(RouteFileTest, LoadItems_unreadableFileGivesFalse) {
    const fs::path path = Write(test::Header("x"));
    auto route = Node(path);
    fs::remove(path);
    EXPECT_FALSE(route->LoadItems());
    EXPECT_FALSE(route->SaveItems());
}

}  // namespace
}  // namespace velmar::routes
