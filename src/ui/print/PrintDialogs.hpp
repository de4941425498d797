#pragma once
// The dialogs of graph printing: the preparation dialog (what to print, printer set-up, options), the print
// options (PrintParam), the caption editor and the position form that places the graph area on the page.

#include <string>

#include <QDialog>
#include <QFrame>

#include "ui/print/PrintLayout.hpp"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velmar::common {
class IniFile;
class UiPort;
}  // namespace velmar::common

namespace velmar::ui::print {

// The preparation dialog's results.
enum PrepareResult : int {
    kPrepareCancel = 0,
    kPrintOne = 1,
    kPrintAll = 3,
    kPrinterSetup = 4,
    kPrintOptions = 5
};

class TPreparePrintDlg final : public QDialog {
    Q_OBJECT

  public:
    explicit TPreparePrintDlg(QWidget* parent = nullptr);
};

// MAIN.INI [View] PrintParam (default: everything).
int ReadPrintParam(const common::IniFile& mainIni);

class TDlgPrintMark final : public QDialog {
    Q_OBJECT

  public:
    TDlgPrintMark(int printParam, QWidget* parent = nullptr);
    // The six bits as the boxes stand; the bits above them are kept from what the dialog was given.
    int PrintParam() const;
    QCheckBox* Box(int index) const { return boxes_[index]; }

  private:
    int original_ = 0;
    QCheckBox* boxes_[6] = {};
};

// One line of at most 150 characters.
class TDlgMemoNote final : public QDialog {
    Q_OBJECT

  public:
    TDlgMemoNote(const std::string& text, QWidget* parent = nullptr);
    std::string Text() const;
    QLineEdit* Edit() const { return edit_; }

  private:
    QLineEdit* edit_ = nullptr;
};

// The box standing for the graph area: moved by dragging its inside, sized by dragging its lower right
// corner; it cannot be closed.
class GraphsBox final : public QFrame {
    Q_OBJECT

  public:
    explicit GraphsBox(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    enum class Drag { None, Move, Size };
    Drag drag_ = Drag::None;
    QPoint grab_;
    QRect start_;
};

// The caption under the graphs, as MAIN.INI [Note] keeps it.
struct CaptionSetting {
    bool enabled = false;
    std::string text;
};
CaptionSetting ReadCaption(const common::IniFile& mainIni);
void WriteCaption(common::IniFile& mainIni, const CaptionSetting& caption);

class TPrintPosSetupForm final : public QDialog {
    Q_OBJECT

  public:
    // Results: 1 print, 3 preview, 0 finish.
    enum Result : int { kFinish = 0, kPrint = 1, kPreview = 3 };

    TPrintPosSetupForm(common::UiPort& ui, int clientWidth, int clientHeight, double paperWidthMm,
                       double paperHeightMm, CaptionSetting caption, QWidget* parent = nullptr);

    AreaPlacement Placement() const;
    // The caption text when the caption is on, else empty.
    std::string CaptionText() const;
    const CaptionSetting& Caption() const { return caption_; }

    // "Ровнять": the box back to the page's width.
    void Align();
    BoxRect PageBox() const { return page_; }
    BoxRect Box() const;
    void SetBox(const BoxRect& box);
    QWidget* Preview() const { return preview_; }
    QPushButton* CaptionButton() const { return captionButton_; }
    // Print or preview, refused while the box reaches outside the page.
    void Finish(Result result);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LayOut();
    void ToggleCaption();
    void LabelCaptionButton();

    common::UiPort& ui_;
    int clientWidth_;
    int clientHeight_;
    double paperWidth_;
    double paperHeight_;
    CaptionSetting caption_;
    QWidget* preview_ = nullptr;
    QWidget* paper_ = nullptr;
    GraphsBox* box_ = nullptr;
    QPushButton* captionButton_ = nullptr;
    BoxRect page_;
    BoxRect start_;
    bool laidOut_ = false;
};

}  // namespace velmar::ui::print
