/*
 * A dialog for the band of the envelope filter. The constructor first copies every MAIN.INI
 * envelope default into the record, so fields the dialog never shows still reach it. These include
 * the method, the averaging and the maximum envelope frequency. The width list drives the start
 * list, and the start drives the read-only end text. accept parses the start and end texts back
 * into numbers and stores the band in the record and in MAIN.INI.
 */
#include "ui/analysis/OgibDlg.hpp"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/codec/Numbers.hpp"
#include "ui/analysis/model/AnalysisSettings.hpp"
#include "ui/analysis/model/EnvelopeBands.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

// Only a title bar is requested through CustomizeWindowHint. Together with reject calling accept,
// every way out of the dialog stores a band.
TOgibDlg::TOgibDlg(IFrame& frame, archive::TransformParams& record, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      frame_(frame),
      record_(record) {
    setObjectName(QStringLiteral("OgibDlg"));
    setWindowTitle(Text(text::kEnvelopeCaption));
    const EnvelopeDefaults defaults = ReadEnvelopeDefaults(frame.MainIni());
    record_.Polosa = static_cast<std::uint8_t>(defaults.polosa);
    record_.MinFreq = defaults.minFreq;
    record_.MaxFreq = defaults.maxFreq;
    record_.Sposob = static_cast<std::uint8_t>(defaults.sposob);
    record_.Usredn = defaults.usredn;
    record_.MaxOgibFreq = defaults.maxOgibFreq;
    // The remembered start is kept fixed. Each width change looks for it again in the new list.
    minFreq_ = defaults.minFreq;

    auto* group = new QGroupBox(Text(text::kEnvelopeFilter), this);
    auto* grid = new QGridLayout(group);
    width_ = new QComboBox(group);
    width_->setObjectName(QStringLiteral("WidthList"));
    width_->addItems({Text(text::kOctave), Text(text::kHalfOctave), Text(text::kThirdOctave)});
    start_ = new QComboBox(group);
    start_->setObjectName(QStringLiteral("StartList"));
    end_ = new QLineEdit(group);
    end_->setObjectName(QStringLiteral("EndField"));
    end_->setReadOnly(true);
    grid->addWidget(new QLabel(Text(text::kBandWidth), group), 0, 0);
    grid->addWidget(width_, 0, 1);
    grid->addWidget(new QLabel(Text(text::kEnvelopeStart), group), 1, 0);
    grid->addWidget(start_, 1, 1);
    grid->addWidget(new QLabel(Text(text::kHertz), group), 1, 2);
    grid->addWidget(new QLabel(Text(text::kEnvelopeEnd), group), 2, 0);
    grid->addWidget(end_, 2, 1);
    grid->addWidget(new QLabel(Text(text::kHertz), group), 2, 2);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(text::kOk), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OkButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    // The width is set before the signal is connected, so FillStarts runs exactly once here.
    width_->setCurrentIndex(defaults.polosa);
    FillStarts();
    connect(width_, &QComboBox::currentIndexChanged, this, [this] { FillStarts(); });
    connect(start_, &QComboBox::currentIndexChanged, this, [this] { ShowEnd(); });
}

void TOgibDlg::FillStarts() {
    const int width = width_->currentIndex();
    // Blocks currentIndexChanged while the start list is rebuilt, so ShowEnd runs once at the end
    // and not for each added item.
    QSignalBlocker block(start_);
    start_->clear();
    for (const std::string& start : EnvelopeStartList(width)) {
        start_->addItem(QStr(start));
    }
    // EnvelopeStartPosition chooses the row for the remembered start within this width's list.
    start_->setCurrentIndex(EnvelopeStartPosition(width, minFreq_));
    ShowEnd();
}

void TOgibDlg::ShowEnd() {
    end_->setText(QStr(EnvelopeEndText(width_->currentIndex(), start_->currentIndex())));
}

void TOgibDlg::accept() {
    // Both values stay at 0 if ParseReal does not assign them.
    double low = 0;
    double high = 0;
    common::ParseReal(StdStr(start_->currentText()), low);
    common::ParseReal(StdStr(end_->text()), high);
    // An empty width list gives index -1. Clamping to 0 keeps it from becoming 255 in the uint8_t.
    record_.Polosa = static_cast<std::uint8_t>(std::max(0, width_->currentIndex()));
    record_.MinFreq = low;
    record_.MaxFreq = high;
    // Only the band fields are set on the values that are saved.
    EnvelopeDefaults values;
    values.polosa = record_.Polosa;
    values.minFreq = low;
    values.maxFreq = high;
    frame_.UpdateMainIni([&values](common::IniFile& ini) { WriteEnvelopeDefaults(ini, values); });
    QDialog::accept();
}

}  // namespace velmar::ui
