// The import reached as a user reaches it: the machine's "Импорт сигналов" in the running frame opens the
// source choice, remembers the choice in MAIN.INI, prepares LINK.INI and opens the import window (closed
// here before any port is touched).

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/Commands.hpp"
#include "common/io/IniFile.hpp"
#include "link/LinkTexts.hpp"
#include "link/LinkVocabulary.hpp"
#include "ui/UiTestSupport.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/link/ImportDlg.hpp"
#include "ui/link/LinkRegistration.hpp"
#include "ui/link/SelectPriborDlg.hpp"

namespace velmar::ui {
namespace {

TEST(ImportCommand, MachineCommandOpensTheSourceChoiceThenTheImportWindow) {
    test::TestHome home;
    const QByteArray before = qgetenv("VELMAR_HOME");
    qputenv("VELMAR_HOME", QByteArray::fromStdString(home.Base().string()));
    test::ScriptedUi ui;
    FrameRegistry registry;
    test::RegisterProgramFeatures(registry);
    RegisterLink(registry);
    auto window = test::OpenMainWindow(home, ui, registry);
    window->show();
    ASSERT_TRUE(window->HasArchive());
    auto* machine = dynamic_cast<archive::TAgregatDBLevel*>(
        test::ChildNamed(*test::ChildNamed(*test::ChildNamed(window->ArchiveRoot(), "Насосная станция №1"),
                                           "Цех водоподготовки"),
                         "Н-1 питательный"));
    ASSERT_NE(machine, nullptr);

    std::shared_ptr<bool> opened;
    const auto chosen = test::WhenModal<TSelectPriborDlg>([&](TSelectPriborDlg& d) {
        EXPECT_EQ(d.SourceListBox()->currentRow(), 3) << "the first row that can be started";
        opened = test::WhenModal<T_ImportDlg>([](T_ImportDlg& import) {
            EXPECT_TRUE(import.windowTitle().startsWith(QStringLiteral("Связь")));
            EXPECT_FALSE(import.BtnLoad()->isEnabled());
            QTest::mouseClick(import.BtnExit(), Qt::LeftButton);  // "Закончить работу со связью ?" → Yes
        });
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    int command = archive::kCommandImport;
    EXPECT_EQ(machine->ExecuteCommand(command), archive::RefreshCode::Children);
    EXPECT_TRUE(*chosen);
    ASSERT_TRUE(opened && *opened);

    EXPECT_EQ(common::IniFile(home.MainIni()).ReadInteger("Import", "Source", -1), 3);
    const common::IniFile link(home.IniDir() / "LINK.INI");
    EXPECT_EQ(link.ReadString(link::DeviceName(link::LinkTexts(), 70), "Types", ""), "$09$00$0C");
    // The window's link log went to a dated file in the log folder of the base directory.
    ASSERT_TRUE(std::filesystem::is_directory(home.Base() / "log"));
    EXPECT_FALSE(std::filesystem::is_empty(home.Base() / "log"));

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
