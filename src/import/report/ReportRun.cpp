/*
 * Runs one report. Start checks the template, makes the plain report's directory and begins the
 * busy indication. The printout then writes texts into the document through WriteText and
 * WriteLine, and End turns the document into the chosen output. For Word or Writer, End builds a
 * DOCX or ODT, writes it below BASE/reports and asks the desktop to open it; when that does not
 * succeed, the mode becomes plain and report.txt is written and previewed instead. started_ makes
 * End produce output once per successful Start, and busy_ ends the busy indication at most once,
 * whether from End, a failure path or the destructor.
 */
#include "import/report/ReportRun.hpp"

#include <exception>
#include <system_error>

#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/io/FileError.hpp"
#include "common/io/IniFile.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"
#include "import/report/OfficeDocuments.hpp"
#include "import/report/PlainReport.hpp"

namespace velmar::import::report {

namespace fs = std::filesystem;

// Any value other than 1 and 2, negative ones included, gives the plain report.
ReportMode ReportModeOf(long value) {
    switch (value) {
        case 1:
            return ReportMode::kWord;
        case 2:
            return ReportMode::kWriter;
        default:
            return ReportMode::kPlain;
    }
}

ReportMode ReadReportMode(const common::IniFile& mainIni) {
    return ReportModeOf(mainIni.ReadInteger("View", "ReportInWord", 0));
}

ReportRun::ReportRun(ReportMode mode, ReportPlaces places, ReportPorts ports)
    : mode_(mode), places_(std::move(places)), ports_(std::move(ports)) {}

ReportRun::~ReportRun() {
    // A run destroyed between Start and End still ends the busy indication; EndBusy does nothing
    // when it was already ended or never begun.
    EndBusy();
}

void ReportRun::Message(int id, const std::string& reason, unsigned buttons, std::string_view arg) {
    // Without a UI port messages are dropped, and the run goes on as if the user had confirmed
    // them.
    if (ports_.ui == nullptr) {
        return;
    }
    // With an argument the text is formatted with it; otherwise the text of the id is used as it
    // stands.
    std::string text = arg.empty() ? ImportText(id) : ImportFormat(id, {arg});
    if (!reason.empty()) {
        // The system's reason, when given, goes on its own line below the message.
        text += "\n" + reason;
    }
    ports_.ui->MessageDialog(text, common::DialogType::Error, buttons);
}

void ReportRun::EndBusy() {
    if (busy_) {
        busy_ = false;
        if (ports_.endBusy) {
            ports_.endBusy();
        }
    }
}

bool ReportRun::Start(std::string_view templatePath) {
    // The plain report needs no template and an empty path names none, so only a named template in
    // a document mode is checked.
    if (mode_ != ReportMode::kPlain && !templatePath.empty()) {
        std::error_code ec;
        const fs::path full = fs::absolute(fs::path(templatePath), ec);
        // absolute can fail before the file is looked at; the message then shows the path as
        // given, otherwise the full path.
        if (ec || !fs::is_regular_file(full, ec)) {
            Message(text::kTemplateMissing, {}, common::kButtonOk,
                    (ec ? fs::path(templatePath) : full).string());
            // The run continues as a plain report instead of failing.
            mode_ = ReportMode::kPlain;
        }
    }
    std::error_code ec;
    // The plain report's directory is made in every mode, because End falls back to the plain
    // report when a document fails.
    fs::create_directories(PlainReportPath(places_.baseDirectory).parent_path(), ec);
    if (ec) {
        // The system's reason is attached only in calibration; otherwise the user sees only the
        // message.
        Message(text::kReportCreateFailed, places_.calibration ? common::ErrorCodeText(ec) : std::string(),
                common::kButtonOk | common::kButtonHelp);
        // started_ stays false, so a later End writes nothing and only calls EndBusy, which finds
        // nothing begun.
        return false;
    }
    started_ = true;
    busy_ = true;
    if (ports_.beginBusy) {
        ports_.beginBusy(ImportText(text::kReportInProgress));
    }
    return true;
}

bool ReportRun::EndPlain() {
    const fs::path path = PlainReportPath(places_.baseDirectory);
    try {
        WritePlainReport(path, document_);
    } catch (const std::exception& e) {
        EndBusy();
        Message(text::kReportCreateFailed, e.what(), common::kButtonOk | common::kButtonHelp);
        return false;
    }
    // output_ is set only after the file was written completely.
    output_ = path;
    // Busy ends before the preview, which is modal, so no wait cursor stays up while the user
    // reads it.
    EndBusy();
    if (ports_.showPreview) {
        ports_.showPreview(path);
    }
    return true;
}

bool ReportRun::EndDocument() {
    const bool word = mode_ == ReportMode::kWord;
    // Chosen before the try so the message in the catch names the suite of the current mode.
    const int startFailed = word ? text::kWordStartFailed : text::kWriterStartFailed;
    std::string reason;
    try {
        const std::vector<std::string> paragraphs = document_.Paragraphs();
        const std::string title = ImportText(text::kReportCaption);
        const std::string bytes = word ? BuildDocx(paragraphs, title) : BuildOdt(paragraphs, title);
        const fs::path path =
            WriteNewReportDocument(places_.baseDirectory / "BASE" / "reports", word ? "docx" : "odt", bytes);
        output_ = path;
        // A missing openDocument port counts as a failed open.
        if (ports_.openDocument && ports_.openDocument(path)) {
            EndBusy();
            return true;
        }
        // The document is there; only the program to show it is missing. Saying that the office suite
        // failed to start would hide a finished report, so the user is told where it lies instead.
        EndBusy();
        if (ports_.ui != nullptr) {
            ports_.ui->MessageDialog(ImportFormat(text::kReportWrittenNotOpened, {path.string()}),
                                     common::DialogType::Warning, common::kButtonOk);
        }
        // Returning false makes End also write and preview the plain report, which then replaces
        // output_.
        return false;
    } catch (const std::exception& e) {
        // Also catches failures of building, writing or an openDocument call that throws, all of
        // which leave this path.
        reason = e.what();
    }
    EndBusy();
    // The reason always goes with it: without it the user could not tell a missing office suite from a
    // full disk.
    Message(startFailed, reason, common::kButtonOk | common::kButtonHelp);
    return false;
}

void ReportRun::End() {
    if (!started_) {
        EndBusy();
        return;
    }
    // Cleared before any output, so a second End only calls EndBusy.
    started_ = false;
    if (mode_ != ReportMode::kPlain && EndDocument()) {
        return;
    }
    // After a fallback, Mode() reports plain, matching the file in output_.
    mode_ = ReportMode::kPlain;
    // EndPlain reports its own failures to the user.
    EndPlain();
}

}  // namespace velmar::import::report
