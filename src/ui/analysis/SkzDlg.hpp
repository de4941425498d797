#pragma once
// The RMS table of a measurement: the velocity RMS of every channel, laid out by the machine's name set or
// by points and directions. Printing goes through the report facility, which the program supplies as a
// printer of the table's report document; without one the button says it is not built yet.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "ui/analysis/model/RmsTable.hpp"

class QPushButton;
class QTableWidget;

namespace velmar::ui {

class IFrame;

// Prints the table's report document in the output the user chose for reports.
using RmsReportPrinter = std::function<void(IFrame& frame, const import::report::RmsTableDocument& table)>;

class TSKZDlg final : public QDialog {
    Q_OBJECT

  public:
    TSKZDlg(IFrame& frame, RmsTable table, RmsReportPrinter printer, QWidget* parent = nullptr);

    const RmsTable& Table() const noexcept { return table_; }
    QTableWidget* Grid() const noexcept { return grid_; }
    QPushButton* PrintButton() const noexcept { return print_; }
    // The title of the table: "СКЗ сигналов (unit)".
    QString Title() const;

  private:
    void Print();

    IFrame& frame_;
    RmsTable table_;
    RmsReportPrinter printer_;
    QTableWidget* grid_ = nullptr;
    QPushButton* print_ = nullptr;
};

}  // namespace velmar::ui
