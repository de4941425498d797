#pragma once
// A report as the printouts write it: texts and line ends in call order. The printouts write into an
// IReportSink; ReportDocument keeps what they wrote, and the outputs (the plain report file, the ODT and
// DOCX documents) are all made from it, so that a report whose document cannot be opened is still shown as
// a plain report with the same lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::import::report {

// A report text holds at most this many characters; longer texts are cut.
inline constexpr std::size_t kMaxReportText = 255;

class IReportSink {
  public:
    virtual ~IReportSink() = default;
    // Appends `text` (UTF-8) to the current line, with nothing added between texts.
    virtual void WriteText(std::string_view text) = 0;
    // Appends `text` and ends the line.
    virtual void WriteLine(std::string_view text) = 0;
};

// The first `maxChars` characters of a UTF-8 text (a character cut in the middle is left out whole).
std::string CutToCharacters(std::string_view text, std::size_t maxChars);
// `text` padded on the right with blanks to `width` characters, or cut to its first `width`.
std::string PadRight(std::string_view text, std::size_t width);
// `text` padded on the left with blanks to `width` characters, or cut to its first `width`.
std::string AlignRight(std::string_view text, std::size_t width);

class ReportDocument final : public IReportSink {
  public:
    void WriteText(std::string_view text) override;
    void WriteLine(std::string_view text) override;

    // The ended lines, in order.
    const std::vector<std::string>& Lines() const noexcept { return lines_; }
    // Text written after the last line end; empty when every line was ended.
    const std::string& OpenText() const noexcept { return open_; }
    // The lines and, when not empty, the open text as a last paragraph.
    std::vector<std::string> Paragraphs() const;
    bool Empty() const noexcept { return lines_.empty() && open_.empty(); }

  private:
    std::vector<std::string> lines_;
    std::string open_;
};

}  // namespace velmar::import::report
