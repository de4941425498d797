/*
 * Wraps every event dispatch so that an exception from a handler is caught there. It is counted,
 * printed to standard error, appended to the error log when one is set, and shown through the
 * reporter or a message box. The event then counts as unhandled and the loop goes on.
 * AppendErrorLog prefixes each line with the local time.
 */
#include "ui/frame/start/VelmarApplication.hpp"

#include <cstdio>
#include <fstream>

#include <QMessageBox>

#include "common/codec/DayCount.hpp"
#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

VelmarApplication::VelmarApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelmarApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportUnexpected(error.what());
    } catch (...) {
        ReportUnexpected(UiText(text::kUnexpectedError));
    }
    // Reached only after a caught exception: the event is reported as not handled.
    return false;
}

void VelmarApplication::ReportUnexpected(const std::string& what) {
    ++reported_;
    std::fprintf(stderr, "velmar: %s\n", what.c_str());
    if (!errorLog_.empty()) {
        AppendErrorLog(errorLog_, what);
    }
    // An error raised while the last one is being shown is logged only: no stack of message boxes.
    if (reporting_) {
        return;
    }
    reporting_ = true;
    // A reporter or message box that throws is swallowed here, so nothing escapes notify while an
    // earlier exception is being handled.
    try {
        const std::string message = UiFormat(text::kCommandFailed, {what});
        if (reporter_) {
            reporter_(message);
        } else {
            QMessageBox::critical(activeWindow(), Text(text::kError), QStr(message));
        }
    } catch (...) {
    }
    reporting_ = false;
}

bool AppendErrorLog(const std::filesystem::path& path, const std::string& text) {
    // Binary append: lines end in a bare newline on every platform.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) {
        return false;
    }
    const common::CivilTime now = common::LocalNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    out << stamp << ' ' << text << '\n';
    // False when any of the writes failed.
    return static_cast<bool>(out);
}

}  // namespace velmar::ui
