/*
 * A signal window that plots one archive level through a derived level created by that level's
 * transform, with a SignalWindowModel holding views into the derived data or into copies kept
 * here. OpenNode attaches to the source, and ApplyParams obtains the derived level and loads its
 * series into the model. Node events for destroy, rename and data change arrive through
 * OnNodeEvent and reload or close the window. The main window drives zoom, scrolling, switches,
 * copying, scale synchronisation and playback through the public methods. Cursor moves by the user
 * are announced to other windows of this type, which follow without announcing again. Throughout,
 * the model is cleared or given new data before any level or vector it points into is released.
 */
#include "ui/signal/FormChildAxs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "archive/TextIds.hpp"
#include "archive/node/DBLevel.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/Vocabulary.hpp"
#include "ui/kit/FrameSettings.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/signal/SignalRenderer.hpp"
#include "ui/signal/SignalTexts.hpp"

namespace velmar::ui {

namespace {

constexpr int kWheelNotch = 120;  // angle delta of one notch of a mouse wheel

// The levels the status panel names: stations 2 .. 4, the machine and the measurement.
constexpr int kStatusLevels[] = {2, 3, 4, 7, 8};

// Copied samples use the system locale's decimal mark (a ',' under many locales). A separator that
// is empty or not ASCII falls back to '.'.
char UserDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    if (!point.isEmpty() && point.at(0).unicode() < 128) {
        return static_cast<char>(point.at(0).unicode());
    }
    return '.';
}

// Strips leading spaces only. An all-space name becomes empty, so callers can skip it.
std::string TrimLeading(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

TFormChildAxs::TFormChildAxs(ISignalWindowHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("FormChildAxs"));
    // Qt does not erase the background before paintEvent, which draws the whole plot image or a
    // white fill itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 80);
    resize(640, 360);
    // Each copy command becomes an action carrying its number. The actions are added to the MDI
    // frame's system menu on the first show.
    const struct {
        SignalCommand command;
        int text;
    } commands[] = {{SignalCommand::kCopyAllSamples, text::kCopyAllSamples},
                    {SignalCommand::kCopySamplesBetweenCursors, text::kCopySamplesBetweenCursors},
                    {SignalCommand::kCopyGraph, text::kCopyGraph}};
    for (const auto& c : commands) {
        auto* action = new QAction(Text(c.text), this);
        action->setData(NumberOf(c.command));
        connect(action, &QAction::triggered, this, [this, command = c.command] { RunCopyCommand(command); });
        copyActions_.push_back(action);
    }
}

void TFormChildAxs::RunCopyCommand(SignalCommand command) {
    if (command == SignalCommand::kCopyGraph) {
        CopyGraph();
    } else {
        CopySamples(command == SignalCommand::kCopySamplesBetweenCursors);
    }
}

TFormChildAxs::~TFormChildAxs() {
    // A level that went before the window has already cleared these pointers (Destroyed), so whatever is
    // left is alive and is let go, at the end of the run too.
    ReleaseDerived();
    // Derived first, because releasing it goes through source_, which DetachSource clears.
    DetachSource();
}

// ---- Opening and deriving
// ------------------------------------------------------------------------------------

bool TFormChildAxs::OpenNode(archive::TDBLevel& node) {
    // Any earlier level is let go before the new node is taken, in the same order as the
    // destructor.
    ReleaseDerived();
    DetachSource();
    source_ = &node;
    archive::TransformParams params = node.GetTransformParams();
    bool opened = false;
    // An exception from the transform or from loading counts as a failed open.
    try {
        opened = ApplyParams(params);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened) {
        // The derived level is released while source_ is still set. The node was never attached,
        // so only the pointer is dropped.
        ReleaseDerived();
        source_ = nullptr;
        model_.Clear();
        host_.Ui().MessageDialog(common::LoadText(archive::text::kReadError), common::DialogType::Error,
                                 common::kButtonOk);
        return false;
    }
    // Attached only on success, so a window that failed to open receives no node events.
    node.AttachView(this);
    return true;
}

bool TFormChildAxs::ApplyParams(archive::TransformParams& params) {
    if (source_ == nullptr) {
        return false;
    }
    const archive::TDataHeader& sourceHeader = source_->Header();
    // The request carries the source header's kind and quantity. params_ then takes what the
    // derived level actually reports, and the caller's params are overwritten with it.
    archive::TransformParams request = params;
    request.SourceKind = sourceHeader.Kind;
    request.SourceQuantity = sourceHeader.Quantity;
    archive::TDBLevel* derived = source_->FindOrCreateTransform(request);
    // With no derived level, derived_ and the model stay as they were.
    if (derived == nullptr) {
        return false;
    }
    archive::TDBLevel* previous = derived_;
    derived_ = derived;
    params_ = derived->GetTransformParams();
    params_.SourceKind = sourceHeader.Kind;
    params_.SourceQuantity = sourceHeader.Quantity;
    params = params_;
    // The new series is in the model before the old level may go: the model never points at freed data.
    try {
        LoadSeries(SignalWindowModel::Keep::View);
    } catch (...) {
        if (previous != nullptr && previous != derived) {
            source_->ReleaseTransform(previous);
        }
        // Rethrown so that OpenNode reports a read error.
        throw;
    }
    if (previous != nullptr) {
        source_->ReleaseTransform(previous);
    }
    Refresh();
    return true;
}

void TFormChildAxs::LoadSeries(SignalWindowModel::Keep keep) {
    if (derived_ == nullptr) {
        model_.Clear();
        return;
    }
    const archive::TDataHeader& header = derived_->Header();
    const archive::PointLayout layout = derived_->Layout();
    const std::span<const double> buffer = derived_->Values();
    const auto stride = layout.stride;
    // fit counts the whole points in the buffer. count is the smaller of fit and the header's
    // count, with a negative header count treated as 0. Example: stride 3, 3000 values and a
    // header count of 1200 give fit 1000 and count 1000.
    const std::size_t fit = stride > 0 ? buffer.size() / stride : 0;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, header.Count)), fit);

    SignalSeries series;
    series.kind = static_cast<std::uint32_t>(header.Kind);
    series.quantity = static_cast<std::uint32_t>(header.Quantity);
    series.sampling = {header.XStart, header.XStep, static_cast<int>(count)};
    series.rms = derived_->Rms();
    // New copies go to fresh vectors: the model may still show the old ones until it takes the new series.
    std::vector<double> values;
    std::vector<double> phases;
    std::vector<double> xs;
    std::vector<double> areas;
    // A plain layout means one value per point, at offset 0, with no x column.
    if (stride == 1 && layout.value == 0 && layout.x < 0) {
        // Plain series are shown straight from the level's buffer: no copy of millions of samples.
        series.values = buffer.first(count);
    } else {
        values.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Point i's value sits at i*stride + layout.value. For example, stride 3 and value
            // offset 1 read indices 1, 4, 7 and so on.
            values[i] = buffer[i * stride + static_cast<std::size_t>(layout.value)];
        }
        series.values = values;
        const int n = static_cast<int>(count);
        if (layout.phase >= 0) {
            phases.resize(count);
            // The Phase, X and Fourth accessors take an index from 1, hence the loop from 1 with
            // storage at i - 1.
            for (int i = 1; i <= n; ++i) {
                phases[static_cast<std::size_t>(i - 1)] = derived_->Phase(i);
            }
            series.phases = phases;
        }
        if (layout.x >= 0) {
            xs.resize(count);
            for (int i = 1; i <= n; ++i) {
                xs[static_cast<std::size_t>(i - 1)] = derived_->X(i);
            }
            series.xs = xs;
        }
        if (layout.fourth >= 0) {
            areas.resize(count);
            for (int i = 1; i <= n; ++i) {
                areas[static_cast<std::size_t>(i - 1)] = derived_->Fourth(i);
            }
            series.areas = areas;
        }
    }
    try {
        model_.SetSeries(series, FactorFor(series.kind, series.quantity), host_.Settings().view, keep);
    } catch (...) {
        // The copies are about to go: the model must not keep pointing at them.
        model_.Clear();
        throw;
    }
    // Moving a vector keeps its buffer where the model's spans point.
    values_ = std::move(values);
    phases_ = std::move(phases);
    xs_ = std::move(xs);
    areas_ = std::move(areas);
    // The client size is passed again only when the widget size changed, using whether the host
    // holds the columns.
    if (model_.ClientWidth() != width() || model_.ClientHeight() != height()) {
        model_.SetClientSize(width(), height(), host_.ColumnsHeld());
    }
}

double TFormChildAxs::FactorFor(std::uint32_t kind, std::uint32_t quantity) const {
    return common::DisplayFactor(kind, quantity, host_.Settings().view);
}

void TFormChildAxs::ReleaseDerived() {
    archive::TDBLevel* derived = derived_;
    // derived_ is cleared first. Without a source nothing is released and only the pointer is
    // dropped.
    derived_ = nullptr;
    if (derived != nullptr && source_ != nullptr) {
        // The model points into the derived buffer: it lets go first.
        model_.Clear();
        source_->ReleaseTransform(derived);
    }
}

void TFormChildAxs::DetachSource() {
    if (source_ != nullptr) {
        source_->DetachView(this);
        source_ = nullptr;
    }
}

void TFormChildAxs::OnNodeEvent(archive::TDBLevel& node, archive::NodeEvent event, std::string_view) {
    // Events from any level other than this window's source are ignored.
    if (&node != source_) {
        return;
    }
    switch (event) {
        case archive::NodeEvent::Destroyed: {
            // The derived level goes with its source: nothing is released, every pointer is dropped.
            model_.Clear();
            derived_ = nullptr;
            DetachSource();
            // Closes the MDI frame when there is one, otherwise the widget itself. The close is
            // queued because this runs inside the node's own event. The guard skips it if the
            // window is gone by the time it runs.
            QWidget* window = parentWidget() != nullptr ? parentWidget() : this;
            QPointer<QWidget> guard(window);
            QMetaObject::invokeMethod(
                window,
                [guard] {
                    if (guard) {
                        guard->close();
                    }
                },
                Qt::QueuedConnection);
            host_.SignalWindowChanged(*this);
            break;
        }
        case archive::NodeEvent::Renamed:
            RefreshCaption();
            host_.SignalWindowChanged(*this);
            break;
        case archive::NodeEvent::DataChanged: {
            // When the transform handed back the source level itself, there is nothing to convert
            // again: the series is just reloaded with its Y ranges only widened.
            if (derived_ != nullptr && derived_ == source_) {
                LoadSeries(SignalWindowModel::Keep::Widening);
                Refresh();
                break;
            }
            // A conversion of the old data is no use: it is let go and the data are converted again (the
            // archive never hands the old one out again). The Y ranges stay, only widened, when the new
            // data are of the same kind and quantity.
            const bool had = model_.HasData();
            const std::uint32_t kind = model_.Kind();
            const std::uint32_t quantity = model_.Quantity();
            const double dataLo = model_.DataYMin();
            const double dataHi = model_.DataYMax();
            const double lo = model_.YLo();
            const double hi = model_.YHi();
            archive::TDBLevel* stale = derived_;
            derived_ = nullptr;
            model_.Clear();
            if (stale != nullptr) {
                source_->ReleaseTransform(stale);
            }
            try {
                derived_ = source_->FindOrCreateTransform(params_);
                LoadSeries(SignalWindowModel::Keep::Nothing);
            } catch (const std::exception&) {
                model_.Clear();
            }
            if (had && model_.HasData() && model_.Kind() == kind && model_.Quantity() == quantity) {
                // Example: old data spanning 0..5 and new data spanning 1..8 of the same kind give
                // a data range of 0..8, while the view keeps its old lo..hi.
                model_.SetDataYRange(std::min(dataLo, model_.DataYMin()),
                                     std::max(dataHi, model_.DataYMax()));
                model_.SetYRange(lo, hi);
            }
            Refresh();
            break;
        }
    }
}

// ---- What the main window asks
// -------------------------------------------------------------------------------

SignalWindowStatus TFormChildAxs::Status() const {
    SignalWindowStatus status;
    status.hasData = model_.HasData();
    status.decimated = model_.Decimated();
    status.kind = model_.Kind();
    status.switches = model_.Switches().AsArray();
    status.linkMode = model_.LinkMode();
    status.statusText = model_.HasData() ? StatusPanelText() : std::string();
    return status;
}

std::string TFormChildAxs::StatusPanelText() const {
    std::string text;
    if (source_ == nullptr) {
        return text;
    }
    // The names of levels 2, 3, 4, 7 and 8 are joined with two spaces, and empty names are
    // skipped.
    for (int level : kStatusLevels) {
        const std::string name = TrimLeading(source_->GetLevelName(level));
        if (name.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += "  ";
        }
        text += name;
    }
    return text;
}

void TFormChildAxs::RunCommand(SignalCommand command, bool down) {
    // With no data every command is ignored, including copying.
    if (!model_.HasData()) {
        return;
    }
    using C = SignalCommand;
    bool userMovedCursor = false;
    switch (command) {
        case C::kScaleXMore:
            model_.ZoomXIn();
            break;
        case C::kScaleXLess:
            model_.ZoomXOut();
            break;
        case C::kScaleYMore:
            model_.ZoomYIn();
            break;
        case C::kScaleYLess:
            model_.ZoomYOut();
            break;
        case C::kHome:
            model_.Home();
            // Only commands that move the cursor are announced to linked windows. Zooming is not.
            userMovedCursor = true;
            break;
        case C::kPageLeft:
            model_.PageLeft();
            userMovedCursor = true;
            break;
        case C::kLeft:
            model_.Left();
            userMovedCursor = true;
            break;
        case C::kRight:
            model_.Right();
            userMovedCursor = true;
            break;
        case C::kPageRight:
            model_.PageRight();
            userMovedCursor = true;
            break;
        case C::kEnd:
            model_.End();
            userMovedCursor = true;
            break;
        case C::kCentreOnMaximum:
            model_.CentreOnMaximum();
            userMovedCursor = true;
            break;
        case C::kCopyAllSamples:
        case C::kCopySamplesBetweenCursors:
        case C::kCopyGraph:
            // Returns without Refresh, because copying does not change the view.
            RunCopyCommand(command);
            return;
        default:
            // The remaining commands set a switch to the key's down state. A command that is not a
            // switch still leads to a Refresh.
            if (IsSwitch(command)) {
                model_.SetSwitch(command, down);
            }
            break;
    }
    if (userMovedCursor) {
        CursorMovedByUser();
    }
    Refresh();
}

void TFormChildAxs::CopyViewFrom(ISignalWindow& other) {
    auto* window = dynamic_cast<TFormChildAxs*>(&other);
    // Only another window of this type is copied from, and the view is redrawn only when the model
    // reports a change.
    if (window != nullptr && model_.CopyViewFrom(window->model_)) {
        Refresh();
    }
}

void TFormChildAxs::SynchroniseScales() {
    if (!model_.HasData()) {
        return;
    }
    double lo = model_.DataYMin();
    double hi = model_.DataYMax();
    // The data Y range becomes the union of this window's range and that of every window the model
    // finds scale-compatible. Only this window's range changes.
    for (ISignalWindow* each : host_.SignalWindows()) {
        auto* window = dynamic_cast<TFormChildAxs*>(each);
        if (window != nullptr && window != this && model_.ScaleCompatible(window->model_)) {
            lo = std::min(lo, window->model_.DataYMin());
            hi = std::max(hi, window->model_.DataYMax());
        }
    }
    model_.SetDataYRange(lo, hi);
    Refresh();
}

void TFormChildAxs::SetLinkMode(int mode, ISignalWindow& active) {
    const auto* window = dynamic_cast<TFormChildAxs*>(&active);
    // Uses this window's own cursor when the active window is of another type or has no data.
    const double activeX =
        window != nullptr && window->model_.HasData() ? window->model_.CursorX() : model_.CursorX();
    model_.SetLinkMode(mode, activeX);
}

void TFormChildAxs::AnnounceCursor() {
    CursorMovedByUser();
}

void TFormChildAxs::CursorMovedByUser() {
    // Link mode 0 means the cursor is not shared.
    if (model_.LinkMode() == 0 || !model_.HasData()) {
        return;
    }
    const CursorAnnouncement announcement = model_.Announcement(this);
    for (ISignalWindow* each : host_.SignalWindows()) {
        auto* window = dynamic_cast<TFormChildAxs*>(each);
        if (window != nullptr && window != this) {
            window->FollowCursor(announcement);
        }
    }
}

void TFormChildAxs::FollowCursor(const CursorAnnouncement& announcement) {
    // Following never announces again: the cursors of linked windows cannot chase each other.
    if (model_.Follow(announcement, this)) {
        Refresh();
    }
}

void TFormChildAxs::ShowXRange(double lo, double hi) {
    model_.SetXRange(lo, hi);
    // Markers are recomputed for the new X range before drawing.
    model_.UpdateMarkers();
    Refresh();
}

void TFormChildAxs::RebuildColumns() {
    // Unlike a resize, columns are rebuilt here even while the host holds them.
    model_.SetClientSize(width(), height(), false);
    Refresh();
}

void TFormChildAxs::ViewSettingsChanged() {
    if (!model_.HasData()) {
        return;
    }
    model_.SetFactor(FactorFor(model_.Kind(), model_.Quantity()), host_.Settings().view);
    Refresh();
}

void TFormChildAxs::ShiftView(double shift) {
    model_.ShiftX(shift);
    Refresh();
}

std::pair<double, double> TFormChildAxs::TimeRange() const {
    if (source_ == nullptr) {
        return {0.0, 0.0};
    }
    // The time range comes from the source's header, not the derived level's. A window without a
    // source reports 0..0.
    const archive::TDataHeader& h = source_->Header();
    return model_.TimeRange(static_cast<std::uint32_t>(h.Kind), h.XStep, h.XEnd);
}

std::vector<SignalMarker> TFormChildAxs::MarkerTable() const {
    std::vector<SignalMarker> table;
    for (const MarkerRecord& r : model_.Markers()) {
        // Flattens each marker record into the table shape the main window shows.
        table.push_back({r.visible, r.label, r.colour.r, r.colour.g, r.colour.b, r.x, r.value, r.phase});
    }
    return table;
}

// ---- Clipboard
// -----------------------------------------------------------------------------------------------

void TFormChildAxs::CopySamples(bool betweenCursors) {
    if (!model_.HasData()) {
        return;
    }
    try {
        const ClipboardText text = SamplesText(model_, betweenCursors, UserDecimalSeparator());
        // A failure to build the text, such as running out of memory, is caught below.
        QGuiApplication::clipboard()->setText(QString::fromStdString(text.text));
    } catch (const std::exception& error) {
        // Tens of millions of samples may not fit in memory as text: the user hears of it.
        host_.Ui().MessageDialog(UiFormat(text::kCannotCopy, {error.what()}), common::DialogType::Error,
                                 common::kButtonOk);
    }
}

void TFormChildAxs::CopyGraph() {
    // The same image as the screen, rendered without the device pixel ratio.
    QGuiApplication::clipboard()->setImage(Picture());
}

QImage TFormChildAxs::Picture() const {
    return RenderSignalImage(model_);
}

// ---- Drawing and input
// ---------------------------------------------------------------------------------------

void TFormChildAxs::Refresh() {
    RefreshCaption();
    host_.SignalWindowChanged(*this);
    update();
}

void TFormChildAxs::RefreshCaption() {
    std::string longText;
    std::string shortText;
    if (source_ != nullptr) {
        longText = TrimLeading(source_->GetLevelName(0));
        shortText = TrimLeading(source_->GetLevelName(1));
    }
    const QString caption = QStr(Caption(model_, longText, shortText));
    setWindowTitle(caption);
    if (parentWidget() != nullptr) {
        parentWidget()->setWindowTitle(caption);
    }
}

void TFormChildAxs::InstallSystemMenu() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub == nullptr || sub == menuOwner_ || sub->systemMenu() == nullptr) {
        return;
    }
    menuOwner_ = sub;
    QMenu* menu = sub->systemMenu();
    menu->addSeparator();
    for (QAction* action : copyActions_) {
        menu->addAction(action);
    }
}

void TFormChildAxs::showEvent(QShowEvent* event) {
    InstallSystemMenu();
    RefreshCaption();
    QWidget::showEvent(event);
}

void TFormChildAxs::paintEvent(QPaintEvent*) {
    // While the host holds updates nothing is drawn.
    if (host_.UpdatesHeld()) {
        return;
    }
    QPainter painter(this);
    if (model_.PlotTooSmall()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The picture is drawn off-screen in one piece and then shown: the same image the clipboard gets.
    painter.drawImage(0, 0, RenderSignalImage(model_, devicePixelRatioF()));
}

void TFormChildAxs::resizeEvent(QResizeEvent* event) {
    model_.SetClientSize(width(), height(), host_.ColumnsHeld());
    RefreshCaption();
    QWidget::resizeEvent(event);
}

void TFormChildAxs::keyPressEvent(QKeyEvent* event) {
    // Keys go to the host frame first. Only keys it does not handle reach the widget.
    if (!host_.HandleFrameKey(event->key(), event->modifiers())) {
        QWidget::keyPressEvent(event);
    }
}

void TFormChildAxs::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int index = model_.IndexAtPixel(at.x(), at.y());
        // Only a positive index moves the cursor. A click that hits no sample (zero or less) is
        // ignored.
        if (index > 0) {
            model_.MoveCursor(index);
            CursorMovedByUser();
            Refresh();
        }
    } else if (event->button() == Qt::RightButton) {
        const int index = model_.IndexAtPixel(at.x(), at.y());
        if (index > 0) {
            // The second cursor is not announced to linked windows.
            model_.SetSecondCursor(index);
            Refresh();
        }
    } else if (event->button() == Qt::MiddleButton) {
        dragging_ = true;
        // Starts a middle-button drag from this x.
        dragX_ = at.x();
    }
    event->accept();
}

void TFormChildAxs::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::MiddleButton)) {
        return;
    }
    const int x = event->position().toPoint().x();
    const int travel = x - dragX_;
    if (travel == 0) {
        return;
    }
    // dragX_ moves with the pointer, so each move shifts only by the travel since the last one.
    dragX_ = x;
    // The curve follows the pointer: a drag to the right shows earlier data.
    host_.ShiftViews(*this, model_.PixelShiftToX(travel));
}

void TFormChildAxs::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        dragging_ = false;
    }
}

void TFormChildAxs::wheelEvent(QWheelEvent* event) {
    // Fine-grained wheels and touchpads send parts of a notch: one zoom step per whole notch.
    wheelDelta_ += event->angleDelta().y();
    while (std::abs(wheelDelta_) >= kWheelNotch) {
        const bool up = wheelDelta_ > 0;
        // Example: a delta of 200 gives one step and leaves 80. The next event of 40 brings it to
        // 120, which gives another step.
        wheelDelta_ += up ? -kWheelNotch : kWheelNotch;
        // Each notch is handled as keypad + or −, through the same path as the keys.
        host_.HandleFrameKey(up ? Qt::Key_Plus : Qt::Key_Minus, Qt::KeypadModifier);
    }
    event->accept();
}

void TFormChildAxs::contextMenuEvent(QContextMenuEvent* event) {
    // The right button places the second cursor. Left unanswered, the request would travel on to the
    // frame's workspace and open its pop-up menu over the plot the user is working in.
    event->accept();
}

QWidget* CreateSignalWindow(ISignalWindowHost& host) {
    return new TFormChildAxs(host);
}

void TFormChildAxs::StartPlayback() {
    if (!model_.HasData() || !model_.IsTimeDomain()) {
        return;
    }
    if (player_ == nullptr) {
        // The player is created once, on the first start. A missing or empty factory leaves
        // playback off.
        const SignalPlayerFactory* factory = host_.PlayerFactory();
        if (factory == nullptr || !*factory) {
            return;
        }
        player_ = (*factory)(*this, host_);
    }
    if (player_ != nullptr) {
        player_->Start();
    }
}

void TFormChildAxs::StopPlayback() {
    if (player_ != nullptr) {
        player_->Stop();
    }
}

bool TFormChildAxs::PlaybackSamples(SignalSamples& samples) const {
    if (!model_.HasData() || !model_.IsTimeDomain()) {
        return false;
    }
    const SignalSeries& series = model_.Series();
    samples.values = series.values;
    samples.step = series.sampling.step;
    double peak = 0;
    // The peak is taken over the whole series, while first and last give only the visible part.
    for (double v : series.values) {
        peak = std::max(peak, std::fabs(v));
    }
    samples.peak = peak;
    samples.first = model_.Visible().first;
    samples.last = model_.Visible().last;
    return true;
}

void TFormChildAxs::MovePlaybackCursor(int index) {
    if (model_.HasData()) {
        // A cursor moved by playback is not announced to linked windows.
        model_.MoveCursor(index);
        Refresh();
    }
}

}  // namespace velmar::ui
