/*
 * Declares every window-layer string id once, in two X-macro lists, and expands each list twice:
 * into named constants in velmar::ui::text and into arrays of common::NamedId. The first list
 * holds ids whose texts come from the program's string table. The second holds ids whose texts the
 * window layer supplies itself, and kOwnTexts in UiOwnTexts.hpp builds its rows from these
 * constants. Because the constants and the arrays come from the same entry, a name cannot carry
 * one number as a constant and another in its array. Each list has comments that group its entries
 * by window or dialog.
 */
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
    /* analysis dialogs: transform control form, part spectrum, power bands, harmonics list, RMS table */ \
    X(kPreview, 94) \
    X(kControlFormCaption, 1101) \
    X(kControlKinds, 1103) \
    X(kControlQuantities, 1104) \
    X(kControlApply, 1105) \
    X(kControlApplyAll, 1106) \
    X(kControlOpenNew, 1107) \
    X(kControlRevert, 1108) \
    X(kBandsCaption, 1201) \
    X(kBandEdges, 1202) \
    X(kStandardBands, 1203) \
    X(kUserBands, 1204) \
    X(kBandWidth, 1205) \
    X(kBandLow, 1206) \
    X(kBandHigh, 1207) \
    X(kOctave, 1208) \
    X(kHalfOctave, 1209) \
    X(kThirdOctave, 1210) \
    X(kBandCalculate, 1211) \
    X(kBandClear, 1212) \
    X(kBandRms, 1213) \
    X(kBadBandEdges, 1214) \
    X(kBandsOverlap, 1215) \
    X(kPartCaption, 1401) \
    X(kPartBeginTime, 1402) \
    X(kPartEndTime, 1403) \
    X(kPartLowFreq, 1404) \
    X(kPartHighFreq, 1405) \
    X(kPartFreqStep, 1406) \
    X(kSeconds, 1407) \
    X(kHertz, 1408) \
    X(kHarmonicsCaption, 1501) \
    X(kHarmonicsPhase, 1503) \
    /* the waterfall */ \
    X(kAxesCaption, 9551) \
    X(kWaterfallDataCaption, 9651) \
    X(kWaterfallChooseMachine, 9662) \
    X(kWaterfallNothingChosen, 9663) \
    X(kWaterfallNoMeasurements, 9664) \
    X(kWaterfallCaption, 9701) \
    X(kWaterfallFailedCount, 9708) \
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
    X(kPrintMarkCurve, 5906) \
    /* printing, run-up, waterfall and analysis: why a file was not written, work off the window's thread */ \
    X(kFileNoWriteRight, 43000) \
    X(kFileNoRoom, 43001) \
    X(kFileNoFolder, 43002) \
    X(kFileReadOnlyDisk, 43003) \
    X(kFileIsFolder, 43004) \
    X(kFileTaken, 43005) \
    X(kFileSystemError, 43006) \
    X(kWaterfallQuantityKept, 43010) \
    X(kConvertingChannel, 43020) \
    X(kStopWork, 43021) \
    /* the import: distribution dialog, technological parameters on import */ \
    X(kRaskladCaption, 8401) \
    X(kRaskladSources, 8402) \
    X(kRaskladPoints, 8403) \
    X(kRaskladWrite, 8404) \
    X(kRaskladCancel, 8405) \
    X(kImportTechParamsCaption, 1001) \
    X(kReasonTechParamsCancelled, 32000)

// Ids of the texts the window layer supplies itself. The entries run in ascending order, and
// kOwnTexts keeps the same order; a new id needs its row in kOwnTexts at the place its number
// sorts to, or the static_assert there stops the build. The numbers are not contiguous: for
// example, 21138 is followed by 21160 and then 21300, which works because the lookup searches by
// value rather than indexing by position.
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
    /* analysis dialogs */ \
    X(kEnvelopeCaption, 22000) \
    X(kEnvelopeFilter, 22001) \
    X(kEnvelopeStart, 22002) \
    X(kEnvelopeEnd, 22003) \
    X(kBandNumber, 22004) \
    X(kHarmonicsX, 22005) \
    X(kHarmonicsY, 22006) \
    X(kNoBands, 22007) \
    X(kBadBandSettings, 22008) \
    X(kBandCalculationFailed, 22009) \
    X(kCannotApply, 22010) \
    X(kBadPartRange, 22011) \
    X(kNoRmsData, 22012) \
    /* measurement details: notes, technological parameters, expert systems, packing */ \
    X(kTechParamsCaption, 23000) \
    X(kTechParamName, 23001) \
    X(kTechParamValue, 23002) \
    X(kComment, 23003) \
    X(kRecord, 23004) \
    X(kBadParamValue, 23005) \
    X(kTechParamTableFull, 23006) \
    X(kNoPassportNames, 23007) \
    X(kExpertSystemsCaption, 23008) \
    X(kToArchive, 23009) \
    X(kMeasurementSystemsCaption, 23010) \
    X(kParamsInMeasurement, 23011) \
    X(kRequired, 23012) \
    X(kInMeasurement, 23013) \
    X(kMatches, 23014) \
    X(kRowKinds, 23015) \
    X(kRowPassport, 23016) \
    X(kRowVolume, 23017) \
    X(kRowSynchronous, 23018) \
    X(kRowQuantities, 23019) \
    X(kRowFMax, 23020) \
    X(kRowDfMax, 23021) \
    X(kRowSamples, 23022) \
    X(kRowMarker, 23023) \
    X(kRowMasses, 23024) \
    X(kRowPlanes, 23025) \
    X(kSufficient, 23026) \
    X(kPackFailed, 23027) \
    X(kPacking, 23028) \
    X(kPackDone, 23029) \
    X(kPackExists, 23030) \
    X(kSavePackCaption, 23031) \
    X(kNoteNotWritten, 23032) \
    X(kNoteNotRead, 23033) \
    X(kParamsNotRead, 23034) \
    X(kAnyValue, 23035) \
    X(kNotStated, 23036) \
    X(kParamsNotWritten, 23037) \
    X(kCommentTooLong, 23038) \
    X(kPackFilter, 23039) \
    X(kShortSignal, 23040) \
    X(kShortSpectrum, 23041) \
    X(kShortRms, 23042) \
    X(kShortPowerSpectrum, 23043) \
    X(kShortPartSpectrum, 23044) \
    X(kShortEnvelopeSpectrum, 23045) \
    X(kShortHarmonics, 23046) \
    X(kShortCepstrum, 23047) \
    X(kShortEnvelope, 23048) \
    X(kShortAcceleration, 23049) \
    X(kShortVelocity, 23050) \
    X(kShortDisplacement, 23051) \
    X(kShortVoltage, 23052) \
    X(kShortCurrent, 23053) \
    X(kShortResistance, 23054) \
    X(kShortSynchronous, 23055) \
    X(kShortSynchronousMark, 23056) \
    X(kShortOptical, 23057) \
    X(kShortElectrical, 23058) \
    /* instrument link */ \
    X(kLinkSettingsMenu, 24000) \
    /* run-up and coast-down window */ \
    X(kRunUpCaption, 26100) \
    X(kRunUpShowA1, 26101) \
    X(kRunUpShowF1, 26102) \
    X(kRunUpShowA2, 26103) \
    X(kRunUpShowF2, 26104) \
    X(kRunUpShowA3, 26105) \
    X(kRunUpShowF3, 26106) \
    X(kRunUpShowRms, 26107) \
    X(kRunUpUnwrap, 26108) \
    X(kRunUpNoGraphs, 26109) \
    X(kRunUpNoPoints, 26110) \
    X(kRunUpChannelCaption, 26111) \
    X(kRunUpRpmUnit, 26112) \
    X(kRunUpOrder1, 26113) \
    X(kRunUpOrder2, 26114) \
    X(kRunUpOrder3, 26115) \
    X(kRunUpDegrees, 26116) \
    X(kRunUpRmsReadout, 26117) \
    X(kRunUpTableRpm, 26118) \
    X(kRunUpTableA1, 26119) \
    X(kRunUpTableF1, 26120) \
    X(kRunUpTableA2, 26121) \
    X(kRunUpTableF2, 26122) \
    X(kRunUpTableA3, 26123) \
    X(kRunUpTableF3, 26124) \
    X(kRunUpTableRms, 26125) \
    X(kRunUpCannotCreate, 26126) \
    X(kRunUpCopyTable, 26127) \
    X(kRunUpSave, 26128) \
    X(kRunUpMissingChannels, 26129) \
    X(kRunUpDegreeSign, 26130) \
    X(kRunUpClose, 26131) \
    /* waterfall */ \
    X(kWaterfallNext, 26200) \
    X(kWaterfallPrevious, 26201) \
    X(kWaterfallBack, 26202) \
    X(kWaterfallClose, 26203) \
    X(kWaterfallAdd, 26204) \
    X(kWaterfallRemove, 26205) \
    X(kWaterfallRemoveAll, 26206) \
    X(kWaterfallHertz, 26207) \
    X(kWaterfallCheckAll, 26208) \
    X(kWaterfallClearAll, 26209) \
    X(kWaterfallShow, 26210) \
    /* trend */ \
    X(kTrendCaption, 26300) \
    X(kTrendDate, 26301) \
    X(kTrendCopyTable, 26302) \
    X(kTrendNoData, 26304) \
    /* help */ \
    X(kHelpNotOpened, 27000) \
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
    X(kCannotWritePdf, 28111) \
    /* the import: source choice, instrument window, read count, distribution */ \
    X(kSourceBrenta, 30000) \
    X(kSourceOrdyn2Files, 30001) \
    X(kSourceHandEntry, 30002) \
    X(kSourceTrelon, 30003) \
    X(kSourceQuarn3, 30004) \
    X(kSourcePexar, 30005) \
    X(kSourceOstrel2, 30006) \
    X(kSourceTavikFiles, 30007) \
    X(kSourceNotBuilt, 30008) \
    X(kImportNotSaved, 30010) \
    X(kNoHandlerForDevice, 30011) \
    X(kReadCountCaption, 30012) \
    X(kReadSelected, 30013) \
    X(kReadFromCurrent, 30014) \
    X(kRaskladColumnChannel, 30016) \
    X(kRaskladColumnBlock, 30017) \
    X(kImportTreeCaption, 30018) \
    X(kImportDeviceBox, 30019) \
    X(kListReadTime, 30020)
// clang-format on

namespace velmar::ui::text {

// Expands each list entry into a constant with that entry's name in this namespace, which is how
// other code writes text::kOk for 90 or text::kBrowserRefresh for 21160.
VELMAR_UI_TEXT_IDS(VELMAR_ID_CONSTANT)
VELMAR_UI_OWN_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kUiTextIds[] = {VELMAR_UI_TEXT_IDS(VELMAR_ID_ENTRY)};
// Both arrays keep list order. That order is ascending for the own list, but not for the first
// list, where kClose (96) comes after kAboutWeb (2810) and kHelpContents (16) comes after that.
inline constexpr common::NamedId kUiOwnTextIds[] = {VELMAR_UI_OWN_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::ui::text
