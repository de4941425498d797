/*
 * Qt dialogs over the diagnosis model. TFormDiagnosis builds its report under a busy cursor and
 * shows speed, limits and summary labels above a three-column tree of channels, findings and
 * evidence. Finding and evidence items carry row and finding indices in item data; clicking one
 * opens a non-modal TFormFindingSpectrum whose TSpectrumMarksPlot draws that spectrum with dashed
 * marks at the evidence frequencies. TFormExpertHistory shows a machine's history as a table with
 * coloured zones. Both offer copy and print of the model's plain text and a close button.
 */
#include "ui/diagnosis/DiagnosisWindows.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "diagnosis/DiagnosisTexts.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

namespace dtext = diagnosis::text;

QString DText(int id) {
    return QStr(diagnosis::DiagnosisText(id));
}

// A, B, C, D: from green to red.
QColor ZoneColour(int zone) {
    switch (zone) {
        case 0:
            return QColor(0xA8, 0xE6, 0xA1);
        case 1:
            return QColor(0xE8, 0xF0, 0x8C);
        case 2:
            return QColor(0xF7, 0xC4, 0x6C);
        case 3:
            return QColor(0xF0, 0x84, 0x80);
        default:
            // Any other index, such as -1 for no zone, gives an invalid QColor; callers only
            // colour when the index is non-negative.
            return QColor();
    }
}

// Roles above Qt::UserRole keep clear of Qt's own roles. A finding item and each of its evidence
// items carry the same row and finding pair.
constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kFindingRole = Qt::UserRole + 2;

void PrintText(QWidget* parent, const std::string& text) {
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    // Nothing prints when the print dialog is cancelled. The text is set as plain text, so it is
    // not read as markup.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    QTextDocument document;
    document.setPlainText(QStr(text));
    document.print(&printer);
}

QDialogButtonBox* Buttons(QDialog* dialog, const std::function<void()>& copy,
                          const std::function<void()>& print) {
    // Copy and Print are action buttons that leave the dialog open, and Close rejects it. The
    // dialog is the connection context, so the callbacks are dropped with it.
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* copyButton = box->addButton(DText(dtext::kCopy), QDialogButtonBox::ActionRole);
    QPushButton* printButton = box->addButton(DText(dtext::kPrint), QDialogButtonBox::ActionRole);
    QPushButton* closeButton = box->addButton(DText(dtext::kClose), QDialogButtonBox::RejectRole);
    QObject::connect(copyButton, &QPushButton::clicked, dialog, copy);
    QObject::connect(printButton, &QPushButton::clicked, dialog, print);
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}

}  // namespace

// ---- the spectrum of a finding ----

TSpectrumMarksPlot::TSpectrumMarksPlot(FindingSpectrum spectrum, QWidget* parent)
    : QWidget(parent), spectrum_(std::move(spectrum)) {
    setMinimumSize(640, 360);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TSpectrumMarksPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const analysis::Series& s = *spectrum_.spectrum;
    // The margins leave 60 px on the left for value labels, 30 on top for the title, and 40 at the
    // bottom for frequency labels and the unit.
    const QRect area = rect().adjusted(60, 30, -20, -40);
    // The marks decide the range: a little beyond the highest, within the spectrum.
    double highest = 0;
    for (const diagnosis::Evidence& e : spectrum_.marks) {
        highest = std::max(highest, e.frequencyHz);
    }
    // The axis ends at 1.35 times the highest mark, but at least 10 bins, and no further than the
    // spectrum's end. For example, marks at 24.6 and 49.2 Hz with a 0.5 Hz step give top =
    // max(66.42, 5) = 66.42 Hz, unless xEnd is lower.
    const double top = std::min(s.xEnd, std::max(highest * 1.35, 10 * s.xStep));
    // Count() - 1 assumes a non-empty series, which SpectrumOfFinding guarantees.
    const std::size_t last = std::min(s.Count() - 1, s.IndexOfX(top));
    double peak = 0;
    for (std::size_t i = 0; i <= last; ++i) {
        peak = std::max(peak, s.y[i]);
    }
    // The peak is raised 12% so the curve stays below the frame. An all-zero range falls back to
    // 1, so yOf never divides by zero.
    peak = peak > 0 ? peak * 1.12 : 1.0;
    const auto xOf = [&](double f) { return area.left() + (f - s.xStart) / (top - s.xStart) * area.width(); };
    const auto yOf = [&](double v) { return area.bottom() - v / peak * area.height(); };

    p.setPen(QPen(palette().color(QPalette::Mid)));
    p.drawRect(area);
    p.setPen(palette().color(QPalette::Text));
    // Draws six ticks per axis at fifths of the range, with frequencies printed without decimals
    // and values to three significant digits.
    for (int k = 0; k <= 5; ++k) {
        const double f = s.xStart + (top - s.xStart) * k / 5;
        const int x = static_cast<int>(xOf(f));
        p.drawLine(x, area.bottom(), x, area.bottom() + 4);
        p.drawText(QRect(x - 40, area.bottom() + 6, 80, 16), Qt::AlignHCenter, QString::number(f, 'f', 0));
        const double v = peak * k / 5;
        const int y = static_cast<int>(yOf(v));
        p.drawLine(area.left() - 4, y, area.left(), y);
        p.drawText(QRect(0, y - 8, area.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'g', 3));
    }
    p.drawText(QRect(area.left(), area.bottom() + 22, area.width(), 16), Qt::AlignHCenter,
               QStringLiteral("Гц"));
    p.drawText(QRect(4, 4, area.left() - 8, 20), Qt::AlignLeft, QStr(spectrum_.unit));
    p.drawText(QRect(area.left(), 4, area.width(), 20), Qt::AlignHCenter,
               p.fontMetrics().elidedText(QStr(spectrum_.title), Qt::ElideMiddle, area.width()));

    // One column of pixels shows the largest line that falls in it.
    p.setPen(QPen(QColor(0x20, 0x40, 0xA0), 1));
    QPainterPath path;
    int column = -1;
    double columnMax = 0;
    // Lines are grouped by pixel column. When x moves into a new column, the previous column's
    // maximum becomes one vertex, so a dense spectrum keeps its peaks.
    for (std::size_t i = 0; i <= last; ++i) {
        const int x = static_cast<int>(xOf(s.X(i)));
        if (x != column && column >= 0) {
            const QPointF point(column, yOf(columnMax));
            // The first vertex starts the path; later ones extend it.
            path.elementCount() == 0 ? path.moveTo(point) : path.lineTo(point);
            columnMax = 0;
        }
        column = x;
        columnMax = std::max(columnMax, s.y[i]);
    }
    // The last column has no successor to flush it, so it is added after the loop.
    if (column >= 0) {
        path.lineTo(QPointF(column, yOf(columnMax)));
    }
    p.drawPath(path);

    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 1, Qt::DashLine));
    int labelRow = 0;
    // Each mark is a dashed vertical line. Its label cycles through four rows 14 px apart, so
    // labels of close marks fall on different rows.
    for (const diagnosis::Evidence& e : spectrum_.marks) {
        const int x = static_cast<int>(xOf(e.frequencyHz));
        p.drawLine(x, area.top(), x, area.bottom());
        p.drawText(QRect(x + 3, area.top() + 2 + 14 * (labelRow++ % 4), 120, 14), Qt::AlignLeft,
                   QStr(e.label));
    }
}

TFormFindingSpectrum::TFormFindingSpectrum(FindingSpectrum spectrum, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStr(spectrum.title));
    auto* layout = new QVBoxLayout(this);
    // The title is read before the spectrum is moved into the plot.
    layout->addWidget(new TSpectrumMarksPlot(std::move(spectrum), this));
    resize(820, 440);
}

// ---- the report of a measurement ----

TFormDiagnosis::TFormDiagnosis(const analysis::TransformEngine& engine, archive::TZamerDBLevel& measurement,
                               QWidget* parent)
    : QDialog(parent) {
    // The whole report is computed here, before any widget exists; the cursor is restored as soon
    // as it is done.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    report_ = BuildReport(engine, measurement);
    QApplication::restoreOverrideCursor();
    setWindowTitle(QStr(report_.caption));
    auto* layout = new QVBoxLayout(this);
    // Both lines are empty only for an unread measurement, which then shows just the summary.
    for (const std::string* line : {&report_.speed, &report_.limits}) {
        if (!line->empty()) {
            layout->addWidget(new QLabel(QStr(*line), this));
        }
    }
    auto* summary = new QLabel(QStr(report_.summary), this);
    QFont bold = summary->font();
    bold.setBold(true);
    summary->setFont(bold);
    layout->addWidget(summary);
    tree_ = new QTreeWidget(this);
    tree_->setColumnCount(3);
    tree_->setHeaderLabels(
        {DText(dtext::kColumnChannel), DText(dtext::kColumnRms), DText(dtext::kColumnZone)});
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(tree_);
    layout->addWidget(new QLabel(DText(dtext::kOpenSpectrumHint), this));
    layout->addWidget(Buttons(
        this, [this] { CopyReport(); }, [this] { PrintReport(); }));
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ItemClicked(item); });
    // Fill runs once, after the tree and its click handler are set up.
    Fill();
    resize(900, 600);
}

void TFormDiagnosis::Fill() {
    for (std::size_t r = 0; r < report_.rows.size(); ++r) {
        const ReportRow& row = report_.rows[r];
        auto* item = new QTreeWidgetItem(tree_, {QStr(row.name), QStr(row.rms), QStr(row.zone)});
        // Only the RMS and zone columns are tinted, and only when the channel has a zone.
        if (row.zoneIndex >= 0) {
            item->setBackground(2, ZoneColour(row.zoneIndex));
            item->setBackground(1, ZoneColour(row.zoneIndex));
        }
        for (std::size_t f = 0; f < row.findings.size(); ++f) {
            auto* finding = new QTreeWidgetItem(item, {QStr(row.findings[f].title)});
            finding->setFirstColumnSpanned(true);
            finding->setData(0, kRowRole, static_cast<int>(r));
            finding->setData(0, kFindingRole, static_cast<int>(f));
            QFont font = finding->font(0);
            font.setBold(true);
            finding->setFont(0, font);
            // Findings are bold dark red and span all columns, with their evidence spanned beneath
            // them. Every level starts expanded.
            finding->setForeground(0, QColor(0xA0, 0x10, 0x10));
            for (const std::string& e : row.findings[f].evidence) {
                auto* evidence = new QTreeWidgetItem(finding, {QStr(e)});
                evidence->setFirstColumnSpanned(true);
                evidence->setData(0, kRowRole, static_cast<int>(r));
                evidence->setData(0, kFindingRole, static_cast<int>(f));
            }
            finding->setExpanded(true);
        }
        item->setExpanded(true);
    }
    tree_->resizeColumnToContents(1);
}

void TFormDiagnosis::ItemClicked(QTreeWidgetItem* item) {
    const QVariant row = item->data(0, kRowRole);
    const QVariant finding = item->data(0, kFindingRole);
    // Channel items carry no role data, so clicking them does nothing. A finding and any of its
    // evidence lines open the same spectrum.
    if (row.isValid() && finding.isValid()) {
        OpenFinding(static_cast<std::size_t>(row.toInt()), static_cast<std::size_t>(finding.toInt()));
    }
}

TFormFindingSpectrum* TFormDiagnosis::OpenFinding(std::size_t row, std::size_t finding) {
    // The indices are checked here too, so a bad pair returns null instead of indexing past the
    // rows.
    if (row >= report_.rows.size() || finding >= report_.rows[row].findings.size()) {
        return nullptr;
    }
    std::optional<FindingSpectrum> spectrum = SpectrumOfFinding(report_, report_.rows[row].findings[finding]);
    if (!spectrum) {
        return nullptr;
    }
    // The form is a child of this dialog and deletes itself on close. Being a child means it never
    // outlives report_, whose spectrum its plot points at. show() keeps it non-modal, so several
    // can stay open beside the report.
    auto* form = new TFormFindingSpectrum(std::move(*spectrum), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}

void TFormDiagnosis::CopyReport() const {
    QApplication::clipboard()->setText(QStr(ReportText(report_)));
}

void TFormDiagnosis::PrintReport() {
    PrintText(this, ReportText(report_));
}

// ---- the history of a machine ----

TFormExpertHistory::TFormExpertHistory(const analysis::TransformEngine& engine,
                                       archive::TAgregatDBLevel& machine, QWidget* parent,
                                       std::function<void()> openTrend)
    : QDialog(parent) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    rows_ = BuildHistory(engine, machine);
    QApplication::restoreOverrideCursor();
    std::string caption = diagnosis::DiagnosisText(dtext::kHistoryCaption);
    // Only the first %s is replaced with the machine name.
    if (const std::size_t at = caption.find("%s"); at != std::string::npos) {
        caption.replace(at, 2, machine.GetName());
    }
    setWindowTitle(QStr(caption));
    auto* layout = new QVBoxLayout(this);
    // An empty history shows a notice above an empty table.
    if (rows_.empty()) {
        layout->addWidget(new QLabel(DText(dtext::kNoMeasurements), this));
    }
    table_ = new QTableWidget(static_cast<int>(rows_.size()), 3, this);
    table_->setHorizontalHeaderLabels(
        {DText(dtext::kColumnDate), DText(dtext::kColumnZone), DText(dtext::kColumnFindings)});
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const HistoryRow& row = rows_[r];
        table_->setItem(static_cast<int>(r), 0, new QTableWidgetItem(QStr(row.date)));
        auto* zone = new QTableWidgetItem(QStr(row.zone));
        zone->setTextAlignment(Qt::AlignCenter);
        if (row.zoneIndex >= 0) {
            zone->setBackground(ZoneColour(row.zoneIndex));
        }
        table_->setItem(static_cast<int>(r), 1, zone);
        table_->setItem(static_cast<int>(r), 2, new QTableWidgetItem(QStr(row.findings)));
    }
    table_->resizeColumnToContents(0);
    layout->addWidget(table_);
    QDialogButtonBox* buttons = Buttons(
        this, [this] { QApplication::clipboard()->setText(QStr(HistoryText(rows_))); },
        [this] { PrintText(this, HistoryText(rows_)); });
    // The trend button appears only when a callback was given. The callback is moved into the
    // connection, which keeps it for the dialog's lifetime.
    if (openTrend) {
        QPushButton* trend = buttons->addButton(DText(dtext::kTrend), QDialogButtonBox::ActionRole);
        connect(trend, &QPushButton::clicked, this, std::move(openTrend));
    }
    layout->addWidget(buttons);
    resize(760, 480);
}

}  // namespace velmar::ui
