/*
 * Drives ReportRun through fake ports that record messages, opened and previewed paths, and busy
 * begin and end counts. It checks the mode read from the [View] ReportInWord key and the plain
 * path, which writes BASE/report.txt and previews it. It covers the Writer and Word paths, which
 * open an .odt or .docx, and the fallbacks to plain text when a document cannot be opened or a
 * named template is missing. It also checks that a busy state begun by Start is ended once, even
 * without End, and that every import text id resolves to a text.
 */
#include "import/report/ReportRun.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/io/IniFile.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"

namespace velmar::import::report {
namespace {

// Records each message and answers OK. Edit dialogs report cancel, list choices return -1 and
// progress returns true, so no test waits for input.
class RecordingUi final : public common::UiPort {
  public:
    int MessageDialog(const std::string& text, common::DialogType, unsigned) override {
        messages.push_back(text);
        return common::kResultOk;
    }
    bool EditText(const std::string&, const std::string&, std::string&) override { return false; }
    int ChooseFromList(const std::string&, const std::vector<std::string>&) override { return -1; }
    bool Progress(const std::string&, double) override { return true; }

    std::vector<std::string> messages;
};

// Ports() captures this, so the harness must outlive any ReportRun that uses the ports.
struct Harness {
    velmar::test::TempDir dir;
    RecordingUi ui;
    bool openSucceeds = true;
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> previewed;
    int busyBegun = 0;
    int busyEnded = 0;

    ReportPorts Ports() {
        ReportPorts p;
        p.ui = &ui;
        // The path is recorded before the result is returned, so a test that sets openSucceeds to
        // false still sees which file was attempted.
        p.openDocument = [this](const std::filesystem::path& path) {
            opened.push_back(path);
            return openSucceeds;
        };
        p.showPreview = [this](const std::filesystem::path& path) { previewed.push_back(path); };
        p.beginBusy = [this](const std::string&) { ++busyBegun; };
        p.endBusy = [this] { ++busyEnded; };
        return p;
    }
    ReportPlaces Places() { return {dir.path(), dir / "INI", false}; }
};

TEST(ReportRun, ModeKey_absentOrUnknownMeansPlain) {
    struct Case {
        const char* ini;
        ReportMode mode;
    };
    // Section and key match regardless of case, and blanks around '=' are ignored. 1 selects Word
    // and 2 Writer; any other number, a non-number or a missing key selects plain.
    const Case cases[] = {{"", ReportMode::kPlain},
                          {"[View]\r\nReportInWord=1\r\n", ReportMode::kWord},
                          {"[view]\r\nreportinword = 2\r\n", ReportMode::kWriter},
                          {"[View]\r\nReportInWord=3\r\n", ReportMode::kPlain},
                          {"[View]\r\nReportInWord=abc\r\n", ReportMode::kPlain}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadReportMode(common::IniFile::FromBytes(c.ini)), c.mode) << c.ini;
    }
}

TEST(ReportRun, Plain_writesReportTxtThenPreviewsWithBusyEndedFirst) {
    Harness h;
    ReportRun run(ReportMode::kPlain, h.Places(), h.Ports());
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(h.busyBegun, 1);
    run.WriteText("a");
    run.WriteLine("b");
    // End writes the file and passes it to the preview.
    run.End();
    EXPECT_EQ(h.busyEnded, 1);
    ASSERT_EQ(h.previewed.size(), 1u);
    EXPECT_EQ(h.previewed[0], h.dir / "BASE" / "report.txt");
    // WriteText adds no line end and WriteLine adds LF then CR, so 'a' and 'b' share one line.
    EXPECT_EQ(velmar::test::ReadBytes(h.previewed[0]), "ab\x0A\x0D");
    EXPECT_TRUE(h.ui.messages.empty());
}

TEST(ReportRun, Documents_openedInTheDesktopApplication) {
    for (ReportMode mode : {ReportMode::kWriter, ReportMode::kWord}) {
        Harness h;
        ReportRun run(mode, h.Places(), h.Ports());
        ASSERT_TRUE(run.Start());
        run.WriteLine("line");
        run.End();
        ASSERT_EQ(h.opened.size(), 1u);
        // The extension follows the mode: Writer gives .odt, Word gives .docx, and no preview is
        // shown once the document opens.
        EXPECT_EQ(h.opened[0].extension(), mode == ReportMode::kWriter ? ".odt" : ".docx");
        EXPECT_TRUE(std::filesystem::is_regular_file(h.opened[0]));
        EXPECT_TRUE(h.previewed.empty());
        EXPECT_EQ(h.busyEnded, 1);
        EXPECT_TRUE(h.ui.messages.empty());
    }
}

TEST(ReportRun, DocumentNotOpened_toldThenSameReportAsPlain) {
    Harness h;
    h.openSucceeds = false;
    ReportRun run(ReportMode::kWriter, h.Places(), h.Ports());
    ASSERT_TRUE(run.Start());
    run.WriteLine("СКЗ");
    run.End();
    // The document was written: the user is told where it lies, not that the office suite failed.
    ASSERT_EQ(h.opened.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(h.opened[0]));
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0], "Отчет записан в файл " + h.opened[0].string() +
                                    ", но открыть его не удалось: нет программы для этого типа файлов. "
                                    "Откройте этот файл сами.");
    // After the failed open the run switches to plain mode and writes the same line as
    // Windows-1251 bytes to the previewed file.
    EXPECT_EQ(run.Mode(), ReportMode::kPlain);
    ASSERT_EQ(h.previewed.size(), 1u);
    EXPECT_EQ(velmar::test::ReadBytes(h.previewed[0]), "\xD1\xCA\xC7\x0A\x0D");
    EXPECT_EQ(h.busyBegun, 1);
    EXPECT_EQ(h.busyEnded, 1);
}

TEST(ReportRun, MissingNamedTemplate_namesFullPathAndFallsBackToPlain) {
    Harness h;
    ReportRun run(ReportMode::kWord, h.Places(), h.Ports());
    const std::string missing = (h.dir / "INI" / "my template.dot").string();
    // Start still succeeds: the missing template is reported by its full path, and the run falls
    // back to plain before any text is written.
    ASSERT_TRUE(run.Start(missing));
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_NE(h.ui.messages[0].find(missing), std::string::npos);
    EXPECT_EQ(run.Mode(), ReportMode::kPlain);
    run.WriteLine("x");
    run.End();
    EXPECT_EQ(h.previewed.size(), 1u);
    EXPECT_TRUE(h.opened.empty());
}

TEST(ReportRun, StoppedHalfWay_busyEndsWithTheRun) {
    Harness h;
    {
        ReportRun run(ReportMode::kPlain, h.Places(), h.Ports());
        ASSERT_TRUE(run.Start());
        run.WriteText("half");
        // The printout fails here and the run goes out of scope without End.
    }
    // Leaving the scope without End must still end the busy state once, and no preview follows.
    EXPECT_EQ(h.busyBegun, 1);
    EXPECT_EQ(h.busyEnded, 1);
    EXPECT_TRUE(h.previewed.empty());
}

TEST(ReportRun, BaseCannotBeMade_startRefusedWithMessageAndNoBusy) {
    Harness h;
    // A file where the BASE directory should be: not even root can make the directory.
    velmar::test::WriteBytes(h.dir / "BASE", "not a directory");
    ReportRun run(ReportMode::kPlain, h.Places(), h.Ports());
    EXPECT_FALSE(run.Start());
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0], ImportText(text::kReportCreateFailed));
    EXPECT_EQ(h.busyBegun, 0);
    // Start failed before beginning the busy state, so this End has nothing to end and the count
    // stays 0.
    run.End();
    EXPECT_EQ(h.busyEnded, 0);
}

TEST(ReportRun, TextIds_haveTexts) {
    // Every shared id must be in the string table. The import's own ids must not be there yet, and
    // ImportText must still return a nonempty text for each of them.
    for (const common::NamedId& id : text::kImportTextIds) {
        EXPECT_TRUE(common::StringTableHasId(id.id)) << id.name;
    }
    for (const common::NamedId& id : text::kImportOwnTextIds) {
        EXPECT_FALSE(common::StringTableHasId(id.id)) << id.name << " is in the string table now";
        EXPECT_FALSE(ImportText(id.id).empty()) << id.name;
    }
}

}  // namespace
}  // namespace velmar::import::report
