// ProgramSession on real base directories: the shipped settings seeded from resources/, the committed
// fixture archive, and base directories with a piece missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "archive/node/TransformEngine.hpp"
#include "common/ProgramContext.hpp"
#include "common/io/IniFile.hpp"
#include "session/ProgramSession.hpp"

namespace velmar::session {
namespace {

namespace fs = std::filesystem;
using archive::TDBLevel;

// Every entry below `dir` (files with their bytes), so that "nothing was written" can be checked.
std::map<fs::path, std::string> Snapshot(const fs::path& dir) {
    std::map<fs::path, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        entries[entry.path()] = entry.is_regular_file() ? test::ReadBytes(entry.path()) : "<dir>";
    }
    return entries;
}

TDBLevel* Child(TDBLevel& node, std::string_view name) {
    node.EnsureChildren();
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (node.ChildAt(i)->GetName() == name) {
            return node.ChildAt(i);
        }
    }
    return nullptr;
}

// The vertical direction of point 1 in the fixture's first measurement of "Н-1 питательный": an
// acceleration signal of 8 samples.
TDBLevel* SignalDirection(TDBLevel& root) {
    TDBLevel* at = &root;
    for (std::string_view name : {"Насосная станция №1", "Цех водоподготовки", "Н-1 питательный",
                                  "Замер от 15.01.2024 в 10:20:30", "Точка 1", " Вертикально"}) {
        at = at != nullptr ? Child(*at, name) : nullptr;
    }
    return at;
}

archive::TransformParams VelocitySpectrum() {
    archive::TransformParams p;
    p.Valid = 1;
    p.TargetKind = common::kKindSpectrum;
    p.TargetQuantity = common::kQuantityVelocity;
    return p;
}

// A base directory as a first start leaves it (the shipped INI files), next to a copy of the fixture
// archive.
class ProgramSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        common::SeedBaseDirectory(Base(), fs::path(VELMAR_SOURCE_DIR) / "resources");
        fs::copy(fs::path(VELMAR_FIXTURE_DIR) / "archive" / "plant", Plant(), fs::copy_options::recursive);
    }

    fs::path Base() const { return dir_ / "home"; }
    fs::path Plant() const { return dir_ / "plant"; }
    ProgramSessionOptions Options() const {
        ProgramSessionOptions options;
        options.baseDir = Base();
        return options;
    }
    // Points MAIN.INI [Main] Path somewhere else, as a user's settings would.
    void SetArchivePath(const std::string& path) {
        common::IniFile ini(common::ProgramContext::Open(Base()).mainIni);
        ini.WriteString("Main", "Path", path);
        ini.UpdateFile();
    }

    test::TempDir dir_;
};

TEST_F(ProgramSessionTest, Open_wiresSettingsArchiveAndEngineTogether) {
    const std::unique_ptr<ProgramSession> session = ProgramSession::Open(Base(), Plant());
    ASSERT_TRUE(session->HasArchive());
    EXPECT_TRUE(session->TableFile().found) << session->TableFile().path;
    EXPECT_EQ(session->Program().iniDir, Base() / "INI");
    // The nodes read the session's own settings and convert through its engine, not copies of them.
    EXPECT_EQ(session->Context().program, &session->Program());
    EXPECT_EQ(session->Context().transformEngine, &session->ArchiveEngine());
    EXPECT_EQ(&session->ArchiveEngine().Engine(), &session->Engine());
    // The shipped MAIN.INI names expert system 12, which stations and machines need.
    EXPECT_TRUE(session->Program().registry.ExpertSystemActive(12));
    EXPECT_EQ(session->Root().GetPath(), Plant());
    EXPECT_NE(Child(session->Root(), "Насосная станция №1"), nullptr);
}

// With no directory given, MAIN.INI Path decides, relative to the base directory and with "\" as the
// separator it has on the other system.
TEST_F(ProgramSessionTest, OpenArchive_followsMainIniPathRelativeToTheBase) {
    SetArchivePath("..\\plant");
    ProgramSession session(Options());
    EXPECT_FALSE(session.HasArchive()) << "settings alone open no archive";
    EXPECT_FALSE(session.ArchiveMissing());
    archive::TProgDBLevel& root = session.OpenArchive();
    EXPECT_EQ(fs::weakly_canonical(root.GetPath()), fs::weakly_canonical(Plant()));
    EXPECT_EQ(&session.OpenArchive(), &root) << "a second call hands out the open archive";
    EXPECT_NE(SignalDirection(root), nullptr);
}

// A missing archive is reported with its path and never made: the GUI decides about a demo archive, the
// command line only says so.
TEST_F(ProgramSessionTest, OpenArchive_reportsAMissingDirectoryAndCreatesNothing) {
    struct Case {
        const char* what;
        std::optional<std::string> given;  // the archive directory given, else MAIN.INI Path
        std::string mainIniPath;
    };
    const Case cases[] = {
        {"given directory", "gone/archive", "..\\plant"},
        {"MAIN.INI Path", std::nullopt, "..\\gone\\archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetArchivePath(c.mainIniPath);
        ProgramSessionOptions options = Options();
        if (c.given) {
            options.archiveDirectory = dir_ / *c.given;
        }
        const auto before = Snapshot(dir_.path());
        ProgramSession session(options);
        EXPECT_TRUE(session.ArchiveMissing());
        const fs::path missing = fs::weakly_canonical(session.ArchiveDirectory());
        EXPECT_EQ(missing, fs::weakly_canonical(dir_ / "gone" / "archive"));
        try {
            session.OpenArchive();
            ADD_FAILURE() << "opened a directory that is not there";
        } catch (const archive::EFailOpenFile& error) {
            EXPECT_NE(std::string(error.what()).find("gone/archive"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(session.HasArchive());
        EXPECT_EQ(Snapshot(dir_.path()), before);
    }
}

// Derived data comes through the engine of the base's own PREOBR.INI: the shipped table turns an
// acceleration signal into a velocity spectrum, a base without the file can only hand out what is stored
// (and says where it looked for the table).
TEST_F(ProgramSessionTest, FindOrCreateTransform_usesTheTableOfTheBaseDirectory) {
    struct Case {
        const char* what;
        bool removeTable;
        bool derived;
    };
    for (const Case& c : {Case{"shipped table", false, true}, Case{"no table", true, false}}) {
        SCOPED_TRACE(c.what);
        if (c.removeTable) {
            fs::remove(Base() / "INI" / "PREOBR.INI");
        }
        const std::unique_ptr<ProgramSession> session = ProgramSession::Open(Base(), Plant());
        EXPECT_EQ(session->TableFile().found, !c.removeTable);
        EXPECT_EQ(session->TableFile().path, Base() / "INI" / "PREOBR.INI");
        TDBLevel* direction = SignalDirection(session->Root());
        ASSERT_NE(direction, nullptr);
        ASSERT_EQ(direction->Header().Kind, common::kKindSignal);
        ASSERT_EQ(direction->Header().Quantity, common::kQuantityAcceleration);

        TDBLevel* spectrum = direction->FindOrCreateTransform(VelocitySpectrum());
        if (!c.derived) {
            EXPECT_EQ(spectrum, nullptr);
            continue;
        }
        ASSERT_NE(spectrum, nullptr);
        EXPECT_NE(spectrum, direction);
        EXPECT_EQ(spectrum->Header().Kind, common::kKindSpectrum);
        EXPECT_EQ(spectrum->Header().Quantity, common::kQuantityVelocity);
        EXPECT_GT(spectrum->Header().Count, 0);
        direction->ReleaseTransform(spectrum);
    }
}

// Another engine given in the options is the one the archive converts through (the GUI's plug-in point,
// a test's scripted engine); the session's own engine stays available for direct conversions.
TEST_F(ProgramSessionTest, Options_anotherEngineReplacesTheOwnOneForTheArchive) {
    class RefusingEngine final : public archive::ITransformEngine {
      public:
        bool Convert(const archive::TDataHeader&, std::span<const double>, archive::TransformParams&,
                     archive::TDataHeader&, std::vector<double>&,
                     const archive::TransformProgress&) override {
            ++calls;
            return false;
        }
        int calls = 0;
    } engine;
    ProgramSessionOptions options = Options();
    options.archiveDirectory = Plant();
    options.transformEngine = &engine;
    ProgramSession session(options);
    session.OpenArchive();
    EXPECT_EQ(session.Context().transformEngine, &engine);
    TDBLevel* direction = SignalDirection(session.Root());
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->FindOrCreateTransform(VelocitySpectrum()), nullptr);
    EXPECT_EQ(engine.calls, 1);
    EXPECT_TRUE(session.TableFile().found);
}

// Closing drops every node (their count goes back to zero), and the archive opens again afresh: a station
// removed on disk meanwhile is gone.
TEST_F(ProgramSessionTest, CloseArchive_releasesTheNodesAndOpenArchiveRereads) {
    const std::unique_ptr<ProgramSession> session = ProgramSession::Open(Base(), Plant());
    ASSERT_NE(SignalDirection(session->Root()), nullptr);
    session->Root().EnsureChildren();
    const int stationsBefore = session->Root().ChildCount();
    EXPECT_GT(session->Context().liveNodes, 0);
    session->CloseArchive();
    EXPECT_FALSE(session->HasArchive());
    EXPECT_EQ(session->Context().liveNodes, 0);

    ASSERT_GT(fs::remove_all(Plant() / "_STAN005"), 0u);
    TDBLevel& root = session->OpenArchive();
    root.EnsureChildren();
    EXPECT_EQ(root.ChildCount(), stationsBefore - 1);
}

}  // namespace
}  // namespace velmar::session
