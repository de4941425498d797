#pragma once
// Numbers of the commands archive nodes offer in the browser. A node fills its menu with these numbers, the
// browser groups them on its buttons by number and an installation switches single numbers off in MAIN.INI
// ("Enabled61=0"), so a number keeps its meaning across nodes, the browser and the settings files.
//
// Some numbers come in runs, one per station level: a station of level L (2 .. 6) renames itself with
// kCommandRenameFirst + L - 2, creates a station below it with kCommandCreateStationFirst + L - 1 and
// deletes itself with kCommandDeleteFirst + L - 2. A machine reuses one number of the rename and of the
// delete run; no node offers both meanings at once.

#include "common/NamedIds.hpp"

// clang-format off
#define VELMAR_BROWSER_COMMANDS(X) \
    /* a double click on a measurement or a direction: open it */ \
    X(kCommandOpen, 0) \
    /* "edit" button */ \
    X(kCommandRenameFirst, 1) \
    X(kCommandRenameMachine, 4) \
    X(kCommandRenameLast, 5) \
    X(kCommandEditPassport, 6) \
    /* a route opens its editor */ \
    X(kCommandEditRoute, 8) \
    X(kCommandEditTechParams, 10) \
    X(kCommandLongNote, 12) \
    X(kCommandMakeRunUp, 13) \
    /* "new" button */ \
    X(kCommandCreateStationFirst, 21) \
    X(kCommandCreateStationLast, 25) \
    X(kCommandCreateMachine, 26) \
    X(kCommandCreateNothing, 27) \
    X(kCommandBalancing, 28) \
    /* a station: a new route in its directory */ \
    X(kCommandCreateRoute, 29) \
    /* "delete" button; the browser itself deletes the node on First .. Last, RunUp and Other */ \
    X(kCommandDeleteFirst, 41) \
    X(kCommandDeleteMachine, 44) \
    X(kCommandDeleteRoute, 47) \
    X(kCommandDeleteMeasurement, 48) \
    X(kCommandDeleteLast, 51) \
    X(kCommandDeleteAll, 52) \
    X(kCommandDeleteAllMeasurements, 53) \
    X(kCommandDeleteRunUp, 54) \
    /* "view" button; info 1 is the RMS table of a measurement */ \
    X(kCommandViewSignals, 61) \
    X(kCommandShowInfo1, 62) \
    X(kCommandShowInfo2, 63) \
    X(kCommandWaterfall, 73) \
    X(kCommandViewRunUp, 76) \
    X(kCommandTrend, 77) \
    /* "read from the instrument" button */ \
    /* a route: measurements from a collector along it, the route into a collector */ \
    X(kCommandRouteDownload, 84) \
    X(kCommandRouteUpload, 85) \
    X(kCommandImport, 86) \
    /* "diagnostics" button, handled by expert-system modules */ \
    X(kCommandDiagnose, 101) \
    X(kCommandExpertOrdyn, 102) \
    X(kCommandDiagnoseSelvane, 104) \
    /* pop-up menu only */ \
    X(kCommandDeleteOther, 218) \
    X(kCommandRenameToo, 219)
// clang-format on

namespace velmar::archive {

VELMAR_BROWSER_COMMANDS(VELMAR_ID_CONSTANT)

inline constexpr common::NamedId kBrowserCommands[] = {VELMAR_BROWSER_COMMANDS(VELMAR_ID_ENTRY)};

// Command numbers run from 0 to kCommandCount - 1; a node's command outside them is never shown.
inline constexpr int kCommandCount = 256;

// The runs of numbers the browser's six buttons gather in their menus, left to right.
struct CommandRun {
    int first;
    int last;
};
inline constexpr CommandRun kEditCommands{1, 14};
inline constexpr CommandRun kNewCommands{21, 33};
inline constexpr CommandRun kDeleteCommands{41, 54};
inline constexpr CommandRun kViewCommands{61, 77};
inline constexpr CommandRun kReadInstrumentCommands{81, 89};
inline constexpr CommandRun kDiagnosticCommands{101, 111};

}  // namespace velmar::archive
