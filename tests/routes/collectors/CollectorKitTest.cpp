// The pieces every collector exchange is built from: a Yes/No question in mid-run answered from a script
// (and never asked, or not taken, when a stop comes), the upload walk's counting of what went and what did
// not, and the switch of an open line to another speed.

#include "routes/collectors/CollectorKit.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/UiPort.hpp"
#include "link/transport/InProcessLine.hpp"
#include "routes/collectors/VantorTestSupport.hpp"

namespace velmar::routes::collectors {
namespace {

// Answers Yes/No questions from a script and remembers them; may request a stop while a question is up.
class ScriptedQuestions final : public common::UiPort {
  public:
    // Answers are handed out front to back, one per question.
    explicit ScriptedQuestions(std::deque<int> answers) : answers_(std::move(answers)) {}
    // Question, type and buttons are recorded before answering. The stop flag is set while the
    // question is up, standing in for a user who stops the run during the dialog.
    int MessageDialog(const std::string& text, common::DialogType type, unsigned buttons) override {
        asked.push_back(text);
        types.push_back(type);
        lastButtons = buttons;
        if (stopWhileAsked != nullptr) {
            *stopWhileAsked = true;
        }
        // Running out of answers fails the test and answers No.
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return common::kResultNo;
        }
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    // The other port calls are unused here and give fixed replies.
    bool EditText(const std::string&, const std::string&, std::string&) override { return false; }
    int ChooseFromList(const std::string&, const std::vector<std::string>&) override { return -1; }
    bool Progress(const std::string&, double) override { return true; }

    std::vector<std::string> asked;
    std::vector<common::DialogType> types;
    unsigned lastButtons = 0;
    link::StopFlag* stopWhileAsked = nullptr;

  private:
    std::deque<int> answers_;
};

using Answer = CollectorQuestions::Answer;

TEST(CollectorQuestionsTest, YesNo_takesTheScriptedAnswersAndNothingOnceStopped) {
    link::VirtualClock clock;
    link::StopFlag stop{false};
    link::Waiter waiter(clock, stop);
    // The third answer is taken by the question asked while the stop is raised.
    ScriptedQuestions ui({common::kResultYes, common::kResultNo, common::kResultYes});
    CollectorQuestions questions(&ui, waiter);

    EXPECT_EQ(questions.YesNo("Стереть?"), Answer::kYes);
    EXPECT_EQ(questions.YesNo("Продолжить?"), Answer::kNo);
    EXPECT_EQ(ui.asked, (std::vector<std::string>{"Стереть?", "Продолжить?"}));
    EXPECT_EQ(ui.types[0], common::DialogType::Confirmation);
    // The question offers exactly the Yes and No buttons.
    EXPECT_EQ(ui.lastButtons, static_cast<unsigned>(common::kButtonYes | common::kButtonNo));

    // A Yes given while the user stopped the run is not taken.
    ui.stopWhileAsked = &stop;
    // The question is asked and counted, but its Yes is dropped because the stop came while it was
    // up.
    EXPECT_EQ(questions.YesNo("Ещё раз?"), Answer::kStopped);
    EXPECT_EQ(questions.Asked(), 3);
    // Once stopped, nothing more is asked.
    EXPECT_EQ(questions.YesNo("И ещё?"), Answer::kStopped);
    // The port saw no fourth question.
    EXPECT_EQ(ui.asked.size(), 3u);
    EXPECT_EQ(questions.Asked(), 3);

    // Without a port (the command line) the answer is No, asked of nobody.
    link::StopFlag running{false};
    link::Waiter batchWaiter(clock, running);
    // With no port, the answer is No and nothing is counted as asked.
    CollectorQuestions batch(nullptr, batchWaiter);
    EXPECT_EQ(batch.YesNo("Стереть?"), Answer::kNo);
    EXPECT_EQ(batch.Asked(), 0);
}

// ---- upload walk ----

struct WalkRun {
    // Collects the summary together with what each progress callback and each send saw, in order.
    RunSummary summary;
    std::vector<std::string> sentTo;
    std::vector<std::string> info;
    std::vector<int> percents;
};

// Runs RunUploadWalk with one scripted reply per machine position. answers.at throws if the walk
// sends to more machines than were scripted. An empty stop function is passed through as is.
WalkRun Walk(const CollectorRoute& route, const std::vector<MachineSent>& answers,
             const std::function<bool()>& stop = {}) {
    WalkRun run;
    CollectorProgress progress;
    // The info and percent callbacks append to the run's vectors so the tests can compare whole
    // sequences.
    progress.info = [&](const std::string& text) { run.info.push_back(text); };
    progress.percent = [&](int p) { run.percents.push_back(p); };
    run.summary = RunUploadWalk(
        route,
        [&](const CollectorMachine& machine, std::size_t index) {
            run.sentTo.push_back(machine.machine.itemName);
            return answers.at(index);
        },
        progress, stop);
    return run;
}

// Leaves status at its default, which the walk counts as sent. A nonzero failed count still files
// the machine as "points not sent".
MachineSent Sent(int points, int failed = 0, int number = 0, std::string detail = {}) {
    MachineSent sent;
    sent.pointsSent = points;
    sent.pointsFailed = failed;
    sent.deviceRoute = number;
    sent.detail = std::move(detail);
    return sent;
}

// A reply that ends the walk, carrying the points already sent and the error code and text.
MachineSent Ended(MachineSent::Status status, int points, int code, std::string error) {
    MachineSent sent;
    sent.status = status;
    sent.pointsSent = points;
    sent.errorCode = code;
    sent.error = std::move(error);
    return sent;
}

TEST(CollectorUploadWalkTest, RunUploadWalk_saysWhatWentAndWhatDidNot) {
    const CollectorRoute route = test::MakeRoute({"Насос 1", "Насос 2", "Насос 3", "Насос 4"}, 3);
    MachineSent notCreated;
    notCreated.status = MachineSent::Status::kNotCreated;
    notCreated.detail = "ошибка прибора";
    const WalkRun run = Walk(route, {Sent(3, 0, 8), notCreated, Sent(2, 1, 9, "1 из 3"), Sent(3, 0, 10)});

    EXPECT_EQ(run.summary.outcome, RunOutcome::kDone);
    // The outcome is kDone, yet Complete is false because two machines were not filed.
    EXPECT_FALSE(run.summary.Complete());
    EXPECT_EQ(run.sentTo, (std::vector<std::string>{"Насос 1", "Насос 2", "Насос 3", "Насос 4"}));
    EXPECT_EQ(run.info, run.sentTo);
    // One percent value after each machine: (i + 1) × 100 / 4.
    EXPECT_EQ(run.percents, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(run.summary.machinesDone, 2);
    EXPECT_EQ(run.summary.machinesFailed, 2);
    // 3 + 0 + 2 + 3 = 8 points went; the only failed point is the one from Насос 3.
    EXPECT_EQ(run.summary.pointsDone, 8);
    EXPECT_EQ(run.summary.pointsFailed, 1);
    // Only fully sent machines land in written, each with its channel count and the device's route
    // number.
    ASSERT_EQ(run.summary.written.size(), 2u);
    EXPECT_EQ(run.summary.written[0].machine, "Насос 1");
    EXPECT_EQ(run.summary.written[0].channels, 3);
    EXPECT_EQ(run.summary.written[0].deviceRoute, 8);
    EXPECT_EQ(run.summary.written[1].deviceRoute, 10);
    ASSERT_EQ(run.summary.notFiled.size(), 2u);
    EXPECT_EQ(run.summary.notFiled[0].machine, "Насос 2");
    EXPECT_EQ(run.summary.notFiled[0].reason, NotFiledReason::kRouteNotCreated);
    EXPECT_EQ(run.summary.notFiled[0].detail, "ошибка прибора");
    EXPECT_EQ(run.summary.notFiled[1].machine, "Насос 3");
    EXPECT_EQ(run.summary.notFiled[1].reason, NotFiledReason::kPointsNotSent);
    EXPECT_EQ(run.summary.notFiled[1].detail, "1 из 3");

    // A single machine with all its points sent makes the run complete.
    const WalkRun all = Walk(test::MakeRoute({"Насос 1"}, 2), {Sent(2)});
    EXPECT_TRUE(all.summary.Complete());
}

TEST(CollectorUploadWalkTest, RunUploadWalk_endsAtAStopOrAFailureKeepingThePointsSent) {
    const CollectorRoute route = test::MakeRoute({"Насос 1", "Насос 2", "Насос 3"}, 3);
    struct Case {
        const char* what;
        MachineSent second;
        RunOutcome outcome;
    };
    const Case cases[] = {
        {"stopped in the second machine", Ended(MachineSent::Status::kStopped, 1, -5, "Остановлено"),
         RunOutcome::kStopped},
        {"line lost in the second machine", Ended(MachineSent::Status::kFailed, 2, -4, "Нет ответа"),
         RunOutcome::kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WalkRun run = Walk(route, {Sent(3), c.second, Sent(3)});
        EXPECT_EQ(run.summary.outcome, c.outcome);
        EXPECT_EQ(run.summary.errorCode, c.second.errorCode);
        EXPECT_EQ(run.summary.error, c.second.error);
        // The third machine is never sent; the points of the second that went still count.
        EXPECT_EQ(run.sentTo.size(), 2u);
        // pointsDone is 3 + 1 = 4 when stopped and 3 + 2 = 5 when the line is lost.
        EXPECT_EQ(run.summary.pointsDone, 3 + c.second.pointsSent);
        EXPECT_EQ(run.summary.machinesDone, 1);
        // A percent value is given only after the first machine (100 / 3 = 33); the machine that
        // ended the walk adds none.
        EXPECT_EQ(run.percents, (std::vector<int>{33}));
        EXPECT_FALSE(run.summary.Complete());
    }

    // A stop between machines: the next one is not begun.
    int calls = 0;
    // The stop function is checked before each machine. The first call (calls = 1) gives false, so
    // Насос 1 is sent; the second gives true, so the walk ends before Насос 2.
    const WalkRun between = Walk(route, {Sent(3), Sent(3), Sent(3)}, [&] { return ++calls > 1; });
    EXPECT_EQ(between.summary.outcome, RunOutcome::kStopped);
    EXPECT_EQ(between.sentTo, (std::vector<std::string>{"Насос 1"}));
    EXPECT_EQ(between.info.size(), 1u);
}

TEST(CollectorUploadWalkTest, EndedBeforeWalk_aDownloadNamesEveryMachineAnUploadNone) {
    const CollectorRoute route = test::MakeRoute({"Насос 1", "Насос 2"});
    struct Case {
        const char* what;
        bool download;
        bool stopped;
        bool noAnswer;
        RunOutcome outcome;
        std::size_t notFiled;
        bool connectionFailed;
    };
    const Case cases[] = {
        {"download, no answer", true, false, true, RunOutcome::kFailed, 2, true},
        {"download, stopped while connecting", true, true, true, RunOutcome::kStopped, 2, false},
        {"upload, list unreadable", false, false, false, RunOutcome::kFailed, 0, false},
        {"upload, no answer", false, false, true, RunOutcome::kFailed, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunSummary summary =
            EndedBeforeWalk(route, c.download, c.stopped, -4, "Нет ответа", c.noAnswer);
        EXPECT_EQ(summary.outcome, c.outcome);
        EXPECT_EQ(summary.errorCode, -4);
        EXPECT_EQ(summary.error, "Нет ответа");
        // connectionFailed needs no answer and no stop. The case stopped while connecting has no
        // answer, yet its flag stays false.
        EXPECT_EQ(summary.connectionFailed, c.connectionFailed);
        ASSERT_EQ(summary.notFiled.size(), c.notFiled);
        for (const NotFiledMachine& machine : summary.notFiled) {
            // A stop files every machine as stopped; otherwise each is filed as a failed read.
            EXPECT_EQ(machine.reason, c.stopped ? NotFiledReason::kStopped : NotFiledReason::kReadFailed);
        }
        EXPECT_FALSE(summary.Complete());
    }
}

// ---- speed ----

class NoSpeedStream final : public link::ByteStream {
  public:
    // Opens and accepts writes like a line, but has no speed setting of its own.
    int Open() override { return 1; }
    void Close() noexcept override {}
    bool IsOpen() const override { return true; }
    bool Write(std::span<const std::uint8_t>) override { return true; }
    std::size_t Read(std::span<std::uint8_t>, link::TimePoint) override { return 0; }
    std::size_t Available() override { return 0; }
    void Flush() override {}
    bool Drain(link::TimePoint) override { return true; }
};

TEST(CollectorSpeedTest, SwitchLineSpeed_switchesTheOpenLineAndWaitsForTheFarEnd) {
    link::VirtualClock clock;
    link::StopFlag stop{false};
    link::Waiter waiter(clock, stop);
    link::InProcessLine line;
    // The host side of the in-process line starts at 9600 before it is opened.
    auto host = line.MakeHostStream(waiter);
    host->SetBaud(9600);
    ASSERT_EQ(host->Open(), 1);
    const auto before = clock.Elapsed();
    // Switches to 115200 and then waits 50 ms for the far end; the virtual clock must advance at
    // least that much.
    EXPECT_TRUE(SwitchLineSpeed(*host, waiter, 115200, 50));
    EXPECT_GE(clock.Elapsed() - before, link::Millis(50));
    EXPECT_EQ(line.HostBaud(), 115200);
    // Exactly one speed change reaches the line, and the stream stays open after it.
    EXPECT_EQ(line.SpeedChanges(), (std::vector<int>{115200}));
    EXPECT_TRUE(host->IsOpen());

    // A port without a speed says so and runs on unchanged.
    NoSpeedStream socket;
    // A stream without a speed makes SwitchLineSpeed return false.
    EXPECT_FALSE(SwitchLineSpeed(socket, waiter, 115200, 50));

    // A stop during the settling wait is no switched line to go on with.
    stop = true;
    // The wait sees the raised stop, so the switch returns false.
    EXPECT_FALSE(SwitchLineSpeed(*host, waiter, 9600, 50));
}

}  // namespace
}  // namespace velmar::routes::collectors
