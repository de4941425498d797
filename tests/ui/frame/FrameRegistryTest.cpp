// The frame's registry and the archive's questions answered from it: a registered command reaches its
// handler with the frame and the node, a missing one tells the user it is not available, and a number or
// slot is never taken twice.

#include <gtest/gtest.h>

#include <memory>

#include "archive/kinds/plant/ProgDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/FrameRegistry.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {
namespace {

using archive::RefreshCode;
using archive::TDBLevel;

// Builds a real main window over a fresh test home, with a scripted UI that records messages and
// with the fixture's own registry.
class FrameRegistryTest : public ::testing::Test {
  protected:
    // Each test fills the registry first and calls Start afterwards, so the window is built with
    // its handlers already registered. The splash is off.
    void Start() {
        MainFormSetup setup;
        setup.baseDir = home_.Base();
        setup.ui = &ui_;
        setup.splash = false;
        setup.registry = &registry_;
        window_ = std::make_unique<TMainFormAxs>(std::move(setup));
    }

    void TearDown() override {
        // The window goes first, then pending deferred deletes are run, so objects it scheduled
        // for deletion do not outlive the test.
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The archive root's dialog interface, through which the archive asks the frame to run
    // commands, show info windows and ask for new stations.
    archive::IArchiveDialogs& Dialogs() { return *window_->ArchiveRoot().Dialogs(); }

    test::TestHome home_;
    test::ScriptedUi ui_;
    FrameRegistry registry_;
    std::unique_ptr<TMainFormAxs> window_;
};

TEST_F(FrameRegistryTest, RegisteredWindowCommandReachesItsHandlerWithTheFrameAndTheNode) {
    IFrame* seenFrame = nullptr;
    TDBLevel* seenNode = nullptr;
    int seenCommand = -1;
    ASSERT_TRUE(registry_.AddWindowCommand(77, [&](IFrame& frame, TDBLevel& node, int command) {
        seenFrame = &frame;
        seenNode = &node;
        seenCommand = command;
        // The returned code is passed through unchanged, as the first check after Start confirms.
        return RefreshCode::Children;
    }));
    Start();
    TDBLevel& root = window_->ArchiveRoot();
    EXPECT_EQ(Dialogs().RunWindowCommand(root, 77), RefreshCode::Children);
    EXPECT_EQ(seenFrame, static_cast<IFrame*>(window_.get()));
    EXPECT_EQ(seenNode, &root);
    EXPECT_EQ(seenCommand, 77);
    // A handled command shows no message.
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(FrameRegistryTest, InfoWindowAnswersForItsNumberOnly) {
    int shown = 0;
    ASSERT_TRUE(registry_.AddInfoWindow(3, [&](IFrame&, TDBLevel&) {
        ++shown;
        return false;
    }));
    Start();
    EXPECT_FALSE(Dialogs().ShowInfo(window_->ArchiveRoot(), 3));
    EXPECT_EQ(shown, 1);
}

// Without a handler the frame says the thing is not available, as it always did when nothing was installed.
TEST_F(FrameRegistryTest, UnregisteredCommandInfoOrDialogTellsTheUserItIsNotAvailable) {
    Start();
    TDBLevel& root = window_->ArchiveRoot();
    // An unknown command number refreshes nothing.
    EXPECT_EQ(Dialogs().RunWindowCommand(root, 4242), RefreshCode::None);
    EXPECT_TRUE(Dialogs().ShowInfo(root, 99)) << "the caller goes on as if the window was shown";
    // Asking for a new station without a handler yields no answer.
    EXPECT_FALSE(Dialogs().AskNewStation({}, {}).has_value());
    // There is one OK-only not-available message for each of the three calls.
    ASSERT_EQ(ui_.messages.size(), 3u);
    for (const auto& message : ui_.messages) {
        EXPECT_EQ(message.text, UiText(text::kNotAvailable));
        EXPECT_EQ(message.buttons, common::kButtonOk);
    }
}

TEST_F(FrameRegistryTest, WithoutASignalWindowFactoryNothingOpensAndFrameActionsStayDisabled) {
    Start();
    TDBLevel* channel = test::FirstChildAtLevel(window_->ArchiveRoot(), archive::kLevelFirstStation);
    ASSERT_NE(channel, nullptr);
    // No signal window factory is registered, so opening returns null and no subwindow is added.
    // Print stays disabled.
    EXPECT_EQ(window_->OpenSignalWindowOn(*channel, true), nullptr);
    EXPECT_TRUE(window_->SignalSubWindows().empty());
    EXPECT_FALSE(window_->Action(FrameButton::Print)->isEnabled());
}

// A second registration under a taken number, name or slot is refused and the first handler stays.
TEST_F(FrameRegistryTest, SecondRegistrationIsRefusedAndTheFirstStays) {
    int first = 0;
    int second = 0;
    // Builds a handler that captures the given counter by reference, so each call made during the
    // test increments first or second.
    const auto counting = [](int& counter) {
        return [&counter](IFrame&, TDBLevel&, int) {
            ++counter;
            return RefreshCode::None;
        };
    };
    EXPECT_TRUE(registry_.AddWindowCommand(5, counting(first)));
    EXPECT_FALSE(registry_.AddWindowCommand(5, counting(second)));
    EXPECT_TRUE(registry_.AddWindowCommand(6, counting(second))) << "another number is free";
    EXPECT_FALSE(registry_.AddWindowCommand(7, {})) << "an empty handler is no registration";

    EXPECT_TRUE(registry_.AddInfoWindow(1, [](IFrame&, TDBLevel&) { return true; }));
    EXPECT_FALSE(registry_.AddInfoWindow(1, [](IFrame&, TDBLevel&) { return false; }));

    EXPECT_TRUE(registry_.AddFrameAction(frame_action::kPrint, [](IFrame&) {}));
    EXPECT_FALSE(registry_.AddFrameAction(frame_action::kPrint, [](IFrame&) {}));
    EXPECT_TRUE(registry_.HasFrameAction(frame_action::kPrint));
    EXPECT_FALSE(registry_.HasFrameAction(frame_action::kSoundSettings));

    EXPECT_TRUE(registry_.SetSignalWindowFactory([](ISignalWindowHost&) { return nullptr; }));
    EXPECT_FALSE(registry_.SetSignalWindowFactory([](ISignalWindowHost&) { return nullptr; }));

    RegisterBrowser(registry_);
    // RegisterBrowser has already set a browser factory, so this second one is refused.
    EXPECT_FALSE(registry_.SetBrowserFactory([](auto&&...) -> IArchiveBrowser* { return nullptr; }));

    Start();
    EXPECT_NE(window_->Browser(), nullptr) << "the browser comes from the first factory";
    TDBLevel& root = window_->ArchiveRoot();
    // Number 5 must reach only the first handler.
    Dialogs().RunWindowCommand(root, 5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(Dialogs().ShowInfo(root, 1)) << "the first info window answers";
    // Number 7 was refused, so it behaves as unregistered and adds the one message counted next.
    EXPECT_EQ(Dialogs().RunWindowCommand(root, 7), RefreshCode::None);
    EXPECT_EQ(ui_.messages.size(), 1u) << "command 7 was never registered";
}

}  // namespace
}  // namespace velmar::ui
