// Route nodes in the archive: listed by their stations, dispatching their commands to the user interface,
// the edit loop, and finding the archive level a record names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RouteTestSupport.hpp"
#include "archive/kinds/ArchiveKindsSupport.hpp"
#include "archive/node/Commands.hpp"
#include "common/io/IniFile.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RoutePlan.hpp"

namespace velmar::routes {
namespace {

namespace fs = std::filesystem;
using archive::TDBLevel;
using archive::test::FixtureArchive;
using archive::test::ScriptedDialogs;
using archive::test::ScriptedUi;
using test::RecordLayout;
using test::RouteBytes;
using velmar::test::WriteBytes;

// The station directly under the fixture's root, found by this name. Every route in these tests is
// placed in its directory.
constexpr const char* kStation = "Насосная станция №1";
constexpr const char* kShop = "Цех водоподготовки";

// A level-7 record, the level MachineChain gives machines. Its item, object and machine names are
// all the machine's name, and s2 to s4 name the stations above it. FindArchiveLevel follows these
// names down from the root.
RecordLayout MachineRecord(std::string s2, std::string s3, std::string s4, std::string machine) {
    RecordLayout r;
    r.level = 7;
    r.itemName = r.objectName = r.machine = std::move(machine);
    r.station2 = std::move(s2);
    r.station3 = std::move(s3);
    r.station4 = std::move(s4);
    return r;
}

// Each test opens its own session over the fixture archive, with scripted user interface and
// dialogs that record what the route nodes ask of them.
class RouteArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override { Open(); }
    void Open() {
        // The previous session is released before the fixture is opened again, so two sessions
        // over the same archive never exist at once.
        session_.reset();
        session_ = fixture_.Open(&ui_, &dialogs_);
        // Without this the stations list no route nodes. The last test clears routeNodes to check
        // that case.
        RegisterRouteNodes(session_->Context());
    }
    fs::path StationDir() const { return fixture_.Plant() / "_STAN001"; }
    TDBLevel& Station() { return *test::Child(session_->Root(), kStation); }
    TRouteDBLevel* Route(const std::string& name) {
        // Null both when no child has the name and when the child is not a route node.
        return dynamic_cast<TRouteDBLevel*>(test::Child(Station(), name));
    }
    // A route of `records` in the station's directory, the archive read afresh.
    TRouteDBLevel& PlaceRoute(const std::vector<RecordLayout>& records, const char* file = "R3240101.001") {
        // The session is reopened after writing, so the station lists the new file. The route is
        // then expected to load its records.
        WriteBytes(StationDir() / file, RouteBytes("Маршрут теста", records));
        Open();
        TRouteDBLevel* route = Route("Маршрут теста");
        EXPECT_NE(route, nullptr);
        EXPECT_TRUE(route->LoadItems());
        return *route;
    }

    FixtureArchive fixture_;
    ScriptedUi ui_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<archive::ArchiveSession> session_;
};

// Route files are recognised with either case of the leading letter. A file with other content and
// a file whose name starts with a dot are not listed.
TEST_F(RouteArchiveTest, LoadChildren_listsRouteFilesOfAnyCaseAndSkipsOthers) {
    WriteBytes(StationDir() / "R3240101.001", RouteBytes("Первый", {}));
    WriteBytes(StationDir() / "r3240101.002", RouteBytes("Второй", {}));
    WriteBytes(StationDir() / "Rnot.txt", "no route here");
    WriteBytes(StationDir() / ".R3240101.003", RouteBytes("Скрытый", {}));
    Open();
    EXPECT_NE(Route("Первый"), nullptr);
    EXPECT_NE(Route("Второй"), nullptr);
    EXPECT_EQ(test::Child(Station(), "Скрытый"), nullptr);
    // Only route nodes are counted, since the station also holds children of other kinds.
    int routes = 0;
    for (int i = 0; i < Station().ChildCount(); ++i) {
        routes += dynamic_cast<TRouteDBLevel*>(Station().ChildAt(i)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(routes, 2);  // RROUTE1.RTE of the fixture is no route file either
}

// FindArchiveLevel takes a 1-based record index. Record 5's machine is missing, so it stops at the
// shop. Record 7 is a level-1 record and gives none. Index 8 is past the seven records and gives
// none.
TEST_F(RouteArchiveTest, FindArchiveLevel_followsTheNamesOfTheRecord) {
    TRouteDBLevel& route = PlaceRoute({
        MachineRecord(kStation, kShop, "", "ДН-10 вытяжной"),
        MachineRecord(kStation, "Снесённый цех", "", "Н-4 резервный"),
        MachineRecord("НАСОСНАЯ СТАНЦИЯ №1", "цех водоподготовки", "", "н-1 питательный"),
        MachineRecord("Другая станция", kShop, "", "Н-1 питательный"),
        MachineRecord(kStation, kShop, "", "Нет такого"),
        RecordLayout{.itemName = "ст", .level = 2, .station2 = kStation},
        RecordLayout{.itemName = "корень", .level = 1, .station2 = kStation},
    });
    const auto name = [&](int index) {
        TDBLevel* level = route.FindArchiveLevel(index);
        return level != nullptr ? level->GetName() : std::string("<none>");
    };
    EXPECT_EQ(name(1), "ДН-10 вытяжной");  // in the directory "_agr002"
    EXPECT_TRUE(IsArchiveMachine(route.FindArchiveLevel(1)));
    EXPECT_EQ(name(2), "Н-4 резервный");    // the shop is gone; the machine is the station's own
    EXPECT_EQ(name(3), "Н-1 питательный");  // names differing in case only still lead there
    // The station named by the record does not exist, so nothing is found, even though a machine
    // of that name exists under kShop.
    EXPECT_EQ(name(4), "<none>");
    EXPECT_EQ(name(5), kShop);
    EXPECT_FALSE(IsArchiveMachine(route.FindArchiveLevel(5)));
    EXPECT_EQ(name(6), kStation);
    EXPECT_EQ(name(7), "<none>");
    EXPECT_EQ(name(8), "<none>");
}

// Stations of levels 5 and 6 are not in the records: a machine below them is found when the name leaves no
// doubt, and reported as not found when it does.
TEST_F(RouteArchiveTest, FindArchiveLevel_machineBelowDeepStations) {
    {
        // Raises the deepest station level the archive reads to 6, so the stations built below the
        // shop are listed when PlaceRoute reopens the session. The braces let the file object go
        // once it has been written.
        common::IniFile slot(fixture_.Home() / "INI" / "Archive12.ini");
        slot.WriteInteger("Main", "MaxStantionLevel", 6);
        slot.UpdateFile();
    }
    // Machines are made by copying its _AGR001 directory, then renaming the copy.
    const fs::path shop = StationDir() / "_CEH001";
    // Creates a station directory and names and enables it through its UNIT_D.INF.
    const auto station = [](const fs::path& dir, const std::string& name) {
        fs::create_directories(dir);
        common::IniFile inf = common::IniFile::FromBytes("", dir / "UNIT_D.INF");
        inf.WriteString("Main", "Name", name);
        inf.WriteInteger("Arch12", "Enabled", 1);
        inf.UpdateFile();
    };
    const auto machine = [&](const fs::path& dir, const std::string& name) {
        fs::copy(shop / "_AGR001", dir, fs::copy_options::recursive);
        common::IniFile inf(dir / "UNIT_A.INF");
        inf.WriteString("Main", "Name", name);
        inf.UpdateFile();
    };
    // Участок А holds Место 1 and Место 2. Глубокий exists only under Место 1. Двойник exists
    // under both, so its name alone cannot pick one.
    station(shop / "_PL1", "Участок А");
    station(shop / "_PL1" / "_P1", "Место 1");
    station(shop / "_PL1" / "_P2", "Место 2");
    machine(shop / "_PL1" / "_P1" / "_AGR001", "Глубокий");
    machine(shop / "_PL1" / "_P1" / "_AGR002", "Двойник");
    machine(shop / "_PL1" / "_P2" / "_AGR001", "Двойник");

    TRouteDBLevel& route = PlaceRoute({
        MachineRecord(kStation, kShop, "Участок А", "Глубокий"),
        MachineRecord(kStation, kShop, "Участок А", "Двойник"),
    });
    // Found two levels below the last station the record names.
    TDBLevel* deep = route.FindArchiveLevel(1);
    ASSERT_TRUE(IsArchiveMachine(deep));
    EXPECT_EQ(deep->GetName(), "Глубокий");
    EXPECT_EQ(deep->Parent()->GetName(), "Место 1");
    // Two machines match, so the lookup yields no machine.
    EXPECT_FALSE(IsArchiveMachine(route.FindArchiveLevel(2)));

    // The plan reports the ambiguous machine as unresolved. The machine found in record 1 is not
    // reported.
    const std::vector<std::string> unresolved = UnresolvedMachines(route, BuildRoutePlan(route));
    ASSERT_EQ(unresolved.size(), 1u);
    EXPECT_NE(unresolved[0].find("Двойник"), std::string::npos);
}

// Opening a route opens the download window. For commands other than upload, ExecuteCommand passes
// on the window's result. Upload answers None even though the window reports Children.
TEST_F(RouteArchiveTest, ExecuteCommand_handsRouteCommandsToTheWindows) {
    TRouteDBLevel& route = PlaceRoute({});
    dialogs_.windowResult = archive::RefreshCode::Children;
    const struct {
        int command;
        int window;
        archive::RefreshCode refresh;
    } cases[] = {
        {archive::kCommandOpen, archive::kCommandRouteDownload, archive::RefreshCode::Children},
        {archive::kCommandRouteDownload, archive::kCommandRouteDownload, archive::RefreshCode::Children},
        {archive::kCommandRouteUpload, archive::kCommandRouteUpload, archive::RefreshCode::None},
        {archive::kCommandEditRoute, archive::kCommandEditRoute, archive::RefreshCode::Children},
    };
    for (const auto& c : cases) {
        dialogs_.windowCommands.clear();
        int command = c.command;
        EXPECT_EQ(route.ExecuteCommand(command), c.refresh) << c.command;
        ASSERT_EQ(dialogs_.windowCommands.size(), 1u) << c.command;
        EXPECT_EQ(dialogs_.windowCommands[0].first, &route);
        EXPECT_EQ(dialogs_.windowCommands[0].second, c.window);
    }
}

// Each Show takes the next queued name. An empty queue, or an empty entry, acts as a cancelled
// dialog. Write only counts its calls and reports `writes`.
class ScriptedEditor : public IRouteEditorWindow {
  public:
    std::deque<std::optional<std::string>> names;  // none: cancelled
    bool writes = true;
    int shown = 0;
    int written = 0;

    bool Show() override {
        ++shown;
        if (names.empty() || !names.front()) {
            return false;
        }
        current_ = *names.front();
        names.pop_front();
        return true;
    }
    std::string RouteName() const override { return current_; }
    bool Write() override {
        ++written;
        return writes;
    }

  private:
    std::string current_;
};

// The first name is taken, differing only in case and surrounding spaces. It is refused with one
// message, and the editor is shown again. The second name is trimmed and accepted. The file is
// written once, after acceptance, and the loaded items are dropped.
TEST_F(RouteArchiveTest, EditWith_refusesTakenNamesAndRenamesAfterWriting) {
    TRouteDBLevel& route = PlaceRoute({});
    ScriptedEditor editor;
    editor.names = {"  н-4 РЕЗЕРВНЫЙ ", " Обход 2 "};
    EXPECT_EQ(route.EditWith(editor), archive::RenameResult::Renamed);
    EXPECT_EQ(editor.shown, 2);
    EXPECT_EQ(editor.written, 1);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Такое наименование маршрута уже существует !");
    EXPECT_EQ(route.GetName(), "Обход 2");
    EXPECT_FALSE(route.ItemsLoaded());

    // A failed write leaves the name unchanged.
    ScriptedEditor failing;
    failing.names = {"Обход 3"};
    failing.writes = false;
    EXPECT_EQ(route.EditWith(failing), archive::RenameResult::NotRenamed);
    EXPECT_EQ(route.GetName(), "Обход 2");

    // Cancelled at the first Show, so nothing is written.
    ScriptedEditor cancelled;
    EXPECT_EQ(route.EditWith(cancelled), archive::RenameResult::NotRenamed);
    EXPECT_EQ(cancelled.written, 0);
}

// The station offers and dispatches the create command. CreateRouteWith then asks for names the
// same way EditWith does: a taken name is refused and the editor is shown again.
TEST_F(RouteArchiveTest, CreateRouteWith_listsTheNewRouteInItsStation) {
    auto* station = dynamic_cast<archive::TPathDBLevel*>(&Station());
    ASSERT_NE(station, nullptr);
    archive::CommandMenu menu;
    station->FillCommandMenu(menu);
    ASSERT_NE(menu.Find(archive::kCommandCreateRoute), nullptr);
    EXPECT_EQ(menu.Find(archive::kCommandCreateRoute)->caption, "Создать маршрут");
    int command = archive::kCommandCreateRoute;
    station->ExecuteCommand(command);
    ASSERT_EQ(dialogs_.windowCommands.size(), 1u);
    EXPECT_EQ(dialogs_.windowCommands[0].second, archive::kCommandCreateRoute);

    const fs::path file = StationDir() / "R3261213.001";
    // Writes a real route file under the accepted name at the path CreateRouteWith is given, so
    // the station can list it as its new child.
    class Writer : public ScriptedEditor {
      public:
        explicit Writer(fs::path file) : file_(std::move(file)) {}
        bool Write() override {
            ScriptedEditor::Write();
            WriteBytes(file_, RouteBytes(RouteName(), {}));
            return true;
        }

      private:
        fs::path file_;
    } editor(file);
    editor.names = {"Н-4 резервный", "Новый обход"};
    TRouteDBLevel* route = CreateRouteWith(*station, editor, [&file] { return file; });
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetName(), "Новый обход");
    EXPECT_EQ(route->Parent(), station);
    EXPECT_EQ(editor.shown, 2);

    ScriptedEditor cancelled;
    // The editor cancels at once, so no route is created and the empty path is of no use.
    EXPECT_EQ(CreateRouteWith(*station, cancelled, [] { return fs::path(); }), nullptr);
}

// With routeNodes cleared, stations offer no command to create a route.
TEST_F(RouteArchiveTest, StationMenu_offersNoNewRouteWhereRoutesAreNotListed) {
    session_->Context().routeNodes = nullptr;
    archive::CommandMenu menu;
    Station().FillCommandMenu(menu);
    EXPECT_EQ(menu.Find(archive::kCommandCreateRoute), nullptr);
}

}  // namespace
}  // namespace velmar::routes
