#pragma once
// String-table ids of the XModem engine: its status texts and the lines of its log.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_XMODEM_TEXT_IDS(X) \
    /* states and errors */ \
    X(kPortNotInitialised, 31000) \
    X(kPortInitFailed, 31001) \
    X(kReceiveBufferTooSmall, 31002) \
    X(kNoAnswer, 31003) \
    X(kInvalidData, 31004) \
    X(kTooManyRetriesFirst, 31005) \
    X(kTooManyRetriesSecond, 31006) \
    X(kLinkBroken, 31007) \
    X(kReceiveNotFinished, 31008) \
    X(kSendNotFinished, 31009) \
    X(kPortNotOpen, 31010) \
    X(kReceiveFailed, 31011) \
    X(kSendFailed, 31012) \
    X(kTransferStopped, 31013) \
    /* log lines */ \
    X(kAckSent, 31020) \
    X(kEotAckSent, 31021) \
    X(kBlockReceived, 31022) \
    X(kBlockSent, 31023) \
    X(kEotSent, 31024) \
    X(kEotNotAcknowledged, 31025) \
    X(kBlockRepeated, 31026)
// clang-format on

namespace velmar::routes::xmodem::text {

VELMAR_XMODEM_TEXT_IDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kXModemTextIds[] = {VELMAR_XMODEM_TEXT_IDS(VELMAR_ID_ENTRY)};

}  // namespace velmar::routes::xmodem::text
