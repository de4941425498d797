/*
 * Builds a 60-row RMS table report, turns it into preview lines and paints them onto white page
 * images through PaintReportPages. The new-page callback ends the painter on the current image,
 * appends a fresh white image of the first page's size and begins painting on it, so the returned
 * count must equal the number of images made. Each page must have a strongly red pixel in its top
 * tenth and left half, which the test takes as the title. When VELMAR_SHOTS_DIR is set, the first
 * page is saved there as a PNG.
 */
#include "ui/print/ReportPreview.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "TestSupport.hpp"
#include "import/report/PlainReport.hpp"
#include "import/report/Printouts.hpp"

namespace velmar::ui::print {
namespace {

TEST(ReportPreview, PagesFollowTheLinesAndCarryHeaderAndNumbers) {
    import::report::RmsTableDocument table;
    table.measurementName = "Замер насоса ТЛ-2";
    table.rms.caption = "СКЗ виброскорости, мм/с";
    table.rms.rows = {{"Точка", "Вертикаль", "Поперек", "Осевое"}};
    // Sixty data rows under the header row are meant to run past one page, which the count check
    // below requires.
    for (int i = 1; i <= 60; ++i) {
        table.rms.rows.push_back({std::to_string(i), "-1.25", "2.5", "0.75"});
    }
    table.second.visible = false;
    import::report::ReportDocument doc;
    import::report::WriteRmsTable(doc, table);
    const std::vector<std::string> lines =
        import::report::PreviewLines(import::report::PlainReportBytes(doc));

    ReportPageSetup setup;
    // 100 dots per inch expressed per millimetre (25.4 mm to the inch), which keeps the page
    // images small.
    setup.dotsPerMm = 100 / 25.4;
    std::vector<QImage> pages;
    pages.emplace_back(static_cast<int>(setup.widthMm * setup.dotsPerMm),
                       static_cast<int>(setup.heightMm * setup.dotsPerMm), QImage::Format_RGB32);
    pages.back().fill(Qt::white);
    auto painter = std::make_unique<QPainter>(&pages.back());
    const int count = PaintReportPages(*painter, setup, lines, [&] {
        painter->end();
        pages.emplace_back(pages.front().size(), QImage::Format_RGB32);
        pages.back().fill(Qt::white);
        painter->begin(&pages.back());
    });
    painter->end();
    EXPECT_EQ(count, static_cast<int>(pages.size()));
    EXPECT_GE(count, 2) << "more than a page of lines (" << lines.size() << ")";
    for (const QImage& page : pages) {
        bool red = false;
        for (int y = 0; y < page.height() / 10 && !red; ++y) {
            for (int x = 0; x < page.width() / 2 && !red; ++x) {
                const QColor c = page.pixelColor(x, y);
                // A pixel counts as red when red is above 200 and both green and blue are below
                // 80.
                red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        }
        EXPECT_TRUE(red) << "the title in red on every page";
    }
    if (const char* shots = std::getenv("VELMAR_SHOTS_DIR")) {
        pages.front().save(QString::fromUtf8(shots) + "/report-preview-page1.png");
    }
}

}  // namespace
}  // namespace velmar::ui::print
