// The program's start: its options and the demo archive on first start.

#include <gtest/gtest.h>

#include "session/ProgramSession.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/ProgramStart.hpp"

namespace velmar::ui {
namespace {

// A lone "calibr" does not turn on startup measuring, while --startup-time does even after other
// options; --screenshot takes its path from the next argument or after '=', and with nothing after
// it gives no path.
TEST(StartOptions, MeasuringAndPictureModes) {
    EXPECT_FALSE(ParseStartOptions({"calibr"}).measureStartup);
    EXPECT_TRUE(ParseStartOptions({"--home", "x", "--startup-time"}).measureStartup);
    EXPECT_EQ(ParseStartOptions({"--screenshot", "a.png"}).screenshot, std::filesystem::path("a.png"));
    EXPECT_EQ(ParseStartOptions({"--screenshot=b.png"}).screenshot, std::filesystem::path("b.png"));
    EXPECT_FALSE(ParseStartOptions({"--screenshot"}).screenshot.has_value());
}

TEST(FirstStart, DemoArchiveIsWrittenWhereMainIniPointsWhenNothingIsThere) {
    // Seeding copies the shipped resources into the empty temporary base, so MAIN.INI exists and
    // names the archive directory.
    velmar::test::TempDir base;
    common::SeedBaseDirectory(base.path(), std::filesystem::path(VELMAR_SOURCE_DIR) / "resources");
    session::ProgramSessionOptions settings;
    settings.baseDir = base.path();
    const session::ProgramSession program(std::move(settings));
    const std::filesystem::path archive = program.ArchiveDirectory();
    // The archive must be absent first, or a true result below would not show that EnsureArchive
    // wrote it.
    ASSERT_FALSE(std::filesystem::exists(archive));
    EXPECT_TRUE(EnsureArchive(program, nullptr));
    auto opened = session::ProgramSession::Open(base.path());
    EXPECT_NE(test::ChildNamed(opened->Root(), "Котельная"), nullptr)
        << "the archive opens with its stations";
    // The marker shows whether the second call rewrote or removed the existing archive.
    velmar::test::WriteBytes(archive / "marker.txt", "kept");
    EXPECT_FALSE(EnsureArchive(program, nullptr)) << "an existing archive is left alone";
    EXPECT_TRUE(std::filesystem::exists(archive / "marker.txt"));
}

}  // namespace
}  // namespace velmar::ui
