/*
 * Tests how the program picks its base directory, seeds it from the resource directory, reads
 * MAIN.INI into a ProgramContext, recognises the calibration argument and finds its resources and
 * manual. ScopedEnv lets a test set or clear VELMAR_HOME and XDG_DATA_HOME and restores the old
 * values when its scope ends.
 */
#include "common/ProgramContext.hpp"

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "TestSupport.hpp"

using namespace velmar::common;
using velmar::test::TempDir;
using velmar::test::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied before setenv runs, since the pointer getenv returned may be
    // overwritten by the change; a null value removes the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

// Traced order: --home, as a separate argument or in the --home= form after another argument, wins
// over VELMAR_HOME, which wins over the executable's directory; that directory is taken only when
// it has an INI subdirectory, otherwise XDG_DATA_HOME/velmar is used.
TEST(ProgramContext, BaseDirectoryPrecedence) {
    TempDir dir;
    fs::create_directories(dir / "exe/INI");
    {
        ScopedEnv env("VELMAR_HOME", (dir / "env").c_str());
        auto c = ChooseBaseDirectory({"--home", (dir / "cli").string()}, dir / "exe");
        EXPECT_EQ(c.baseDir, dir / "cli");
        EXPECT_TRUE(c.fromCommandLine);
        c = ChooseBaseDirectory({"calibr", "--home=" + (dir / "cli2").string()}, dir / "exe");
        EXPECT_EQ(c.baseDir, dir / "cli2");
        c = ChooseBaseDirectory({}, dir / "exe");
        EXPECT_EQ(c.baseDir, dir / "env");
        EXPECT_TRUE(c.fromEnvironment);
    }
    {
        ScopedEnv env("VELMAR_HOME", nullptr);
        ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
        EXPECT_EQ(ChooseBaseDirectory({}, dir / "exe").baseDir, dir / "exe");
        EXPECT_EQ(ChooseBaseDirectory({}, dir / "elsewhere").baseDir, dir / "xdg/velmar");
    }
}

// Names are compared without regard to case: the user's main.ini stops MAIN.INI from being copied
// and is left byte for byte, so only PREOBR.INI is reported. Open then finds main.ini and resolves
// Path=Mine under the base directory.
TEST(ProgramContext, SeedingCopiesOnlyMissingFiles) {
    TempDir dir;
    WriteBytes(dir / "res/ini/MAIN.INI", "[Main]\r\nPath=Archive\r\n");
    WriteBytes(dir / "res/ini/PREOBR.INI", "[Main]\r\n");
    WriteBytes(dir / "home/INI/main.ini", "[Main]\r\nPath=Mine\r\n");  // the user's own, in another case
    const auto copied = SeedBaseDirectory(dir / "home", dir / "res");
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].filename(), "PREOBR.INI");
    EXPECT_EQ(velmar::test::ReadBytes(dir / "home/INI/main.ini"), "[Main]\r\nPath=Mine\r\n");
    EXPECT_FALSE(fs::exists(dir / "home/INI/MAIN.INI"));

    const ProgramContext ctx = ProgramContext::Open(dir / "home");
    EXPECT_EQ(ctx.mainIni, dir / "home/INI/main.ini");
    EXPECT_EQ(ctx.ArchivePath(), dir / "home/Mine");
}

// Path uses backslashes, another case and a trailing separator, yet resolves to the existing
// ARCHIVE/Plant. Without a Name key ArchiveName gives ?. Rewriting MAIN.INI without Path and
// [View] brings back the base directory and spectrViewMode 1.
TEST(ProgramContext, ArchivePathAndViewSettings) {
    TempDir dir;
    fs::create_directories(dir / "ARCHIVE/Plant");
    WriteBytes(dir / "INI/MAIN.INI",
               "[Main]\r\nPath=archive\\plant\\\r\n[View]\r\nSpectrViewMode=0\r\nVelocityViewMode=1\r\n");
    ProgramContext ctx = ProgramContext::Open(dir.path());
    EXPECT_EQ(ctx.ArchivePath(), dir / "ARCHIVE/Plant");
    EXPECT_EQ(ctx.ArchiveName(), "?");
    EXPECT_EQ(ctx.view.spectrViewMode, 0);
    EXPECT_EQ(ctx.view.spectrViewModeA, 0);  // defaults to SpectrViewMode
    EXPECT_EQ(ctx.view.spectrViewModeS, 0);
    EXPECT_EQ(ctx.view.velocityViewMode, 1);

    WriteBytes(dir / "INI/MAIN.INI", "[Main]\r\nName=Завод\r\n");
    ctx = ProgramContext::Open(dir.path());
    EXPECT_EQ(ctx.ArchivePath(), dir.path());  // the default ".\\"
    EXPECT_EQ(ctx.view.spectrViewMode, 1);
}

// Only the first argument counts and the match is case-sensitive; three spellings are accepted.
TEST(ProgramContext, CalibrationArgumentIsExact) {
    EXPECT_TRUE(IsCalibrationArgument({"calibr"}));
    EXPECT_TRUE(IsCalibrationArgument({"calibrate"}));
    EXPECT_TRUE(IsCalibrationArgument({"calibration", "x"}));
    EXPECT_FALSE(IsCalibrationArgument({"Calibration"}));
    EXPECT_FALSE(IsCalibrationArgument({"x", "calibr"}));
    EXPECT_FALSE(IsCalibrationArgument({}));
}

// An installed copy (bin/ beside share/velmar/) finds its data from its own directory wherever the prefix
// was unpacked, and a new base directory is seeded from there; a build tree falls back to the sources.
TEST(ProgramContext, ResourceDirectory_installedCopyFindsItsShareDirectory) {
    TempDir dir;
    const fs::path prefix = dir / "unpacked/usr";
    WriteBytes(prefix / "share/velmar/ini/MAIN.INI", "[Main]\r\nPath=Installed\r\n");
    WriteBytes(prefix / "share/velmar/help/index.html", "<html></html>");
    fs::create_directories(prefix / "bin");

    // The result is weakly_canonical, so the unpacked prefix is compared in normalised form.
    const fs::path data = ResourceDirectory(prefix / "bin");
    EXPECT_EQ(data, fs::weakly_canonical(prefix / "share/velmar"));
    EXPECT_EQ(ManualIndex(prefix / "bin"), data / "help/index.html");

    const auto copied = SeedBaseDirectory(dir / "home", data);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(velmar::test::ReadBytes(dir / "home/INI/MAIN.INI"), "[Main]\r\nPath=Installed\r\n");

    // A directory with no share/velmar next to it: the build tree's resources and manual.
    fs::create_directories(dir / "build/src/app");
    EXPECT_EQ(ResourceDirectory(dir / "build/src/app"), fs::path(VELMAR_SOURCE_DIR) / "resources");
    EXPECT_EQ(ManualIndex(dir / "build/src/app"), fs::path(VELMAR_SOURCE_DIR) / "docs/manual/index.html");
    EXPECT_TRUE(fs::exists(ManualIndex(dir / "build/src/app"))) << "the build tree ships its manual";
}
