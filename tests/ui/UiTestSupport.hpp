#pragma once
// What the window tests share: a copy of the demo archive with the shipped INI files in a temporary base
// directory, a user whose answers are scripted, and a way to act on a modal dialog once it is up.

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include "TestSupport.hpp"
#include "archive/demo/DemoArchive.hpp"
#include "archive/node/DBLevel.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "common/io/IniFile.hpp"
#include "session/ProgramSession.hpp"
#include "ui/analysis/AnalysisRegistration.hpp"
#include "ui/browser/BrowserRegistration.hpp"
#include "ui/editors/EditorRegistration.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/print/PrintRegistration.hpp"
#include "ui/signal/SignalRegistration.hpp"

namespace velmar::ui::test {

namespace fs = std::filesystem;

// The demo archive, generated once for the whole run of the window tests; every test copies it.
inline const fs::path& DemoArchiveTemplate() {
    static velmar::test::TempDir dir;
    static const fs::path archive = [] {
        const fs::path path = dir / "Archive";
        // Channel records carry the velocity RMS of the shipped conversions, as the program writes them.
        common::SeedBaseDirectory(dir / "home", fs::path(VELMAR_SOURCE_DIR) / "resources");
        archive::DemoArchiveOptions options;
        options.channelRms = session::ProgramSession({.baseDir = dir / "home"}).DemoChannelRms();
        archive::GenerateDemoArchive(path, options);
        return path;
    }();
    return archive;
}

// A base directory with INI/ seeded from the shipped files and Archive/ a copy of the demo archive.
class TestHome {
  public:
    TestHome() {
        common::SeedBaseDirectory(Base(), fs::path(VELMAR_SOURCE_DIR) / "resources");
        fs::copy(DemoArchiveTemplate(), Archive(), fs::copy_options::recursive);
    }

    fs::path Base() const { return dir_.path(); }
    fs::path Archive() const { return dir_ / "Archive"; }
    fs::path MainIni() const { return dir_ / "INI" / "MAIN.INI"; }
    fs::path IniDir() const { return dir_ / "INI"; }

    void EditMainIni(const std::function<void(common::IniFile&)>& change) const {
        common::IniFile ini(MainIni());
        change(ini);
        ini.UpdateFile();
    }

  private:
    velmar::test::TempDir dir_;
};

struct RecordedMessage {
    std::string text;
    common::DialogType type;
    unsigned buttons;
};

// Answers from scripts; records every question.
class ScriptedUi final : public common::UiPort {
  public:
    std::deque<int> answers;  // for MessageDialog; empty: `defaultAnswer`
    int defaultAnswer = common::kResultYes;
    std::deque<std::optional<std::string>> edits;  // for EditText; empty or nullopt: cancel
    std::vector<RecordedMessage> messages;
    std::vector<std::string> editPrompts;

    int MessageDialog(const std::string& text, common::DialogType type, unsigned buttons) override {
        messages.push_back({text, type, buttons});
        if (answers.empty()) {
            return defaultAnswer;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool EditText(const std::string&, const std::string& prompt, std::string& text) override {
        editPrompts.push_back(prompt);
        if (edits.empty() || !edits.front()) {
            if (!edits.empty()) {
                edits.pop_front();
            }
            return false;
        }
        text = *edits.front();
        edits.pop_front();
        return true;
    }
    int ChooseFromList(const std::string&, const std::vector<std::string>&) override { return -1; }
    bool Progress(const std::string&, double) override { return true; }

    bool Said(const std::string& text) const {
        for (const RecordedMessage& message : messages) {
            if (message.text == text) {
                return true;
            }
        }
        return false;
    }
};

// Runs `act` on the first modal dialog of type T that comes up within a few seconds (the caller then
// starts what opens it). `done` tells whether it ran.
template <typename T>
std::shared_ptr<bool> WhenModal(std::function<void(T&)> act) {
    auto done = std::make_shared<bool>(false);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, done, clock, poll] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            *done = true;
            act(*dialog);
            *poll = nullptr;
            return;
        }
        if (clock->elapsed() > 10000) {
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(10, [poll] {
            if (*poll) {
                (*poll)();
            }
        });
    };
    QTimer::singleShot(0, [poll] {
        if (*poll) {
            (*poll)();
        }
    });
    return done;
}

// Processes events until `ready` holds or the time is up.
inline bool SpinUntil(const std::function<bool()>& ready, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The shown child of `node` whose name is `name` (children read as needed).
inline archive::TDBLevel* ChildNamed(archive::TDBLevel& node, const std::string& name) {
    for (archive::TDBLevel* child = node.FirstChild(); child != nullptr; child = node.NextChild(1)) {
        if (child->GetName() == name) {
            return child;
        }
    }
    return nullptr;
}

inline archive::TDBLevel* FirstChildAtLevel(archive::TDBLevel& node, int level) {
    for (archive::TDBLevel* child = node.FirstChild(); child != nullptr; child = node.NextChild(1)) {
        if (child->GetLevelNumber() == level && (child->GetFlags() & archive::kFlagShownInTree) != 0) {
            return child;
        }
    }
    return nullptr;
}

inline archive::TDBLevel* LastChildAtLevel(archive::TDBLevel& node, int level) {
    archive::TDBLevel* last = nullptr;
    for (archive::TDBLevel* child = node.FirstChild(); child != nullptr; child = node.NextChild(1)) {
        if (child->GetLevelNumber() == level && (child->GetFlags() & archive::kFlagShownInTree) != 0) {
            last = child;
        }
    }
    return last;
}

// The families of windows the program registers. A factory given here takes the place of the program's
// signal windows (the registry keeps the first factory it is given).
inline void RegisterProgramFeatures(FrameRegistry& registry, SignalWindowFactory signalWindows = {}) {
    if (signalWindows) {
        registry.SetSignalWindowFactory(std::move(signalWindows));
    }
    RegisterBrowser(registry);
    RegisterEditors(registry);
    RegisterSignalWindows(registry);
    RegisterAnalysis(registry, print::PrintRmsTable);
}

// A main window on the home's archive with the features of `registry`, asking its questions through `ui`.
inline std::unique_ptr<TMainFormAxs> OpenMainWindow(const TestHome& home, ScriptedUi& ui,
                                                    FrameRegistry& registry) {
    MainFormSetup setup;
    setup.baseDir = home.Base();
    setup.ui = &ui;
    setup.splash = false;
    setup.registry = &registry;
    return std::make_unique<TMainFormAxs>(std::move(setup));
}

}  // namespace velmar::ui::test
