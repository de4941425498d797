// The link settings reached from the main window: the frame's menu item runs the registered action, which
// opens the dialog on LINK.INI of the program's base directory.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common/io/IniFile.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/link/InterfaceSetupDlg.hpp"
#include "ui/link/LinkRegistration.hpp"

namespace velmar::ui {
namespace {

TEST(LinkRegistration, FrameMenuOpensTheSettingsOfTheBaseDirectory) {
    test::TestHome home;
    // The base directory the program would choose: $VELMAR_HOME, as no --home is on the command line.
    const QByteArray before = qgetenv("VELMAR_HOME");
    qputenv("VELMAR_HOME", QByteArray::fromStdString(home.Base().string()));
    test::ScriptedUi ui;
    FrameRegistry registry;
    test::RegisterProgramFeatures(registry);
    RegisterLink(registry);
    auto window = test::OpenMainWindow(home, ui, registry);
    window->show();
    QAction* item = window->findChild<QAction*>(QStringLiteral("LinkSettings"));
    ASSERT_NE(item, nullptr);
    window->UpdateToolbar();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("Установки связи..."));
    EXPECT_EQ(common::IniFile(home.IniDir() / "LINK.INI").ReadInteger("Main", "Status", -1), 0) << "shipped";

    const auto done = test::WhenModal<T_InterfaceSetupDlg>([](T_InterfaceSetupDlg& dialog) {
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("PortGroup_3")), Qt::LeftButton);
        dialog.findChild<QLineEdit*>(QStringLiteral("EditIP"))->setText(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
    });
    item->trigger();
    EXPECT_TRUE(*done);
    const common::IniFile ini(home.IniDir() / "LINK.INI");
    EXPECT_EQ(ini.ReadInteger("Main", "Status", -1), 3);
    EXPECT_EQ(ini.ReadString("Main", "IP", ""), "127.0.0.1");
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (before.isEmpty()) {
        qunsetenv("VELMAR_HOME");
    } else {
        qputenv("VELMAR_HOME", before);
    }
}

}  // namespace
}  // namespace velmar::ui
