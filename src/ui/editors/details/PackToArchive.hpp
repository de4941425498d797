#pragma once
// "В Архив": packs a node into a 7z file the user names. The name offered is the root's name and the
// moment; nothing is written when the user cancels the file dialog. The packing runs off the window thread
// with a progress window whose Cancel stops it, leaving no file; a failure is reported with its reason.

#include <filesystem>
#include <functional>
#include <optional>

#include <QFileDialog>

namespace velmar::archive {
class TDBLevel;
}

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

// Asks for the file to write, starting from `proposed`; nothing when the user cancelled.
using ChoosePackFile = std::function<std::optional<std::filesystem::path>(
    QWidget* parent, const std::filesystem::path& proposed)>;

// The save dialog. A pack never replaces a file, so the dialog does not offer to: a name that is taken is
// refused in the dialog itself, which stays open for another name.
class TPackFileDialog final : public QFileDialog {
    Q_OBJECT

  public:
    TPackFileDialog(QWidget* parent, const std::filesystem::path& proposed);
    void accept() override;
};

std::optional<std::filesystem::path> AskPackFile(QWidget* parent, const std::filesystem::path& proposed);

// True when a pack was written.
bool PackNode(archive::TDBLevel& node, common::UiPort& ui, QWidget* parent,
              const ChoosePackFile& choose = AskPackFile);

}  // namespace velmar::ui
