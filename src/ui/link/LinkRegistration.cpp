/*
 * Wires the link's settings dialog and the instrument import into the frame's registry. The
 * settings action and the import's own settings step both go through EditLinkSettings, the action
 * on LINK.INI under the INI folder of the base directory. The import command builds an
 * ImportContext from the frame and passes it to RunImportCommand, together with the source index
 * remembered in the main INI.
 */
#include "ui/link/LinkRegistration.hpp"

#include <QCoreApplication>

#include "analysis/engine/TransformEngine.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "common/ProgramContext.hpp"
#include "common/io/IniFile.hpp"
#include "link/LinkTexts.hpp"
#include "ui/browser/SelectForm.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/link/ImportFlow.hpp"
#include "ui/link/InterfaceSetupDlg.hpp"

namespace velmar::ui {

int EditLinkSettings(const std::filesystem::path& iniFile, int left, int top, QWidget* parent) {
    // The dialog's texts are loaded from the folder that holds the INI file.
    const link::LinkTexts texts = link::LinkTexts::Load(iniFile.parent_path());
    T_InterfaceSetupDlg dialog(iniFile, texts, parent);
    // A negative coordinate leaves the dialog where Qt places it; both callers here pass -1, -1.
    if (left >= 0 && top >= 0) {
        dialog.move(left, top);
    }
    // Both must hold for 1: the dialog was accepted and Written() reports that the file was
    // written.
    return dialog.exec() == QDialog::Accepted && dialog.Written() ? 1 : 0;
}

namespace {

// The base directory as the program chose it at start: --home, $VELMAR_HOME or the default.
std::filesystem::path ProgramBaseDirectory() {
    std::vector<std::string> args;
    const QStringList all = QCoreApplication::arguments();
    // Index 0 is the program path, so only the arguments after it are passed on.
    for (qsizetype i = 1; i < all.size(); ++i) {
        args.push_back(all[i].toStdString());
    }
    return common::ChooseBaseDirectory(args, QCoreApplication::applicationDirPath().toStdString()).baseDir;
}

}  // namespace

void RegisterLink(FrameRegistry& registry) {
    registry.AddFrameAction(frame_action::kLinkSettings, [](IFrame& frame) {
        EditLinkSettings(ProgramBaseDirectory() / "INI" / "LINK.INI", -1, -1, frame.FrameWidget());
    });
    // The machine's "Импорт сигналов", in its menu and behind the browser's instrument button.
    registry.AddWindowCommand(archive::kCommandImport, [](IFrame& frame, archive::TDBLevel& node, int) {
        auto* machine = dynamic_cast<archive::TAgregatDBLevel*>(&node);
        // Any node other than a machine leaves the command without effect.
        if (machine == nullptr) {
            return archive::RefreshCode::None;
        }
        // The engine lives on this stack frame and the context keeps only its address, so that
        // address is valid just for the RunImportCommand call below.
        const analysis::TransformEngine engine(frame.Conversions());
        ImportContext context;
        context.baseDir = ProgramBaseDirectory();
        context.ui = &frame.Ui();
        context.parent = frame.FrameWidget();
        context.engine = &engine;
        context.chooseMachine = [&frame](archive::TAgregatDBLevel* current) -> archive::TAgregatDBLevel* {
            SelectRequest request;
            request.levelNumber = archive::kLevelMachine;
            request.current = current;
            return dynamic_cast<archive::TAgregatDBLevel*>(
                TSelectForm::SelectNode(frame.ArchiveRoot(), frame.Icons(), request, frame.FrameWidget()));
        };
        context.editSettings = [&frame](const std::filesystem::path& ini) {
            return EditLinkSettings(ini, -1, -1, frame.FrameWidget());
        };
        // The source chosen last time, 0 when none is stored; the callback writes the newly chosen
        // index back under the same key.
        const long stored = frame.MainIni().ReadInteger("Import", "Source", 0);
        return RunImportCommand(*machine, context, stored, [&frame](long index) {
            frame.UpdateMainIni(
                [index](common::IniFile& ini) { ini.WriteInteger("Import", "Source", index); });
        });
    });
}

}  // namespace velmar::ui
