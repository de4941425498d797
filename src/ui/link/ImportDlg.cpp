/*
 * Runs the window that finds an instrument over the configured port, reads its list of stored
 * objects into a tree and reads chosen objects into temporary files. Transfers go through an
 * ImportLinkSession on one worker thread at a time, started by RunWorker. Each run has a work part
 * on the worker and a finished part queued back to the window thread; the two parts share results
 * through shared_ptr. Finished objects are also queued to the window thread, and the model,
 * widgets and archive are touched only there. The session's Stop flag together with busy_, asking_
 * and closing_ decides the button states, when results are reported and how closing waits for the
 * worker.
 */
#include "ui/link/ImportDlg.hpp"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/UiPort.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"
#include "link/LinkParams.hpp"
#include "link/LinkVocabulary.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/kit/text/TextIds.hpp"
#include "ui/link/SelectNodeDlg.hpp"

namespace velmar::ui {

namespace {

// kNodeRole stores the model node index in each tree item, so an item maps back to model_.Node.
// kImageRole keeps the node's image number.
constexpr int kNodeRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

// Captions of the link are written with "\n\r" between their lines.
QString ButtonText(const std::string& t) {
    // For example, "A\n\rB" becomes "A\nB". Any stray '\r' left after that is removed.
    QString s = QStr(t);
    s.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    s.remove(QChar('\r'));
    return s;
}

std::string Elapsed(std::chrono::steady_clock::duration d) {
    // Formats the time as hh:mm:ss.mmm from milliseconds; for example, 3723004 ms gives
    // "01:02:03.004". Hours are not wrapped, so longer runs simply print more hour digits.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return buf;
}

bool DeviceShowsSerial(std::uint32_t t) {
    // ShowDevice adds the serial line only for these device type codes, and only when the serial
    // is non-zero.
    for (const std::uint32_t d : {10u, 11u, 12u,  71u,  120u, 30u,  110u, 111u, 60u,  61u, 100u,
                                  50u, 51u, 160u, 170u, 180u, 190u, 200u, 240u, 210u, 220u}) {
        if (d == t) {
            return true;
        }
    }
    return false;
}

bool DeviceShowsEeprom(std::uint32_t t) {
    // Device type codes for which ShowDevice also lists the EEPROM size.
    return t == 10 || t == 60 || t == 61 || t == 100 || t == 50 || t == 51;
}

}  // namespace

T_ImportDlg::T_ImportDlg(ImportDlgSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), texts_(link::LinkTexts::Load(setup_.iniFile.parent_path())) {
    setObjectName(QStringLiteral("T_ImportDlg"));
    // log_ is opened only when a log directory is given.
    if (!setup_.logDir.empty()) {
        log_ = link::LinkLog::OpenIn(setup_.logDir);
    }
    log_.Write("LinkParams.Import:=nil 1");
    link::LinkParams params = link::ReadLinkIni(setup_.iniFile, setup_.baseDir);
    // The ini's work directory goes through SafeWorkDir against baseDir and is written back into
    // params, so the session and TempFilePath use the same directory as workDir_.
    workDir_ = SafeWorkDir(params.workDir, setup_.baseDir);
    params.workDir = workDir_;
    link::StreamFactory streams = setup_.streams ? setup_.streams : link::SystemStreams();
    // A clock given in the setup is used if there is one, otherwise the window's own steady_;
    // stream creation falls back to SystemStreams in the same way.
    session_ = std::make_unique<ImportLinkSession>(
        params, setup_.clock != nullptr ? *setup_.clock : static_cast<link::LinkClock&>(steady_), streams,
        log_, texts_);
    session_->SetHandler(setup_.handlerDevices, setup_.handler);
    ImportProgress progress;
    // From the worker: the window's labels change on its own thread.
    progress.title = [this](const std::string& t) {
        // t is captured by value, so the queued call owns its copy of the text after the worker's
        // callback returns.
        QMetaObject::invokeMethod(
            this, [this, t] { SetTitle(QStr(t)); }, Qt::QueuedConnection);
    };
    progress.step = [this](const std::string& t, int position, int maximum) {
        QMetaObject::invokeMethod(
            this, [this, t, position, maximum] { SetProgress(QStr(t), position, maximum); },
            Qt::QueuedConnection);
    };
    session_->SetProgress(progress);

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu(L("MenuFile"));
    QAction* exit = file->addAction(L("ItemExit"));
    exit->setObjectName(QStringLiteral("ItemExit"));
    // Exit goes through done(Rejected), so it asks for confirmation like any other close.
    connect(exit, &QAction::triggered, this, [this] { done(QDialog::Rejected); });
    QMenu* setupMenu = menuBar->addMenu(L("MenuSetup"));
    QAction* settings = setupMenu->addAction(L("ItemInterfaceSetup"));
    settings->setObjectName(QStringLiteral("ItemInterfaceSetup"));
    connect(settings, &QAction::triggered, this, &T_ImportDlg::ItemInterfaceSetupClick);
    layout->setMenuBar(menuBar);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* deviceBox = new QGroupBox(Text(text::kImportDeviceBox), this);
    deviceBox->setObjectName(QStringLiteral("BoxPriborParameters"));
    auto* deviceLayout = new QHBoxLayout(deviceBox);
    memo_ = new QPlainTextEdit(deviceBox);
    memo_->setObjectName(QStringLiteral("Memo"));
    memoParam_ = new QPlainTextEdit(deviceBox);
    memoParam_->setObjectName(QStringLiteral("MemoParam"));
    for (QPlainTextEdit* m : {memo_, memoParam_}) {
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setFixedHeight(110);
        deviceLayout->addWidget(m);
    }
    left->addWidget(deviceBox);
    auto* listBox = new QGroupBox(Text(text::kImportTreeCaption), this);
    listBox->setObjectName(QStringLiteral("BoxListZamer"));
    auto* listLayout = new QVBoxLayout(listBox);
    tree_ = new QTreeWidget(listBox);
    tree_->setObjectName(QStringLiteral("TreeView"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumSize(520, 280);
    listLayout->addWidget(tree_);
    left->addWidget(listBox, 1);
    body->addLayout(left, 1);

    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* name, const char* key) {
        // Each right-hand button takes its caption from the MainForm section under the given key;
        // line breaks are normalised by ButtonText.
        auto* b = new QPushButton(ButtonText(texts_.Get("MainForm", key)), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(48);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnTest_ = button("BtnTest", "BtnTest");
    btnLoad_ = button("BtnLoad", "BtnLoad");
    btnStop_ = button("BtnStop", "BtnStop");
    btnSave_ = button("BtnSave", "BtnSave");
    buttons->addStretch(1);
    btnExit_ = button("BtnExit", "BtnExit");
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    auto* panel = new QGridLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("pnlStatus"));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lblTitle"));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblLabelCaption"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("pbBar"));
    bar_->setTextVisible(false);
    // A range of 0..1 at value 0 shows an empty bar until SetProgress sets a real range.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    panel->addWidget(title_, 0, 0);
    panel->addWidget(label_, 0, 1);
    panel->addWidget(bar_, 1, 0, 1, 2);
    panel->addWidget(status_, 2, 0, 1, 2);
    layout->addLayout(panel);

    connect(btnTest_, &QPushButton::clicked, this, &T_ImportDlg::BtnTestClick);
    connect(btnLoad_, &QPushButton::clicked, this, &T_ImportDlg::BtnLoadClick);
    connect(btnStop_, &QPushButton::clicked, this, &T_ImportDlg::BtnStopClick);
    connect(btnSave_, &QPushButton::clicked, this, &T_ImportDlg::BtnSaveClick);
    connect(btnExit_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                // Routes cannot be chosen: the selection stays where it was.
                if (current != nullptr &&
                    !ImportSelectable(model_.Node(current->data(0, kNodeRole).toInt()).entry.TypeCode())) {
                    QSignalBlocker block(tree_);
                    tree_->setCurrentItem(previous);
                }
                UpdateButtons();
            });

    // Save stays hidden until UpdateButtons finds something read. SetBusy(false) sets the initial
    // button states through UpdateButtons.
    btnSave_->hide();
    SetBusy(false);
    UpdateCaption();
    resize(820, 560);
}

T_ImportDlg::~T_ImportDlg() {
    // Setting Stop and joining makes sure the worker thread, which captures this, has finished
    // before the members are destroyed.
    session_->Stop() = true;
    JoinWorker();
}

QString T_ImportDlg::L(const char* key) const {
    return ButtonText(texts_.Get("MainForm", key));
}

QTreeWidgetItem* T_ImportDlg::Item(int index) const {
    // Any index outside items_, including -1, gives nullptr.
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

void T_ImportDlg::UpdateCaption() {
    const link::LinkParams& p = session_->Params();
    QString caption;
    switch (p.portKind) {
        case link::PortKind::kCom: {
            // A baud code that maps to 0 is shown as "AUTO". For example, port 3 at 9600 passes
            // "COM3" and "9600" into the MainCaptionCom format.
            const int baud = link::BaudOfCode(p.baudCode);
            caption = QStr(FormatLinkText(texts_.Get("MainForm", "MainCaptionCom"),
                                          "COM" + std::to_string(p.comPort),
                                          baud == 0 ? std::string("AUTO") : std::to_string(baud)));
            break;
        }
        case link::PortKind::kLpt:
            caption = QStr(
                FormatLinkText(texts_.Get("MainForm", "MainCaptionLpt"), "LPT" + std::to_string(p.lptPort)));
            break;
        case link::PortKind::kUsb:
            caption = L("MainCaptionUSB");
            break;
        case link::PortKind::kEthernet:
            caption = L("MainCaption") + QStringLiteral(" (") + QStr(p.ip) + QStringLiteral(")");
            break;
    }
    setWindowTitle(caption);
}

void T_ImportDlg::SetTitle(const QString& title) {
    title_->setText(title);
}

void T_ImportDlg::SetProgress(const QString& text, int position, int maximum) {
    label_->setText(text);
    // A maximum of 0 or less is replaced by 1 so the range stays valid, and the position is
    // clamped into it. For example, (5, 0) shows a range of 0..1 at value 1.
    bar_->setRange(0, std::max(maximum, 1));
    bar_->setValue(std::clamp(position, 0, std::max(maximum, 1)));
}

void T_ImportDlg::SetBusy(bool busy) {
    busy_ = busy;
    btnTest_->setEnabled(!busy);
    btnExit_->setEnabled(!busy);
    btnStop_->setEnabled(busy);
    // While busy, Load and Save are off. Leaving the busy state hands their state back to
    // UpdateButtons.
    if (busy) {
        btnLoad_->setEnabled(false);
        btnSave_->setEnabled(false);
    } else {
        UpdateButtons();
    }
}

int T_ImportDlg::SelectedNode() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    return item != nullptr ? item->data(0, kNodeRole).toInt() : -1;
}

void T_ImportDlg::UpdateButtons() {
    // While busy, SetBusy owns the button states, so a selection change during a transfer cannot
    // re-enable Load or Save.
    if (busy_) {
        return;
    }
    const bool anyRead = model_.Size() > 0 && model_.AnyRead();
    // Save is shown once anything has been read and is not hidden again here; only BtnTestClick
    // hides it.
    if (anyRead) {
        btnSave_->show();
    }
    btnSave_->setEnabled(anyRead);
    const int selected = SelectedNode();
    btnLoad_->setEnabled(selected >= 0 && ImportLoadEnabled(model_.Node(selected).entry.TypeCode()));
}

void T_ImportDlg::RunWorker(std::function<void()> work, std::function<void()> finished) {
    // worker_ holds one thread, so any previous one is joined before a new one starts.
    JoinWorker();
    SetBusy(true);
    started_ = std::chrono::steady_clock::now();
    // The worker runs work and then queues the finished part to the window thread. That part joins
    // the thread first, which waits only for the worker to return after queuing.
    worker_ = std::thread([this, work = std::move(work), finished = std::move(finished)]() mutable {
        work();
        // Whether the transfer ended on a stop (the user's, or the window's as it closes) or by itself.
        const bool stopped = session_->Stop().load();
        QMetaObject::invokeMethod(
            this,
            [this, stopped, finished = std::move(finished)]() mutable {
                JoinWorker();
                SetBusy(false);
                if (asking_) {
                    // Not over the open question: told once it is answered, whatever the answer.
                    pendingReport_ = std::move(finished);
                } else if (!closing_ || !stopped) {
                    // A failure of its own is told even when the window is closing.
                    finished();
                }
                UpdateButtons();
            },
            Qt::QueuedConnection);
    });
}

void T_ImportDlg::JoinWorker() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void T_ImportDlg::ShowDevice() {
    const link::Identification& id = session_->Ident();
    QStringList labels;
    QStringList values;
    // Labels and values go into two side-by-side memos, one entry per line, so line i of each memo
    // belongs together.
    const auto line = [&](const char* key, const QString& value) {
        labels << L(key);
        values << value;
    };
    line("PriborName", QStr(link::DeviceName(texts_, id.deviceType)));
    if (DeviceShowsSerial(id.deviceType) && id.serial != 0) {
        line("PriborSerial", QString::number(id.serial));
    }
    line("PriborProgVersion", QStr(link::VersionText(id.programVersion)));
    line("PriborLinkVersion", QStr(link::VersionText(id.protocolVersion)));
    const auto kilobytes = [](std::uint32_t bytes) {
        // For example, 65536 bytes gives "64.0" in the kKilobytes format.
        return QStr(import::ImportFormat(import::text::kKilobytes,
                                         {QString::asprintf("%.1f", bytes / 1024.0).toStdString()}));
    };
    line("PriborFlash", kilobytes(id.flash));
    if (DeviceShowsEeprom(id.deviceType)) {
        line("PriborEeprom", kilobytes(id.eeprom));
    }
    memo_->setPlainText(labels.join(QChar('\n')));
    memoParam_->setPlainText(values.join(QChar('\n')));
}

void T_ImportDlg::ShowSearchFailure(int result) {
    // A failed search clears the device memos, the tree and the model, so nothing from an earlier
    // device stays on screen.
    memo_->clear();
    memoParam_->clear();
    tree_->clear();
    items_.clear();
    model_ = ImportTree();
    const link::PortKind kind = session_->Params().portKind;
    if (kind == link::PortKind::kEthernet &&
        (result == link::code::kPortInit || result == link::code::kDeviceNotFound)) {
        const link::LinkParams& p = session_->Params();
        const std::string address = p.ip + ":" + std::to_string(p.ethernetPort);
        if (result == link::code::kPortInit) {
            setup_.ui->MessageDialog(import::ImportFormat(import::text::kEthernetOpenFailed, {address}),
                                     common::DialogType::Error, common::kButtonOk);
        } else {
            setup_.ui->MessageDialog(import::ImportFormat(import::text::kEthernetNotFound, {address}),
                                     common::DialogType::Information, common::kButtonOk);
        }
        return;
    }
    // Other port kinds pick their messages by key suffix. For example, a COM port with kPortInit
    // shows "ErrorOpenComPort" and a not-found shows "LinkErrorComPort"; any other result shows
    // its ResultText. A port kind that is neither COM nor LPT uses the USB keys.
    const char* port = kind == link::PortKind::kCom   ? "ComPort"
                       : kind == link::PortKind::kLpt ? "LptPort"
                                                      : "USBPort";
    if (result == link::code::kPortInit) {
        setup_.ui->MessageDialog(texts_.Get("MainForm", std::string("ErrorOpen") + port),
                                 common::DialogType::Error, common::kButtonOk);
    } else if (result == link::code::kDeviceNotFound) {
        setup_.ui->MessageDialog(texts_.Get("MainForm", std::string("LinkError") + port),
                                 common::DialogType::Information, common::kButtonOk);
    } else {
        setup_.ui->MessageDialog(link::ResultText(texts_, result), common::DialogType::Error,
                                 common::kButtonOk);
    }
}

void T_ImportDlg::FillTree() {
    tree_->clear();
    items_.clear();
    QStyle* style = QApplication::style();
    // Node 0 becomes the top-level item. Every other node is attached to items_[parent], so each
    // parent must come before its children in model order.
    for (int i = 0; i < model_.Size(); ++i) {
        const ImportNode& n = model_.Node(i);
        auto* item = i == 0 ? new QTreeWidgetItem(tree_)
                            : new QTreeWidgetItem(items_[static_cast<std::size_t>(n.parent)]);
        item->setText(0, QStr(n.caption));
        item->setData(0, kNodeRole, i);
        const int image = i == 0 ? kImportRootImage : ImportNodeImage(n.entry.TypeCode());
        item->setData(0, kImageRole, image);
        const QStyle::StandardPixmap icon = i == 0                                   ? QStyle::SP_ComputerIcon
                                            : link::IsFolderType(n.entry.TypeCode()) ? QStyle::SP_DirIcon
                                                                                     : QStyle::SP_FileIcon;
        item->setIcon(0, style->standardIcon(icon));
        items_.push_back(item);
    }
    tree_->expandAll();
    if (!items_.empty()) {
        // Selecting the first item emits currentItemChanged, so the selectability check and
        // UpdateButtons run for it.
        tree_->setCurrentItem(items_.front());
    }
}

void T_ImportDlg::BtnTestClick() {
    log_.Write("Btn Link ");
    // Stop is cleared before each run, because BtnStopClick and done leave it set.
    session_->Stop() = false;
    memo_->clear();
    memoParam_->clear();
    tree_->clear();
    items_.clear();
    model_ = ImportTree();
    status_->clear();
    btnSave_->hide();
    SetTitle({});
    SetProgress(QStr(texts_.Get("LoadDlg", "LoadDlgCaptionSearch")), 0, 0);
    // These results live in shared_ptr objects shared by both lambdas. The worker writes them, and
    // the finished part reads them after the worker has ended.
    auto search = std::make_shared<int>(0);
    auto list = std::make_shared<ImportLinkSession::ListResult>();
    auto listTime = std::make_shared<std::chrono::steady_clock::duration>();
    RunWorker(
        [this, search, list, listTime] {
            *search = session_->TestPribor();
            session_->Pause(500);
            const std::uint32_t v = session_->Ident().protocolVersion;
            // The list is read only when the search returned 1 and the protocol version lies in
            // 106..202. The finished part checks the same range to explain why nothing was read.
            if (*search == 1 && v >= 106 && v <= 202) {
                const auto t0 = std::chrono::steady_clock::now();
                *list = session_->ReadList();
                *listTime = std::chrono::steady_clock::now() - t0;
            }
        },
        [this, search, list, listTime] {
            SetTitle({});
            SetProgress({}, 0, 0);
            if (*search != 1) {
                ShowSearchFailure(*search);
                UpdateCaption();
                return;
            }
            ShowDevice();
            UpdateCaption();
            const std::uint32_t v = session_->Ident().protocolVersion;
            if (v < 106 || v > 202) {
                setup_.ui->MessageDialog(
                    FormatLinkText(texts_.Get("MainForm", v < 106 ? "ErrorVersionDown" : "ErrorVersionUp"),
                                   link::VersionText(v)),
                    common::DialogType::Information, common::kButtonOk);
                return;
            }
            // Only a list result of 1 goes on to build the tree. Each other result shows its own
            // message and leaves the tree empty.
            switch (list->result) {
                case 1:
                    break;
                case import_code::kListTypeUnknown:
                    setup_.ui->MessageDialog(texts_.Get("MainForm", "ErrorListTypeData"),
                                             common::DialogType::Error, common::kButtonOk);
                    return;
                case import_code::kNoListForDevice:
                    setup_.ui->MessageDialog(texts_.Get("MainForm", "ReadingZamerListNo"),
                                             common::DialogType::Information, common::kButtonOk);
                    return;
                default:
                    setup_.ui->MessageDialog(link::ResultText(texts_, list->result),
                                             common::DialogType::Error, common::kButtonOk);
                    return;
            }
            const std::int64_t device = session_->Ident().deviceType;
            // The model is reset with the device name as its root caption and then built; every
            // node from index 1 on is logged with its number.
            model_.Reset(link::DeviceName(texts_, device));
            model_.Build(list->entries, list->accepted, v, texts_, device);
            for (int i = 1; i < model_.Size(); ++i) {
                log_.Write("Add " + model_.Node(i).caption + " " +
                           std::to_string(model_.Node(i).entry.Number()));
            }
            FillTree();
            // The status line shows the list read time measured on the worker, which does not
            // include the search.
            status_->setText(Text(text::kListReadTime) + QStr(Elapsed(*listTime)));
        });
}

void T_ImportDlg::BtnLoadClick() {
    log_.Write("Btn ReadData ");
    const int selected = SelectedNode();
    if (selected < 0) {
        return;
    }
    session_->Stop() = false;
    // The limit is 1 unless a non-root readable data node is chosen. Then SelectReadCount is
    // offered the node's run length. A result of 0 reads nothing, and any other result except 1 is
    // shown as a link error. With 1, count as it stands after the call becomes the limit.
    int limit = 1;
    const int type = model_.Node(selected).entry.TypeCode();
    if (selected != 0 && link::IsReadableDataType(type)) {
        int count = model_.RunLength(selected);
        const int r = SelectReadCount(setup_.iniFile, texts_, count, this);
        if (r == 0) {
            return;
        }
        if (r != 1) {
            setup_.ui->MessageDialog(link::ResultText(texts_, r), common::DialogType::Error,
                                     common::kButtonOk);
            return;
        }
        limit = count;
    }
    ReadPlan plan = model_.Plan(selected, limit);
    // An empty plan means there is nothing to read for this node; it is reported as
    // ErrorNoLinkData.
    if (plan.nodes.empty()) {
        setup_.ui->MessageDialog(texts_.Get("MainForm", "ErrorNoLinkData"), common::DialogType::Error,
                                 common::kButtonOk);
        return;
    }
    // If some planned nodes were read already, the question shows both counts, for example 2 of 5.
    // Yes keeps the plan, No drops the read nodes through WithoutRead and returns silently if none
    // remain, and Cancel aborts.
    if (plan.alreadyRead > 0) {
        const std::string question = FormatCounts(texts_.Get("MainForm", "DataAlreadyRead"), plan.alreadyRead,
                                                  static_cast<int>(plan.nodes.size()));
        const int answer =
            setup_.ui->MessageDialog(question, common::DialogType::Warning,
                                     common::kButtonYes | common::kButtonNo | common::kButtonCancel);
        if (answer == common::kResultCancel) {
            return;
        }
        if (answer == common::kResultNo) {
            plan = ImportTree::WithoutRead(plan, model_);
            if (plan.nodes.empty()) {
                return;
            }
        }
    }
    std::vector<ObjectJob> jobs;
    const std::int64_t device = session_->Ident().deviceType;
    for (const int n : plan.nodes) {
        const link::ListEntry& e = model_.Node(n).entry;
        // Each job carries the node index, its list entry and a temporary file path named after
        // the data type.
        jobs.push_back(
            {n, e, model_.TempFilePath(n, workDir_, link::DataTypeName(texts_, e.TypeCode(), device))});
    }
    // The per-run summary state is reset here, filled by OnObjectDone and read by ReadSummary in
    // the finished part.
    notImported_.clear();
    leftOut_.clear();
    filesKept_ = false;
    SetTitle(QStr(texts_.Get("LoadDlg", "LoadDlgLabelWiat")));
    SetProgress(QStr(FormatCounts(texts_.Get("LoadDlg", "LoadDlgCaptionLoading"), 0, 0)), 0, 0);
    auto result = std::make_shared<int>(0);
    auto lastFile = std::make_shared<std::filesystem::path>();
    const ReadMode mode = plan.mode;
    RunWorker(
        [this, jobs = std::move(jobs), mode, result, lastFile] {
            *result = session_->ReadObjects(jobs, mode, [this, lastFile](ObjectDone d) {
                *lastFile = d.file;
                QMetaObject::invokeMethod(
                    this, [this, d = std::move(d)]() mutable { OnObjectDone(std::move(d)); },
                    Qt::QueuedConnection);
            });
        },
        [this, result, lastFile] {
            status_->setText(QStr(texts_.Get("MainForm", "ReadingZamerTime") +
                                  Elapsed(std::chrono::steady_clock::now() - started_)));
            SetTitle({});
            SetProgress({}, 0, 0);
            const int r = *result;
            // What did not go in is told whether the read ended well or not.
            if (const std::string summary = ReadSummary(); !summary.empty()) {
                setup_.ui->MessageDialog(summary, common::DialogType::Warning, common::kButtonOk);
            }
            // Results 1 and kAlreadyRead end without an error message. Other results show their
            // ResultText, with the temporary file or directory path added for the two creation
            // failures.
            if (r == 1 || r == import_code::kAlreadyRead) {
                return;
            }
            std::string message = link::ResultText(texts_, r);
            if (r == import_code::kCreateTempFile) {
                message += "\n" + lastFile->string();
            } else if (r == import_code::kCreateTempDir) {
                message += "\n" + lastFile->parent_path().string();
            }
            setup_.ui->MessageDialog(message, common::DialogType::Error, common::kButtonOk);
        });
}

void T_ImportDlg::OnObjectDone(ObjectDone done) {
    // Objects whose transfer result is not 1 add nothing to the summary and are not marked read.
    if (done.result != 1) {
        return;
    }
    import::ObjectReport report;
    if (done.handled) {
        report = std::move(done.report);
    } else {
        // An object without a handler gets the kNoHandler outcome.
        report.outcome = import::ObjectOutcome::kNoHandler;
    }
    // A pending run-up is written only when writeRunup is set. On success the temporary file is
    // deleted, and a failed removal is ignored through the error_code.
    if (report.outcome == import::ObjectOutcome::kRunupPending && setup_.writeRunup) {
        // The archive is touched only here, on the window's thread.
        report = setup_.writeRunup(report.runup, static_cast<int>(session_->Ident().deviceType));
        if (report.Imported()) {
            std::error_code ec;
            std::filesystem::remove(done.file, ec);
        }
    }
    std::string caption = model_.Node(done.node).caption;
    // The four-character read mark is cut off for messages; for example, "(-) Obj 3" becomes "Obj
    // 3".
    if (caption.rfind("(-) ", 0) == 0 || caption.rfind("(+) ", 0) == 0) {
        caption.erase(0, 4);
    }
    for (const std::string& left : report.leftOut) {
        leftOut_.push_back(import::ImportFormat(import::text::kRecordNoValues, {left}));
    }
    if (!report.Imported()) {
        // Not read as far as the archive is concerned: the mark stays "(-)" and the file stays for the user.
        notImported_.push_back(import::ImportFormat(import::text::kObjectLine,
                                                    {caption, import::ObjectOutcomeReason(report.outcome)}));
        std::error_code ec;
        // filesKept_ becomes true once any object that was not imported still has its file; an
        // error from exists counts as false.
        filesKept_ = filesKept_ || std::filesystem::exists(done.file, ec);
        return;
    }
    // After MarkRead, the tree item's text is read again from the model's caption.
    model_.MarkRead(done.node);
    if (QTreeWidgetItem* item = Item(done.node)) {
        item->setText(0, QStr(model_.Node(done.node).caption));
    }
    // Records are moved out to deliver only when the callback is set and the records are not
    // empty.
    if (setup_.deliver && !done.records.items.empty()) {
        setup_.deliver(std::move(done.records));
    }
}

std::string T_ImportDlg::ReadSummary() const {
    std::string text;
    const auto add = [&text](const std::string& line) {
        // A newline goes before every line except the first.
        text += text.empty() ? "" : "\n";
        text += line;
    };
    if (!notImported_.empty()) {
        add(import::ImportText(import::text::kObjectsNotImported));
        for (const std::string& line : notImported_) {
            add(line);
        }
        if (filesKept_) {
            add(import::ImportFormat(import::text::kObjectFilesKept, {workDir_.string()}));
        }
    }
    if (!leftOut_.empty()) {
        // The extra newline puts a blank line between the not-imported section and the left-out
        // section.
        if (!text.empty()) {
            text += "\n";
        }
        add(import::ImportText(import::text::kRecordsLeftOut));
        for (const std::string& line : leftOut_) {
            add(line);
        }
    }
    return text;
}

void T_ImportDlg::BtnStopClick() {
    // Only the flag is set here. The buttons change back when the worker's finished part runs
    // SetBusy(false).
    session_->Stop() = true;
    log_.Write("BtnStop");
    log_.Write("Stop");
}

void T_ImportDlg::BtnSaveClick() {
    log_.Write("Btn Save");
    // Result 1 closes without the confirmation question that done asks for other results.
    done(1);
}

void T_ImportDlg::ItemInterfaceSetupClick() {
    if (busy_ || !setup_.editSettings) {
        return;
    }
    // A settings result of 1 closes with 2 through QDialog::done directly, skipping this class's
    // done; busy_ was checked to be false above.
    if (setup_.editSettings(setup_.iniFile) == 1) {
        // The next opening reads the new settings.
        closing_ = true;
        QDialog::done(2);
        return;
    }
    // Any other settings result keeps the window open, with the caption read again from the
    // session's params.
    UpdateCaption();
}

void T_ImportDlg::done(int result) {
    if (asking_) {
        return;  // the question is open already
    }
    // Results 1 (save) and 2 (settings) close without asking, and so does any result when
    // setup_.ui is null.
    if (result != 1 && result != 2 && setup_.ui != nullptr) {
        // asking_ stays set while the modal question is open. A nested done call returns at the
        // top, and RunWorker parks its report in pendingReport_.
        asking_ = true;
        const int answer =
            setup_.ui->MessageDialog(texts_.Get("MainForm", "DialogClose"), common::DialogType::Confirmation,
                                     common::kButtonYes | common::kButtonNo);
        asking_ = false;
        // A transfer that ended while the question was open says now what it has to say.
        if (std::function<void()> report = std::move(pendingReport_)) {
            // The moved-from function is cleared explicitly, since a moved-from std::function is
            // left in an unspecified state.
            pendingReport_ = nullptr;
            report();
        }
        if (answer != common::kResultYes) {
            return;
        }
    }
    closing_ = true;
    // A transfer in progress ends at its next step; the window goes only once the worker has.
    session_->Stop() = true;
    JoinWorker();
    // What the worker still queued (the objects it finished) is taken before the window closes.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    busy_ = false;
    QDialog::done(result);
}

}  // namespace velmar::ui
