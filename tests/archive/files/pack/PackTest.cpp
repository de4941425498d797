/*
 * Tests of packing an archive directory into a .7z file. PlanPack decides which entries a chosen
 * directory or file brings along, WritePack writes them while reporting progress through a
 * callback that can stop it, and the result is checked with the outside 7z tool when it is
 * installed. Each test works on its own copy of one demo archive, generated once, with extra files
 * that a plan must carry or leave out. A cancelled or failed pack must leave no file in the output
 * directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "archive/demo/DemoArchive.hpp"
#include "archive/files/pack/ArchivePacker.hpp"
#include "archive/files/pack/PackPlan.hpp"

namespace velmar::archive {
namespace {

namespace fs = std::filesystem;
using velmar::test::ReadBytes;
using velmar::test::TempDir;
using velmar::test::WriteBytes;

const fs::path& DemoTemplate() {
    // Both statics live for the whole run: the demo archive is generated on the first call only,
    // and each PackHome copies it instead of generating its own.
    static TempDir dir;
    static const fs::path root = [] {
        GenerateDemoArchive(dir / "demo", DemoArchiveOptions{});
        return dir / "demo";
    }();
    return root;
}

// A copy of the demo archive with a Cyrillic file name, a note, a hidden file being written and a link.
struct PackHome {
    // Members initialise in declaration order, so dir exists before root and out are built from
    // it.
    TempDir dir;
    fs::path root = dir / "Завод";
    fs::path out = dir / "out";

    PackHome() {
        fs::copy(DemoTemplate(), root, fs::copy_options::recursive);
        fs::create_directories(out);
        WriteBytes(root / "_STAN001" / "Отчёт.txt", "report");
        WriteBytes(root / "_STAN001" / "lnotes.txt", "\xCF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5\r\n");
        // A dot-name like a measurement still being written; FilesUnder leaves dot-names out, and
        // the whole-archive listing must match it.
        WriteBytes(root / "_STAN001" / ".M3240101.001.tmp-abc", "pending");
        // A link pointing outside the archive; the whole-archive plan lists it as skipped.
        fs::create_symlink("/etc/passwd", root / "_STAN001" / "link");
    }
};

bool Have7z() {
    // command -v exits with 0 when 7z is found on the path.
    return std::system("command -v 7z >/dev/null 2>&1") == 0;
}

std::string Shell(const std::string& command) {
    std::string out;
    // Only standard output is captured, so commands redirect stderr themselves; if popen fails the
    // result is empty.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

// Member names as `7z l -slt` lists them (files and directories).
std::set<std::string> Listed(const fs::path& pack) {
    std::set<std::string> names;
    const std::string text = Shell("LC_ALL=C.UTF-8 7z l -slt '" + pack.string() + "'");
    // Searching starts at the dashed line so the Path line for the archive itself, printed before
    // it, is not taken as a member.
    std::size_t at = text.find("----------");
    while ((at = text.find("\nPath = ", at)) != std::string::npos) {
        // 8 is the length of "\nPath = ", so at now points at the name.
        at += 8;
        names.insert(text.substr(at, text.find('\n', at) - at));
    }
    return names;
}

std::set<std::string> FilesUnder(const fs::path& root, const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // Only the entry's own name is checked for a leading dot; directories are listed along
        // with files.
        if (!e.is_symlink() && e.path().filename().string()[0] != '.') {
            names.insert(e.path().lexically_relative(root).string());
        }
    }
    return names;
}

std::vector<fs::path> Entries(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        found.push_back(e.path());
    }
    return found;
}

TEST(PackPlan, ProposedPackName_putsTheDayBeforeTheMonth) {
    // 15 January 2024 becomes 20241501, year then day then month; a slash in the name becomes an
    // underscore and an empty name becomes archive.
    EXPECT_EQ(ProposedPackName("Завод", {2024, 1, 15, 10, 20, 30, 0}), "Завод_20241501_102030.7z");
    EXPECT_EQ(ProposedPackName("ТЭЦ/2", {2024, 12, 5, 9, 5, 7, 0}), "ТЭЦ_2_20240512_090507.7z");
    EXPECT_EQ(ProposedPackName("", {2024, 1, 15, 0, 0, 0, 0}), "archive_20241501_000000.7z");
}

TEST(PackPlan, PlanPack_machineBringsExactlyItsDirectoryPassportAndNameSet) {
    PackHome home;
    const fs::path machine = home.root / "_STAN001" / "_CEH001" / "_AGR002";
    EXPECT_EQ(FindArchiveRoot(machine / "M3260110.001"), home.root);
    const PackPlan plan = PlanPack(home.root, machine);
    EXPECT_EQ(plan.scope, PackScope::kMachine);
    std::set<std::string> names;
    for (const PackEntry& e : plan.entries) {
        names.insert(e.name);
    }
    // A machine brings everything under its directory, the directory itself and two passport files
    // from PSP.
    std::set<std::string> expected = FilesUnder(home.root, machine);
    expected.insert("_STAN001/_CEH001/_AGR002");
    expected.insert("PSP/NS4RAD.NAM");
    expected.insert("PSP/NS_D320.psp");
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(plan.missing.empty());

    const PackPlan one = PlanPack(home.root, machine / "M3260110.001");
    ASSERT_EQ(one.entries.size(), 1u);
    EXPECT_EQ(one.entries[0].name, "_STAN001/_CEH001/_AGR002/M3260110.001");

    // The out directory is not inside the archive root, so planning it throws.
    EXPECT_THROW(PlanPack(home.root, home.dir / "out"), std::runtime_error);
}

TEST(ArchivePacker, WritePack_wholeArchivePassesTheOutsideToolAndUnpacksToTheSameBytes) {
    if (!Have7z()) {
        GTEST_SKIP() << "7z is not installed";
    }
    PackHome home;
    const PackPlan plan = PlanPack(home.root, home.root);
    EXPECT_EQ(plan.skipped, (std::vector<std::string>{"_STAN001/link"}));
    const fs::path pack = home.out / "all.7z";
    double last = -1;
    bool monotone = true;
    // The progress fraction must never fall or pass 1.0, and the last report must be 1.0;
    // returning true lets packing go on.
    const PackResult result = WritePack(plan, pack, [&](double f, const std::string&) {
        monotone = monotone && f >= last && f <= 1.0;
        last = f;
        return true;
    });
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_TRUE(monotone);
    EXPECT_EQ(last, 1.0);

    const std::string test = Shell("LC_ALL=C.UTF-8 7z t '" + pack.string() + "' 2>&1");
    EXPECT_NE(test.find("Everything is Ok"), std::string::npos) << test;
    EXPECT_EQ(test.find("WARNING"), std::string::npos) << test;
    const std::string info = Shell("LC_ALL=C.UTF-8 7z l -slt '" + pack.string() + "'");
    EXPECT_NE(info.find("Method = LZMA2"), std::string::npos);

    EXPECT_EQ(Listed(pack), FilesUnder(home.root, home.root));
    const fs::path unpacked = home.dir / "unpacked";
    fs::create_directories(unpacked);
    // Extraction output is discarded; the byte comparisons and the name-set comparison below check
    // the result.
    Shell("cd '" + unpacked.string() + "' && LC_ALL=C.UTF-8 7z x -y '" + pack.string() + "' >/dev/null 2>&1");
    for (const std::string& name : FilesUnder(home.root, home.root)) {
        if (fs::is_regular_file(home.root / name)) {
            EXPECT_EQ(ReadBytes(unpacked / name), ReadBytes(home.root / name)) << name;
        }
    }
    EXPECT_EQ(FilesUnder(unpacked, unpacked), FilesUnder(home.root, home.root));
}

TEST(ArchivePacker, WritePack_stopAtAnyPointLeavesNoFile) {
    PackHome home;
    const PackPlan plan = PlanPack(home.root, home.root / "_STAN002" / "_CEH001");
    int calls = 0;
    ASSERT_TRUE(WritePack(plan, home.out / "count.7z", [&](double, const std::string&) {
                    ++calls;
                    return true;
                }).Ok());
    fs::remove(home.out / "count.7z");
    ASSERT_GT(calls, 3);
    // The callback returns false on call number stopAt, so stopAt 1 cancels at the first report
    // and stopAt equal to calls at the last one.
    for (const int stopAt : {1, 2, calls / 2, calls - 1, calls}) {
        int call = 0;
        const PackResult result = WritePack(plan, home.out / "stopped.7z",
                                            [&](double, const std::string&) { return ++call < stopAt; });
        EXPECT_EQ(result.status, PackStatus::kCancelled) << stopAt;
        // No partial or temporary file may remain in out, whichever call refused.
        EXPECT_TRUE(Entries(home.out).empty()) << "stopped at call " << stopAt;
    }
}

TEST(ArchivePacker, WritePack_failuresAreReportedAndLeaveNothing) {
    PackHome home;
    // A name that is taken stays as it was.
    WriteBytes(home.out / "taken.7z", "mine");
    const PackPlan plan = PlanPack(home.root, home.root / "_STAN002");
    EXPECT_EQ(WritePack(plan, home.out / "taken.7z").status, PackStatus::kExists);
    EXPECT_EQ(ReadBytes(home.out / "taken.7z"), "mine");
    fs::remove(home.out / "taken.7z");

    // A file that went away after the plan was made.
    fs::remove(plan.entries.back().source);
    const PackResult gone = WritePack(plan, home.out / "gone.7z");
    EXPECT_EQ(gone.status, PackStatus::kFailed);
    EXPECT_FALSE(gone.detail.empty());
    EXPECT_TRUE(Entries(home.out).empty());

    // A directory that cannot take the file.
    EXPECT_EQ(WritePack(plan, home.dir / "no" / "such" / "dir.7z").status, PackStatus::kFailed);
}

}  // namespace
}  // namespace velmar::archive
