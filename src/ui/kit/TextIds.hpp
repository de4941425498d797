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
    X(kFileNameExists, 9420)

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
    X(kBrowserRefresh, 21160)
// clang-format on

namespace velmar::ui::text {

VELMAR_UI_TEXT_IDS(VELMAR_ID_CONSTANT)
VELMAR_UI_OWN_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kUiTextIds[] = {VELMAR_UI_TEXT_IDS(VELMAR_ID_ENTRY)};
inline constexpr common::NamedId kUiOwnTextIds[] = {VELMAR_UI_OWN_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::ui::text
