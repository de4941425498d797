/*
 * Builds and runs the read-count dialog: one radio choice reads only the selected object, the
 * other enables a spin box for how many to read from it. Load and Save move the choice and the
 * count through the SelectNode section of the INI file. SelectReadCount runs them in the order
 * Load, exec, Save, then reads Count only on OK.
 */
#include "ui/link/SelectNodeDlg.hpp"

#include <algorithm>

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/io/IniFile.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/kit/text/TextIds.hpp"

namespace velmar::ui {

namespace {

// Upper bound of the spin box, whatever maximum the caller passes.
constexpr int kMaxCount = 5000;

// The link's text where link.lng or the link's defaults hold one, else the program's own.
QString LinkOr(const link::LinkTexts& texts, const char* key, int ownId) {
    const std::string t = texts.Get("SelectNode", key);
    // An empty string from the link's texts counts as absent, so the program's own text is used.
    return t.empty() ? Text(ownId) : QStr(t);
}

}  // namespace

TSelectNodeDlg::TSelectNodeDlg(const link::LinkTexts& texts, int maximum, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectNodeDlg"));
    setWindowTitle(LinkOr(texts, "SelectNodeDlgCaption", text::kReadCountCaption));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("SelectGroup"));
    auto* groupLayout = new QVBoxLayout(group);
    one_ = new QRadioButton(LinkOr(texts, "SelectGroupStr1", text::kReadSelected), group);
    one_->setObjectName(QStringLiteral("SelectGroup_0"));
    many_ = new QRadioButton(LinkOr(texts, "SelectGroupStr2", text::kReadFromCurrent), group);
    many_->setObjectName(QStringLiteral("SelectGroup_1"));
    groupLayout->addWidget(one_);
    groupLayout->addWidget(many_);
    count_ = new QSpinBox(group);
    count_->setObjectName(QStringLiteral("CountEdit"));
    // The range is 1 to maximum held within 1..5000: maximum 0 gives 1..1, maximum 9000 gives
    // 1..5000.
    count_->setRange(1, std::clamp(maximum, 1, kMaxCount));
    groupLayout->addWidget(count_);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(LinkOr(texts, "BtnOkCaption", text::kOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(LinkOr(texts, "BtnCancelCaption", text::kCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Any change of the choice toggles one_, so the spin box is enabled exactly while many_ is
    // checked.
    connect(one_, &QRadioButton::toggled, count_, [this](bool) { count_->setEnabled(many_->isChecked()); });
    one_->setChecked(true);
    // The count starts disabled, matching the read-one choice.
    count_->setEnabled(false);
}

void TSelectNodeDlg::Load(const std::filesystem::path& iniFile) {
    const common::IniFile ini(iniFile);
    const long index = ini.ReadInteger("SelectNode", "SelectIndex", 0);
    (index == 1 ? many_ : one_)->setChecked(true);
    count_->setValue(static_cast<int>(
        std::clamp<long>(ini.ReadInteger("SelectNode", "SelectCountNode", 1), 1, count_->maximum())));
    count_->setEnabled(many_->isChecked());
}

void TSelectNodeDlg::Save(const std::filesystem::path& iniFile) const {
    try {
        common::IniFile ini(iniFile);
        ini.WriteInteger("SelectNode", "SelectIndex", many_->isChecked() ? 1 : 0);
        ini.WriteInteger("SelectNode", "SelectCountNode", count_->value());
        ini.UpdateFile();
    } catch (const std::exception&) {
        // The choice is only remembered for convenience; the read goes on without it.
    }
}

int TSelectNodeDlg::Count() const {
    // The max guard keeps the result at 1 or more for the range read.
    return many_->isChecked() ? std::max(1, count_->value()) : 1;
}

int SelectReadCount(const std::filesystem::path& iniFile, const link::LinkTexts& texts, int& count,
                    QWidget* parent) {
    std::error_code ec;
    // A missing file, or one whose status cannot be read, ends with -66 before any dialog is
    // shown.
    if (!std::filesystem::is_regular_file(iniFile, ec)) {
        return -66;
    }
    TSelectNodeDlg dialog(texts, count, parent);
    dialog.Load(iniFile);
    const int result = dialog.exec();
    // Saved after Cancel as well, so the last choice is remembered either way.
    dialog.Save(iniFile);
    if (result != QDialog::Accepted) {
        return 0;
    }
    // count is changed only on OK; on cancel it keeps the maximum it came in with.
    count = dialog.Count();
    return 1;
}

}  // namespace velmar::ui
