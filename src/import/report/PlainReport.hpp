#pragma once
// The plain report: the report file and what its preview shows.
//
// The file holds the texts in Windows-1251 in call order, every ended line followed by the two bytes 0x0A
// 0x0D (line feed first: files made elsewhere have always had them in this order and are read back by the
// same preview). The preview reads the file line by line, drops empty lines and lines starting with a form
// feed, turns the pseudo-graphics of hand-drawn tables into rules and puts three blanks before each line.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "import/report/ReportDocument.hpp"

namespace velmar::import::report {

// The longest line the preview takes from the file; the rest of a longer line is dropped.
inline constexpr std::size_t kMaxPreviewLine = 255;

// The report file's bytes for `document`. Characters Windows-1251 cannot hold become "?".
std::string PlainReportBytes(const ReportDocument& document);

// Where the plain report goes: BASE/report.txt under the program's base directory.
std::filesystem::path PlainReportPath(const std::filesystem::path& baseDirectory);

// Writes the report file anew (replacing the last report), creating the BASE directory when missing.
// Throws std::system_error naming the path when it cannot.
void WritePlainReport(const std::filesystem::path& path, const ReportDocument& document);

// One Windows-1251 line with its pseudo-graphics turned into rules: "-" and 0xAC into em dashes (0x97),
// 0xA6 and "+" at junctions into vertical bars, the corner letters "L" and "T" before a rule into em dashes.
// A "-" that is not part of a rule (the sign of "-12.5", the hyphen of "TL-2") and a "+" before a digit or
// a letter stay as they are.
std::string ConvertPseudoGraphics(std::string_view cp1251Line);

// The preview's lines (UTF-8) of a report file's bytes: lines end at CR, LF or both; empty lines and lines
// starting with a form feed are left out; each line is cut to kMaxPreviewLine bytes, converted and given
// three leading blanks.
std::vector<std::string> PreviewLines(std::string_view fileBytes);

}  // namespace velmar::import::report
