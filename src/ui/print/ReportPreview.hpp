#pragma once
// The plain report's preview: the lines of report.txt on A4 pages with the page header (the report's title
// at the left, the maker's label at the right, rules above and below), the lines centred in a fixed-pitch
// face, long lines wrapped, and the page number at the bottom right.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace velmar::ui::print {

struct ReportPageSetup {
    double widthMm = 210;
    double heightMm = 297;
    double dotsPerMm = 300 / 25.4;
};

// Paints the lines on as many pages as they need, calling `newPage` between pages; the number of pages.
int PaintReportPages(QPainter& painter, const ReportPageSetup& page, const std::vector<std::string>& lines,
                     const std::function<void()>& newPage);

// Shows the report file in a modal print preview ("Отчет").
void ShowReportPreview(const std::filesystem::path& reportFile, QWidget* parent);

}  // namespace velmar::ui::print
