#include "ui/analysis/BackgroundWork.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include "ui/kit/text/QtText.hpp"

namespace velmar::ui {

namespace {

// Shorter work shows the busy cursor alone: a progress window that flashes up is worse than none.
constexpr int kProgressAfterMs = 400;
constexpr int kPollMs = 20;

struct SharedState {
    std::atomic<double> fraction{0.0};
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    WorkOutcome outcome;  // written by the worker before `done`, read after the join
};

}  // namespace

WorkOutcome RunOffThread(QWidget* owner, const QString& label,
                         const std::function<void(const WorkReport&)>& work) {
    auto state = std::make_shared<SharedState>();
    std::thread worker([state, &work] {
        try {
            work([&state](double fraction) {
                state->fraction = fraction;
                return !state->stop.load();
            });
        } catch (const std::exception& error) {
            state->outcome.failed = true;
            state->outcome.error = error.what();
        } catch (...) {
            state->outcome.failed = true;
        }
        state->done = true;
    });

    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // Owned by `owner` while it lives: when the owner goes first, the pointer turns null with it.
    QPointer<QProgressDialog> progress = new QProgressDialog(label, Text(text::kStopWork), 0, 1000, owner);
    progress->setObjectName(QStringLiteral("WorkProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(kProgressAfterMs);
    progress->setValue(0);

    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress != nullptr && progress->wasCanceled()) {
            state->stop = true;
        }
        if (progress != nullptr && !state->stop) {
            progress->setValue(static_cast<int>(state->fraction.load() * 1000));
        }
        if (state->done) {
            loop.quit();
        }
    });
    if (owner != nullptr) {
        // Closing or destroying the owner stops the work; the loop still waits for the thread to end.
        QObject::connect(owner, &QObject::destroyed, &loop, [&state] { state->stop = true; });
        if (auto* dialog = qobject_cast<QDialog*>(owner)) {
            QObject::connect(dialog, &QDialog::finished, &loop, [&state] { state->stop = true; });
        }
    }
    poll.start(kPollMs);
    loop.exec();
    worker.join();
    poll.stop();
    delete progress.data();
    QGuiApplication::restoreOverrideCursor();

    WorkOutcome outcome = state->outcome;
    outcome.stopped = state->stop.load();
    return outcome;
}

}  // namespace velmar::ui
