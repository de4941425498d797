// The printed page drawn to PDF and to pictures under the offscreen platform: its texts as a PDF reader
// extracts them, the curve of 2^21 samples decimated to the device columns against every point drawn, and
// what PrintParam leaves out.

#include "ui/print/PagePainter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>

#include <QImage>
#include <QPainter>

#include "TestSupport.hpp"
#include "common/Vocabulary.hpp"
#include "ui/print/PageOutput.hpp"
#include "ui/signal/SignalWindowModel.hpp"

namespace velmar::ui::print {
namespace {

// Builds a repeatable signal of count samples at 25600 samples per second and loads it into a
// SignalWindowModel sized to the given client area, so every test draws the same curve.
struct Window {
    std::vector<double> values;
    SignalWindowModel model;

    explicit Window(int count, int width = 900, int height = 560) {
        values.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double t = i / 25600.0;
            // The sum is a 49.7 Hz sine, a 1230 Hz sine at 0.3 amplitude and a repeating offset
            // ((i·7919) mod 1000)/2000 in [0, 0.4995]. For example, i = 1 adds 0.4595. The long
            // long cast keeps i·7919 from overflowing int, since at i = 2^21 the product is about
            // 1.66·10^10.
            values[static_cast<std::size_t>(i)] = std::sin(2 * std::numbers::pi * 49.7 * t) +
                                                  0.3 * std::sin(2 * std::numbers::pi * 1230.0 * t) +
                                                  ((static_cast<long long>(i) * 7919) % 1000) / 2000.0;
        }
        SignalSeries s;
        s.kind = common::kKindSignal;
        s.quantity = common::kQuantityAcceleration;
        s.sampling = {0, 1 / 25600.0, count};
        s.values = values;
        const common::ViewSettings view;
        model.SetClientSize(width, height);
        model.SetSeries(s, 1.0, view, SignalWindowModel::Keep::Nothing);
    }
};

// Fills the page with every text the PDF test looks for and adds one printed window. That window
// points at w.model, so w must outlive the returned content.
PageContent Page(const Window& w) {
    PageContent c;
    c.archiveName = "Архив цеха 3";
    c.publisher = "Велмар";
    c.clientWidth = w.model.ClientWidth();
    c.clientHeight = w.model.ClientHeight();
    PrintedWindow pw;
    pw.model = &w.model;
    pw.channelName = "Точка 1 вертикаль";
    pw.description = "Замер 12.03";
    c.windows.push_back(pw);
    c.caption = "Подпись под графиком";
    c.footerLines = {"    Технологические параметры:", "Давление=1480.0 МПа", " "};
    return c;
}

// Runs command through the shell and returns all it wrote to standard output, reading 4096 bytes
// at a time. If popen fails, the result is empty and the text checks fail.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Counts the pixels whose RGB equals colour, comparing only the low 24 bits so that alpha is
// ignored. Each scan line is read as QRgb values, so the image must use 32 bits per pixel.
int CountPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            n += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
        }
    }
    return n;
}

TEST(PagePainter, Pdf_holdsArchiveNameCaptionAndParameters) {
    if (!Have("pdftotext")) {
        GTEST_SKIP() << "pdftotext is not installed (scripts/install-deps.sh installs poppler-utils)";
    }
    const Window w(4096);
    velmar::test::TempDir dir;
    WritePageFile(dir / "page.pdf", PagePdf(Page(w)));
    // -layout keeps the page's line arrangement, and "-" sends the text to standard output. The
    // path is single-quoted so that a space in the temporary directory does not split it.
    const std::string text = Output("pdftotext -layout '" + (dir / "page.pdf").string() + "' -");
    for (const char* expected :
         {"Архив цеха 3", "Велмар", "Подпись под графиком",
          "Технологические параметры:", "Давление=1480.0 МПа", "Точка 1 вертикаль", "Замер 12.03"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// Within a device column the polyline through every point spans its smallest to its largest value; the
// decimated points must give the same span per column, and keep the first and last point of the range.
TEST(PagePainter, DecimatedCurve_sameSpanPerDeviceColumnAsEveryPoint) {
    // The 65536 samples are far more than the 900 client columns, so decimation has points to
    // drop.
    const Window w(1 << 16);
    const double offset = 123.37;
    for (double devicePerPixel : {0.5, 1.0, 4.7, 13.0}) {
        const auto every = PaperCurvePoints(w.model, devicePerPixel, offset, false);
        const auto few = PaperCurvePoints(w.model, devicePerPixel, offset, true);
        ASSERT_FALSE(few.empty());
        EXPECT_LT(few.size(), every.size());
        EXPECT_EQ(few.front(), every.front());
        EXPECT_EQ(few.back(), every.back());
        // Groups points by the device column floor(offset + x·devicePerPixel) and keeps each
        // column's smallest and largest y. For example, x = 10 at 4.7 gives floor(170.37) = 170.
        // try_emplace seeds a new column with the point's own y.
        auto spans = [&](const std::vector<QPointF>& pts) {
            std::map<long, std::pair<double, double>> s;
            for (const QPointF& p : pts) {
                const long c = static_cast<long>(std::floor(offset + p.x() * devicePerPixel));
                auto [it, fresh] = s.try_emplace(c, p.y(), p.y());
                it->second.first = std::min(it->second.first, p.y());
                it->second.second = std::max(it->second.second, p.y());
            }
            return s;
        };
        EXPECT_EQ(spans(few), spans(every)) << devicePerPixel;
    }
}

TEST(PagePainter, HugeWindow_smallPdfSamePicture) {
    const Window w(1 << 21);
    PageContent page = Page(w);
    // The page is built first as Page leaves it, then again with decimateCurves off, so the two
    // PDFs differ only in how many curve points they hold.
    const QByteArray decimated = PagePdf(page);
    page.decimateCurves = false;
    const QByteArray every = PagePdf(page);
    std::printf("[ figures ] 2^21 samples on A4 at 600 dpi: %lld bytes decimated, %lld bytes every point\n",
                static_cast<long long>(decimated.size()), static_cast<long long>(every.size()));
    // With 2^21 = 2,097,152 samples, the decimated PDF must be under a tenth of the size of the
    // every-point one.
    EXPECT_LT(decimated.size() * 10, every.size());

    // The same picture: rendered at the device resolution, the two differ in a negligible share of pixels.
    page.footerLines.clear();
    const QImage a = PageImage(page, 150);
    page.decimateCurves = true;
    const QImage b = PageImage(page, 150);
    ASSERT_EQ(a.size(), b.size());
    long differing = 0;
    long inked = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y);
            inked += a.pixel(x, y) != qRgb(255, 255, 255);
        }
    }
    std::printf("[ figures ] pixels that differ at 150 dpi: %ld of %ld inked\n", differing, inked);
    // inked counts the non-white pixels of the every-point picture, and the allowed difference is
    // a 200th of it. For example, 40,000 inked pixels allow 200 that differ.
    EXPECT_LE(differing, inked / 200);
    // When VELMAR_SHOTS_DIR is set, both pictures are saved there for inspection.
    if (const char* shots = std::getenv("VELMAR_SHOTS_DIR")) {
        b.save(QString::fromUtf8(shots) + "/page-2e21-decimated.png");
        a.save(QString::fromUtf8(shots) + "/page-2e21-every-point.png");
    }
}

TEST(PagePainter, PrintParamZero_onlyWindowFrames) {
    const Window w(2000);
    PageContent page = Page(w);
    page.caption.clear();
    page.footerLines.clear();
    // With printParam 0 no black may appear, while the navy window frame stays. The default bits
    // bring black back, and the grid bit alone draws light grey.
    page.printParam = 0;
    const QImage bare = PageImage(page, 100);
    EXPECT_EQ(CountPixels(bare, qRgb(0, 0, 0)), 0) << "no plot frame, curve or cursor";
    EXPECT_GT(CountPixels(bare, qRgb(0, 0, 128)), 0) << "the window frame";
    page.printParam = print_bits::kDefault;
    EXPECT_GT(CountPixels(PageImage(page, 100), qRgb(0, 0, 0)), 100);
    page.printParam = print_bits::kGrid;
    const QImage grid = PageImage(page, 100);
    EXPECT_GT(CountPixels(grid, qRgb(192, 192, 192)), 0) << "the grid in light grey";
}

}  // namespace
}  // namespace velmar::ui::print
