#include "ui/link/LinkRegistration.hpp"

#include <QCoreApplication>

#include "common/ProgramContext.hpp"
#include "link/LinkTexts.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/link/InterfaceSetupDlg.hpp"

namespace velmar::ui {

int EditLinkSettings(const std::filesystem::path& iniFile, int left, int top, QWidget* parent) {
    const link::LinkTexts texts = link::LinkTexts::Load(iniFile.parent_path());
    T_InterfaceSetupDlg dialog(iniFile, texts, parent);
    if (left >= 0 && top >= 0) {
        dialog.move(left, top);
    }
    return dialog.exec() == QDialog::Accepted && dialog.Written() ? 1 : 0;
}

void RegisterLink(FrameRegistry& registry) {
    registry.AddFrameAction(frame_action::kLinkSettings, [](IFrame& frame) {
        // The base directory as the program chose it at start: --home, $VELMAR_HOME or the default.
        std::vector<std::string> args;
        const QStringList all = QCoreApplication::arguments();
        for (qsizetype i = 1; i < all.size(); ++i) {
            args.push_back(all[i].toStdString());
        }
        const std::filesystem::path base =
            common::ChooseBaseDirectory(args, QCoreApplication::applicationDirPath().toStdString()).baseDir;
        EditLinkSettings(base / "INI" / "LINK.INI", -1, -1, frame.FrameWidget());
    });
}

}  // namespace velmar::ui
