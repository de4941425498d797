#pragma once
// String-table ids of the archive layer: the captions, prompts and messages of the node kinds. The window
// layer uses these names for the same texts (a name must not be empty, a read error) instead of its own.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_ARCHIVE_TEXT_IDS(X) \
    /* creating, renaming and deleting stations and machines */ \
    X(kCreateCaption, 101) \
    X(kNameLabel, 102) \
    X(kDirectoryLabel, 103) \
    X(kStationDirectoryExists, 104) \
    X(kStationNameExists, 105) \
    X(kNoFile, 106) \
    X(kNoName, 107) \
    X(kDeleteStation, 108) \
    X(kRenameStation, 109) \
    X(kViewSignals, 110) \
    X(kMachineDirectoryExists, 116) \
    X(kMachineNameExists, 117) \
    X(kNoPrograms, 118) \
    X(kNoPassport, 119) \
    X(kBadDirectoryName, 120) \
    /* channel names of the fixed scheme: directions 1 .. 3 follow each other */ \
    X(kMarker, 126) \
    X(kPoint, 127) \
    X(kDirectionVertical, 128) \
    X(kDirectionTransverse, 129) \
    X(kDirectionAxial, 130) \
    X(kMarkerShort, 131) \
    X(kDirectionVerticalShort, 132) \
    X(kDirectionTransverseShort, 133) \
    X(kDirectionAxialShort, 134) \
    /* machine commands */ \
    X(kBalancing, 137) \
    X(kDeleteMachine, 139) \
    X(kRenameMachine, 140) \
    X(kEditPassport, 141) \
    X(kImport, 142) \
    X(kExpertOrdyn, 143) \
    /* name sets */ \
    X(kNoNameFile, 149) \
    X(kBadNameFile, 150) \
    /* measurements, points and directions */ \
    X(kMeasurementName, 151) \
    X(kDeleteMeasurementQuestion, 152) \
    X(kDeleteMeasurement, 153) \
    X(kEditTechParams, 154) \
    X(kDiagnose, 155) \
    X(kViewRms, 156) \
    X(kDiagnoseSelvane, 162) \
    X(kWaterfall, 185) \
    X(kCantWriteReadOnly, 188) \
    X(kLongNote, 189) \
    X(kDeleteAll, 191) \
    X(kBadMarker, 193) \
    X(kDeleteAllMeasurements, 195) \
    /* the information grid of a node: four captions that follow each other */ \
    X(kShowInfo, 301) \
    X(kGridVerticalPoints, 304) \
    X(kGridHorizontalPoints, 305) \
    X(kGridPointCount, 306) \
    X(kGridDirectionCount, 307) \
    X(kNameExists, 319) \
    X(kReadError, 702) \
    X(kNameEmpty, 9418) \
    X(kFileNameEmpty, 9419) \
    /* a station's command for a new route */ \
    X(kCreateRoute, 25006)

// Texts of the archive layer that the string table does not hold (ArchiveOwnTexts.hpp gives them).
#define VELMAR_ARCHIVE_OWN_TEXT_IDS(X) \
    /* run-up and coast-down records, the trend of a machine */ \
    X(kRunUpWord, 26000) \
    X(kCoastDownWord, 26001) \
    X(kRunUpName, 26002) \
    X(kDeleteRunUpQuestion, 26003) \
    X(kDeleteRunUp, 26004) \
    X(kViewRunUp, 26005) \
    X(kMakeRunUp, 26006) \
    X(kTrend, 26007) \
    /* measurement files: the file, then the reason where there is one */ \
    X(kZamerNoFile, 40100) \
    X(kZamerWrongVersion, 40101) \
    X(kZamerDamaged, 40102) \
    X(kZamerCantCreate, 40103) \
    X(kZamerCantCreateBare, 40104) \
    X(kZamerCantOpen, 40105) \
    X(kZamerReadOnly, 40106) \
    X(kZamerCantRead, 40107) \
    X(kZamerCantWrite, 40108) \
    X(kZamerNotRead, 40109) \
    X(kZamerTooLarge, 40110) \
    X(kZamerNoFreeName, 40111) \
    X(kTechParamBadValue, 40112) \
    /* packing */ \
    X(kPackWriterFailed, 40113) \
    X(kPackNoFileName, 40114) \
    X(kPackFileChanged, 40115) \
    X(kPackNoNode, 40116) \
    X(kPackOutsideArchive, 40117) \
    /* long notes */ \
    X(kNoteDirectoryFull, 40118) \
    X(kNoteNotKept, 40119) \
    X(kExpertSystem, 44070)
// clang-format on

namespace velmar::archive::text {

VELMAR_ARCHIVE_TEXT_IDS(VELMAR_ID_CONSTANT)
VELMAR_ARCHIVE_OWN_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kArchiveTextIds[] = {VELMAR_ARCHIVE_TEXT_IDS(VELMAR_ID_ENTRY)};
inline constexpr common::NamedId kArchiveOwnTextIds[] = {VELMAR_ARCHIVE_OWN_TEXT_IDS(VELMAR_ID_ENTRY)};

// Texts looked up by an offset from the first of a run.
static_assert(kDirectionTransverse == kDirectionVertical + 1 && kDirectionAxial == kDirectionVertical + 2);
static_assert(kDirectionTransverseShort == kDirectionVerticalShort + 1 &&
              kDirectionAxialShort == kDirectionVerticalShort + 2);
static_assert(kGridDirectionCount == kGridVerticalPoints + 3);

}  // namespace velmar::archive::text
