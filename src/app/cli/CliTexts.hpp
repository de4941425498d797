#pragma once
// String-table ids of the command line's own messages (what goes to stderr before a non-zero exit). The
// file and archive failures come worded from the layers below; these are the command line's own words.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_CLI_TEXT_IDS(X) \
    X(kOldFormatNotWritten, 40300) \
    X(kReadOnlyNotWritten, 40301) \
    X(kTechTableFull, 40302) \
    X(kSetTakesIdValue, 40303) \
    X(kSetIdZero, 40304) \
    X(kSetNotANumber, 40305) \
    X(kParamsUsage, 40306) \
    X(kNotesUsage, 40307) \
    X(kNoteNotRead, 40308) \
    X(kUnknownCodeWord, 40309) \
    X(kUnknownCodeNumber, 40310) \
    X(kCsvNotANumber, 40311) \
    X(kCsvHarmonicFields, 40312) \
    X(kCsvOneValue, 40313) \
    X(kCsvNoValues, 40314) \
    X(kValuesNotStored, 40315) \
    X(kImportCsvUsage, 40316) \
    X(kStepPositive, 40317) \
    X(kFirstXNumber, 40318) \
    X(kTooManyChannels, 40319) \
    X(kOutExists, 40320) \
    X(kNoConversionTable, 40321) \
    X(kPackUnknownOption, 40322) \
    X(kPackUsage, 40323) \
    X(kPackNoNode, 40324) \
    X(kPackNotAMeasurement, 40325) \
    X(kPackMissingWarning, 40326) \
    X(kPackSkippedWarning, 40327) \
    X(kPackStopped, 40328) \
    X(kPathNotInCp1251, 40329) \
    X(kUnknownZamerCommand, 40330) \
    X(kPackProgress, 40331) \
    X(kPackDone, 40332)
// clang-format on

namespace velmar::cli::text {

VELMAR_CLI_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kCliTextIds[] = {VELMAR_CLI_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::cli::text
