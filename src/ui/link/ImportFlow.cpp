/*
 * Runs an import into a machine from the source choice to the distribution dialog.
 * RunImportCommand shows the source list, stores the chosen index and dispatches either to
 * ImportFromInstrument or to RunFileImport with a mode. Both routes fill a DistributionModel that
 * lives on their own stack and, when it holds sources, pass it to DistributionLoop.
 * ImportFromInstrument checks LINK.INI, writes the import types and builds the import window's
 * setup. Its lambdas split the work: the handler parses object files on the worker thread into
 * records only, while writeRunup and deliver run on the window's thread and reach the machine and
 * the model by reference.
 */
#include "ui/link/ImportFlow.hpp"

#include <QDialog>

#include "archive/kinds/KindSupport.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "common/UiPort.hpp"
#include "common/io/Paths.hpp"
#include "import/distribution/Distribution.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "link/LinkTexts.hpp"
#include "link/LinkVocabulary.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/kit/text/UiText.hpp"
#include "ui/link/DlgImportRasklad.hpp"
#include "ui/link/ImportDlg.hpp"
#include "ui/link/SelectPriborDlg.hpp"
#include "ui/link/model/ImportPreparation.hpp"

namespace velmar::ui {

namespace {

// Shows the distribution dialog while it writes a measurement and blocks remain.
void DistributionLoop(archive::TAgregatDBLevel& machine, import::DistributionModel& model,
                      const ImportContext& context) {
    RaskladSetup setup;
    setup.ui = context.ui;
    setup.chooseMachine = context.chooseMachine;
    TDlgImportRasklad dialog(model, setup, context.parent);
    dialog.SetMachine(&machine);
    if (context.onDistributionDialog) {
        context.onDistributionDialog(dialog);
    }
    // The loop ends either when the model has no sources left or when the user leaves the dialog
    // without accepting. Refresh runs before every showing because an accepted pass can remove
    // sources from the model.
    while (!model.Sources().empty()) {
        dialog.Refresh(0);
        if (dialog.exec() != QDialog::Accepted) {
            break;
        }
    }
}

}  // namespace

std::filesystem::path ImportLinkIni(const std::filesystem::path& baseDir) {
    // FindEntryNoCase gives an optional match. The fallback builds the path in upper case, so the
    // caller always gets a path it can show even when nothing exists there, e.g.
    // base/INI/LINK.INI.
    const std::filesystem::path iniDir = common::FindEntryNoCase(baseDir, "INI").value_or(baseDir / "INI");
    return common::FindEntryNoCase(iniDir, "LINK.INI").value_or(iniDir / "LINK.INI");
}

int ImportFromInstrument(archive::TAgregatDBLevel& machine, const ImportContext& context, bool ostrel) {
    import::DistributionModel model({context.engine, {}});
    const std::filesystem::path ini = ImportLinkIni(context.baseDir);
    std::error_code ec;
    // The error_code overload makes an unreadable or missing entry simply count as "not a regular
    // file" instead of throwing.
    if (!std::filesystem::is_regular_file(ini, ec)) {
        // Default texts are used here because the texts are loaded from the INI folder only once
        // the file is known to exist.
        const link::LinkTexts texts;
        context.ui->MessageDialog(link::ResultText(texts, link::code::kIniMissing) + "\n" + ini.string(),
                                  common::DialogType::Error, common::kButtonOk);
        return link::code::kIniMissing;
    }
    const link::LinkTexts texts = link::LinkTexts::Load(ini.parent_path());
    // A file that cannot take the types leaves the ones it had; the link then reads what they allow.
    WriteImportTypes(ini, texts, ImportTypesTable(machine.HasProgram(6), ostrel));

    ImportDlgSetup setup;
    setup.iniFile = ini;
    setup.baseDir = context.baseDir;
    setup.logDir = context.baseDir / "log";
    setup.ui = context.ui;
    setup.clock = context.clock;
    setup.streams = context.streams;
    // The handler devices depend on the Ostrel-2 flag, just as the import types written above do.
    setup.handlerDevices = ImportHandlerDevices(ostrel);
    setup.handler = [](const std::filesystem::path& file, int device, import::ImportSink& sink) {
        // On the worker: records only. A run-up object waits for the window's thread, which owns the
        // archive.
        import::ObjectTarget target;
        target.sink = &sink;
        // No machine is set in this target, so the worker only produces records into the sink it
        // is given.
        return import::ImportObjectFile(file, device, target);
    };
    // The machine is captured by reference, which holds because the window that calls this lambda
    // is destroyed inside this function. Any records the import produces go into `none` and are
    // dropped. The target is stamped with the current day count.
    setup.writeRunup = [&machine](std::span<const std::uint8_t> object, int device) {
        import::ImportRecordList none;
        import::ObjectTarget target;
        target.sink = &none;
        target.machine = &machine;
        target.now = archive::kinds::NowDayCount();
        return import::ImportObject(object, device, target);
    };
    // Captions and records are moved out of the delivered list into the model, which outlives the
    // window.
    setup.deliver = [&model](import::ImportRecordList records) {
        for (auto& item : records.items) {
            model.Add(std::move(item.caption), std::move(item.record));
        }
    };
    setup.editSettings = context.editSettings;
    int result = 0;
    {
        // The window exists only inside this block, so it is gone before the not-saved question
        // and the distribution run.
        T_ImportDlg dialog(std::move(setup), context.parent);
        if (context.onImportDialog) {
            context.onImportDialog(dialog);
        }
        result = dialog.exec();
    }
    // A window closed without saving (0, or 2 after a settings change) that still left sources in
    // the model leads to a question. For example, the user closes with 0 after three objects were
    // read and answers Yes: the result becomes 1 and the sources are distributed.
    if (result != 1 && !model.Sources().empty() &&
        context.ui->MessageDialog(UiText(text::kImportNotSaved), common::DialogType::Confirmation,
                                  common::kButtonYes | common::kButtonNo) == common::kResultYes) {
        result = 1;
    }
    if (result == 1 && !model.Sources().empty()) {
        DistributionLoop(machine, model, context);
    }
    return result;
}

bool RunFileImport(archive::TAgregatDBLevel& machine, int mode, const ImportContext& context) {
    if (!context.fileImport) {
        context.ui->MessageDialog(UiText(text::kNotAvailable), common::DialogType::Information,
                                  common::kButtonOk);
        return false;
    }
    import::DistributionModel model({context.engine, {}});
    // A cancelled file import and one that yields no sources both return false without showing any
    // distribution dialog.
    if (!context.fileImport(mode, model) || model.Sources().empty()) {
        return false;
    }
    DistributionLoop(machine, model, context);
    return true;
}

archive::RefreshCode RunImportCommand(archive::TAgregatDBLevel& machine, const ImportContext& context,
                                      long storedSource, const std::function<void(long)>& storeSource) {
    // The stored index preselects a row in the source choice.
    TSelectPriborDlg choice(SourcesFor(machine.GetFlags()), storedSource, context.parent);
    if (choice.exec() != QDialog::Accepted) {
        return archive::RefreshCode::None;
    }
    const std::optional<SourceRow> row = choice.Chosen();
    if (!row) {
        return archive::RefreshCode::None;
    }
    if (storeSource) {
        // The choice is stored as soon as a row is picked, before the import runs, whatever the
        // import's outcome.
        storeSource(choice.ChosenIndex());
    }
    // Each action maps to the Ostrel flag or to the file mode passed on. Any other action only
    // shows the not-available message.
    switch (row->action) {
        case SourceAction::kInstrument:
            ImportFromInstrument(machine, context, false);
            break;
        case SourceAction::kOstrel2:
            ImportFromInstrument(machine, context, true);
            break;
        case SourceAction::kFileMode8:
            RunFileImport(machine, 8, context);
            break;
        case SourceAction::kFileMode20:
            RunFileImport(machine, 20, context);
            break;
        default:
            context.ui->MessageDialog(UiText(text::kNotAvailable), common::DialogType::Information,
                                      common::kButtonOk);
            break;
    }
    // Children is returned whenever a row was chosen, even if the import was cancelled or failed.
    // None is returned only when no row was chosen.
    return archive::RefreshCode::Children;
}

}  // namespace velmar::ui
