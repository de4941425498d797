#pragma once
// The report as a word-processor document: an OpenDocument text (ODT) for Writer, an Office Open XML
// document (DOCX) for Word. One paragraph per report line, in a fixed-pitch face so that the columns of the
// printouts stay aligned; runs of blanks are kept.
//
// Both are zip containers made in memory. The ODT's first entry is "mimetype", stored uncompressed, as
// readers that sniff the type require.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar::import::report {

class DocumentBuildError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The document's bytes for the paragraphs (UTF-8). Throws DocumentBuildError when the container cannot be
// made.
std::string BuildOdt(const std::vector<std::string>& paragraphs, const std::string& title);
std::string BuildDocx(const std::vector<std::string>& paragraphs, const std::string& title);

// A new file "report-N.EXT" in `directory` (created when missing), N the first free number from 1, written
// through the file gateway so that no existing document is replaced. Returns its path; throws
// std::system_error when it cannot be written.
std::filesystem::path WriteNewReportDocument(const std::filesystem::path& directory,
                                             const std::string& extension, const std::string& bytes);

}  // namespace velmar::import::report
