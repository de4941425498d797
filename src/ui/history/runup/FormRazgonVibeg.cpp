/*
 * Dialog showing a run-up record with one TChildRazgon per channel. The record is either opened
 * from a saved record node (OpenRecord) or freshly computed for a machine (ShowComputed, which
 * also offers Save). The dialog owns the model the children reference. Each checkbox writes the
 * model's settings and repaints every child. Settings are read from the main INI at construction
 * when a path is given and stored once when the dialog finishes.
 */
#include "ui/history/runup/FormRazgonVibeg.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "archive/kinds/KindSupport.hpp"
#include "archive/kinds/attached/RazgonVibegDBLevel.hpp"
#include "archive/kinds/plant/AgregatDBLevel.hpp"
#include "archive/node/FailOpenFile.hpp"
#include "common/UiPort.hpp"
#include "common/io/IniFile.hpp"
#include "ui/history/runup/ChildRazgon.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// Checkbox labels in curve order, matching the model's show flags index for index.
constexpr int kShowTexts[archive::kRazgonCurveCount] = {
    text::kRunUpShowA1, text::kRunUpShowF1, text::kRunUpShowA2, text::kRunUpShowF2,
    text::kRunUpShowA3, text::kRunUpShowF3, text::kRunUpShowRms};

}  // namespace

TFormRazgonVibeg::TFormRazgonVibeg(common::UiPort& ui, std::filesystem::path mainIni, QWidget* parent)
    : QDialog(parent), ui_(ui), mainIni_(std::move(mainIni)) {
    setWindowTitle(Text(text::kRunUpCaption));
    if (!mainIni_.empty()) {
        // Without a main INI the model keeps its default settings.
        model_.Settings() = RazgonSettings::Load(common::IniFile(mainIni_));
    }
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    for (int k = 0; k < archive::kRazgonCurveCount; ++k) {
        auto* box = new QCheckBox(Text(kShowTexts[k]), this);
        box->setChecked(model_.Settings().show[static_cast<std::size_t>(k)]);
        connect(box, &QCheckBox::toggled, this, [this, k](bool on) {
            model_.Settings().show[static_cast<std::size_t>(k)] = on;
            SettingsChanged();
        });
        boxes_[static_cast<std::size_t>(k)] = box;
        bar->addWidget(box);
    }
    unwrap_ = new QCheckBox(Text(text::kRunUpUnwrap), this);
    unwrap_->setChecked(model_.Settings().splinePhase);
    connect(unwrap_, &QCheckBox::toggled, this, [this](bool on) {
        model_.Settings().splinePhase = on;
        SettingsChanged();
    });
    bar->addWidget(unwrap_);
    bar->addStretch(1);
    save_ = new QPushButton(Text(text::kRunUpSave), this);
    // Hidden until ShowComputed, as an opened record is already saved.
    save_->setVisible(false);
    connect(save_, &QPushButton::clicked, this, [this] { SaveRecord(); });
    bar->addWidget(save_);
    auto* close = new QPushButton(Text(text::kRunUpClose), this);
    // Closing accepts, which passes through done and stores the settings.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(close);
    layout->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    channels_ = new QVBoxLayout(inner);
    channels_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);
    resize(900, 620);
}

TFormRazgonVibeg::~TFormRazgonVibeg() = default;

bool TFormRazgonVibeg::OpenRecord(archive::TDBLevel& node) {
    const auto* record = dynamic_cast<archive::TRazgonVibegDBLevel*>(&node);
    if (record == nullptr) {
        return false;
    }
    // Each failed open has its own message; false keeps the caller from showing an empty dialog.
    switch (model_.Open(record->GetPath())) {
        case RazgonOpen::kNoGraphs:
            ui_.MessageDialog(UiText(text::kRunUpNoGraphs), common::DialogType::Error, common::kButtonOk);
            return false;
        case RazgonOpen::kNoPoints:
            ui_.MessageDialog(UiText(text::kRunUpNoPoints), common::DialogType::Error, common::kButtonOk);
            return false;
        case RazgonOpen::kOk:
            break;
    }
    // Channels that could be read are still shown; the warning gives the count of the missing
    // ones.
    if (model_.MissingChannels() > 0) {
        // An instrument's file that ends early: the whole channels are shown, the user hears of the rest.
        ui_.MessageDialog(UiFormat(text::kRunUpMissingChannels, {std::to_string(model_.MissingChannels())}),
                          common::DialogType::Warning, common::kButtonOk);
    }
    // Null when the node has no machine ancestor: captions then lack channel names and SaveRecord
    // refuses.
    BuildChildren(dynamic_cast<archive::TAgregatDBLevel*>(node.FindAncestor(archive::kLevelMachine)));
    return true;
}

bool TFormRazgonVibeg::ShowComputed(archive::TAgregatDBLevel& machine, archive::RazgonRecord record) {
    model_.SetRecord(std::move(record));
    // An empty conversion gives a message and no children.
    if (model_.PointCount() == 0 || model_.ChannelCount() == 0) {
        ui_.MessageDialog(UiText(text::kRunUpNoPoints), common::DialogType::Error, common::kButtonOk);
        return false;
    }
    BuildChildren(&machine);
    save_->setVisible(true);
    // Saving also needs a machine that is enabled and not read-only.
    save_->setEnabled(model_.CanSave() && machine.IsEnabled() && !machine.IsReadOnly());
    return true;
}

void TFormRazgonVibeg::BuildChildren(archive::TAgregatDBLevel* machine) {
    machine_ = machine;
    // Old children are deleted before new ones are built, so a second call leaves no stale graphs
    // in the layout.
    for (TChildRazgon* child : children_) {
        delete child;
    }
    children_.clear();
    for (int i = 0; i < model_.ChannelCount(); ++i) {
        const archive::RazgonChannel& channel = model_.Record().channels[static_cast<std::size_t>(i)];
        std::string caption = UiText(text::kRunUpChannelCaption) + std::to_string(channel.shown);
        if (machine != nullptr) {
            // The name is looked up by the channel's real number, while the caption shows its
            // shown number.
            caption += " : " + machine->GetChannelName(channel.number, 14);
        }
        // Each child is parented to the scroll area's inner widget and reads the dialog's model.
        auto* child = new TChildRazgon(model_, i, caption, channels_->parentWidget());
        channels_->addWidget(child);
        children_.push_back(child);
    }
}

void TFormRazgonVibeg::SettingsChanged() {
    for (TChildRazgon* child : children_) {
        child->update();
    }
}

bool TFormRazgonVibeg::SaveRecord() {
    if (machine_ == nullptr || !model_.CanSave()) {
        return false;
    }
    try {
        // Writes the record file below the machine's directory, then adds its node to the machine.
        const std::filesystem::path file = model_.Save(machine_->GetPath(), archive::kinds::NowDayCount());
        archive::kinds::AddChildSkippingFailures(*machine_, [&] {
            return archive::MakeNode<archive::TRazgonVibegDBLevel>(machine_->Context(), machine_, file);
        });
        // saved_ lets the caller refresh the browser; Save is disabled so the same record is not
        // written twice.
        saved_ = true;
        save_->setEnabled(false);
        return true;
    } catch (const std::exception&) {
        ui_.MessageDialog(UiText(text::kRunUpCannotCreate), common::DialogType::Error, common::kButtonOk);
        return false;
    }
}

void TFormRazgonVibeg::StoreSettings() {
    if (mainIni_.empty()) {
        return;
    }
    try {
        common::IniFile ini(mainIni_);
        model_.Settings().Store(ini);
        // The file is rewritten only when storing changed something.
        if (ini.Modified()) {
            ini.UpdateFile();
        }
    } catch (const std::exception&) {
        // The choice is a convenience; a settings file that cannot be written loses only it.
    }
}

void TFormRazgonVibeg::done(int result) {
    // Accept, reject and closing all end here; the flag stores the settings only once.
    if (!stored_) {
        stored_ = true;
        StoreSettings();
    }
    QDialog::done(result);
}

}  // namespace velmar::ui
