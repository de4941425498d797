/*
 * Lays out plain-report text on printed pages and shows it in a modal Qt print preview.
 * ShowReportPreview reads the report file, turns it into lines with PreviewLines, and sets up an
 * A4 portrait, full-page, high-resolution printer. Whenever the preview asks to be painted, its
 * handler measures the paper in millimetres and passes it to PaintReportPages. PaintReportPages
 * picks a font size, wraps the lines to the body's width, and draws each page with its header,
 * rows and page number. A file that cannot be read gives an empty line list, which still yields
 * one page with only the header and footer.
 */
#include "ui/print/ReportPreview.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "common/io/FileGateway.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"
#include "import/report/PlainReport.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui::print {

namespace {

// Margins of the report page: left 20 mm, top 5 mm, right 1 mm, bottom 3 mm.
constexpr double kLeft = 20, kTop = 5, kRight = 1, kBottom = 3;
// The header band sits under the top margin and the footer band under the body, so the body starts
// 5 + 12 = 17 mm from the top edge.
constexpr double kHeaderMm = 12;
constexpr double kFooterMm = 8;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Converts points to pixels: points / 72 gives inches, times 25.4 gives millimetres, times dots
// per millimetre gives pixels. At 300 dpi, 12 pt is 12 / 72 × 300 = 50 px. The result is never
// less than 1 px.
QFont Points(QFont font, double points, double dotsPerMm) {
    font.setPixelSize(std::max(1, static_cast<int>(points / 72.0 * 25.4 * dotsPerMm)));
    return font;
}

}  // namespace

int PaintReportPages(QPainter& painter, const ReportPageSetup& page, const std::vector<std::string>& lines,
                     const std::function<void()>& newPage) {
    const double d = page.dotsPerMm;
    // On A4 the body is 210 − 20 − 1 = 189 mm wide and 297 − 5 − 3 − 12 − 8 = 269 mm high.
    const QRectF body((kLeft)*d, (kTop + kHeaderMm) * d, (page.widthMm - kLeft - kRight) * d,
                      (page.heightMm - kTop - kBottom - kHeaderMm - kFooterMm) * d);
    QFont mono(QStringLiteral("Lucida Console"));
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    // 12 points, smaller where the widest line would not fit (a table of five 20-character columns), but
    // never below 7 points; what still does not fit is wrapped.
    mono = Points(mono, 12, d);
    {
        const QFontMetricsF probe(mono);
        double widest = 0;
        for (const std::string& line : lines) {
            widest = std::max(widest, probe.horizontalAdvance(Q(line)));
        }
        if (widest > body.width()) {
            const int smallest = Points(mono, 7, d).pixelSize();
            mono.setPixelSize(
                std::max(smallest, static_cast<int>(std::floor(mono.pixelSize() * body.width() / widest))));
        }
    }
    QFont bold;
    bold.setBold(true);
    bold = Points(bold, 14, d);
    // Measured after any shrink, so wrapping and line spacing use the final font.
    const QFontMetricsF fm(mono);

    // Every line wrapped to the body's width (as many characters as fit, measured with the font itself),
    // centred.
    std::vector<QString> rows;
    for (const std::string& line : lines) {
        const QString text = Q(line);
        qsizetype start = 0;
        // Each row takes at least one character, even one wider than the body, so the loop always
        // moves forward. An empty line still pushes one empty row, which keeps blank lines in the
        // output.
        do {
            qsizetype end = start + 1;
            while (end < text.size() &&
                   fm.horizontalAdvance(text.mid(start, end + 1 - start)) <= body.width()) {
                ++end;
            }
            rows.push_back(text.mid(start, end - start));
            start = end;
        } while (start < text.size());
    }
    const int perPage = std::max(1, static_cast<int>(body.height() / fm.lineSpacing()));
    // Ceiling division: 130 rows at 60 per page give 3 pages.
    const int pages = std::max(1, static_cast<int>((rows.size() + perPage - 1) / perPage));
    for (int p = 0; p < pages; ++p) {
        // The first page is the one the painter is already on, so `newPage` is called only before
        // the second and later pages.
        if (p > 0 && newPage) {
            newPage();
        }
        // The header has the body's width; the rules are drawn on its top and bottom edges with a
        // pen 0.3 mm wide, but at least 1 px.
        const QRectF header(kLeft * d, kTop * d, body.width(), kHeaderMm * d);
        painter.setPen(QPen(Qt::black, std::max(1.0, 0.3 * d)));
        painter.drawLine(header.topLeft(), header.topRight());
        painter.drawLine(header.bottomLeft(), header.bottomRight());
        painter.setFont(bold);
        painter.setPen(Qt::red);
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter,
                         Q(import::ImportText(import::text::kReportTitle)));
        painter.setPen(Qt::blue);
        painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter,
                         Q(import::ImportText(import::text::kReportMaker)));
        painter.setFont(mono);
        painter.setPen(Qt::black);
        double y = body.top();
        // Page p draws rows p × perPage up to the next page's first row, clamped to the row count
        // on the last page.
        for (int i = p * perPage; i < std::min<int>((p + 1) * perPage, static_cast<int>(rows.size())); ++i) {
            painter.drawText(QRectF(body.left(), y, body.width(), fm.lineSpacing()),
                             Qt::AlignHCenter | Qt::AlignTop, rows[static_cast<std::size_t>(i)]);
            y += fm.lineSpacing();
        }
        const QRectF footer(kLeft * d, body.bottom(), body.width(), kFooterMm * d);
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, Q(UiFormat(text::kReportPage, {p + 1})));
    }
    return pages;
}

void ShowReportPreview(const std::filesystem::path& reportFile, QWidget* parent) {
    // Reading is capped at 64 MiB (64 << 20 bytes).
    const common::FileContent file = common::ReadBoundedFile(reportFile, std::size_t{64} << 20);
    const std::vector<std::string> lines =
        file.Ok() ? import::report::PreviewLines(file.bytes) : std::vector<std::string>{};
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // With full page set, painting starts at the paper's corner, so the millimetre margins are
    // measured from the paper edge, matching the paperRect used below.
    printer.setFullPage(true);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("DiagReportForm"));
    preview.setWindowTitle(Q(UiText(import::text::kReportCaption)));
    // `lines` is captured by reference; this holds because exec() below blocks until the preview
    // closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&lines](QPrinter* p) {
        QPainter painter(p);
        ReportPageSetup setup;
        const QRectF paper = p->paperRect(QPrinter::Millimeter);
        setup.widthMm = paper.width();
        setup.heightMm = paper.height();
        // resolution() is in dots per inch; dividing by 25.4 gives dots per millimetre.
        setup.dotsPerMm = p->resolution() / 25.4;
        PaintReportPages(painter, setup, lines, [p] { p->newPage(); });
    });
    preview.exec();
}

}  // namespace velmar::ui::print
