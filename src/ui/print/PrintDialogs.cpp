/*
 * Builds the Qt dialogs of graph printing and reads and writes the settings they use in the main
 * INI file. The preparation dialog ends with one PrepareResult per button. The print-options
 * dialog turns six check boxes into the low six bits of PrintParam, and the caption editor returns
 * one line capped at kMaxCaption. The position form fits a white paper with the paper's
 * proportions into a grey preview panel and lays a draggable GraphsBox over it. Placement() hands
 * the box to the printing code as scale and offset relative to the starting box, and Finish()
 * keeps the form open while the box reaches past the page.
 */
#include "ui/print/PrintDialogs.hpp"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/TextIds.hpp"
#include "common/StringTable.hpp"
#include "common/UiPort.hpp"
#include "common/io/IniFile.hpp"
#include "import/TextIds.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui::print {

namespace {

// QString::fromStdString reads the std::string as UTF-8; this and Q feed program texts to Qt
// widgets.
QString T(int id) {
    return QString::fromStdString(UiText(id));
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Both buttons take their labels from the program's texts and are wired to accept and reject, so
// exec() returns QDialog::Accepted only for OK.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(T(text::kOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(T(text::kCancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Side in pixels of the square at the box's lower right corner that starts a resize instead of a
// move; painting and hit-testing both use it.
constexpr int kGrip = 10;

}  // namespace

TPreparePrintDlg::TPreparePrintDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PreparePrintDlg"));
    setWindowTitle(T(text::kPrintPrepareCaption));
    auto* grid = new QGridLayout(this);
    struct Row {
        int label;
        int button;
        int result;
        const char* name;
    };
    // Each row pairs a label with a button whose click ends the dialog with that row's
    // PrepareResult; `name` becomes the button's object name.
    const Row rows[] = {{text::kPrintOnlyTop, text::kPrintOne, kPrintOne, "ButtonPrintOne"},
                        {text::kPrintAllOnScreen, text::kPrintAll, kPrintAll, "ButtonPrintAll"},
                        {text::kPrintSetupLabel, text::kPrinterSetup, kPrinterSetup, "ButtonPrinterSetup"},
                        {text::kPrintWhatLabel, text::kPrintWhat, kPrintOptions, "ButtonPrintWhat"}};
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(T(row.label), this), r, 0);
        auto* button = new QPushButton(T(row.button), this);
        button->setObjectName(QString::fromLatin1(row.name));
        // Copied into a local so the lambda captures the value rather than the loop's row.
        const int result = row.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        grid->addWidget(button, r, 1);
        ++r;
    }
    auto* cancel = new QPushButton(T(text::kCancel), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Closing the window goes through QDialog::reject, which also ends with 0, so callers see a
    // single cancel value.
    connect(cancel, &QPushButton::clicked, this, [this] { done(kPrepareCancel); });
    grid->addWidget(cancel, r, 1);
}

int ReadPrintParam(const common::IniFile& mainIni) {
    // The stored integer is narrowed to int; a missing key gives print_bits::kDefault.
    return static_cast<int>(mainIni.ReadInteger("View", "PrintParam", print_bits::kDefault));
}

TDlgPrintMark::TDlgPrintMark(int printParam, QWidget* parent) : QDialog(parent), original_(printParam) {
    setObjectName(QStringLiteral("DlgPrintMark"));
    setWindowTitle(T(text::kPrintMarkCaption));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(T(text::kPrintMarkGroup), this);
    auto* inner = new QVBoxLayout(group);
    // Box i stands for bit 1 << i, in the order of print_bits: grid, cursors, names, curve,
    // technological parameters, long note.
    const int ids[6] = {text::kPrintMarkGrid,
                        text::kPrintMarkCursor,
                        text::kPrintMarkNames,
                        text::kPrintMarkCurve,
                        import::text::kTechnologicalParameters,
                        archive::text::kLongNote};
    for (int i = 0; i < 6; ++i) {
        boxes_[i] = new QCheckBox(T(ids[i]), group);
        // Object names run from CheckBox1 to CheckBox6, one above the box's index.
        boxes_[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        boxes_[i]->setChecked((printParam & (1 << i)) != 0);
        inner->addWidget(boxes_[i]);
    }
    layout->addWidget(group);
    layout->addWidget(OkCancel(this));
}

int TDlgPrintMark::PrintParam() const {
    // Bits above the sixth come unchanged from the constructor's value; e.g. an original of 0x47
    // with only the first and third boxes checked gives 0x40 | 0x05 = 0x45.
    int value = original_ & ~0x3F;
    for (int i = 0; i < 6; ++i) {
        if (boxes_[i]->isChecked()) {
            value |= 1 << i;
        }
    }
    return value;
}

TDlgMemoNote::TDlgMemoNote(const std::string& text, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgMemoNote"));
    setWindowTitle(T(text::kMemoNoteCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(T(text::kMemoNoteText), this));
    edit_ = new QLineEdit(Q(text), this);
    // The edit stops typing at kMaxCaption; Text() cuts again so that text set by code obeys the
    // same limit.
    edit_->setMaxLength(static_cast<int>(kMaxCaption));
    edit_->setMinimumWidth(420);
    layout->addWidget(edit_);
    layout->addWidget(OkCancel(this));
}

std::string TDlgMemoNote::Text() const {
    // The cut counts QString (UTF-16) units, not bytes of the UTF-8 result.
    return edit_->text().left(static_cast<int>(kMaxCaption)).toStdString();
}

GraphsBox::GraphsBox(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("GraphsBox"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // With mouse tracking on, mouseMoveEvent runs with no button held, so the cursor can change
    // shape as it crosses the grip.
    setCursor(Qt::SizeAllCursor);
    setMouseTracking(true);
}

void GraphsBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(rect(), QColor(230, 236, 250));
    // A title band one font line plus 4 pixels high runs across the top, filled before its text is
    // drawn.
    p.fillRect(QRect(0, 0, width(), fontMetrics().height() + 4), QColor(0, 0, 128));
    p.setPen(Qt::white);
    p.drawText(QRect(4, 2, width() - 8, fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter,
               T(text::kPrintGraphsBox));
    p.setPen(QColor(0, 0, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Painted with the same kGrip square that mousePressEvent tests.
    p.fillRect(QRect(width() - kGrip, height() - kGrip, kGrip, kGrip), QColor(0, 0, 128));
    QFrame::paintEvent(event);
}

void GraphsBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    // A press inside the kGrip square at the lower right starts a resize; a press anywhere else
    // starts a move.
    drag_ = (pos.x() >= width() - kGrip && pos.y() >= height() - kGrip) ? Drag::Size : Drag::Move;
    // The global press point and the geometry at the press are kept, so each move is measured from
    // the start instead of added up event by event, and it does not drift while the widget moves
    // under the cursor.
    grab_ = event->globalPosition().toPoint();
    start_ = geometry();
}

void GraphsBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // With no drag under way, only the cursor shape follows the pointer.
    if (drag_ == Drag::None) {
        setCursor(pos.x() >= width() - kGrip && pos.y() >= height() - kGrip ? Qt::SizeFDiagCursor
                                                                            : Qt::SizeAllCursor);
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - grab_;
    if (drag_ == Drag::Move) {
        move(start_.topLeft() + delta);
    } else {
        // Whatever the drag, the box stays at least 40 by 30 pixels.
        resize(std::max(40, start_.width() + delta.x()), std::max(30, start_.height() + delta.y()));
    }
}

void GraphsBox::mouseReleaseEvent(QMouseEvent*) {
    // Any button release ends the drag.
    drag_ = Drag::None;
}

CaptionSetting ReadCaption(const common::IniFile& mainIni) {
    CaptionSetting c;
    c.enabled = mainIni.ReadBool("Note", "Enabled", false);
    c.text = mainIni.ReadString("Note", "Text", "");
    // A stored text longer than kMaxCaption QString units is cut when read, so neither the editor
    // nor the page sees more.
    const QString t = Q(c.text).left(static_cast<int>(kMaxCaption));
    c.text = t.toStdString();
    return c;
}

void WriteCaption(common::IniFile& mainIni, const CaptionSetting& caption) {
    mainIni.WriteBool("Note", "Enabled", caption.enabled);
    mainIni.WriteString("Note", "Text", caption.text);
    // Failures of UpdateFile reach the caller.
    mainIni.UpdateFile();
}

// Client sizes below 1 are raised to 1 so the proportions computed from them never divide by zero;
// paper and box get their places later, in LayOut.
TPrintPosSetupForm::TPrintPosSetupForm(common::UiPort& ui, int clientWidth, int clientHeight,
                                       double paperWidthMm, double paperHeightMm, CaptionSetting caption,
                                       QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      clientWidth_(std::max(clientWidth, 1)),
      clientHeight_(std::max(clientHeight, 1)),
      paperWidth_(paperWidthMm),
      paperHeight_(paperHeightMm),
      caption_(std::move(caption)) {
    setObjectName(QStringLiteral("PrintPosSetupForm"));
    setWindowTitle(T(text::kPrintPositionCaption));
    auto* layout = new QHBoxLayout(this);
    preview_ = new QWidget(this);
    preview_->setObjectName(QStringLiteral("PreviewPanel"));
    preview_->setAutoFillBackground(true);
    QPalette pal = preview_->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    preview_->setPalette(pal);
    preview_->setMinimumSize(300, 400);
    // The paper and the box are both children of the preview panel, so page_ and the box's
    // geometry share its coordinates.
    paper_ = new QWidget(preview_);
    paper_->setObjectName(QStringLiteral("Paper"));
    paper_->setAutoFillBackground(true);
    QPalette white = paper_->palette();
    white.setColor(QPalette::Window, Qt::white);
    paper_->setPalette(white);
    box_ = new GraphsBox(preview_);
    layout->addWidget(preview_, 1);

    auto* column = new QVBoxLayout;
    // Each button made here goes into the right-hand column in call order and is wired to its
    // slot.
    auto addButton = [&](int id, const char* name, auto slot) {
        auto* b = new QPushButton(T(id), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        column->addWidget(b);
        return b;
    };
    // Print and preview go through Finish, which refuses while the box reaches past the page;
    // cancel ends with kFinish at once.
    addButton(text::kPrintDo, "ButtonPrint", [this] { Finish(kPrint); });
    addButton(text::kPrintPreview, "ButtonPreview", [this] { Finish(kPreview); });
    captionButton_ = addButton(text::kPrintCaptionOn, "ButtonCaption", [this] { ToggleCaption(); });
    QPushButton* align = addButton(text::kPrintAlign, "ButtonAlign", [this] { Align(); });
    align->setToolTip(T(text::kPrintAlignHint));
    addButton(text::kCancel, "ButtonFinish", [this] { done(kFinish); });
    column->addStretch(1);
    layout->addLayout(column);
    // The caption button's label starts from the caption's initial state.
    LabelCaptionButton();
    // Nothing is placed on the paper here; resizeEvent calls LayOut once the dialog has its size.
    resize(640, 620);
}

void TPrintPosSetupForm::LabelCaptionButton() {
    // The button offers the opposite of the current state.
    captionButton_->setText(T(caption_.enabled ? text::kPrintNoCaption : text::kPrintCaptionOn));
}

void TPrintPosSetupForm::ToggleCaption() {
    // Turning off keeps the text. Turning on opens the editor with the text and replaces it only
    // when the editor is accepted, but the caption turns on either way.
    if (caption_.enabled) {
        caption_.enabled = false;
    } else {
        TDlgMemoNote note(caption_.text, this);
        if (note.exec() == QDialog::Accepted) {
            caption_.text = note.Text();
        }
        caption_.enabled = true;
    }
    LabelCaptionButton();
}

void TPrintPosSetupForm::LayOut() {
    const QSize panel = preview_->size();
    const double availW = panel.width() - 20;
    const double availH = panel.height() - 20;
    double w = availW;
    // The paper fills the panel less 10 pixels on each side, keeping the paper's proportions; e.g.
    // with a 400 x 500 panel and 210 x 297 mm paper, h = 380 * 297 / 210 ≈ 537 exceeds 480, so h =
    // 480 and w ≈ 339.
    double h = w * paperHeight_ / paperWidth_;
    if (h > availH) {
        h = availH;
        w = h * paperWidth_ / paperHeight_;
    }
    const BoxRect old = page_;
    // The old page and box are read before page_ changes, for the rescaling below.
    const BoxRect oldBox = Box();
    page_ = {10, 10, static_cast<int>(w), static_cast<int>(h)};
    paper_->setGeometry(page_.left, page_.top, page_.width, page_.height);
    // The starting box is recomputed for each size, so Placement always compares against the box
    // the current page starts with.
    start_ = StartingBox(page_, clientWidth_, clientHeight_);
    // The first layout, or one after a page of no size, puts the box at the starting box.
    if (!laidOut_ || old.width <= 0 || old.height <= 0) {
        SetBox(start_);
        laidOut_ = true;
    } else {
        // The box keeps its place on the paper when the preview changes size.
        const double fx = static_cast<double>(page_.width) / old.width;
        // fx and fy are the new page size over the old one; the box's offset from the page and its
        // size are scaled by them and rounded.
        const double fy = static_cast<double>(page_.height) / old.height;
        SetBox({page_.left + static_cast<int>(std::lround((oldBox.left - old.left) * fx)),
                page_.top + static_cast<int>(std::lround((oldBox.top - old.top) * fy)),
                static_cast<int>(std::lround(oldBox.width * fx)),
                static_cast<int>(std::lround(oldBox.height * fy))});
    }
    // Keeps the box stacked above the paper.
    box_->raise();
}

void TPrintPosSetupForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Each resize of the dialog refits the paper and the box to the preview panel.
    LayOut();
}

void TPrintPosSetupForm::Align() {
    // Drops any move or resize and puts the box back at the starting box of the current page.
    SetBox(StartingBox(page_, clientWidth_, clientHeight_));
}

BoxRect TPrintPosSetupForm::Box() const {
    const QRect g = box_->geometry();
    // The geometry is in the preview panel's coordinates, like page_.
    return {g.left(), g.top(), g.width(), g.height()};
}

void TPrintPosSetupForm::SetBox(const BoxRect& box) {
    box_->setGeometry(box.left, box.top, box.width, box.height);
}

AreaPlacement TPrintPosSetupForm::Placement() const {
    return PlacementOfBox(page_, Box(), start_);
}

std::string TPrintPosSetupForm::CaptionText() const {
    // A caption that is off gives empty text even when text is stored.
    return caption_.enabled ? caption_.text : std::string();
}

void TPrintPosSetupForm::Finish(Result result) {
    // When the box reaches outside the page, an error is shown and the form stays open so the box
    // can be moved back.
    if (!BoxInsidePage(page_, Box())) {
        ui_.MessageDialog(UiText(text::kPrintOutsidePage), common::DialogType::Error, common::kButtonOk);
        return;
    }
    done(result);
}

}  // namespace velmar::ui::print
