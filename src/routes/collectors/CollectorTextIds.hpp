#pragma once
// String-table ids of the collector exchanges and their windows: progress lines, the run summary and the
// window captions that the string table did not hold before.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_COLLECTOR_TEXT_IDS(X) \
    X(kReadingRouteList, 31500) \
    X(kVantorUploadCaption, 31501) \
    X(kVantorDownloadCaption, 31502) \
    X(kSensitivityLabel, 31503) \
    X(kSpeedLabel, 31504) \
    X(kSummaryDone, 31510) \
    X(kSummaryStopped, 31511) \
    X(kSummaryFailed, 31512) \
    X(kSummaryWritten, 31513) \
    X(kSummaryNotFiled, 31514) \
    X(kSummaryWarning, 31515) \
    X(kSummaryKeptOnDevice, 31516) \
    X(kSummaryUploaded, 31517) \
    X(kSummaryNotUploaded, 31518) \
    X(kReasonNoDeviceRoute, 31520) \
    X(kReasonNothingMeasured, 31521) \
    X(kReasonReadFailed, 31522) \
    X(kReasonNoArchiveMachine, 31523) \
    X(kReasonNotAssigned, 31524) \
    X(kReasonWriteFailed, 31525) \
    X(kReasonStopped, 31526) \
    X(kReasonRouteNotCreated, 31527) \
    X(kReasonPointsNotSent, 31528) \
    X(kPortTyped, 31530) \
    X(kCloseWhileRunning, 31531) \
    /* a failed exchange: 31540 minus the exchange's result code */ \
    X(kErrorNoRequest, 31541) \
    X(kErrorSendFailed, 31542) \
    X(kErrorCancelled, 31543) \
    X(kErrorNoReply, 31544) \
    X(kErrorStopped, 31545) \
    X(kErrorDevice, 31546) \
    X(kErrorPort, 31547) \
    X(kErrorBadData, 31548) \
    X(kErrorNumbersUsedUp, 31549) \
    X(kWarningUploadNotEnded, 31550) \
    X(kWarningRoutesCut, 31551) \
    X(kWarningSeveralRoutes, 31552) \
    X(kErrorOther, 31553) \
    /* texts added later, in the second range */ \
    X(kErrorRepeating, 42010) \
    X(kPointsNotRead, 42011) \
    X(kPointsNotSentBeyond, 42012) \
    X(kPointProblem, 42013) \
    X(kPointsNotSentCount, 42014) \
    X(kRouteNotSelected, 42015) \
    X(kReasonTechParamsCancelled, 42017) \
    X(kNotEverythingSent, 42018) \
    X(kNotEverythingFiled, 42019) \
    X(kProblemShortHeader, 42020) \
    X(kProblemChannels, 42021) \
    X(kProblemDataSize, 42022) \
    X(kProblemNoData, 42023) \
    X(kProblemLessData, 42024) \
    X(kProblemNoWholeSample, 42025) \
    X(kProblemZeroFrequency, 42026) \
    X(kProblemZeroLines, 42027) \
    X(kProblemScale, 42028) \
    X(kProblemFrequencyRange, 42029) \
    X(kNotAssignedCount, 42031)
// clang-format on

namespace velmar::routes::collectors::text {

inline constexpr int kErrorBase = 31540;

VELMAR_COLLECTOR_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kCollectorTextIds[] = {VELMAR_COLLECTOR_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::routes::collectors::text
