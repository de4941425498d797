#pragma once
// One report from start to end: the configured output (plain report, Word document, Writer document), the
// texts the printout writes, and what the user gets at the end (the plain report's preview, or the document
// opened in the desktop's application for it).
//
// The documents are written by the program itself (DOCX for Word, ODT for Writer) and handed to the
// desktop; when that fails, the user is told and gets the same report as a plain report instead, so a
// report is never lost to a missing office suite. Busy indication begins at a successful Start and ends at
// End or when the run is destroyed, whichever comes first: a printout that stops half way never leaves a
// busy cursor or a splash behind.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "import/report/ReportDocument.hpp"

namespace velmar::common {
class IniFile;
class UiPort;
}  // namespace velmar::common

namespace velmar::import::report {

enum class ReportMode { kPlain = 0, kWord = 1, kWriter = 2 };

// 1 Word, 2 Writer, anything else the plain report.
ReportMode ReportModeOf(long value);
// MAIN.INI [View] ReportInWord, read at the start of every report (default 0).
ReportMode ReadReportMode(const common::IniFile& mainIni);

struct ReportPorts {
    common::UiPort* ui = nullptr;
    // Opens a document in the desktop's application for its type; false when that failed.
    std::function<bool(const std::filesystem::path&)> openDocument;
    // Shows the plain report file in its preview (modal).
    std::function<void(const std::filesystem::path&)> showPreview;
    // Wait cursor and splash text, begun once and ended once per run.
    std::function<void(const std::string& text)> beginBusy;
    std::function<void()> endBusy;
};

struct ReportPlaces {
    std::filesystem::path baseDirectory;  // BASE/report.txt and the documents go below it
    std::filesystem::path iniDirectory;   // where the default template "empty.dot" is looked for
    bool calibration = false;             // messages carry the system's reason
};

class ReportRun final : public IReportSink {
  public:
    ReportRun(ReportMode mode, ReportPlaces places, ReportPorts ports);
    ~ReportRun() override;
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // Opens the report. A template named but missing is reported (its full path) and the report becomes a
    // plain report; the default template may be missing, as the documents need none. False when not even a
    // plain report can be made (the BASE directory cannot be created); nothing may be written then.
    bool Start(std::string_view templatePath = {});

    void WriteText(std::string_view text) override { document_.WriteText(text); }
    void WriteLine(std::string_view text) override { document_.WriteLine(text); }

    // Writes the output and shows it. Failures are reported to the user; a document that cannot be written
    // or opened falls back to the plain report.
    void End();

    // The output in use (a fallback changes it).
    ReportMode Mode() const noexcept { return mode_; }
    // The file written by End: report.txt or the document.
    const std::filesystem::path& Output() const noexcept { return output_; }
    const ReportDocument& Document() const noexcept { return document_; }

  private:
    void Message(int id, const std::string& reason, unsigned buttons, std::string_view arg = {});
    void EndBusy();
    bool EndPlain();
    bool EndDocument();

    ReportMode mode_;
    ReportPlaces places_;
    ReportPorts ports_;
    ReportDocument document_;
    std::filesystem::path output_;
    bool started_ = false;
    bool busy_ = false;
};

}  // namespace velmar::import::report
