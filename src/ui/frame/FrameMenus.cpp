// The frame's menu bar and its pop-up menu over the empty area. Their items share the toolbar's actions
// where there is a button for them; the rest follow the toolbar's enabling in UpdateToolbar.

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include "ui/frame/HelpTopics.hpp"
#include "ui/frame/MainFormAxs.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

// Keeps each created QAction in a member so other code can reach it later. BuildFramePopup reads
// helpContentsAction_ and helpSearchAction_, so this must run before it.
void TMainFormAxs::BuildMenus() {
    QMenu* file = menuBar()->addMenu(Text(text::kFileMenu));
    file->setObjectName(QStringLiteral("FileMenu"));
    amplitudeAction_ =
        file->addAction(Text(text::kAmplitudeModeCaption), this, [this] { RunAmplitudeModeDialog(); });
    // Print, sound settings and link settings are not handled by the frame itself. They go to
    // whatever handler is registered under the frame_action name.
    printMenuAction_ = file->addAction(Text(text::kPrintGraphs), this,
                                       [this] { RunRegisteredAction(frame_action::kPrint); });
    soundSettingsAction_ = file->addAction(Text(text::kSoundSettings), this,
                                           [this] { RunRegisteredAction(frame_action::kSoundSettings); });
    linkSettingsAction_ = file->addAction(Text(text::kLinkSettingsMenu), this,
                                          [this] { RunRegisteredAction(frame_action::kLinkSettings); });
    linkSettingsAction_->setObjectName(QStringLiteral("LinkSettings"));
    // This action has no slot in addAction. Instead, the triggered connection below passes the new
    // checked state straight to SetNewestMeasurementsFirst.
    newestFirstAction_ = file->addAction(Text(text::kNewestFirst));
    newestFirstAction_->setObjectName(QStringLiteral("NewestFirst"));
    newestFirstAction_->setCheckable(true);
    connect(newestFirstAction_, &QAction::triggered, this,
            [this](bool on) { SetNewestMeasurementsFirst(on); });
    archiveFolderAction_ =
        file->addAction(Text(text::kChooseArchiveFolder), this, [this] { ChooseArchiveFolder(); });
    archiveFolderAction_->setObjectName(QStringLiteral("ArchiveFolder"));
    file->addSeparator();
    // Exits through close(), so the window's normal closing path runs. The popup's exit item does
    // the same.
    exitAction_ = file->addAction(Text(text::kExit), this, [this] { close(); });

    QMenu* windows = menuBar()->addMenu(Text(text::kWindowsMenu));
    windows->setObjectName(QStringLiteral("WindowsMenu"));
    tileMenuAction_ = windows->addAction(Text(text::kTile), this, [this] { Tile(); });
    cascadeMenuAction_ = windows->addAction(Text(text::kCascade), this, [this] { Cascade(); });
    windows->addSeparator();
    closeAllMenuAction_ =
        windows->addAction(Text(text::kCloseAll), this, [this] { CloseAllSignalWindows(); });
    showTreeMenuAction_ = windows->addAction(Text(text::kShowTree), this, [this] { ShowBrowser(); });
    // Goes through OnFrameAction with the toolbar button's id, so the menu item and the button
    // take the same path.
    controlMenuAction_ = windows->addAction(Text(text::kShowControl), this,
                                            [this] { OnFrameAction(FrameButton::ShowControl, false); });
    harmonicsMenuAction_ = windows->addAction(Text(text::kShowHarmonics), this,
                                              [this] { OnFrameAction(FrameButton::GarmDialog, false); });

    QMenu* help = menuBar()->addMenu(Text(text::kHelpMenu));
    help->setObjectName(QStringLiteral("HelpMenu"));
    helpContentsAction_ = help->addAction(Text(text::kHelpContents), this, [this] { OpenHelp(false); });
    helpSearchAction_ = help->addAction(Text(text::kHelpSearch), this, [this] { OpenHelp(true); });
    help->addSeparator();
    help->addAction(Text(text::kAbout), this, [this] { ShowAboutBox(); });
}

void TMainFormAxs::BuildFramePopup() {
    // The menu is parented to the frame, so Qt deletes it together with the frame.
    framePopup_ = new QMenu(this);
    framePopup_->setObjectName(QStringLiteral("FramePopupMenu"));
    popupPrint_ = framePopup_->addAction(Text(text::kPrint), this,
                                         [this] { OnFrameAction(FrameButton::Print, false); });
    framePopup_->addSeparator();
    popupTile_ = framePopup_->addAction(Text(text::kTile), this, [this] { Tile(); });
    popupCascade_ = framePopup_->addAction(Text(text::kCascade), this, [this] { Cascade(); });
    popupControl_ = framePopup_->addAction(Text(text::kControlWindow), this,
                                           [this] { OnFrameAction(FrameButton::ShowControl, false); });
    framePopup_->addSeparator();
    popupHelpContents_ =
        framePopup_->addAction(Text(text::kPopupHelpContents), this, [this] { OpenHelp(false); });
    popupHelpOnHelp_ =
        framePopup_->addAction(Text(text::kHelpOnHelp), this, [this] { OpenHelpTopic(help::kHelpOnHelp); });
    // When help has not been built, all four help actions are disabled, in both the menu bar and
    // the popup. This loop needs the menu-bar actions created by BuildMenus.
    for (QAction* action : {helpContentsAction_, helpSearchAction_, popupHelpContents_, popupHelpOnHelp_}) {
        action->setEnabled(helpBuilt_);
        if (!helpBuilt_) {
            // The tooltip is built from a copy of the item's text with the '&' mnemonic markers
            // removed, so "&Contents" appears as "Contents".
            action->setToolTip(
                QStr(UiFormat(text::kNotBuiltYet, {action->text().remove(QLatin1Char('&')).toStdString()})));
        }
    }
    framePopup_->addSeparator();
    framePopup_->addAction(Text(text::kPopupExit), this, [this] { close(); });
    // With CustomContextMenu set, the MDI area emits customContextMenuRequested instead of showing
    // its own menu. The position arrives in the area's coordinates, so exec needs it mapped to
    // global coordinates.
    mdi_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mdi_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { framePopup_->exec(mdi_->mapToGlobal(position)); });
}

}  // namespace velmar::ui
