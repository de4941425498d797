#pragma once
// String-table ids of the common layer: names of data kinds and quantities, units, and the default words
// for the archive's levels. Upper layers use these names too rather than giving an id a second one.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_COMMON_TEXT_IDS(X) \
    /* axis units */ \
    X(kUnitSeconds, 302) \
    X(kUnitHertz, 303) \
    /* level words: station levels 2 .. 4 and machines, by grammatical case */ \
    X(kStation1Nominative, 308) \
    X(kStation1Genitive, 309) \
    X(kStation1Accusative, 310) \
    X(kStation2Nominative, 311) \
    X(kStation2Genitive, 312) \
    X(kStation3Nominative, 313) \
    X(kStation3Genitive, 314) \
    X(kMachineNominative, 315) \
    X(kMachineGenitive, 316) \
    X(kMachineDative, 317) \
    X(kMachinesInstrumental, 318) \
    /* units of quantities */ \
    X(kUnitAcceleration, 321) \
    X(kUnitVelocity, 322) \
    X(kUnitDisplacement, 323) \
    X(kUnitVoltage, 324) \
    X(kUnitCurrent, 325) \
    X(kUnitResistance, 326) \
    X(kUnitMass, 327) \
    X(kUnitPower, 328) \
    X(kUnitTemperature, 329) \
    X(kUnitForce, 330) \
    X(kUnitDecibel, 331) \
    /* data kinds: full names, then short names */ \
    X(kKindNameRms, 501) \
    X(kKindNameSignal, 502) \
    X(kKindNameSpectrum, 503) \
    X(kKindNamePowerSpectrum, 504) \
    X(kKindNamePartSpectrum, 505) \
    X(kKindNameEnvelopeSpectrum, 506) \
    X(kKindNameHarmonics, 507) \
    X(kKindNameCepstrum, 508) \
    X(kKindNameBandPower, 509) \
    X(kKindShortRms, 510) \
    X(kKindShortSignal, 511) \
    X(kKindShortSpectrum, 512) \
    X(kKindShortPowerSpectrum, 513) \
    X(kKindShortPartSpectrum, 514) \
    X(kKindShortEnvelopeSpectrum, 515) \
    X(kKindShortHarmonics, 516) \
    X(kKindShortCepstrum, 517) \
    X(kKindShortBandPower, 518) \
    /* quantities */ \
    X(kQuantityNameAcceleration, 519) \
    X(kQuantityNameVelocity, 520) \
    X(kQuantityNameDisplacement, 521) \
    X(kQuantityNameVoltage, 522) \
    X(kQuantityNameCurrent, 523) \
    X(kQuantityNameResistance, 524) \
    X(kQuantityNamePower, 525) \
    /* the envelope kind came later than the others */ \
    X(kKindNameEnvelope, 526) \
    X(kKindShortEnvelope, 527) \
    /* names and texts: characters the files cannot hold */ \
    X(kCharactersNotInCp1251, 199) \
    /* why a file operation failed, as a phrase inside a sentence */ \
    X(kReasonAccess, 40000) \
    X(kReasonNoSpace, 40001) \
    X(kReasonQuota, 40002) \
    X(kReasonReadOnlyFs, 40003) \
    X(kReasonMissing, 40004) \
    X(kReasonNotDirectory, 40005) \
    X(kReasonExists, 40006) \
    X(kReasonIsDirectory, 40007) \
    X(kReasonIo, 40008) \
    X(kReasonNameTooLong, 40009) \
    X(kReasonTooLarge, 40010) \
    X(kReasonTooManyFiles, 40011) \
    X(kReasonBusy, 40012) \
    X(kReasonOther, 40013) \
    X(kReasonFileEndsEarly, 40014) \
    /* the file gateway: the file, then the reason */ \
    X(kCantCreateTemporary, 40020) \
    X(kCantWriteFile, 40021) \
    X(kCantFlushFile, 40022) \
    X(kCantCreateFile, 40023) \
    X(kNotReplacingExisting, 40024) \
    X(kCantReplaceFile, 40025) \
    X(kReadOnlyNotReplaced, 40026) \
    X(kCantSetPermissions, 40027) \
    X(kCantFlushDirectory, 40028) \
    X(kCantOpenFile, 40029) \
    X(kCantReadFile, 40030) \
    X(kNotRegularFile, 40031) \
    X(kFileTooLarge, 40032)
// clang-format on

namespace velmar::common::text {

VELMAR_COMMON_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr NamedId kCommonTextIds[] = {VELMAR_COMMON_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::common::text
