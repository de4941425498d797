// The program's start: its options, the demo archive on the first start and only then, the command-line
// help, and Qt's own texts in Russian.

#include <gtest/gtest.h>

#include <set>

#include <QDialogButtonBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

#include "session/ProgramSession.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/frame/start/ProgramStart.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;

// Shipped resources in the source tree, copied into each temporary base directory.
const fs::path kResources = fs::path(VELMAR_SOURCE_DIR) / "resources";

// Lists every file and folder under base as a relative forward-slash path; two snapshots match
// only when nothing was added or removed, since file contents are not compared.
std::set<std::string> FileTree(const fs::path& base) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        entries.insert(fs::relative(entry.path(), base).generic_string());
    }
    return entries;
}

// Help is set by --help after other options or by -h alone, and stays off without either.
TEST(StartOptions, MeasuringAndPictureModes) {
    EXPECT_FALSE(ParseStartOptions({"calibr"}).measureStartup);
    EXPECT_TRUE(ParseStartOptions({"--home", "x", "--startup-time"}).measureStartup);
    EXPECT_EQ(ParseStartOptions({"--screenshot", "a.png"}).screenshot, std::filesystem::path("a.png"));
    EXPECT_EQ(ParseStartOptions({"--screenshot=b.png"}).screenshot, std::filesystem::path("b.png"));
    EXPECT_FALSE(ParseStartOptions({"--screenshot"}).screenshot.has_value());
    EXPECT_FALSE(ParseStartOptions({"--home", "x"}).help);
    EXPECT_TRUE(ParseStartOptions({"--home", "x", "--help"}).help);
    EXPECT_TRUE(ParseStartOptions({"-h"}).help);
}

TEST(FirstStart, DemoArchiveIsWrittenWhereMainIniPointsWhenNothingIsThere) {
    velmar::test::TempDir base;
    // IsFirstStart judges the paths SeedBaseDirectory reports; in a fresh temporary base MAIN.INI
    // is among them.
    const bool firstStart = IsFirstStart(common::SeedBaseDirectory(base.path(), kResources));
    EXPECT_TRUE(firstStart) << "this start seeded MAIN.INI";
    session::ProgramSessionOptions settings;
    settings.baseDir = base.path();
    const session::ProgramSession program(std::move(settings));
    const std::filesystem::path archive = program.ArchiveDirectory();
    ASSERT_FALSE(std::filesystem::exists(archive));
    EXPECT_TRUE(EnsureArchive(program, firstStart, nullptr));
    auto opened = session::ProgramSession::Open(base.path());
    EXPECT_NE(test::ChildNamed(opened->Root(), "Котельная"), nullptr)
        << "the archive opens with its stations";
    velmar::test::WriteBytes(archive / "marker.txt", "kept");
    // Passing true here leaves the existing archive as the only reason EnsureArchive may return
    // false.
    EXPECT_FALSE(EnsureArchive(program, true, nullptr)) << "an existing archive is left alone";
    EXPECT_TRUE(std::filesystem::exists(archive / "marker.txt"));
}

// An empty list or one without MAIN.INI is a later start; MAIN.INI makes a first start wherever it
// appears in the list and in any letter case.
TEST(FirstStart, OnlyASeededMainIniMakesAFirstStart) {
    EXPECT_FALSE(IsFirstStart({}));
    EXPECT_FALSE(IsFirstStart({"/b/INI/PREOBR.INI", "/b/INI/ARCHIVE12.INI"}))
        << "the user's own MAIN.INI is there: a later start that only misses another file";
    EXPECT_TRUE(IsFirstStart({"/b/INI/ARCHIVE12.INI", "/b/INI/MAIN.INI"}));
    EXPECT_TRUE(IsFirstStart({"/b/INI/main.ini"}));
}

TEST(FirstStart, LaterStartWritesNothingForAMissingArchive) {
    struct Case {
        const char* situation;
        std::function<fs::path(const fs::path& base)> archive;
    };
    // The first case keeps the shipped Path, whose archive was never written; the second points
    // Path at a folder nested under directories that do not exist.
    const Case cases[] = {
        {"the shipped Path, archive removed since", [](const fs::path&) { return fs::path(); }},
        {"a nested folder on a disk that is not mounted",
         [](const fs::path& base) { return base / "mnt" / "disk" / "Archive"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        velmar::test::TempDir base;
        common::SeedBaseDirectory(base.path(), kResources);
        // UpdateFile puts the edited Path on disk before the snapshot, so the snapshot already
        // holds the changed MAIN.INI.
        if (const fs::path archive = c.archive(base.path()); !archive.empty()) {
            common::IniFile ini(base.path() / "INI" / "MAIN.INI");
            ini.WriteString("Main", "Path", archive.string());
            ini.UpdateFile();
        }
        const std::set<std::string> before = FileTree(base.path());
        // The start as RunProgram makes it: the base directory is seeded again, which copies nothing now.
        const bool firstStart = IsFirstStart(common::SeedBaseDirectory(base.path(), kResources));
        EXPECT_FALSE(firstStart);
        session::ProgramSessionOptions settings;
        settings.baseDir = base.path();
        const session::ProgramSession program(std::move(settings));
        // With the archive confirmed missing, the false result below comes from firstStart alone.
        ASSERT_TRUE(program.ArchiveMissing());
        EXPECT_FALSE(EnsureArchive(program, firstStart, nullptr));
        // An equal tree means nothing was written, not even the nested parent folders of the
        // second case.
        EXPECT_EQ(FileTree(base.path()), before);
    }
}

TEST(CommandLine, HelpPrintsTheOptionsAndWritesNothing) {
    velmar::test::TempDir dir;
    const fs::path home = dir / "home";
    std::string program = "velmar";
    std::string help = "--help";
    std::string homeOption = "--home";
    std::string homeDir = home.string();
    // argv needs mutable char pointers, so they point into std::string buffers; it ends with a
    // null pointer that the count of 4 leaves out.
    char* argv[] = {program.data(), homeOption.data(), homeDir.data(), help.data(), nullptr};
    const FrameRegistry registry;
    testing::internal::CaptureStdout();
    const int code = RunProgram(4, argv, registry);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    // Every listed option, calibr included, has to appear in the printed help.
    for (const char* option : {"--home", "--screenshot", "--startup-time", "calibr", "--help"}) {
        EXPECT_NE(printed.find(option), std::string::npos) << option;
    }
    EXPECT_FALSE(fs::exists(home)) << "no base directory seeded";
    // The temporary directory stays empty, so RunProgram returned before creating or seeding
    // anything.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(QtTexts, SystemMenuAndStandardButtonsAreRussian) {
    // The test owns the returned translator and deletes it at the end; the widgets below are built
    // after loading, so their texts come through it.
    QTranslator* translator = LoadQtTranslations();
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is installed by scripts/install-deps.sh";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Закрыть"));
    QMdiSubWindow window;
    QStringList items;
    // Separators carry no text, so only real menu items are gathered for the check and the failure
    // message.
    for (const QAction* action : window.systemMenu()->actions()) {
        if (!action->isSeparator()) {
            items << action->text();
        }
    }
    EXPECT_TRUE(items.contains(QStringLiteral("&Закрыть"))) << items.join(QLatin1Char('|')).toStdString();
    // Deleting a QTranslator removes it from the application, so the button built next shows Qt's
    // English text again.
    delete translator;
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"))
        << "the other tests read Qt's own texts";
}

}  // namespace
}  // namespace velmar::ui
