/*
 * Shows an RmsTable whose cells form a grid, with row 0 and column 0 as headings. The rest goes
 * into a read-only table on a single tab, with the description above it and Close, Help and Print
 * below. Print passes the table's report document, titled as the window is, to the supplied
 * printer. Without a printer the Print button is disabled.
 */
#include "ui/analysis/SkzDlg.hpp"

#include <exception>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "import/TextIds.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

TSKZDlg::TSKZDlg(IFrame& frame, RmsTable table, RmsReportPrinter printer, QWidget* parent)
    : QDialog(parent), frame_(frame), table_(std::move(table)), printer_(std::move(printer)) {
    setObjectName(QStringLiteral("SKZDlg"));
    setWindowTitle(Title());
    const int rows = static_cast<int>(table_.cells.size());
    // The column count comes from row 0, so every row needs at least that many cells. A 3×4 cell
    // table gives a 2×3 grid.
    const int columns = rows > 0 ? static_cast<int>(table_.cells[0].size()) : 0;
    auto* pages = new QTabWidget(this);
    // std::max keeps an empty table at a 0×0 grid instead of negative sizes.
    grid_ = new QTableWidget(std::max(0, rows - 1), std::max(0, columns - 1), pages);
    grid_->setObjectName(QStringLiteral("SkzGrid"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row 0 and column 0 of the table are the headings of the grid.
    for (int c = 1; c < columns; ++c) {
        grid_->setHorizontalHeaderItem(
            c - 1, new QTableWidgetItem(QStr(table_.cells[0][static_cast<std::size_t>(c)])));
    }
    for (int r = 1; r < rows; ++r) {
        const auto& row = table_.cells[static_cast<std::size_t>(r)];
        grid_->setVerticalHeaderItem(r - 1, new QTableWidgetItem(QStr(row[0])));
        for (int c = 1; c < columns; ++c) {
            auto* item = new QTableWidgetItem(QStr(row[static_cast<std::size_t>(c)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r - 1, c - 1, item);
        }
    }
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A name set names the rows only: an empty heading row would be noise.
    bool headed = false;
    // headed turns true at the first non-empty heading after column 0; if all are empty, the
    // header row is hidden.
    for (int c = 1; c < columns; ++c) {
        headed = headed || !table_.cells[0][static_cast<std::size_t>(c)].empty();
    }
    grid_->horizontalHeader()->setVisible(headed);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pages->addTab(grid_, Title());

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(Text(text::kClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    QPushButton* help = buttons->addButton(Text(text::kHelp), QDialogButtonBox::HelpRole);
    print_ = buttons->addButton(Text(text::kPrint), QDialogButtonBox::ActionRole);
    print_->setObjectName(QStringLiteral("PrintButton"));
    // With no printer the button stays visible but disabled, and its tooltip says printing is not
    // built yet.
    if (!printer_) {
        print_->setEnabled(false);
        print_->setToolTip(QStr(UiFormat(text::kNotBuiltYet, {UiText(text::kPrint)})));
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { frame_.OpenHelp(false); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });

    auto* layout = new QVBoxLayout(this);
    auto* description = new QLabel(QStr(table_.description), this);
    description->setObjectName(QStringLiteral("Description"));
    layout->addWidget(description);
    layout->addWidget(pages, 1);
    layout->addWidget(buttons);
    // A table laid out by name set is given a narrower window.
    resize(table_.byNameSet ? 480 : 620, 420);
}

QString TSKZDlg::Title() const {
    // With unit "mm/s" the title ends in " (mm/s)".
    return Text(import::text::kRmsTableCaption) + QStringLiteral(" (") + QStr(table_.unit) +
           QStringLiteral(")");
}

void TSKZDlg::Print() {
    if (!printer_) {
        return;
    }
    try {
        // Any exception from the printer is swallowed, so a failed print leaves the dialog open
        // and usable.
        printer_(frame_, RmsTableDocumentOf(table_, StdStr(Title())));
    } catch (const std::exception&) {
        // The report facility tells the user itself what went wrong; the table stays open.
    }
}

}  // namespace velmar::ui
