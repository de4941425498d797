// The collector window every exchange runs in, with a made-up collector that asks a Yes/No question in
// mid-run: the question reaches the program's UI port on the window's thread while the worker waits, its
// answer reaches the exchange, the chosen speed reaches the port, a run that did everything closes with OK
// and one that did not leaves its summary on screen.

#include "ui/routes/collectors/FormCollectorExchange.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include "link/transport/InProcessLine.hpp"
#include "routes/DemoRoute.hpp"
#include "routes/RouteDBLevel.hpp"
#include "ui/UiTestSupport.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;
namespace rc = routes::collectors;

// Remembers on which thread each question came.
class ThreadRecordingUi final : public common::UiPort {
  public:
    // Forwards every call to the scripted UI; only MessageDialog records the calling thread,
    // giving one entry per question.
    explicit ThreadRecordingUi(test::ScriptedUi& inner) : inner_(inner) {}
    int MessageDialog(const std::string& text, common::DialogType type, unsigned buttons) override {
        threads.push_back(QThread::currentThread());
        return inner_.MessageDialog(text, type, buttons);
    }
    bool EditText(const std::string& c, const std::string& p, std::string& t) override {
        return inner_.EditText(c, p, t);
    }
    int ChooseFromList(const std::string& c, const std::vector<std::string>& i) override {
        return inner_.ChooseFromList(c, i);
    }
    bool Progress(const std::string& w, double f) override { return inner_.Progress(w, f); }
    std::vector<QThread*> threads;

  private:
    test::ScriptedUi& inner_;
};

// A collector that asks whether to send the route and sends it only on Yes.
class AskingWindow final : public TFormCollectorExchange {
  public:
    // Test collector window over an in-process line; the caller's line must outlive the window,
    // since the stream factory holds a reference to it.
    AskingWindow(routes::TRouteDBLevel& route, common::UiPort& ui, link::InProcessLine& line)
        : TFormCollectorExchange(route, ui, true, nullptr) {
        // One port only; its device is never opened, since the factory below ignores the name.
        SetPorts({{"COM1 (/dev/null)", "/dev/null", 1}});
        SetSpeeds({9600, 38400});
        // Index 1 selects 38400, the baud the host end of the line is expected to report.
        SpeedBox()->setCurrentIndex(1);
        // Each run opens the host end of the line at the baud the window chose.
        SetStreamFactory([&line](const std::string&, int baud, link::Waiter& waiter) {
            auto stream = line.MakeHostStream(waiter);
            stream->SetBaud(baud);
            stream->Open();
            return stream;
        });
    }
    std::vector<rc::CollectorQuestions::Answer> answers;

  protected:
    // The exchange asks its question once per run, records the answer, then walks the route
    // machine by machine.
    Exchange PrepareRun(const rc::CollectorRoute&) override {
        return [this](link::ByteStream&, const rc::CollectorRoute& route, rc::CollectorContext& context,
                      rc::DownloadSink* sink) {
            // An upload gets no download sink.
            EXPECT_EQ(sink, nullptr);
            const rc::CollectorQuestions::Answer answer = context.questions.YesNo("Отправить маршрут?");
            answers.push_back(answer);
            return rc::RunUploadWalk(
                route,
                [&](const rc::CollectorMachine& machine, std::size_t) {
                    rc::MachineSent sent;
                    // Yes sends each channel as a point; any other answer marks the machine not
                    // created, which leaves it in the summary's notFiled list.
                    if (answer == rc::CollectorQuestions::Answer::kYes) {
                        sent.pointsSent = static_cast<int>(machine.channels.size());
                    } else {
                        sent.status = rc::MachineSent::Status::kNotCreated;
                    }
                    return sent;
                },
                context.progress, [&] { return context.StopRequested(); });
        };
    }
    // Result codes are shown as their plain decimal numbers.
    std::string ResultText(int code) const override { return std::to_string(code); }
};

class FormCollectorExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The first session writes the demo route file; the session is opened again so the new
        // file is read as a route node.
        session_ = session::ProgramSession::Open(home_.Base(), std::nullopt, &ui_);
        const fs::path file = routes::WriteDemoRoute(session_->Root(), 46000);
        session_ = session::ProgramSession::Open(home_.Base(), std::nullopt, &ui_);
        session_->Root().EnsureChildren();
        // Stations are searched until the route node whose path equals the written file is found.
        for (int i = 0; i < session_->Root().ChildCount() && route_ == nullptr; ++i) {
            archive::TDBLevel* station = session_->Root().ChildAt(i);
            station->EnsureChildren();
            for (int j = 0; j < station->ChildCount(); ++j) {
                if (auto* r = dynamic_cast<routes::TRouteDBLevel*>(station->ChildAt(j));
                    r && r->GetPath() == file) {
                    route_ = r;
                }
            }
        }
        ASSERT_NE(route_, nullptr);
    }

    test::TestHome home_;
    test::ScriptedUi ui_;
    std::unique_ptr<session::ProgramSession> session_;
    routes::TRouteDBLevel* route_ = nullptr;
};

TEST_F(FormCollectorExchangeTest, QuestionInMidRun_isAskedOnTheWindowThreadAndItsAnswerCounts) {
    ThreadRecordingUi ui(ui_);
    link::InProcessLine line;
    // Consumed in order: No for the first run, Yes for the second.
    ui_.answers = {common::kResultNo, common::kResultYes};
    AskingWindow window(*route_, ui, line);

    // No: nothing went, and the window stays open saying so.
    window.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
    // SpinUntil keeps the event loop running, which the question needs to reach the window's
    // thread, until the run ends or the wait runs out.
    ASSERT_TRUE(test::SpinUntil([&] { return !window.Running(); }, 20000));
    ASSERT_EQ(window.answers.size(), 1u);
    EXPECT_EQ(window.answers[0], rc::CollectorQuestions::Answer::kNo);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Отправить маршрут?");
    EXPECT_EQ(ui_.messages[0].buttons, static_cast<unsigned>(common::kButtonYes | common::kButtonNo));
    ASSERT_EQ(ui.threads.size(), 1u);
    // The question reached the UI on the window's thread although the exchange itself runs
    // elsewhere.
    EXPECT_EQ(ui.threads[0], window.thread());
    EXPECT_EQ(line.HostBaud(), 38400);
    // After No the walk still ends normally: the outcome is kDone, but machines are in notFiled,
    // so the summary stays on screen and the dialog is not accepted.
    EXPECT_EQ(window.LastSummary().outcome, rc::RunOutcome::kDone);
    EXPECT_FALSE(window.LastSummary().notFiled.empty());
    auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("MemoSummary"));
    EXPECT_TRUE(memo->isVisibleTo(&window));
    const std::string told = memo->toPlainText().toStdString();
    EXPECT_NE(told.find(window.LastSummary().notFiled[0].machine), std::string::npos) << told;
    EXPECT_NE(window.result(), QDialog::Accepted);

    // Yes: everything went, and the window closes with OK.
    window.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
    ASSERT_TRUE(test::SpinUntil([&] { return !window.Running(); }, 20000));
    ASSERT_EQ(window.answers.size(), 2u);
    EXPECT_EQ(window.answers[1], rc::CollectorQuestions::Answer::kYes);
    // After Yes every machine went, so the summary is complete and the window closes with OK.
    EXPECT_TRUE(window.LastSummary().Complete());
    EXPECT_GT(window.LastSummary().pointsDone, 0);
    EXPECT_EQ(ui.threads.size(), 2u);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// Puts each question in a real message box, as the program does.
class MessageBoxUi final : public common::UiPort {
  public:
    // Runs a real modal box and maps Yes to kResultYes and any other close to kResultNo.
    int MessageDialog(const std::string& text, common::DialogType, unsigned) override {
        QMessageBox box(QMessageBox::Question, QString(), QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? common::kResultYes : common::kResultNo;
    }
    // The remaining calls are inert: no text is edited, no list item chosen, and progress never
    // asks to stop.
    bool EditText(const std::string&, const std::string&, std::string&) override { return false; }
    int ChooseFromList(const std::string&, const std::vector<std::string>&) override { return -1; }
    bool Progress(const std::string&, double) override { return true; }
};

TEST_F(FormCollectorExchangeTest, CloseWhileAQuestionIsUp_closesItAndStopsTheRun) {
    MessageBoxUi ui;
    link::InProcessLine line;
    AskingWindow window(*route_, ui, line);
    window.show();
    // The window is rejected from inside the message box's own loop, while the worker waits for
    // the answer.
    const auto closed = test::WhenModal<QMessageBox>([&](QMessageBox&) { window.reject(); });
    window.findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
    ASSERT_TRUE(test::SpinUntil([&] { return !window.Running(); }, 20000));
    EXPECT_TRUE(*closed);
    ASSERT_EQ(window.answers.size(), 1u);
    // A window closed during the question turns the answer into kStopped, so no points go and the
    // run ends as stopped.
    EXPECT_EQ(window.answers[0], rc::CollectorQuestions::Answer::kStopped);
    EXPECT_EQ(window.LastSummary().outcome, rc::RunOutcome::kStopped);
    EXPECT_EQ(window.LastSummary().pointsDone, 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace velmar::ui
