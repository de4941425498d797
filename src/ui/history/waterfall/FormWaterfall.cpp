/*
 * Runs the waterfall dialog: a row of tool buttons sits above a picture, and each button, key or
 * mouse click calls into the WaterfallModel and then asks for a repaint. Spectra come from Fetch,
 * which collects jobs from the shared entry list under a busy cursor and converts them off the
 * window's thread. Prepare and SetQuantity both go through Fetch and then Show, which hands the
 * spectra and the display factor to the model. Every paint renders Picture into an image the size
 * of the area below the panel, so the screen and the clipboard copy share one drawing path. The
 * projection is read from the main ini in the constructor and written back only by
 * StoreProjection.
 */
#include "ui/history/waterfall/FormWaterfall.hpp"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "archive/kinds/measurement/ZamerDBLevel.hpp"
#include "archive/node/ArchiveContext.hpp"
#include "common/ProgramContext.hpp"
#include "common/UiPort.hpp"
#include "common/Vocabulary.hpp"
#include "common/io/IniFile.hpp"
#include "ui/analysis/BackgroundWork.hpp"
#include "ui/history/waterfall/FormSelectAxes.hpp"
#include "ui/history/waterfall/WaterfallPainter.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// Builds one panel tool button. With repeat set, the button keeps firing while it is held, which
// the cursor step buttons use so a held button keeps moving.
QToolButton* Button(QWidget* parent, const QString& label, int hint, bool repeat = false) {
    auto* b = new QToolButton(parent);
    b->setText(label);
    b->setToolTip(Text(hint));
    b->setAutoRepeat(repeat);
    return b;
}

}  // namespace

TFormWaterfall::TFormWaterfall(common::UiPort& ui, std::vector<WaterfallEntry>& entries,
                               std::filesystem::path mainIni, QWidget* parent)
    : QDialog(parent), ui_(ui), entries_(entries), mainIni_(std::move(mainIni)) {
    setWindowTitle(Text(text::kWaterfallCaption));
    // paintEvent covers the whole area below the panel with an opaque image, and the panel child
    // paints itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Strong focus lets keyPressEvent receive the keys. Every button gets NoFocus, so clicking a
    // button never takes the keys away from the dialog.
    setFocusPolicy(Qt::StrongFocus);
    WaterfallProjection projection;
    // Without an ini path the default projection stays.
    if (!mainIni_.empty()) {
        projection = WaterfallProjection::Load(common::IniFile(mainIni_));
    }
    model_.SetProjection(projection);

    panel_ = new QWidget(this);
    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(2, 2, 2, 2);
    // Each plain button runs its model action and then calls update, because a model change alone
    // does not redraw anything.
    const auto add = [&](QToolButton* b, auto slot) {
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, slot] {
            slot();
            update();
        });
        row->addWidget(b);
    };
    add(Button(panel_, "|<", text::kHintHome), [this] { model_.CursorHome(); });
    add(Button(panel_, "<<", text::kHintPageLeft, true), [this] { model_.MoveCursor(-20); });
    add(Button(panel_, "<", text::kHintLeft, true), [this] { model_.MoveCursor(-1); });
    add(Button(panel_, ">", text::kHintRight, true), [this] { model_.MoveCursor(1); });
    add(Button(panel_, ">>", text::kHintPageRight, true), [this] { model_.MoveCursor(20); });
    add(Button(panel_, ">|", text::kHintEnd), [this] { model_.CursorEnd(); });
    add(Button(panel_, "X+", text::kHintScaleXMore), [this] { model_.ZoomXIn(); });
    add(Button(panel_, "X-", text::kHintScaleXLess), [this] { model_.ZoomXOut(); });
    add(Button(panel_, "Y+", text::kHintScaleYMore), [this] { model_.ZoomYIn(); });
    add(Button(panel_, "Y-", text::kHintScaleYLess), [this] { model_.ZoomYOut(); });
    // The harmonics button is checkable and is wired to toggled instead of going through add, so
    // its on/off state is passed straight to SetShowHarmonics, which repaints.
    auto* harmonics = Button(panel_, "Г", text::kHintHarmonics);
    harmonics->setCheckable(true);
    harmonics->setFocusPolicy(Qt::NoFocus);
    connect(harmonics, &QToolButton::toggled, this, [this](bool on) { SetShowHarmonics(on); });
    row->addWidget(harmonics);
    add(Button(panel_, "⇥", text::kWaterfallNext), [this] { model_.NextSpectrum(1); });
    add(Button(panel_, "⇤", text::kWaterfallPrevious), [this] { model_.NextSpectrum(-1); });
    // The button's text is the current unit, which Show sets, and it opens its menu on the first
    // click. A menu choice goes through SetQuantity, which may keep the old quantity.
    quantityButton_ = new QToolButton(panel_);
    quantityButton_->setPopupMode(QToolButton::InstantPopup);
    quantityButton_->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(quantityButton_);
    for (std::uint32_t q :
         {common::kQuantityAcceleration, common::kQuantityVelocity, common::kQuantityDisplacement}) {
        menu->addAction(QStr(common::QuantityName(q)), this, [this, q] { SetQuantity(q); });
    }
    quantityButton_->setMenu(menu);
    row->addWidget(quantityButton_);
    auto* axes = new QToolButton(panel_);
    axes->setText(Text(text::kAxesCaption));
    axes->setFocusPolicy(Qt::NoFocus);
    connect(axes, &QToolButton::clicked, this, [this] {
        // The preview maps onto the picture area only, so the panel's height is taken off the
        // window height before converting in either direction.
        const int h = height() - PanelHeight();
        TFormSelectAxes dialog(
            AxesPreview::From(model_.Projection(), width(), h, kAxesDialogWidth, kAxesDialogHeight), this);
        // The projection is replaced only when the axes dialog is accepted; cancelling leaves the
        // model untouched.
        if (dialog.exec() == QDialog::Accepted) {
            model_.SetProjection(dialog.Preview().To(width(), h, kAxesDialogWidth, kAxesDialogHeight));
            update();
        }
    });
    row->addWidget(axes);
    row->addStretch(1);
    auto* back = new QToolButton(panel_);
    back->setText(Text(text::kWaterfallBack));
    back->setFocusPolicy(Qt::NoFocus);
    // Back accepts and Close rejects, so the caller can tell a return to the selection from
    // closing the view.
    connect(back, &QToolButton::clicked, this, &QDialog::accept);
    row->addWidget(back);
    auto* close = new QToolButton(panel_);
    close->setText(Text(text::kWaterfallClose));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    resize(760, 560);
}

// Uses the panel's size hint, not its current height. paintEvent and Picture both use this same
// value, so the image lines up with the area under the panel.
int TFormWaterfall::PanelHeight() const {
    return panel_->sizeHint().height();
}

// Takes the view settings of the first entry whose measurement reaches a program context. With no
// such entry, default settings are used.
common::ViewSettings TFormWaterfall::View() const {
    for (const WaterfallEntry& entry : entries_) {
        if (entry.measurement != nullptr && entry.measurement->Context().program != nullptr) {
            return entry.measurement->Context().program->view;
        }
    }
    return common::ViewSettings{};
}

std::optional<WaterfallFetch> TFormWaterfall::Fetch(std::uint32_t quantity) {
    std::vector<WaterfallJob> jobs;
    {
        // Reading the channels may take a moment on a slow disk: the cursor says so.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        jobs = CollectJobs(entries_);
        QGuiApplication::restoreOverrideCursor();
    }
    // The worker lambda writes into fetch by reference, and fetch is read only after RunOffThread
    // has returned its outcome.
    archive::ITransformEngine* engine = EngineOf(entries_);
    WaterfallFetch fetch;
    const WorkOutcome outcome =
        RunOffThread(this, Text(text::kConvertingChannel),
                     [&](const WorkReport& report) { fetch = ConvertJobs(engine, jobs, quantity, report); });
    // When the user stops the work, no result is returned, and both callers then leave everything
    // as it was.
    if (outcome.stopped) {
        return std::nullopt;
    }
    // A failed run is reported as if every entry failed: built is all false and failed equals the
    // entry count. Prepare would therefore empty the list and return false because there are no
    // spectra.
    if (outcome.failed) {
        fetch = WaterfallFetch{};
        fetch.built.assign(entries_.size(), false);
        fetch.failed = static_cast<int>(entries_.size());
    }
    return fetch;
}

void TFormWaterfall::Show(WaterfallFetch fetch, std::uint32_t quantity) {
    // quantity_ is set before View, the display factor and the unit text are computed, so all
    // three follow the new quantity.
    quantity_ = quantity;
    const common::ViewSettings view = View();
    model_.SetSpectra(std::move(fetch.spectra),
                      common::DisplayFactor(common::kKindSpectrum, quantity_, view));
    quantityButton_->setText(QStr(common::QuantityUnit(quantity_, view)));
    update();
}

// Example: five entries with built {1,0,1,1,0} and failed 2 keep entries 0, 2 and 3 in their
// order, tell the user 2, and still show three spectra.
bool TFormWaterfall::Prepare() {
    std::optional<WaterfallFetch> fetch = Fetch(quantity_);
    if (!fetch) {
        return false;
    }
    if (fetch->failed > 0) {
        std::vector<WaterfallEntry> kept;
        for (std::size_t i = 0; i < entries_.size() && i < fetch->built.size(); ++i) {
            if (fetch->built[i]) {
                kept.push_back(entries_[i]);
            }
        }
        // entries_ refers to the caller's vector, so the dropped entries leave the caller's list
        // as well.
        entries_ = std::move(kept);
        ui_.MessageDialog(UiText(text::kWaterfallFailedCount) + std::to_string(fetch->failed),
                          common::DialogType::Warning, common::kButtonOk);
    }
    if (fetch->spectra.empty()) {
        return false;
    }
    Show(std::move(*fetch), quantity_);
    return true;
}

void TFormWaterfall::SetQuantity(std::uint32_t quantity) {
    std::optional<WaterfallFetch> fetch = Fetch(quantity);
    if (!fetch) {
        return;
    }
    // A switch shows every entry in the new quantity or none: dropping entries here would lose the user's
    // list for the sake of a view.
    if (fetch->failed > 0 || fetch->spectra.empty()) {
        // The count shown is 0 when every conversion succeeded but gave no spectra. The function
        // returns before Show, so the model and quantity_ are never half switched.
        ui_.MessageDialog(UiText(text::kWaterfallFailedCount) + std::to_string(fetch->failed) + "\n" +
                              UiText(text::kWaterfallQuantityKept),
                          common::DialogType::Warning, common::kButtonOk);
        return;
    }
    Show(std::move(*fetch), quantity);
}

void TFormWaterfall::SetShowHarmonics(bool on) {
    harmonics_ = on;
    update();
}

QImage TFormWaterfall::Picture() const {
    // The image has the window's width and the height below the panel, with at least one row, so a
    // window squeezed to the panel's height still yields a valid image.
    QImage image(width(), std::max(1, height() - PanelHeight()), QImage::Format_RGB32);
    WaterfallLook look;
    look.showHarmonics = harmonics_;
    look.xUnit = UiText(text::kWaterfallHertz);
    look.yUnit = common::QuantityUnit(quantity_, View());
    PaintWaterfall(image, model_, look);
    return image;
}

void TFormWaterfall::CopyPicture() const {
    QGuiApplication::clipboard()->setImage(Picture());
}

// With no ini path nothing is saved. Otherwise the file is rewritten only when storing actually
// changed its content.
void TFormWaterfall::StoreProjection() const {
    if (mainIni_.empty()) {
        return;
    }
    try {
        common::IniFile ini(mainIni_);
        model_.Projection().Store(ini);
        if (ini.Modified()) {
            ini.UpdateFile();
        }
    } catch (const std::exception&) {
        // Only the projection is lost.
    }
}

void TFormWaterfall::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The image is drawn just below the panel; the panel paints the strip above it as a child
    // widget.
    painter.drawImage(0, PanelHeight(), Picture());
}

// Returning true tells Qt the Tab was handled, so focus never moves to a button.
bool TFormWaterfall::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab step through the spectra, not through the buttons.
    model_.NextSpectrum(next ? 1 : -1);
    update();
    return true;
}

void TFormWaterfall::keyPressEvent(QKeyEvent* event) {
    // Plus and minus zoom X only from the numeric keypad. The same keys on the main keyboard fall
    // through to QDialog.
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    switch (event->key()) {
        case Qt::Key_Tab:
            model_.NextSpectrum(1);
            break;
        case Qt::Key_Backtab:
            model_.NextSpectrum(-1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // Escape accepts rather than rejects, so it goes back to the selection just like Back. The
        // case returns before update because the dialog is closing.
        case Qt::Key_Escape:
            accept();
            return;
        case Qt::Key_PageUp:
            model_.MoveCursor(-20);
            break;
        case Qt::Key_PageDown:
            model_.MoveCursor(20);
            break;
        case Qt::Key_Home:
            model_.CursorHome();
            break;
        case Qt::Key_End:
            model_.CursorEnd();
            break;
        case Qt::Key_Left:
            model_.MoveCursor(-1);
            break;
        case Qt::Key_Right:
            model_.MoveCursor(1);
            break;
        case Qt::Key_Up:
            model_.ZoomYIn();
            break;
        case Qt::Key_Down:
            model_.ZoomYOut();
            break;
        case Qt::Key_Plus:
            if (!keypad) {
                return QDialog::keyPressEvent(event);
            }
            model_.ZoomXIn();
            break;
        case Qt::Key_Minus:
            if (!keypad) {
                return QDialog::keyPressEvent(event);
            }
            model_.ZoomXOut();
            break;
        // Unhandled keys go to QDialog and return early, so they cause no repaint.
        default:
            QDialog::keyPressEvent(event);
            return;
    }
    update();
}

void TFormWaterfall::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The click's x in window coordinates is passed on, and the model measures it from the
        // current spectrum's frame. The click's y is ignored, so a click at any height picks a
        // frequency on the current spectrum.
        model_.CursorToPixel(static_cast<int>(event->position().x()));
        update();
    }
}

void TFormWaterfall::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(Text(text::kCopyGraph));
    // exec blocks until the menu closes. A dismissed menu returns null, so only choosing the copy
    // action copies.
    if (menu.exec(event->globalPos()) == copy) {
        CopyPicture();
    }
}

}  // namespace velmar::ui
