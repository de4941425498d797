// Run-up nodes under a machine of the fixture archive: what the header makes of name, icon and flags, which
// files are left out, and where the commands go.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "archive/kinds/ArchiveKindsSupport.hpp"
#include "archive/kinds/attached/RazgonVibegDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using test::As;
using test::Walk;

// A 27-byte header and nothing else: the node reads no further.
std::string Header(const char* signature, double moment, std::uint8_t runUp) {
    // std::string(signature, 6) copies six bytes, so a five-letter signature brings its
    // terminating zero along. The moment's eight bytes follow in host byte order, then the run-up
    // byte and 12 zero bytes, making 27.
    std::string b(signature, 6);
    char m[8];
    std::memcpy(m, &moment, 8);
    b.append(m, 8);
    b.push_back(static_cast<char>(runUp));
    b.append(12, '\0');
    return b;
}

class RazgonVibegTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session = fixture.Open(&ui, &dialogs);
        machine = As<TAgregatDBLevel>(
            Walk(session->Root(), {"Насосная станция №1", "Цех водоподготовки", "Н-1 питательный"}));
        ASSERT_NE(machine, nullptr);
        dir = machine->GetPath();
    }

    // Freeing and reloading the children makes files written after SetUp show up; only the run-up
    // nodes among the children are kept.
    std::vector<TRazgonVibegDBLevel*> RunUps() {
        machine->FreeChildren();
        machine->EnsureChildren();
        std::vector<TRazgonVibegDBLevel*> out;
        for (int i = 0; i < machine->ChildCount(); ++i) {
            if (auto* r = dynamic_cast<TRazgonVibegDBLevel*>(machine->ChildAt(i))) {
                out.push_back(r);
            }
        }
        return out;
    }

    test::FixtureArchive fixture;
    test::ScriptedUi ui;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<ArchiveSession> session;
    TAgregatDBLevel* machine = nullptr;
    fs::path dir;
};

TEST_F(RazgonVibegTest, Listing_namesIconsAndFlagsFollowTheHeader) {
    const double moment = 45000.5;  // 15.03.2023 12:00:00
    // A run-up byte of 1 makes an up run; old.vib gets byte 0 and a moment one day later.
    velmar::test::WriteBytes(dir / "RV000001.VIB", Header("QXV11", moment, 1));
    velmar::test::WriteBytes(dir / "old.vib", Header("QXV10", moment + 1, 0));
    // FOREIGN.VIB carries an unknown signature, and SHORT.VIB's 20 bytes stop before the header's
    // end; neither is listed.
    velmar::test::WriteBytes(dir / "FOREIGN.VIB", Header("QXV12", moment, 1));
    velmar::test::WriteBytes(dir / "SHORT.VIB", Header("QXV11", moment, 1).substr(0, 20));
    // The read-only attribute on old.vib is what sets it apart in the enabled and flag checks
    // below.
    common::SetReadOnly(dir / "old.vib", true);

    const std::vector<TRazgonVibegDBLevel*> nodes = RunUps();
    ASSERT_EQ(nodes.size(), 2u);
    // Children of one machine are ordered by moment, so the earlier run-up comes first.
    const TRazgonVibegDBLevel* up = nodes[0];
    const TRazgonVibegDBLevel* down = nodes[1];
    EXPECT_EQ(up->GetName(), "Разгон от 15.03.2023 в 12:00:00");
    EXPECT_EQ(up->GetIconKey(), "RAZGON");
    EXPECT_EQ(up->GetFlags(), 9);
    EXPECT_TRUE(up->IsEnabled());
    EXPECT_EQ(up->GetLevelNumber(), kLevelMeasurement);
    EXPECT_EQ(up->GetLevelKind(), kLevelKindRunUp);
    // GetDateTime returns the moment read from the header unchanged.
    EXPECT_DOUBLE_EQ(up->GetDateTime(), moment);
    // The coast-down word carries a blank of its own.
    EXPECT_EQ(down->GetName(), "Выбег  от 16.03.2023 в 12:00:00");
    EXPECT_EQ(down->GetIconKey(), "VIBEG");
    EXPECT_EQ(down->GetFlags(), 1);
    // The read-only, older-signature file is listed but not enabled.
    EXPECT_FALSE(down->IsEnabled());
    EXPECT_TRUE(down->IsOld());
}

TEST_F(RazgonVibegTest, Commands_openTheWindowAndDeleteTheFile) {
    velmar::test::WriteBytes(dir / "RV000001.VIB", Header("QXV11", 45000, 1));
    TRazgonVibegDBLevel* node = RunUps().at(0);
    CommandMenu menu;
    node->FillCommandMenu(menu);
    ASSERT_NE(menu.Find(kCommandDeleteRunUp), nullptr);
    EXPECT_EQ(menu.Find(kCommandDeleteRunUp)->caption, "Удалить Разгон-Выбег");
    ASSERT_NE(menu.Find(kCommandViewRunUp), nullptr);
    EXPECT_EQ(menu.Find(kCommandViewRunUp)->caption, "Просмотр Разгона-Выбега");
    EXPECT_EQ(node->GetPromptText(kPromptDelete), "Удалить Разгон-Выбег ?");

    // ExecuteCommand takes the command by reference and may change it, so each pass works on a
    // copy.
    for (int command : {kCommandOpen, kCommandViewRunUp}) {
        int c = command;
        node->ExecuteCommand(c);
    }
    ASSERT_EQ(dialogs.windowCommands.size(), 2u);
    // Both commands ask the dialogs for the same window on this node.
    EXPECT_EQ(dialogs.windowCommands[0], std::make_pair(static_cast<const TDBLevel*>(node), 76));
    EXPECT_EQ(dialogs.windowCommands[1], std::make_pair(static_cast<const TDBLevel*>(node), 76));

    // Deleting the node through its machine also removes its file.
    EXPECT_EQ(machine->DeleteChild(*node), DeleteResult::Deleted);
    EXPECT_FALSE(fs::exists(dir / "RV000001.VIB"));
}

}  // namespace
}  // namespace velmar::archive
