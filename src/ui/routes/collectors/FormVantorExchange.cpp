/*
 * The Vantor windows' constructor and their two hooks into the collector window. The constructor
 * names the window by direction, installs the Vantor serial opener, fills the port list and the
 * two speeds, adds the sensitivity row only for an upload, and then restores the last run's
 * settings from the main ini. When Start is pressed, PrepareRun warns about channels that cannot
 * be sent, stores the current settings, and returns an exchange that runs on the worker thread.
 * That exchange uploads when no sink is given and downloads into the sink otherwise. ResultText
 * gives the result codes in the Vantor exchange's words.
 */
#include "ui/routes/collectors/FormVantorExchange.hpp"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

#include "common/UiPort.hpp"
#include "routes/RouteDBLevel.hpp"
#include "routes/RoutePlan.hpp"
#include "routes/collectors/CollectorTextIds.hpp"
#include "routes/collectors/VantorExchange.hpp"
#include "ui/kit/text/QtText.hpp"
#include "ui/routes/collectors/VantorWindowModel.hpp"

namespace velmar::ui {

namespace {

namespace ids = routes::collectors::text;
namespace rc = routes::collectors;

}  // namespace

TFormVantorExchange::TFormVantorExchange(routes::TRouteDBLevel& route, std::filesystem::path mainIni,
                                         std::filesystem::path linkIni, common::UiPort& ui, bool upload,
                                         QWidget* parent)
    : TFormCollectorExchange(route, ui, upload, parent), mainIni_(std::move(mainIni)) {
    // Each direction gets its own object name, so the upload and download windows can be told
    // apart by name.
    setObjectName(upload ? QStringLiteral("FormVantorUpload") : QStringLiteral("FormVantorRouteDownload"));
    setWindowTitle(Text(upload ? ids::kVantorUploadCaption : ids::kVantorDownloadCaption));
    SetStreamFactory([](const std::string& device, int baud, link::Waiter& waiter) {
        return rc::OpenVantorSerial(device, baud, waiter);
    });
    SetPorts(VantorPorts(linkIni));
    // Items 0 and 1 of the speed box are 57600 and 115200, in the same order as VantorBaud. A
    // speedIndex read from the ini (always 0 or 1) therefore selects a box item directly.
    SetSpeeds({VantorBaud(0), VantorBaud(1)});
    if (upload) {
        auto* sensLabel = new QLabel(Text(ids::kSensitivityLabel), this);
        RxSpinEditSens = new QDoubleSpinBox(this);
        RxSpinEditSens->setObjectName(QStringLiteral("RxSpinEditSens"));
        // Same range that ReadVantorSettings accepts, so a stored sensitivity is never clamped by
        // the spin box.
        RxSpinEditSens->setRange(0.01, 999.99);
        RxSpinEditSens->setSingleStep(0.01);
        RxSpinEditSens->setDecimals(2);
        RxSpinEditSens->setValue(kDefaultVantorSensitivity);
        SettingsGrid()->addWidget(sensLabel, 2, 0);
        SettingsGrid()->addWidget(RxSpinEditSens, 2, 1);
        AddSettingsControl(RxSpinEditSens);
    }

    // The settings of the last run.
    const VantorWindowSettings settings = ReadVantorSettings(mainIni_);
    SpeedBox()->setCurrentIndex(settings.speedIndex);
    ChoosePort(settings.comPort, settings.portPath);
    // For a download the spin box does not exist. For an upload, a missing or out-of-range stored
    // value leaves the default set above.
    if (RxSpinEditSens != nullptr && settings.sensitivity) {
        RxSpinEditSens->setValue(*settings.sensitivity);
    }
}

std::string TFormVantorExchange::ResultText(int code) const {
    return rc::VantorResultShown(code);
}

TFormCollectorExchange::Exchange TFormVantorExchange::PrepareRun(const rc::CollectorRoute&) {
    if (Upload()) {
        // Channels the collector cannot be given are said before anything is sent; the user may send the
        // rest.
        const std::vector<std::string> problems =
            routes::UnsendableChannels(Route(), routes::BuildRoutePlan(Route()), routes::Collector::kVantor);
        if (!problems.empty()) {
            std::string text;
            for (const std::string& problem : problems) {
                // Joins the problems one per line, with no leading newline before the first.
                text += (text.empty() ? "" : "\n") + problem;
            }
            // Any answer other than OK (Cancel or closing the dialog) returns an empty exchange,
            // which leaves the window idle.
            if (Ui().MessageDialog(text, common::DialogType::Warning,
                                   common::kButtonOk | common::kButtonCancel) != common::kResultOk) {
                return {};
            }
        }
    }
    // Store the settings (a settings file that cannot be written must not stop the exchange).
    VantorWindowSettings settings;
    settings.speedIndex = SpeedBox()->currentIndex();
    const int com = ChosenComNumber();
    const VantorWindowSettings previous = ReadVantorSettings(mainIni_);
    // A numbered port is stored as COMPort with an empty path, which removes VantorPortPath. Any
    // other device keeps the previous COMPort and stores its path. Example: choosing /dev/ttyUSB0
    // after a run on COMPort 3 writes COMPort=3 and VantorPortPath=/dev/ttyUSB0.
    settings.comPort = com > 0 ? com : previous.comPort;
    settings.portPath = com > 0 ? std::string() : ChosenDevice();
    if (RxSpinEditSens != nullptr) {
        settings.sensitivity = RxSpinEditSens->value();
    }
    // The sensitivity is written only for an upload, because Upload() is passed as
    // withSensitivity.
    WriteVantorSettings(mainIni_, settings, Upload());

    // A download has no spin box and so falls back to the default. The value is captured by copy
    // because the lambda runs later, on the worker thread.
    const float sensitivity = static_cast<float>(settings.sensitivity.value_or(kDefaultVantorSensitivity));
    return [sensitivity](link::ByteStream& stream, const rc::CollectorRoute& route,
                         rc::CollectorContext& context, rc::DownloadSink* sink) {
        rc::VantorLink vantor(stream, context.waiter);
        // A null sink is how the collector window marks an upload run.
        if (sink == nullptr) {
            return rc::VantorUpload(vantor, route, {sensitivity}, context.progress, context.waiter);
        }
        return rc::VantorDownload(vantor, route, *sink, context.progress, context.waiter);
    };
}

}  // namespace velmar::ui
