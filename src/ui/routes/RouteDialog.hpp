#pragma once
// The route editor: the route as a tree of stations, machines and channels, and the panel of measurement
// parameters that new channels receive and "Применить" writes into a node and everything below it. What it
// decides is the route model's (routes/RouteTreeModel.hpp); the window shows the model and reads the panel.

#include <functional>
#include <string>

#include <QDialog>

#include "routes/RouteTreeModel.hpp"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

class TRouteDialog final : public QDialog {
    Q_OBJECT

  public:
    // Chooses a machine below the route's station for "Добавить"; none when the user cancelled.
    using MachinePicker = std::function<archive::TDBLevel*()>;

    // Shows `model` (loaded already); messages and questions go to `ui`.
    TRouteDialog(routes::RouteTreeModel& model, MachinePicker pickMachine, common::UiPort& ui,
                 QWidget* parent = nullptr);

    // The route name as typed.
    std::string RouteName() const;
    void SetHelpHandler(std::function<void()> help) { help_ = std::move(help); }

    // The parts, for the tests.
    QTreeWidget* TreeRoute() const noexcept { return tree_; }
    QLineEdit* EditName() const noexcept { return editName_; }
    QLineEdit* EditId() const noexcept { return editId_; }
    QLineEdit* EditDeskr() const noexcept { return editDeskr_; }
    QComboBox* TipComboBox() const noexcept { return kind_; }
    QComboBox* EdIzmComboBox() const noexcept { return quantity_; }
    QComboBox* ComboBoxAllSpectr() const noexcept { return lines_; }
    QComboBox* ComboBoxF0() const noexcept { return f0_; }
    QComboBox* ComboBoxFN() const noexcept { return fn_; }
    QComboBox* AvgCountComboBox() const noexcept { return averages_; }
    QCheckBox* CheckBoxStamper() const noexcept { return stamper_; }
    QPushButton* BitBtnAdd() const noexcept { return add_; }
    QPushButton* BitBtnDel() const noexcept { return delete_; }
    QPushButton* BitBtnApply() const noexcept { return apply_; }
    QPushButton* BitBtnRetry() const noexcept { return retry_; }
    QPushButton* OKBtn() const noexcept { return ok_; }

    // The node of the selected item; the root when nothing is selected.
    routes::RouteNode* SelectedNode() const;
    void SelectNode(const routes::RouteNode* node);

    // What the buttons do.
    void BitBtnAddClick();
    void BitBtnDelClick();
    void BitBtnApplyClick();
    void BitBtnRetryClick();

    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Rebuild(const routes::RouteNode* select);
    void AddItems(QTreeWidgetItem* parent, const routes::RouteNode& node);
    // Shows the panel for the selected node and enables what it allows.
    void ShowPanel();
    routes::PanelInput ReadPanelInput() const;
    void ShowError(const std::string& text);

    routes::RouteTreeModel& model_;
    MachinePicker pickMachine_;
    common::UiPort& ui_;
    std::function<void()> help_;

    QTreeWidget* tree_ = nullptr;
    QLineEdit* editName_ = nullptr;
    QLineEdit* editId_ = nullptr;
    QLineEdit* editDeskr_ = nullptr;
    QComboBox* kind_ = nullptr;
    QComboBox* quantity_ = nullptr;
    QComboBox* lines_ = nullptr;
    QComboBox* f0_ = nullptr;
    QComboBox* fn_ = nullptr;
    QComboBox* averages_ = nullptr;
    QCheckBox* stamper_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace velmar::ui
