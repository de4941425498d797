/*
 * Builds and drives the harmonics tool window. The constructor lays out a read-only grid of
 * kHarmonicsRows rows and four columns, whose vertical header cells act as colour indicators, then
 * restores the window's geometry from a placement file in the folder of the frame's main INI.
 * ShowMarkerTable rewrites every row from HarmonicsRowsOf. FollowActiveWindow feeds it the marker
 * table of the frame's active signal window. closeEvent writes the current geometry back to the
 * same placement file.
 */
#include "ui/analysis/ShowGarmForm.hpp"

#include <filesystem>

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/Vocabulary.hpp"
#include "common/io/IniFile.hpp"
#include "common/io/Paths.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/WindowPlacement.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {
namespace {

constexpr int kIndicatorSize = 22;

// An existing entry matching "QXMain.ini" in any letter case is preferred; otherwise that name in
// the same folder is used.
std::filesystem::path PlacementFile(const IFrame& frame) {
    const std::filesystem::path dir = frame.MainIni().Path().parent_path();
    return common::FindEntryNoCase(dir, "QXMain.ini").value_or(dir / "QXMain.ini");
}

}  // namespace

// The tool flag and stay-on-top hint keep the list above the frame, and WA_DeleteOnClose frees the
// widget once it is closed.
TShowGarmForm::TShowGarmForm(IFrame& frame)
    : QWidget(frame.FrameWidget(), Qt::Tool | Qt::WindowStaysOnTopHint), frame_(frame) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(text::kHarmonicsCaption));
    grid_ = new QTableWidget(kHarmonicsRows, 4, this);
    grid_->setObjectName(QStringLiteral("GarmGrid"));
    grid_->setHorizontalHeaderLabels(
        {QString(), Text(text::kHarmonicsX), Text(text::kHarmonicsY), Text(text::kHarmonicsPhase)});
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(kIndicatorSize);
    grid_->verticalHeader()->setFixedWidth(kIndicatorSize);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Every header cell and cell gets an item here, so ShowMarkerTable can call setText and
    // setBackground on them with no null checks.
    for (int r = 0; r < kHarmonicsRows; ++r) {
        // The row's header cell is the colour indicator.
        grid_->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter)
                                          : (Qt::AlignRight | Qt::AlignVCenter));
            grid_->setItem(r, c, item);
        }
    }
    const int widths[] = {52, 78, 78, 56};
    for (int c = 0; c < 4; ++c) {
        grid_->setColumnWidth(c, widths[c]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grid_);
    // Default width is the indicator plus the four columns plus 28 for margins and frame: 22 + 264
    // + 28 = 314 pixels.
    resize(kIndicatorSize + 52 + 78 + 78 + 56 + 28, 620);
    try {
        const common::IniFile ini(PlacementFile(frame));
        // Only the stored normal rectangle is applied; without a stored entry the size set above
        // stands.
        if (const std::optional<WindowPlacement> placement = ReadWindowPlacement(ini, kPlacementSection)) {
            setGeometry(placement->normal.left, placement->normal.top, placement->normal.width,
                        placement->normal.height);
        }
    } catch (const std::exception&) {
        // An unreadable placement file leaves the list at its default place.
    }
    ShowMarkerTable({}, false);
}

void TShowGarmForm::ShowMarkerTable(const std::vector<SignalMarker>& markers, bool show) {
    // The array always has kHarmonicsRows entries, the grid's row count, so every index r is in
    // range.
    const std::array<HarmonicsRow, kHarmonicsRows> rows = HarmonicsRowsOf(markers, show);
    const QColor background = palette().color(QPalette::Window);
    for (int r = 0; r < kHarmonicsRows; ++r) {
        const HarmonicsRow& row = rows[static_cast<std::size_t>(r)];
        QTableWidgetItem* indicator = grid_->verticalHeaderItem(r);
        // Uncoloured rows take the window background, so a colour from an earlier refill does not
        // linger.
        indicator->setBackground(row.coloured ? QColor(row.red, row.green, row.blue) : background);
        for (int c = 0; c < 4; ++c) {
            grid_->item(r, c)->setText(QStr(row.cells[static_cast<std::size_t>(c)]));
        }
    }
}

// Without an active signal window the list is refilled with no markers and show false.
void TShowGarmForm::FollowActiveWindow() {
    const ISignalWindow* window = frame_.ActiveSignalWindow();
    if (window == nullptr) {
        ShowMarkerTable({}, false);
        return;
    }
    const SignalWindowStatus status = window->Status();
    ShowMarkerTable(window->MarkerTable(), status.hasData && common::IsFrequencyDomain(status.kind));
}

void TShowGarmForm::closeEvent(QCloseEvent* event) {
    try {
        common::IniFile ini(PlacementFile(frame_));
        WindowPlacement placement;
        placement.normal = {x(), y(), width(), height()};
        WriteWindowPlacement(ini, kPlacementSection, placement);
        ini.UpdateFile();
    } catch (const std::exception&) {
        // The place is a convenience: a read-only settings folder does not keep the list open.
    }
    // The event is always accepted, even when saving failed, so the window closes and
    // WA_DeleteOnClose frees it.
    event->accept();
}

}  // namespace velmar::ui
