#pragma once
// The transform control form: a small tool window that follows the active signal window, lists the kinds
// and quantities its data can be converted into, and applies the choice to that window, to every window,
// or to a new window. There is at most one; closing it frees it.

#include <memory>

#include <QWidget>

#include "archive/node/TransformParams.hpp"
#include "ui/analysis/model/ControlFormModel.hpp"

class QListWidget;
class QToolButton;

namespace velmar::ui {

class IFrame;
class ISignalWindow;

class TControlForm final : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char* kObjectName = "ControlForm";

    // `dialogs` answers the parameter dialogs; none: the program's own dialogs over the frame.
    explicit TControlForm(IFrame& frame, std::unique_ptr<IParameterDialogs> dialogs = nullptr);
    ~TControlForm() override;

    // Keeps a copy of the record and rebuilds both lists; with `apply` also applies it to the active window.
    void FillControlForm(const archive::TransformParams& record, bool apply);
    // Without data both lists are emptied and nothing can be chosen.
    void EnableControlForm(bool hasData);
    // Follows the active window: refills when another window became active or its record changed.
    void FollowActiveWindow();
    // The record of the choice, with the parameter dialogs the target needs; none when one was cancelled.
    std::optional<archive::TransformParams> BuildTransformRecord();

    const archive::TransformParams& CurrentRecord() const noexcept { return current_; }
    QListWidget* KindList() const noexcept { return kinds_; }
    QListWidget* QuantityList() const noexcept { return quantities_; }
    QToolButton* ApplyButton() const noexcept { return apply_; }
    QToolButton* ApplyAllButton() const noexcept { return applyAll_; }
    QToolButton* OpenNewButton() const noexcept { return openNew_; }
    QToolButton* RevertButton() const noexcept { return revert_; }

  private:
    void OnApply();
    void OnApplyAll();
    void OnOpenNew();
    void OnRevert();
    void CannotApply();

    IFrame& frame_;
    std::unique_ptr<IParameterDialogs> dialogs_;
    archive::TransformParams current_;
    // The window followed and the record it showed when the lists were filled; compared only, never used.
    const ISignalWindow* window_ = nullptr;
    archive::TransformParams windowRecord_;
    QListWidget* kinds_ = nullptr;
    QListWidget* quantities_ = nullptr;
    QToolButton* apply_ = nullptr;
    QToolButton* applyAll_ = nullptr;
    QToolButton* openNew_ = nullptr;
    QToolButton* revert_ = nullptr;
};

// The parameter dialogs of the program, shown over the frame.
std::unique_ptr<IParameterDialogs> MakeFrameParameterDialogs(IFrame& frame);

}  // namespace velmar::ui
