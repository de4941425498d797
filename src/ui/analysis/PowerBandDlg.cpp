/*
 * A dialog for frequency bands in power (RMS) calculation. A table of kMaxBands rows shows the
 * number, low edge, high edge and computed value of each band. Standard mode shows the fixed edges
 * for the chosen width, and user mode shows editable edges kept in texts_. Calculate reads the
 * shown bands, checks them, writes them into record_ and, when a source node exists, converts a
 * copy of its data off the window's thread to fill the value column. Preview does the same without
 * converting and then accepts. Every Calculate remembers the user bands, width and mode in
 * MAIN.INI.
 */
#include "ui/analysis/PowerBandDlg.hpp"

#include <algorithm>
#include <exception>
#include <vector>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/ArchiveAdapter.hpp"
#include "analysis/engine/Series.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "archive/node/DBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "common/Vocabulary.hpp"
#include "ui/analysis/BackgroundWork.hpp"
#include "ui/analysis/model/AnalysisSettings.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {
namespace {

// Columns 1 and 2 hold the band edges as text. This column holds the computed value.
constexpr int kValueColumn = 3;

// Keeps a calculation from starting inside another (a second click while the first runs).
class BusyFlag {
  public:
    // Resets the flag on every return path of Calculate, including early returns.
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

  private:
    bool& flag_;
};

// Joins with commas: {"a", "b"} gives "a, b", and an empty list gives an empty string.
std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& p : problems) {
        text += (text.empty() ? "" : ", ") + p;
    }
    return text;
}

}  // namespace

TPowerBandDlg::TPowerBandDlg(IFrame& frame, const archive::TransformParams& record, archive::TDBLevel* source,
                             QWidget* parent)
    : QDialog(parent), frame_(frame), source_(source) {
    setObjectName(QStringLiteral("PowerBandDlg"));
    setWindowTitle(Text(text::kBandsCaption));
    std::vector<std::string> problems;
    const PowerBandSettings settings = ReadPowerBandSettings(frame.MainIni(), &problems);
    // Band fields come from MAIN.INI. Only the validity and the source and target kinds and
    // quantities are taken from the caller's record.
    record_ = PowerBandRecord(settings);
    record_.Valid = record.Valid;
    record_.TargetKind = record.TargetKind;
    record_.TargetQuantity = record.TargetQuantity;
    record_.SourceKind = record.SourceKind;
    record_.SourceQuantity = record.SourceQuantity;

    auto* gridBox = new QGroupBox(Text(text::kBandEdges), this);
    auto* gridLayout = new QVBoxLayout(gridBox);
    grid_ = new QTableWidget(kMaxBands, 4, gridBox);
    grid_->setObjectName(QStringLiteral("GridChast"));
    grid_->setHorizontalHeaderLabels(
        {Text(text::kBandNumber), Text(text::kBandLow), Text(text::kBandHigh), Text(text::kBandRms)});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int r = 0; r < kMaxBands; ++r) {
        // Numbers are right-aligned to two places, so row 0 shows " 1".
        auto* number = new QTableWidgetItem(QStringLiteral("%1").arg(r + 1, 2));
        number->setFlags(Qt::ItemIsEnabled);
        grid_->setItem(r, 0, number);
        for (int c = 1; c < 4; ++c) {
            auto* item = new QTableWidgetItem();
            // Flagged only as enabled, so values can be seen but not edited.
            if (c == kValueColumn) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            grid_->setItem(r, c, item);
        }
    }
    gridLayout->addWidget(grid_);

    standard_ = new QRadioButton(Text(text::kStandardBands), this);
    standard_->setObjectName(QStringLiteral("StandardButton"));
    user_ = new QRadioButton(Text(text::kUserBands), this);
    user_->setObjectName(QStringLiteral("UserButton"));
    modes_ = new QButtonGroup(this);
    modes_->addButton(standard_, kBandModeStandard);
    modes_->addButton(user_, kBandModeUser);
    width_ = new QComboBox(this);
    width_->setObjectName(QStringLiteral("WidthList"));
    width_->addItems({Text(text::kOctave), Text(text::kHalfOctave), Text(text::kThirdOctave)});
    width_->setCurrentIndex(settings.polosa);

    preview_ = new QPushButton(Text(text::kPreview), this);
    preview_->setObjectName(QStringLiteral("PreviewButton"));
    calculate_ = new QPushButton(Text(text::kBandCalculate), this);
    calculate_->setObjectName(QStringLiteral("CalculateButton"));
    // Without a source node nothing can be converted. Calculate then only checks and stores the
    // bands.
    calculate_->setEnabled(source_ != nullptr);
    clear_ = new QPushButton(Text(text::kBandClear), this);
    clear_->setObjectName(QStringLiteral("ClearButton"));
    auto* cancel = new QPushButton(Text(text::kCancel), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* help = new QPushButton(Text(text::kHelp), this);

    auto* side = new QVBoxLayout();
    side->addWidget(standard_);
    side->addWidget(user_);
    side->addSpacing(8);
    side->addWidget(new QLabel(Text(text::kBandWidth), this));
    side->addWidget(width_);
    side->addStretch(1);
    for (QPushButton* b : {preview_, calculate_, clear_, cancel, help}) {
        // With autoDefault off, Enter pressed while editing a cell does not trigger one of these
        // buttons.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(gridBox, 1);
    layout->addLayout(side);
    resize(560, 520);

    connect(modes_, &QButtonGroup::idClicked, this, [this](int mode) { SetMode(mode); });
    // In user mode a width change is ignored, because the width list is disabled there.
    connect(width_, &QComboBox::currentIndexChanged, this, [this] {
        if (mode_ == kBandModeStandard) {
            ShowTexts(StandardBandTexts(width_->currentIndex()));
            record_.BandRatio = BandRatio(width_->currentIndex());
        }
    });
    connect(preview_, &QPushButton::clicked, this, [this] { Preview(); });
    connect(calculate_, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(clear_, &QPushButton::clicked, this, [this] { ClearBands(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { frame_.OpenHelp(false); });

    texts_ = RecordBandTexts(record_);
    ShowTexts(texts_);
    // No previous mode means SetMode has no user grid to save on its first call.
    mode_ = -1;
    SetMode(settings.powType);
    if (!problems.empty()) {
        Message(UiFormat(text::kBadBandSettings, {JoinProblems(problems)}));
    }
}

void TPowerBandDlg::SetMode(int mode) {
    // Any mode other than user is treated as standard, so a stored type of 7 opens in standard
    // mode.
    mode = mode == kBandModeUser ? kBandModeUser : kBandModeStandard;
    if (mode_ == kBandModeUser) {
        // Leaving user mode saves the edited grid into texts_. Switching back later restores those
        // edits.
        CopyGridToTexts();
    }
    mode_ = mode;
    QSignalBlocker block(modes_);
    (mode == kBandModeUser ? user_ : standard_)->setChecked(true);
    if (mode == kBandModeStandard) {
        width_->setEnabled(true);
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
        ShowTexts(StandardBandTexts(width_->currentIndex()));
        record_.BandRatio = BandRatio(width_->currentIndex());
        clear_->setEnabled(false);
    } else {
        width_->setEnabled(false);
        grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
        grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
        ShowTexts(texts_);
        clear_->setEnabled(true);
    }
    // Values belonged to the bands shown before the switch, so they are cleared.
    ClearValues();
}

// Only the two edge columns are copied, trimmed. A missing item gives an empty text.
void TPowerBandDlg::CopyGridToTexts() {
    for (int r = 0; r < kMaxBands; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QTableWidgetItem* item = grid_->item(r, c + 1);
            texts_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                item != nullptr ? StdStr(item->text().trimmed()) : std::string();
        }
    }
}

// Assumes every cell exists, which the constructor ensures for all rows.
void TPowerBandDlg::ShowTexts(const BandTexts& texts) {
    for (int r = 0; r < kMaxBands; ++r) {
        for (int c = 0; c < 2; ++c) {
            grid_->item(r, c + 1)->setText(
                QStr(texts[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
        }
    }
    ClearValues();
}

void TPowerBandDlg::ClearValues() {
    for (int r = 0; r < kMaxBands; ++r) {
        grid_->item(r, kValueColumn)->setText(QString());
    }
}

void TPowerBandDlg::ClearBands() {
    for (int r = 0; r < kMaxBands; ++r) {
        grid_->item(r, 1)->setText(QString());
        grid_->item(r, 2)->setText(QString());
    }
    // texts_ is emptied too, so the cleared edges are the ones remembered and calculated.
    CopyGridToTexts();
    ClearValues();
}

bool TPowerBandDlg::Calculate() {
    // RunOffThread spins an event loop, so a second click can arrive during a conversion. That
    // call returns false without doing anything.
    if (busy_) {
        return false;
    }
    BusyFlag busy(busy_);
    std::vector<BandEntry> bands;
    if (mode_ == kBandModeUser) {
        CopyGridToTexts();
        bands = TakeBands(texts_, kBandModeUser);
    } else {
        // Standard edges are read straight from the table, untrimmed.
        BandTexts shown;
        for (int r = 0; r < kMaxBands; ++r) {
            shown[static_cast<std::size_t>(r)] = {StdStr(grid_->item(r, 1)->text()),
                                                  StdStr(grid_->item(r, 2)->text())};
        }
        bands = TakeBands(shown, kBandModeStandard);
    }
    ClearValues();
    bool accepted = true;
    // A refused list is not computed: values of bands the user did not mean would look like results.
    if (bands.empty()) {
        Message(UiText(text::kNoBands));
        accepted = false;
    } else if (const std::optional<BandProblem> problem = CheckBands(bands)) {
        std::vector<common::FormatArg> args;
        std::string text = UiText(problem->textId);
        // A problem with one or two arguments is formatted. With none, or more than two, its plain
        // text is shown.
        if (problem->args.size() == 1) {
            text = UiFormat(problem->textId, {problem->args[0]});
        } else if (problem->args.size() == 2) {
            text = UiFormat(problem->textId, {problem->args[0], problem->args[1]});
        }
        Message(text);
        accepted = false;
    }
    if (accepted) {
        SetRecordBands(record_, bands, mode_);
        record_.Polosa = static_cast<std::uint8_t>(std::max(0, width_->currentIndex()));
        record_.BandRatio = BandRatio(width_->currentIndex());
        // "Просмотр" leaves the values to the window, which converts the same data itself.
        if (calculate_->isEnabled() && source_ != nullptr && preview_->isEnabled() && !Convert(bands)) {
            Message(UiText(text::kBandCalculationFailed));
        }
    }
    // Runs even when the bands were refused, so the user's edits are kept in MAIN.INI.
    Remember();
    return accepted;
}

// The disabled button both blocks double clicks and tells Calculate not to convert. It is enabled
// again only when the bands were refused.
void TPowerBandDlg::Preview() {
    preview_->setEnabled(false);
    if (Calculate()) {
        accept();
        return;
    }
    preview_->setEnabled(true);
}

bool TPowerBandDlg::Convert(const std::vector<BandEntry>& bands) {
    archive::ITransformEngine* engine = source_->Context().transformEngine;
    // Without an engine the call reports failure, and Calculate shows the calculation-failed
    // message.
    if (engine == nullptr) {
        return false;
    }
    archive::TransformParams params = record_;
    params.Valid = 1;
    // The engine works on a copy, off the window's thread: a signal of millions of samples takes seconds,
    // and the window stays painted and can stop it meanwhile.
    archive::TDataHeader header{};
    std::vector<double> sourceValues;
    // The node data is copied under the node's lock. On an exception the lock is released before
    // returning.
    source_->LockData();
    try {
        header = source_->Header();
        const auto span = source_->Values();
        sourceValues.assign(span.begin(), span.end());
    } catch (const std::exception&) {
        source_->UnlockData();
        return false;
    }
    source_->UnlockData();
    archive::TDataHeader resultHeader{};
    std::vector<double> resultValues;
    bool converted = false;
    const WorkOutcome outcome =
        RunOffThread(this, Text(text::kConvertingChannel), [&](const WorkReport& report) {
            converted = engine->Convert(header, sourceValues, params, resultHeader, resultValues, report);
        });
    if (outcome.stopped) {
        // Stopped by the user, or the dialog was closed meanwhile: nothing to show, nothing to say.
        return true;
    }
    if (outcome.failed || !converted) {
        return false;
    }
    const analysis::Series result = analysis::SeriesFromNodeData(resultHeader, resultValues);
    const common::ProgramContext* program = source_->Context().program;
    const common::ViewSettings view = program != nullptr ? program->view : common::ViewSettings{};
    const auto quantity = static_cast<std::uint32_t>(result.quantity);
    // The amplitude mode follows the quantity. Any other quantity keeps -1, and the column heading
    // is left empty.
    int mode = -1;
    if (quantity == common::kQuantityAcceleration) {
        mode = view.spectrViewModeA;
    } else if (quantity == common::kQuantityVelocity) {
        mode = view.spectrViewMode;
    } else if (quantity == common::kQuantityDisplacement) {
        mode = view.spectrViewModeS;
    }
    // The mode picks one of three consecutive text ids starting at kAmplitudeModeRms. Mode 1 picks
    // the second, and a mode above 2 is clamped to the third.
    const QString heading = mode >= 0 ? Text(text::kAmplitudeModeRms + std::clamp(mode, 0, 2)) +
                                            QStringLiteral(", ") + QStr(common::QuantityUnit(quantity, view))
                                      : QString();
    grid_->horizontalHeaderItem(kValueColumn)->setText(heading);
    const std::vector<std::string> values = BandValueTexts(
        result, bands, common::DisplayFactor(static_cast<std::uint32_t>(result.kind), quantity, view));
    for (std::size_t b = 0; b < bands.size(); ++b) {
        // Band rows are 1-based, so row 3 goes into table row 2.
        grid_->item(bands[b].row - 1, kValueColumn)->setText(QStr(values[b]));
    }
    return true;
}

void TPowerBandDlg::Remember() {
    // texts_ holds the user bands even in standard mode. The fixed standard edges are never
    // remembered as user bands.
    const std::vector<std::array<long, 2>> bands = BandsToRemember(texts_);
    const int polosa = std::max(0, width_->currentIndex());
    const int mode = mode_;
    frame_.UpdateMainIni(
        [&bands, polosa, mode](common::IniFile& ini) { WritePowerBandSettings(ini, bands, polosa, mode); });
}

void TPowerBandDlg::Message(const std::string& text) {
    // Every message from this dialog is shown as an error with a single OK button.
    frame_.Ui().MessageDialog(text, common::DialogType::Error, common::kButtonOk);
}

}  // namespace velmar::ui
