/*
 * Each X(name, number) entry pairs a message constant with its string-table id, and this one list
 * is expanded twice below, so a new message needs a single line here and cannot drift between the
 * constants and the table. The commands word their failures by passing these ids with arguments to
 * common::FormatText and throwing the result as a UsageError or CommandError; ParseCount does this
 * with kNotAValidNumber, the option and the text. Each number appears once in the list.
 */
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
    X(kPackDone, 40332) \
    X(kNotAValidNumber, 40340) \
    X(kNeedsAValue, 40341) \
    X(kUnknownKind, 40342) \
    X(kUnknownQuantity, 40343) \
    X(kNoSuchChannel, 40344) \
    X(kChannelNotInUse, 40345) \
    X(kChannelNotRead, 40346) \
    X(kTakesANumber, 40347) \
    X(kUnknownWindow, 40348) \
    X(kBandsChoice, 40349) \
    X(kChannelNotConverted, 40350) \
    X(kExportUsage, 40351) \
    X(kCsvOrJson, 40352) \
    X(kInfoUsage, 40353) \
    X(kRmsUsage, 40354) \
    X(kNoVelocitySpectrum, 40355) \
    X(kRmsTableUsage, 40356) \
    X(kNoMeasurementFile, 40357) \
    X(kNotInArchive, 40358) \
    X(kDepthNumber, 40359) \
    X(kOneArchiveDir, 40360) \
    X(kNoArchiveDir, 40361) \
    X(kUnknownArchiveCommand, 40362) \
    X(kBandLowHigh, 40363) \
    X(kTrendUsage, 40364) \
    X(kTrendChannel, 40365) \
    X(kNotADirectory, 40366) \
    X(kNoArchiveAbove, 40367) \
    X(kNotAMachine, 40368) \
    X(kReportUsage, 40369) \
    X(kUnknownReport, 40370) \
    X(kReportFormat, 40371) \
    X(kOutRequired, 40372) \
    X(kNotInAnyArchive, 40373) \
    X(kNoTechParamNames, 40374) \
    X(kTechParamsNotRead, 40375) \
    X(kUnknownCommand, 40376)
// clang-format on

namespace velmar::cli::text {

// Expanded with VELMAR_ID_CONSTANT, the list gives the named constants the commands use, such as
// text::kNeedsAValue; expanded with VELMAR_ID_ENTRY, the same entries in the same order build
// kCliTextIds.
VELMAR_CLI_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kCliTextIds[] = {VELMAR_CLI_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::cli::text
