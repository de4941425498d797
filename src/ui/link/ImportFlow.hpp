#pragma once
// The road of an import into a machine: the source choice, the instrument window whose handlers fill the
// distribution model, then the distribution dialog shown again and again while the user writes
// measurements and blocks remain. Blocks read but never written are not dropped without a question.

#include <filesystem>
#include <functional>

#include "archive/node/DBLevel.hpp"
#include "import/records/ImportRecord.hpp"
#include "link/protocol/Link.hpp"

class QWidget;

namespace velmar::analysis {
class TransformEngine;
}
namespace velmar::archive {
class TAgregatDBLevel;
}
namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

class T_ImportDlg;
class TDlgImportRasklad;

struct ImportContext {
    std::filesystem::path baseDir;
    common::UiPort* ui = nullptr;
    QWidget* parent = nullptr;
    // Computes the RMS of blocks that bring none; without it such blocks get 0.
    const analysis::TransformEngine* engine = nullptr;
    // The instrument's line; the system's ports and the steady clock when empty.
    link::LinkClock* clock = nullptr;
    link::StreamFactory streams;
    std::function<archive::TAgregatDBLevel*(archive::TAgregatDBLevel* current)> chooseMachine;
    std::function<int(const std::filesystem::path& iniFile)> editSettings;
    // Called with each window once it is made, before it is shown (the tests act on them).
    std::function<void(T_ImportDlg&)> onImportDialog;
    std::function<void(TDlgImportRasklad&)> onDistributionDialog;
    // File imports (modes 8 and 20): fill the sink; false when cancelled. None: not available.
    std::function<bool(int mode, import::ImportSink& sink)> fileImport;
};

// LINK.INI of the base folder, found whatever the case of its names.
std::filesystem::path ImportLinkIni(const std::filesystem::path& baseDir);

// The instrument import into `machine` (the Ostrel-2 variant with `ostrel`): the import window's result
// (1 saved, 2 settings changed, 0 closed), -66 without LINK.INI.
int ImportFromInstrument(archive::TAgregatDBLevel& machine, const ImportContext& context, bool ostrel);

// A file import of `mode` into `machine`, then the distribution dialogs; false when cancelled or not
// available.
bool RunFileImport(archive::TAgregatDBLevel& machine, int mode, const ImportContext& context);

// The machine's import command: the source choice, then the chosen import. The stored choice is read from
// and written to `mainIni` (section Import, key Source) through the given functions.
archive::RefreshCode RunImportCommand(archive::TAgregatDBLevel& machine, const ImportContext& context,
                                      long storedSource, const std::function<void(long)>& storeSource);

}  // namespace velmar::ui
