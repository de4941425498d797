#pragma once
// Text ids of the import layer: texts of the program's string table, and the layer's own texts
// (ImportTexts.hpp) that the string table does not hold: the reports' messages and the plain report's page
// header.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_IMPORT_TEXT_IDS(X) \
    X(kTechnologicalParameters, 9051) \
    X(kReportCaption, 9001) \
    X(kNoPrinter, 8201) \
    X(kNoBlocksChosen, 8406) \
    X(kMeasurementWriteFailed, 8407) \
    X(kRmsTableCaption, 1701) \
    /* objects and records that did not make it into the import, and why */ \
    X(kObjectsNotImported, 41000) \
    X(kObjectNoHandler, 41001) \
    X(kObjectRejected, 41002) \
    X(kObjectNoValues, 41003) \
    X(kObjectRunupDamaged, 41004) \
    X(kObjectRunupNotWritten, 41005) \
    X(kObjectRunupNoMachine, 41006) \
    X(kObjectUnreadable, 41007) \
    X(kObjectFilesKept, 41008) \
    X(kRecordsLeftOut, 41009) \
    X(kObjectLine, 41011) \
    X(kRecordNoValues, 41012) \
    /* why a measurement could not be written */ \
    X(kWriteNoMachine, 41013) \
    X(kWriteNothingAssigned, 41014) \
    X(kWriteChannelOutside, 41015) \
    X(kWriteChannelValues, 41016) \
    X(kWriteChannelPhase, 41017) \
    X(kWriteStopped, 41018) \
    X(kWriteFileReason, 41019) \
    /* the instrument over Ethernet */ \
    X(kEthernetOpenFailed, 41021) \
    X(kEthernetNotFound, 41022) \
    X(kKilobytes, 41023) \
    /* reports */ \
    X(kReportWrittenNotOpened, 40200) \
    X(kDocumentNotBuilt, 40201)

#define VELMAR_IMPORT_OWN_TEXT_IDS(X) \
    /* reports */ \
    X(kReportInProgress, 28000) \
    X(kWordStartFailed, 28001) \
    X(kWriterStartFailed, 28002) \
    X(kWordDocumentFailed, 28003) \
    X(kReportCreateFailed, 28004) \
    X(kTemplateMissing, 28005) \
    X(kReportTitle, 28006) \
    X(kReportMaker, 28007) \
    X(kReportOpenFailed, 28008)
// clang-format on

namespace velmar::import::text {

VELMAR_IMPORT_TEXT_IDS(VELMAR_ID_CONSTANT)
VELMAR_IMPORT_OWN_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kImportTextIds[] = {VELMAR_IMPORT_TEXT_IDS(VELMAR_ID_ENTRY)};
inline constexpr common::NamedId kImportOwnTextIds[] = {VELMAR_IMPORT_OWN_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::import::text
