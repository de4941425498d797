#pragma once
// The seam between the main window and the signal windows. A signal window is a child window of the main
// window whose widget implements ISignalWindow; the main window creates it through a factory, drives it
// with the toolbar, keys and arrangement commands, and follows what it shows for the toolbar's enabling.
// The signal window talks back through ISignalWindowHost.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <Qt>

#include "archive/node/DBLevel.hpp"
#include "archive/node/TransformParams.hpp"
#include "ui/signal/SignalCommands.hpp"

class QWidget;

namespace velmar::common {
class UiPort;
}

namespace velmar::ui {

struct FrameSettings;
class SignalWindowModel;
class ISignalWindowHost;

// What the sound player takes from a signal window: its series (point i at values[i - 1]), the step between
// points, the largest magnitude for the gain, and the visible range.
struct SignalSamples {
    std::span<const double> values;
    double step = 0;
    double peak = 0;
    int first = 1;
    int last = 0;
};

// A signal window as the sound player sees it. Called on the window's own thread.
class ISignalPlaybackSource {
  public:
    virtual ~ISignalPlaybackSource() = default;
    // False when the window shows nothing that can be played (no data, not a time signal).
    virtual bool PlaybackSamples(SignalSamples& samples) const = 0;
    // Puts the cursor on point `index`, as the playback goes on.
    virtual void MovePlaybackCursor(int index) = 0;
};

// The sound output of one window, made by the playback family at the window's first playback.
class ISignalPlayer {
  public:
    virtual ~ISignalPlayer() = default;
    // Starts (again) from the first visible point; a running playback stops first.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
};

using SignalPlayerFactory =
    std::function<std::unique_ptr<ISignalPlayer>(ISignalPlaybackSource& source, ISignalWindowHost& host)>;

// What the toolbar and the status panel need to know of a signal window.
struct SignalWindowStatus {
    bool hasData = false;
    bool decimated = false;
    std::uint32_t kind = 0;                     // kind of the displayed data
    std::array<bool, kSwitchCount> switches{};  // down states of the switches, at SwitchIndex
    int linkMode = 0;                           // 0 none, 1 linked cursors, 2 synchronised cursors
    std::string statusText;                     // the names of the shown channel's levels
};

// One entry of a window's marker table as the harmonics list shows it: entry 0 the second cursor, 1 the
// main cursor, 2 .. 23 the harmonic markers.
struct SignalMarker {
    bool visible = false;
    std::string label;
    int red = 0;
    int green = 0;
    int blue = 0;
    double x = 0;
    double value = 0;  // as the window shows it
    double phase = 0;  // degrees
};

class ISignalWindow {
  public:
    virtual ~ISignalWindow() = default;

    // Opens the node in the window; false when there is nothing to show (the window is then dropped).
    virtual bool OpenNode(archive::TDBLevel& node) = 0;
    virtual archive::TDBLevel* SourceNode() const = 0;
    virtual SignalWindowStatus Status() const = 0;

    // A zoom, switch (with the button's down state), navigation or copy command.
    virtual void RunCommand(SignalCommand command, bool down) = 0;

    // Takes over the view (ranges, switches, cursors) of another window; windows synchronised.
    virtual void CopyViewFrom(ISignalWindow& other) {}
    // Widens the window's data range to a range shared by compatible windows (scale synchronisation).
    virtual void SynchroniseScales() {}
    virtual void SetLinkMode(int mode, ISignalWindow& active) {}
    // Tells the linked windows where the cursor stands, so that they follow.
    virtual void AnnounceCursor() {}
    // Rebuilds the display columns after a size change held back by HoldColumns.
    virtual void RebuildColumns() {}
    // Recomputes display factors and ranges after the amplitude settings changed.
    virtual void ViewSettingsChanged() {}
    // Shifts the visible X range (windows synchronised).
    virtual void ShiftView(double shift) {}
    // Shows the abscissas lo .. hi (a view chosen by the program, not by the user's zoom).
    virtual void ShowXRange(double lo, double hi) {}

    // The transform record of the window and its application (the transform control form).
    virtual bool ApplyParams(archive::TransformParams& params) { return false; }
    virtual archive::TransformParams Params() const { return {}; }
    // The time range between the cursors, seconds; 0, 0 without one.
    virtual std::pair<double, double> TimeRange() const { return {0.0, 0.0}; }
    // The marker table (the harmonics list); empty for a window without markers.
    virtual std::vector<SignalMarker> MarkerTable() const { return {}; }

    virtual void StartPlayback() {}
    virtual void StopPlayback() {}

    // What printing draws: the window's model as shown (null without one).
    virtual const SignalWindowModel* PictureModel() const { return nullptr; }
};

class ISignalWindowHost {
  public:
    virtual ~ISignalWindowHost() = default;

    // A signal window tells that what the toolbar shows for it changed (data, kind, decimation, switches).
    virtual void SignalWindowChanged(ISignalWindow& window) = 0;
    // Keys a signal window does not use itself go to the main window's key handler; true when handled. The
    // mouse wheel over a signal window comes as the numeric pad's plus (up) or minus (down).
    virtual bool HandleFrameKey(int key, Qt::KeyboardModifiers modifiers) = 0;
    // While updates are held a signal window does not paint; while columns are held it does not rebuild them.
    virtual bool UpdatesHeld() const = 0;
    virtual bool ColumnsHeld() const = 0;
    // Set when the main window closes: windows destroyed afterwards do not release their levels.
    virtual bool ShuttingDown() const = 0;
    virtual const FrameSettings& Settings() const = 0;
    // The user's answers (messages of the windows).
    virtual common::UiPort& Ui() = 0;
    // Every open signal window, in the order they were opened.
    virtual std::vector<ISignalWindow*> SignalWindows() const = 0;
    // Middle-button drag: every window shifts while windows are synchronised, else only `window`.
    virtual void ShiftViews(ISignalWindow& window, double shift) = 0;
    // Makes the sound output of a window; null when the program has no sound.
    virtual const SignalPlayerFactory* PlayerFactory() const { return nullptr; }
};

// Makes the widget of a new signal window (it must implement ISignalWindow).
using SignalWindowFactory = std::function<QWidget*(ISignalWindowHost& host)>;

}  // namespace velmar::ui
