#pragma once
// The link settings dialog: the port kind and, for it, the COM port and speed, the LPT port, or the
// instrument's IP address; the number of retries. Opened on a LINK.INI file; OK writes the file back (every
// other line of it kept), Cancel writes nothing. The help file and the work folder sit on a second page the
// user cannot reach, so that they are written back unchanged.

#include <filesystem>

#include <QDialog>

#include "link/LinkSettingsForm.hpp"
#include "link/LinkTexts.hpp"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace velmar::ui {

class T_InterfaceSetupDlg final : public QDialog {
    Q_OBJECT

  public:
    T_InterfaceSetupDlg(std::filesystem::path iniFile, const link::LinkTexts& texts,
                        QWidget* parent = nullptr);

    // The form as the controls show it now.
    link::LinkSettingsForm Form() const;
    // Whether OK wrote the file.
    bool Written() const { return written_; }

    void accept() override;

  private:
    void PortGroupClick();
    QString T(const char* key) const;

    std::filesystem::path iniFile_;
    const link::LinkTexts& texts_;
    link::LinkSettingsForm form_;
    bool written_ = false;

    QTabWidget* pages_ = nullptr;
    QButtonGroup* portGroup_ = nullptr;
    QButtonGroup* comGroup_ = nullptr;
    QButtonGroup* speedGroup_ = nullptr;
    QButtonGroup* lptGroup_ = nullptr;
    QGroupBox* comBox_ = nullptr;
    QGroupBox* speedBox_ = nullptr;
    QGroupBox* lptBox_ = nullptr;
    QGroupBox* ethernetBox_ = nullptr;
    QCheckBox* lptUseDosDriver_ = nullptr;
    QSpinBox* repeatEdit_ = nullptr;
    QLineEdit* editIp_ = nullptr;
    QLineEdit* editNameHelpFile_ = nullptr;
    QLineEdit* editTempDir_ = nullptr;
};

}  // namespace velmar::ui
