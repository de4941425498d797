#pragma once
// String-table ids of the window layer. Two lists: texts of the program's string table, and the window
// layer's own texts (UiOwnTexts.hpp) that the string table does not hold. Texts the core already names
// (common/TextIds.hpp, archive/TextIds.hpp) are used under those names. No Qt here: the id check reads it.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_UI_TEXT_IDS(X) \
    /* dialog buttons */ \
    X(kOk, 90) \
    X(kCancel, 91) \
    X(kHelp, 92) \
    /* the archive browser: marks, its caption and the hints of its six buttons */ \
    X(kUnmark, 201) \
    X(kMark, 202) \
    X(kTooManyWindows, 203) \
    X(kBrowserCaption, 204) \
    X(kBrowserEdit, 205) \
    X(kBrowserNew, 206) \
    X(kDelete, 207) \
    X(kBrowserView, 208) \
    X(kBrowserReadInstrument, 209) \
    X(kBrowserDiagnostics, 210) \
    X(kClearMarks, 211) \
    /* the new machine dialog */ \
    X(kEquipmentGroups, 801) \
    X(kPassport, 802) \
    X(kTechIndex, 803) \
    X(kMachineDirectory, 804) \
    X(kSignalNames, 805) \
    X(kAdd, 806) \
    X(kEdit, 808) \
    /* the name set editor */ \
    X(kEmptyFullName, 9413) \
    X(kEmptyShortName, 9414) \
    X(kDuplicateFullName, 9415) \
    X(kDuplicateShortName, 9416) \
    X(kDeleteNameQuestion, 9417) \
    X(kFileNameExists, 9420) \
    /* signal window: system menu, harmonic marker label, amplitude modes and their dialog, plot font */ \
    X(kCopyAllSamples, 703) \
    X(kCopyGraph, 704) \
    X(kCopySamplesBetweenCursors, 705) \
    X(kMarkerLabel, 1502) \
    X(kAmplitudeModeRms, 9151) \
    X(kAmplitudeModePeak, 9152) \
    X(kAmplitudeModePeakToPeak, 9153) \
    X(kAmplitudeModeCaption, 9154) \
    X(kPlotFontFace, 9999) \
    /* main window */ \
    /* - the about box */ \
    X(kAboutVersion, 2801) \
    X(kAboutCaption, 2805) \
    X(kAboutMail, 2808) \
    X(kAboutWeb, 2810) \
    X(kClose, 96) \
    /* - menus and the pop-up menu over the empty area */ \
    X(kHelpContents, 16) \
    X(kHelpSearch, 17) \
    X(kAbout, 18) \
    X(kPrint, 19) \
    X(kControlWindow, 54) \
    X(kPopupHelpContents, 55) \
    X(kHelpOnHelp, 56) \
    X(kPopupExit, 57) \
    X(kSoundSettings, 62) \
    X(kNewestFirst, 68) \
    X(kExitQuestion, 21002) \
    X(kFileMenu, 21003) \
    X(kPrintGraphs, 21004) \
    X(kExit, 21007) \
    X(kWindowsMenu, 21008) \
    X(kTile, 21009) \
    X(kCascade, 21010) \
    X(kCloseAll, 21011) \
    X(kShowTree, 21012) \
    X(kShowControl, 21013) \
    X(kShowHarmonics, 21014) \
    X(kHelpMenu, 21015) \
    /* - toolbar hints (the buttons that have a menu item use its text) */ \
    X(kHintExit, 20) \
    X(kHintHelp, 23) \
    X(kHintSearch, 24) \
    X(kHintTile, 25) \
    X(kHintCascade, 26) \
    X(kHintCloseAll, 28) \
    X(kHintHarmonicsList, 29) \
    X(kHintLinkCursors, 31) \
    X(kHintSyncCursors, 32) \
    X(kHintUnlinkCursors, 33) \
    X(kHintSyncWindows, 34) \
    X(kHintHome, 35) \
    X(kHintPageLeft, 36) \
    X(kHintLeft, 37) \
    X(kHintRight, 38) \
    X(kHintPageRight, 39) \
    X(kHintEnd, 40) \
    X(kHintScaleXMore, 41) \
    X(kHintScaleXLess, 42) \
    X(kHintScaleYMore, 43) \
    X(kHintScaleYLess, 44) \
    X(kHintSingleValue, 45) \
    X(kHintAverage, 46) \
    X(kHintMinMax, 47) \
    X(kHintHarmonics, 48) \
    X(kHintPower, 49) \
    X(kHintFillPower, 50) \
    X(kHintLogX, 51) \
    X(kHintLogY, 52) \
    X(kHintPhase, 53) \
    X(kHintPlay, 61) \
    X(kHintStop, 63) \
    X(kHintCentreOnMaximum, 67) \
    /* sound settings */ \
    X(kSoundVolume, 3700) \
    X(kSoundSpeed, 3701) \
    X(kSoundRepeat, 3702) \
    /* graph printing: preparation, position form, caption, options */ \
    X(kPrintPrepareCaption, 5101) \
    X(kPrintOnlyTop, 5102) \
    X(kPrintAllOnScreen, 5103) \
    X(kPrintSetupLabel, 5104) \
    X(kPrintWhatLabel, 5105) \
    X(kPrintOne, 5106) \
    X(kPrintAll, 5107) \
    X(kPrinterSetup, 5108) \
    X(kPrintWhat, 5109) \
    X(kPrintPositionCaption, 5201) \
    X(kPrintDo, 5202) \
    X(kPrintPreview, 5203) \
    X(kPrintAlign, 5205) \
    X(kPrintAlignHint, 5206) \
    X(kPrintNoCaption, 5208) \
    X(kPrintCaptionOn, 5209) \
    X(kPrintGraphsBox, 5210) \
    X(kPrintOutsidePage, 5211) \
    X(kMemoNoteCaption, 5301) \
    X(kMemoNoteText, 5302) \
    X(kPrintMarkCaption, 5901) \
    X(kPrintMarkGroup, 5902) \
    X(kPrintMarkGrid, 5903) \
    X(kPrintMarkCursor, 5904) \
    X(kPrintMarkNames, 5905) \
    X(kPrintMarkCurve, 5906)

#define VELMAR_UI_OWN_TEXT_IDS(X) \
    X(kMakerName, 2821) \
    X(kMakerPhone, 2822) \
    X(kMakerFax, 2823) \
    X(kMakerMail, 2824) \
    X(kMakerWeb, 2825) \
    X(kYes, 21100) \
    X(kNo, 21101) \
    X(kError, 21102) \
    X(kWarning, 21103) \
    X(kInformation, 21104) \
    X(kConfirmation, 21105) \
    X(kMakingDemoArchive, 21106) \
    X(kCannotOpenArchive, 21107) \
    X(kCommandFailed, 21108) \
    X(kNotAvailable, 21109) \
    X(kSelectNodeCaption, 21110) \
    X(kNewMachineCaption, 21111) \
    X(kMachineBrand, 21112) \
    X(kNameSetCaption, 21113) \
    X(kNameSetName, 21114) \
    X(kNameSetFile, 21115) \
    X(kWrite, 21116) \
    X(kShowFullNames, 21117) \
    X(kShowShortNames, 21118) \
    X(kFullName, 21119) \
    X(kShortName, 21120) \
    X(kEntryPoint, 21121) \
    X(kEntryDirection, 21122) \
    X(kEntryFreeChannel, 21123) \
    X(kHelpMissing, 21124) \
    X(kCannotStart, 21125) \
    X(kEntryKind, 21126) \
    X(kEditNamesCaption, 21127) \
    X(kDemoArchiveFailed, 21128) \
    X(kPassportPicture, 21129) \
    X(kNoNameSet, 21130) \
    X(kEntryNeedsPoint, 21131) \
    X(kCannotWriteFile, 21132) \
    X(kBadFileName, 21133) \
    X(kCannotDelete, 21134) \
    X(kFileNotFound, 21135) \
    X(kCannotWriteSettings, 21136) \
    X(kUnexpectedError, 21137) \
    X(kCannotCopy, 21138) \
    /* browser */ \
    X(kBrowserRefresh, 21160) \
    /* frame fixes */ \
    X(kArchiveNotFound, 21300) \
    X(kChooseArchiveFolder, 21301) \
    X(kNotBuiltYet, 21302) \
    X(kCommandLineHelp, 21303) \
    X(kArchivePathNotStorable, 21304) \
    /* sound and printing */ \
    X(kNoSoundOutput, 28100) \
    X(kSoundFormatRefused, 28101) \
    X(kCannotPlayStep, 28102) \
    X(kSoundOutputFailed, 28103) \
    X(kPrintToPdf, 28104) \
    X(kPdfFilter, 28105) \
    X(kSavePdfCaption, 28106) \
    X(kReportPage, 28107) \
    X(kVolumeMarks, 28108) \
    X(kSpeedMarks, 28109) \
    X(kPdfWritten, 28110) \
    X(kCannotWritePdf, 28111)
// clang-format on

namespace velmar::ui::text {

VELMAR_UI_TEXT_IDS(VELMAR_ID_CONSTANT)
VELMAR_UI_OWN_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kUiTextIds[] = {VELMAR_UI_TEXT_IDS(VELMAR_ID_ENTRY)};
inline constexpr common::NamedId kUiOwnTextIds[] = {VELMAR_UI_OWN_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::ui::text
