#pragma once
// The diagnosis windows: the report of a measurement («Провести диагностику»), a finding's spectrum with
// marks at its evidence, and the history of a machine («Экспертная система»).

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "analysis/engine/TransformEngine.hpp"
#include "ui/diagnosis/DiagnosisModel.hpp"

class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmar::ui {

// A spectrum with vertical marks at the evidence frequencies, labelled.
class TSpectrumMarksPlot : public QWidget {
  public:
    TSpectrumMarksPlot(FindingSpectrum spectrum, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    FindingSpectrum spectrum_;
};

class TFormFindingSpectrum : public QDialog {
  public:
    TFormFindingSpectrum(FindingSpectrum spectrum, QWidget* parent = nullptr);
};

class TFormDiagnosis : public QDialog {
  public:
    TFormDiagnosis(const analysis::TransformEngine& engine, archive::TZamerDBLevel& measurement,
                   QWidget* parent = nullptr);

    const DiagnosisReport& Report() const noexcept { return report_; }
    QTreeWidget* Tree() const noexcept { return tree_; }
    // Opens the spectrum of finding `finding` of row `row` (shown, not modal); null when it has none.
    TFormFindingSpectrum* OpenFinding(std::size_t row, std::size_t finding);
    void CopyReport() const;
    void PrintReport();

  private:
    void Fill();
    void ItemClicked(QTreeWidgetItem* item);

    DiagnosisReport report_;
    QTreeWidget* tree_ = nullptr;
};

class TFormExpertHistory : public QDialog {
  public:
    // `openTrend`, when given, opens the machine's RMS trend beside the history (a button).
    TFormExpertHistory(const analysis::TransformEngine& engine, archive::TAgregatDBLevel& machine,
                       QWidget* parent = nullptr, std::function<void()> openTrend = {});

    const std::vector<HistoryRow>& Rows() const noexcept { return rows_; }
    QTableWidget* Table() const noexcept { return table_; }

  private:
    std::vector<HistoryRow> rows_;
    QTableWidget* table_ = nullptr;
};

}  // namespace velmar::ui
