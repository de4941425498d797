/*
 * Edits the link settings kept in a LINK.INI file. The constructor reads the settings form from
 * the file, builds a tab dialog with only its first page reachable, and fills the radio groups and
 * fields from that form. PortGroupClick enables only the group that belongs to the chosen port
 * kind. Form copies the stored form and overwrites it from the controls. accept writes the result
 * to the file and sets written_ only when the write succeeds.
 */
#include "ui/link/InterfaceSetupDlg.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {
namespace {

// Each button's id equals its index in `items`, so a group's checkedId is a list position. Buttons
// are named "name_index", e.g. ComGroup_2 for COM3, and are laid out row by row; with 2 columns,
// item 3 lands at row 1, column 1.
QGroupBox* RadioBox(const QString& caption, const char* name, const QStringList& items, QButtonGroup* group,
                    int columns) {
    auto* box = new QGroupBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        button->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        group->addButton(button, i);
        grid->addWidget(button, i / columns, i % columns);
    }
    return box;
}

}  // namespace

// Captions come from the InterfaceSetup section of the link texts.
QString T_InterfaceSetupDlg::T(const char* key) const {
    return QStr(texts_.Get("InterfaceSetup", key));
}

T_InterfaceSetupDlg::T_InterfaceSetupDlg(std::filesystem::path iniFile, const link::LinkTexts& texts,
                                         QWidget* parent)
    : QDialog(parent),
      iniFile_(std::move(iniFile)),
      texts_(texts),
      form_(link::ReadLinkSettingsForm(iniFile_)) {
    setObjectName(QStringLiteral("T_InterfaceSetupDlg"));
    setWindowTitle(T("InterfaceSetupDlgCaption"));

    pages_ = new QTabWidget(this);
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    pages_->addTab(page1, T("Page1Caption"));
    pages_->addTab(page2, T("Page2Caption"));
    // The second page holds what the user does not edit here; it stays out of reach.
    pages_->setTabVisible(1, false);
    pages_->setTabEnabled(1, false);
    // Any switch to another page, for example from the keyboard, is sent straight back to the
    // first page.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 0) {
            pages_->setCurrentIndex(0);
        }
    });

    portGroup_ = new QButtonGroup(this);
    comGroup_ = new QButtonGroup(this);
    speedGroup_ = new QButtonGroup(this);
    lptGroup_ = new QButtonGroup(this);
    QGroupBox* portBox =
        RadioBox(T("PortGroupCaption"), "PortGroup",
                 {T("PortCom"), T("PortLpt"), T("PortUsb"), T("PortEthernet")}, portGroup_, 1);
    // COM button ids 0–3 stand for ports 1–4. The constructor subtracts 1 and Form adds 1.
    comBox_ = RadioBox(T("ComGroupCaption"), "ComGroup", {"COM1", "COM2", "COM3", "COM4"}, comGroup_, 2);
    // Id 0 is the automatic speed, and ids 1–4 are the listed rates in this order.
    speedBox_ = RadioBox(T("SpeedGroupCaption"), "SpeedGroup",
                         {T("SpeedAuto"), "115200", "57600", "38400", "9600"}, speedGroup_, 1);
    lptBox_ = RadioBox(T("LptGroupCaption"), "LpTGroup", {T("Lpt1"), T("Lpt2")}, lptGroup_, 1);
    lptUseDosDriver_ = new QCheckBox(T("LptUseDosDriver"), lptBox_);
    lptUseDosDriver_->setObjectName(QStringLiteral("LptUseDosDriver"));
    // With one column the two LPT buttons take rows 0 and 1, so the check box goes below them in
    // row 2.
    static_cast<QGridLayout*>(lptBox_->layout())->addWidget(lptUseDosDriver_, 2, 0);

    ethernetBox_ = new QGroupBox(T("EthernetGroupCaption"));
    ethernetBox_->setObjectName(QStringLiteral("EthernetGroup"));
    auto* ethLayout = new QGridLayout(ethernetBox_);
    editIp_ = new QLineEdit(ethernetBox_);
    editIp_->setObjectName(QStringLiteral("EditIP"));
    editIp_->setMaxLength(255);
    ethLayout->addWidget(new QLabel(T("LabelIPCaption")), 0, 0);
    ethLayout->addWidget(editIp_, 0, 1);

    repeatEdit_ = new QSpinBox;
    repeatEdit_->setObjectName(QStringLiteral("RepeatEdit"));
    repeatEdit_->setRange(link::kMinRepeatCount, link::kMaxRepeatCount);

    auto* grid = new QGridLayout(page1);
    grid->addWidget(portBox, 0, 0, 2, 1);
    grid->addWidget(comBox_, 0, 1);
    grid->addWidget(speedBox_, 0, 2, 2, 1);
    grid->addWidget(lptBox_, 1, 1);
    grid->addWidget(ethernetBox_, 2, 0, 1, 3);
    auto* repeatRow = new QHBoxLayout;
    repeatRow->addWidget(new QLabel(T("LabelCountRepeatCaption")));
    repeatRow->addWidget(repeatEdit_);
    repeatRow->addStretch(1);
    grid->addLayout(repeatRow, 3, 0, 1, 3);

    editNameHelpFile_ = new QLineEdit;
    editNameHelpFile_->setObjectName(QStringLiteral("EditNameHelpFile"));
    editTempDir_ = new QLineEdit;
    editTempDir_->setObjectName(QStringLiteral("EditTempDir"));
    auto* grid2 = new QGridLayout(page2);
    grid2->addWidget(new QLabel(T("LabelHelpFileCaption")), 0, 0);
    grid2->addWidget(editNameHelpFile_, 0, 1);
    grid2->addWidget(new QLabel(T("LabelTempDirCaption")), 1, 0);
    grid2->addWidget(editTempDir_, 1, 1);
    // The second page is disabled but still filled, and Form writes its fields back unchanged.
    page2->setEnabled(false);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(T("BtnOkCaption"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(T("BtnCancelCaption"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);

    // Fill the controls from the file.
    portGroup_->button(static_cast<int>(form_.portKind))->setChecked(true);
    comGroup_->button(form_.comPort - 1)->setChecked(true);
    // A negative speed choice leaves no button checked, and Form then writes back checkedId's -1.
    if (form_.speedChoice >= 0) {
        speedGroup_->button(form_.speedChoice)->setChecked(true);
    }
    // An LPT port above 2 leaves both buttons unchecked, and Form then keeps the stored value,
    // since it overwrites the port only when one is checked.
    if (form_.lptPort <= 2) {
        lptGroup_->button(form_.lptPort - 1)->setChecked(true);
    }
    lptUseDosDriver_->setChecked(form_.lptDosDriver);
    repeatEdit_->setValue(form_.repeatCount);
    editIp_->setText(QStr(form_.ip));
    editNameHelpFile_->setText(QStr(form_.helpFile));
    editTempDir_->setText(QStr(form_.tempDir));
    // The handler is connected first and then called once, so the enabled groups match the port
    // read from the file before any click.
    connect(portGroup_, &QButtonGroup::idClicked, this, [this](int) { PortGroupClick(); });
    PortGroupClick();
}

// COM (0) enables the COM and speed groups, LPT (1) the LPT group and Ethernet (3) the address
// group. USB (2) enables none of them.
void T_InterfaceSetupDlg::PortGroupClick() {
    const int kind = portGroup_->checkedId();
    comBox_->setEnabled(kind == 0);
    speedBox_->setEnabled(kind == 0);
    lptBox_->setEnabled(kind == 1);
    ethernetBox_->setEnabled(kind == 3);
}

link::LinkSettingsForm T_InterfaceSetupDlg::Form() const {
    link::LinkSettingsForm f = form_;
    // With no port checked, checkedId is -1 and the clamp turns it into COM (0).
    f.portKind = static_cast<link::PortKind>(std::max(portGroup_->checkedId(), 0));
    // With no COM button checked this gives 0.
    f.comPort = comGroup_->checkedId() + 1;
    f.speedChoice = speedGroup_->checkedId();
    if (lptGroup_->checkedId() >= 0) {
        f.lptPort = lptGroup_->checkedId() + 1;
    }
    f.lptDosDriver = lptUseDosDriver_->isChecked();
    f.repeatCount = repeatEdit_->value();
    // Only the IP address is trimmed; the file and folder names are taken as typed.
    f.ip = StdStr(editIp_->text().trimmed());
    f.helpFile = StdStr(editNameHelpFile_->text());
    f.tempDir = StdStr(editTempDir_->text());
    return f;
}

void T_InterfaceSetupDlg::accept() {
    // The link's texts carry "%s" for what goes in, in order.
    const auto format = [](QString text, const QStringList& args) {
        for (const QString& a : args) {
            const qsizetype at = text.indexOf(QStringLiteral("%s"));
            if (at < 0) {
                break;
            }
            text.replace(at, 2, a);
        }
        return text;
    };
    try {
        link::WriteLinkSettingsForm(iniFile_, Form());
    } catch (const std::invalid_argument& e) {
        QMessageBox::warning(this, windowTitle(), format(T("ErrorSettingsChars"), {QStr(e.what())}));
        return;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(),
                              format(T("ErrorWriteSettings"), {QStr(iniFile_.string()), QStr(e.what())}));
        return;
    }
    // written_ is set only after a successful write, just before the dialog closes as accepted.
    written_ = true;
    QDialog::accept();
}

}  // namespace velmar::ui
