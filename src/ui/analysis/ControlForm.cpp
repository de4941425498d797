/*
 * The transform control form is a tool window with two lists, one of kinds and one of quantities,
 * each filled from the frame's conversion table. Each list item carries its numeric code under
 * Qt::UserRole. The buttons read the two selected codes, complete a TransformParams record through
 * the parameter dialogs, and hand it to the frame for the active window, for all windows or for a
 * new window. current_ holds the record last filled or applied. window_ and windowRecord_ let
 * FollowActiveWindow skip refilling, so the user's selection survives repeated activation signals.
 */
#include "ui/analysis/ControlForm.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/UiPort.hpp"
#include "ui/analysis/InputFreqDlg.hpp"
#include "ui/analysis/OgibDlg.hpp"
#include "ui/analysis/PowerBandDlg.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {
namespace {

// The default dialogs shown over the frame widget. Each Ask returns true only when the dialog was
// accepted. The part-spectrum and envelope dialogs write into `record` themselves on OK.
class FrameParameterDialogs final : public IParameterDialogs {
  public:
    explicit FrameParameterDialogs(IFrame& frame) : frame_(frame) {}

    bool AskPartSpectrum(archive::TransformParams& record) override {
        TInputFreqDlg dialog(frame_, record, frame_.FrameWidget());
        return dialog.exec() == QDialog::Accepted;
    }
    bool AskEnvelope(archive::TransformParams& record) override {
        TOgibDlg dialog(frame_, record, frame_.FrameWidget());
        return dialog.exec() == QDialog::Accepted;
    }
    bool AskPowerBands(archive::TransformParams& record) override {
        ISignalWindow* window = frame_.ActiveSignalWindow();
        // Without an active window the power-band dialog gets no source node, and its Calculate
        // button stays disabled.
        TPowerBandDlg dialog(frame_, record, window != nullptr ? window->SourceNode() : nullptr,
                             frame_.FrameWidget());
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        // The power-band dialog builds its own record from MAIN.INI, so it is copied back only
        // after acceptance.
        record = dialog.Record();
        return true;
    }

  private:
    IFrame& frame_;
};

// Clears before filling, so repeated calls never stack items. A negative `selected` makes no row
// current here.
void FillList(QListWidget& list, const ChoiceList& choices) {
    list.clear();
    for (const CodedChoice& choice : choices.items) {
        auto* item = new QListWidgetItem(QStr(choice.text), &list);
        item->setData(Qt::UserRole, static_cast<qulonglong>(choice.code));
    }
    if (choices.selected >= 0) {
        list.setCurrentRow(choices.selected);
    }
}

// Returns 0 when there is no current item. BuildTransformRecord checks both lists before calling
// this.
std::uint32_t SelectedCode(const QListWidget& list) {
    const QListWidgetItem* item = list.currentItem();
    return item != nullptr ? static_cast<std::uint32_t>(item->data(Qt::UserRole).toULongLong()) : 0;
}

}  // namespace

std::unique_ptr<IParameterDialogs> MakeFrameParameterDialogs(IFrame& frame) {
    return std::make_unique<FrameParameterDialogs>(frame);
}

// WA_DeleteOnClose means closing the form destroys it, which nulls the registration's pointer.
// Without injected dialogs, the frame's own dialogs are used.
TControlForm::TControlForm(IFrame& frame, std::unique_ptr<IParameterDialogs> dialogs)
    : QWidget(frame.FrameWidget(), Qt::Tool | Qt::WindowStaysOnTopHint),
      frame_(frame),
      dialogs_(dialogs ? std::move(dialogs) : MakeFrameParameterDialogs(frame)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(text::kControlFormCaption));

    auto* layout = new QVBoxLayout(this);
    auto* kindBox = new QGroupBox(Text(text::kControlKinds), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    kinds_ = new QListWidget(kindBox);
    kinds_->setObjectName(QStringLiteral("TipListBox"));
    kindLayout->addWidget(kinds_);
    auto* quantityBox = new QGroupBox(Text(text::kControlQuantities), this);
    auto* quantityLayout = new QVBoxLayout(quantityBox);
    quantities_ = new QListWidget(quantityBox);
    quantities_->setObjectName(QStringLiteral("EdIzmListBox"));
    quantityLayout->addWidget(quantities_);
    // The kinds list gets three parts of the height for every two given to the quantities list.
    layout->addWidget(kindBox, 3);
    layout->addWidget(quantityBox, 2);

    auto* buttons = new QHBoxLayout();
    // Builds one 24×24 tool button, wires it to the member slot and appends it to the button row.
    const auto button = [this, buttons](const char* name, int hint, const QIcon& icon,
                                        void (TControlForm::*slot)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(Text(hint));
        b->setIcon(icon);
        b->setIconSize(QSize(24, 24));
        connect(b, &QToolButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    // Several windows for "all windows", overlapping ones for "a new window": the frame's own pictures.
    apply_ = button("ApplyButton", text::kControlApply, style()->standardIcon(QStyle::SP_DialogApplyButton),
                    &TControlForm::OnApply);
    applyAll_ = button("ApplyAllButton", text::kControlApplyAll, frame.Icons().ActionIcon("TB_TILE"),
                       &TControlForm::OnApplyAll);
    openNew_ = button("OpenNewButton", text::kControlOpenNew, frame.Icons().ActionIcon("TB_CASCADE"),
                      &TControlForm::OnOpenNew);
    revert_ = button("RevertButton", text::kControlRevert, style()->standardIcon(QStyle::SP_BrowserReload),
                     &TControlForm::OnRevert);
    layout->addLayout(buttons);
    resize(220, 360);
    // Everything stays disabled until FollowActiveWindow finds a window with data.
    EnableControlForm(false);
}

TControlForm::~TControlForm() = default;

// current_ is set first, so a failed apply still leaves the shown record as current. The frame
// gets a copy and may change it; current_ takes that copy only when the apply succeeds.
void TControlForm::FillControlForm(const archive::TransformParams& record, bool apply) {
    current_ = record;
    const analysis::TransformTable& table = frame_.Conversions();
    FillList(*kinds_, KindChoices(table, static_cast<std::uint32_t>(record.SourceKind),
                                  static_cast<std::uint32_t>(record.TargetKind)));
    FillList(*quantities_, QuantityChoices(table, static_cast<std::uint32_t>(record.SourceQuantity),
                                           static_cast<std::uint32_t>(record.TargetQuantity)));
    if (apply) {
        archive::TransformParams applied = record;
        if (frame_.ApplyToActiveWindow(applied)) {
            current_ = applied;
        }
    }
}

void TControlForm::EnableControlForm(bool hasData) {
    // The same six widgets are switched on or off together.
    for (QWidget* w : {static_cast<QWidget*>(kinds_), static_cast<QWidget*>(quantities_),
                       static_cast<QWidget*>(apply_), static_cast<QWidget*>(applyAll_),
                       static_cast<QWidget*>(openNew_), static_cast<QWidget*>(revert_)}) {
        w->setEnabled(hasData);
    }
    if (!hasData) {
        kinds_->clear();
        quantities_->clear();
    }
}

void TControlForm::FollowActiveWindow() {
    ISignalWindow* active = frame_.ActiveSignalWindow();
    // Forgetting the window here makes the next window with data refill the lists, even if it is
    // the same window as before.
    if (active == nullptr || !active->Status().hasData) {
        window_ = nullptr;
        EnableControlForm(false);
        return;
    }
    const archive::TransformParams record = active->Params();
    // Same window and an equal record mean nothing changed, so the user's selection in the lists
    // is kept.
    if (active == window_ && record == windowRecord_) {
        return;
    }
    window_ = active;
    windowRecord_ = record;
    EnableControlForm(true);
    FillControlForm(record, false);
}

// Returns nothing when either list has no current item. ui::BuildTransformRecord also returns
// nothing when a parameter dialog it opens is cancelled.
std::optional<archive::TransformParams> TControlForm::BuildTransformRecord() {
    if (kinds_->currentItem() == nullptr || quantities_->currentItem() == nullptr) {
        return std::nullopt;
    }
    return ui::BuildTransformRecord(SelectedCode(*kinds_), SelectedCode(*quantities_), current_, *dialogs_);
}

void TControlForm::OnApply() {
    std::optional<archive::TransformParams> record = BuildTransformRecord();
    if (!record) {
        return;
    }
    // current_ follows only a record the frame accepted. On refusal the user gets an error and the
    // form keeps its previous record.
    if (frame_.ApplyToActiveWindow(*record)) {
        current_ = *record;
    } else {
        CannotApply();
    }
}

void TControlForm::OnApplyAll() {
    std::optional<archive::TransformParams> record = BuildTransformRecord();
    if (!record) {
        return;
    }
    // Windows whose data do not convert keep what they show.
    frame_.ApplyToAllWindows(*record);
    // The frame's result is not checked here, so current_ always takes the new record.
    current_ = *record;
}

void TControlForm::OnOpenNew() {
    std::optional<archive::TransformParams> record = BuildTransformRecord();
    if (!record) {
        return;
    }
    // A refused new window is reported in the same way as a refused apply.
    if (frame_.OpenInNewWindow(*record)) {
        current_ = *record;
    } else {
        CannotApply();
    }
}

void TControlForm::OnRevert() {
    // Refills from whatever the active window shows now, without applying anything.
    FillControlForm(frame_.ActiveWindowParameters(), false);
}

void TControlForm::CannotApply() {
    frame_.Ui().MessageDialog(UiText(text::kCannotApply), common::DialogType::Error, common::kButtonOk);
}

}  // namespace velmar::ui
