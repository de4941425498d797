/*
 * Packs the part of the archive at a node into a new pack file. PackNode finds the nearest path
 * node at or above the node and the path node at the top of the tree, then asks for a file through
 * the injected chooser; AskPackFile is the dialog version. It plans the pack on the calling thread
 * and writes it on a worker thread while a progress window polls shared atomics. An existing file
 * is refused before planning and again through the writer's kExists status, and cancelling sets a
 * flag that the writer's callback reports back.
 */
#include "ui/editors/details/PackToArchive.hpp"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "archive/files/pack/ArchivePacker.hpp"
#include "archive/files/pack/PackPlan.hpp"
#include "archive/kinds/PathDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "ui/kit/QtUiPort.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace fs = std::filesystem;

namespace {

// Converts tm's counts to calendar values: years since 1900 and zero-based months become, for
// example, 2024 and 1 for January. The last field is zero.
common::CivilTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
}

// Checks the node itself first, then each parent in turn. The result is null when no path node
// lies on the way up.
const archive::TPathDBLevel* PathNode(const archive::TDBLevel* node) {
    while (node != nullptr) {
        if (const auto* path = dynamic_cast<const archive::TPathDBLevel*>(node)) {
            return path;
        }
        node = node->Parent();
    }
    return nullptr;
}

void Error(common::UiPort& ui, const std::string& text) {
    ui.MessageDialog(text, common::DialogType::Error, common::kButtonOk);
}

}  // namespace

TPackFileDialog::TPackFileDialog(QWidget* parent, const fs::path& proposed)
    : QFileDialog(parent, Text(text::kSavePackCaption), QStr(proposed.string()), Text(text::kPackFilter)) {
    setObjectName(QStringLiteral("PackFileDialog"));
    setAcceptMode(QFileDialog::AcceptSave);
    // The question "replace?" would offer what the packing then refuses; the check below takes its place.
    // The dialog of the program's own is the one that lets the check keep it open.
    setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    selectFile(QStr(proposed.filename().string()));
}

void TPackFileDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.size() == 1) {
        const fs::path chosen(StdStr(files.front()));
        std::error_code ec;
        // Directories pass through to QFileDialog, which opens them. Any other existing entry
        // keeps the dialog open, including a dangling symlink, because symlink_status does not
        // follow links.
        if (!fs::is_directory(chosen, ec) && fs::exists(fs::symlink_status(chosen, ec))) {
            QtUiPort ui(this);
            ui.MessageDialog(UiFormat(text::kPackExists, {chosen.string()}), common::DialogType::Error,
                             common::kButtonOk);
            return;
        }
    }
    QFileDialog::accept();
}

std::optional<fs::path> AskPackFile(QWidget* parent, const fs::path& proposed) {
    TPackFileDialog dialog(parent, proposed);
    // Cancelling or selecting nothing gives nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString name = dialog.selectedFiles().front();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return fs::path(StdStr(name));
}

bool PackNode(archive::TDBLevel& node, common::UiPort& ui, QWidget* parent, const ChoosePackFile& choose) {
    const archive::TPathDBLevel* target = PathNode(&node);
    const archive::TDBLevel* top = &node;
    // The top of the tree is the first node with no parent. The root path node is then found from
    // there, so it is either the top itself or null.
    while (top->Parent() != nullptr) {
        top = top->Parent();
    }
    const archive::TPathDBLevel* root = PathNode(top);
    // Both nodes are needed: the root names the file and is the base of the plan, and the target
    // is the part that gets packed.
    if (target == nullptr || root == nullptr) {
        return false;
    }
    const common::ProgramContext* program = node.Context().program;
    // The file dialog starts in the program's base directory when that is known and non-empty, and
    // in the current directory otherwise.
    const fs::path startDir =
        program != nullptr && !program->baseDir.empty() ? program->baseDir : fs::current_path();
    const std::optional<fs::path> chosen =
        choose(parent, startDir / archive::ProposedPackName(root->GetName(), Now()));
    if (!chosen || chosen->empty()) {
        return false;
    }
    std::error_code ec;
    // This check is repeated here because a chooser other than AskPackFile need not refuse an
    // existing file.
    if (fs::exists(fs::symlink_status(*chosen, ec))) {
        Error(ui, UiFormat(text::kPackExists, {chosen->string()}));
        return false;
    }
    archive::PackPlan plan;
    try {
        // A planning error is shown as a pack failure and nothing is written.
        plan = archive::PlanPack(root->GetPath(), target->GetPath(), *chosen);
    } catch (const std::exception& error) {
        Error(ui, UiFormat(text::kPackFailed, {error.what()}));
        return false;
    }

    // These flags are shared between the worker and the GUI thread. result is written only by the
    // worker and read only after join.
    std::atomic<double> fraction{0.0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    archive::PackResult result;
    std::thread worker([&] {
        // The writer reports a fraction from 0 to 1. Returning false from the callback asks it to
        // stop.
        result = archive::WritePack(plan, *chosen, [&](double f, const std::string&) {
            fraction = f;
            return !stop.load();
        });
        finished = true;
    });

    QProgressDialog progress(UiFormat(text::kPacking, {chosen->filename().string()}).c_str(),
                             Text(text::kCancel), 0, 1000, parent);
    progress.setObjectName(QStringLiteral("PackProgress"));
    progress.setWindowModality(Qt::WindowModal);
    // With auto-close and auto-reset off, the window stays until it is hidden below, even after it
    // reaches its maximum.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QEventLoop loop;
    QTimer poll;
    // Every 30 ms this copies the fraction scaled to 0..1000, for example 0.25 becomes 250, and
    // leaves the local loop once the worker has finished. The loop keeps the window responsive
    // without blocking on the thread.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Asked here too: a progress window closed or reset by other means reports no click.
        if (progress.wasCanceled()) {
            stop = true;
        }
        // After a cancel the bar is frozen while the writer winds down.
        if (!stop) {
            progress.setValue(static_cast<int>(fraction.load() * 1000));
        }
        if (finished) {
            loop.quit();
        }
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] { stop = true; });
    poll.start(30);
    progress.show();
    loop.exec();
    // The worker has already set finished, so joining only waits for the thread to end.
    worker.join();
    progress.hide();

    switch (result.status) {
        case archive::PackStatus::kDone:
            ui.MessageDialog(UiFormat(text::kPackDone, {chosen->string()}), common::DialogType::Information,
                             common::kButtonOk);
            return true;
        // A cancelled pack returns quietly, with no message.
        case archive::PackStatus::kCancelled:
            return false;
        case archive::PackStatus::kExists:
            Error(ui, UiFormat(text::kPackExists, {chosen->string()}));
            return false;
        case archive::PackStatus::kFailed:
            Error(ui, UiFormat(text::kPackFailed, {result.detail}));
            return false;
    }
    // Reached only for a status value none of the cases above names.
    return false;
}

}  // namespace velmar::ui
