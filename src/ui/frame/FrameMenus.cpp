// The frame's menu bar and its pop-up menu over the empty area. Their items share the toolbar's actions
// where there is a button for them; the rest follow the toolbar's enabling in UpdateToolbar.

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include "ui/frame/MainFormAxs.hpp"
#include "ui/kit/QtText.hpp"

namespace velmar::ui {

namespace {

constexpr int kTextFileMenu = 21003;
constexpr int kTextPrintGraphs = 21004;
constexpr int kTextExit = 21007;
constexpr int kTextWindowsMenu = 21008;
constexpr int kTextTile = 21009;
constexpr int kTextCascade = 21010;
constexpr int kTextCloseAll = 21011;
constexpr int kTextShowTree = 21012;
constexpr int kTextShowControl = 21013;
constexpr int kTextShowHarmonics = 21014;
constexpr int kTextHelpMenu = 21015;
constexpr int kTextHelpContents = 16;
constexpr int kTextHelpSearch = 17;
constexpr int kTextAbout = 18;
constexpr int kTextPrint = 19;
constexpr int kTextControlWindow = 54;
constexpr int kTextPopupHelpContents = 55;
constexpr int kTextHelpOnHelp = 56;
constexpr int kTextPopupExit = 57;
constexpr int kTextSoundSettings = 62;
constexpr int kTextNewestFirst = 68;
constexpr int kTextAmplitudeMode = 9154;

}  // namespace

void TMainFormAxs::BuildMenus() {
    QMenu* file = menuBar()->addMenu(Text(kTextFileMenu));
    file->setObjectName(QStringLiteral("FileMenu"));
    amplitudeAction_ = file->addAction(Text(kTextAmplitudeMode), this, [this] { RunAmplitudeModeDialog(); });
    printMenuAction_ =
        file->addAction(Text(kTextPrintGraphs), this, [this] { RunRegisteredAction(frame_action::kPrint); });
    soundSettingsAction_ = file->addAction(Text(kTextSoundSettings), this,
                                           [this] { RunRegisteredAction(frame_action::kSoundSettings); });
    newestFirstAction_ = file->addAction(Text(kTextNewestFirst));
    newestFirstAction_->setObjectName(QStringLiteral("NewestFirst"));
    newestFirstAction_->setCheckable(true);
    connect(newestFirstAction_, &QAction::triggered, this,
            [this](bool on) { SetNewestMeasurementsFirst(on); });
    file->addSeparator();
    exitAction_ = file->addAction(Text(kTextExit), this, [this] { close(); });

    QMenu* windows = menuBar()->addMenu(Text(kTextWindowsMenu));
    windows->setObjectName(QStringLiteral("WindowsMenu"));
    tileMenuAction_ = windows->addAction(Text(kTextTile), this, [this] { Tile(); });
    cascadeMenuAction_ = windows->addAction(Text(kTextCascade), this, [this] { Cascade(); });
    windows->addSeparator();
    closeAllMenuAction_ = windows->addAction(Text(kTextCloseAll), this, [this] { CloseAllSignalWindows(); });
    showTreeMenuAction_ = windows->addAction(Text(kTextShowTree), this, [this] { ShowBrowser(); });
    controlMenuAction_ = windows->addAction(Text(kTextShowControl), this,
                                            [this] { OnFrameAction(FrameButton::ShowControl, false); });
    harmonicsMenuAction_ = windows->addAction(Text(kTextShowHarmonics), this,
                                              [this] { OnFrameAction(FrameButton::GarmDialog, false); });

    QMenu* help = menuBar()->addMenu(Text(kTextHelpMenu));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(Text(kTextHelpContents), this, [this] { OpenHelp(false); });
    help->addAction(Text(kTextHelpSearch), this, [this] { OpenHelp(true); });
    help->addSeparator();
    help->addAction(Text(kTextAbout), this, [this] { ShowAboutBox(); });
}

void TMainFormAxs::BuildFramePopup() {
    framePopup_ = new QMenu(this);
    framePopup_->setObjectName(QStringLiteral("FramePopupMenu"));
    popupPrint_ =
        framePopup_->addAction(Text(kTextPrint), this, [this] { OnFrameAction(FrameButton::Print, false); });
    framePopup_->addSeparator();
    popupTile_ = framePopup_->addAction(Text(kTextTile), this, [this] { Tile(); });
    popupCascade_ = framePopup_->addAction(Text(kTextCascade), this, [this] { Cascade(); });
    popupControl_ = framePopup_->addAction(Text(kTextControlWindow), this,
                                           [this] { OnFrameAction(FrameButton::ShowControl, false); });
    framePopup_->addSeparator();
    framePopup_->addAction(Text(kTextPopupHelpContents), this, [this] { OpenHelp(false); });
    framePopup_->addAction(Text(kTextHelpOnHelp), this, [this] { OpenHelp(false); });
    framePopup_->addSeparator();
    framePopup_->addAction(Text(kTextPopupExit), this, [this] { close(); });
    mdi_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mdi_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { framePopup_->exec(mdi_->mapToGlobal(position)); });
}

}  // namespace velmar::ui
