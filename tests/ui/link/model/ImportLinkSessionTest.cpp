// The import window's instrument side against the simulated instrument over the in-process line on a
// virtual clock: search, list, reads into the work folder and hand-over to the handler, and a stop in the
// middle of a folder that keeps what was read before it.

#include "ui/link/model/ImportLinkSession.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.hpp"
#include "import/formats/ObjectFamilies.hpp"
#include "link/LinkVocabulary.hpp"
#include "link/transport/InProcessLine.hpp"
#include "sim/instrument/InstrumentSim.hpp"
#include "sim/instrument/SimDrivers.hpp"
#include "ui/link/model/ImportPreparation.hpp"

namespace velmar::ui {
namespace {

namespace fs = std::filesystem;

// Bundles everything one session needs: the simulated instrument answering on the in-process line
// under a virtual clock, a temporary folder holding LINK.INI, the texts, the log and the session
// itself. The constructor prepares the file first and only then reads the link parameters from it,
// so the session starts from what was written. `session` is declared last, so it is destroyed
// before the members handed to its constructor and captured by its stream factory.
struct SimSession {
    // The protocol defaults to 201, the same value the tests pass to ImportTree::Build, so the
    // tree reads the list the way this instrument sends it.
    explicit SimSession(std::uint32_t protocol = 201) : sim(sim::DemoIdentity(protocol), sim::DemoStore()) {
        // The instrument is attached before the session exists, so the first TestPribor already
        // finds something answering on the line.
        sim::AttachToLine(sim, line, clock);
        {
            // Binary mode keeps the CRLF line ends exactly as written; the file starts with
            // nothing but the [Main] section.
            std::ofstream f(dir / "LINK.INI", std::ios::binary);
            f << "[Main]\r\nStatus=0\r\n";
        }
        // Adds each device's accepted types for the plain case (both flags false); without this
        // step no list entry would be accepted, as the first case of Failures_reportTheirCodes
        // shows.
        EXPECT_TRUE(WriteImportTypes(dir / "LINK.INI", texts, ImportTypesTable(false, false)));
        link::LinkParams params = link::ReadLinkIni(dir / "LINK.INI", dir.path());
        // Set after the file is read, so whatever LINK.INI gives for this field has no effect
        // here.
        params.baudCode = 12;
        // The factory ignores the parameters and opens the host end of the in-process line on the
        // given waiter, so every connection the session makes reaches the simulator.
        session = std::make_unique<ImportLinkSession>(
            params, clock,
            [this](const link::LinkParams&, link::Waiter& w) { return line.MakeHostStream(w); }, log, texts);
    }

    velmar::test::TempDir dir;
    link::LinkTexts texts;
    link::VirtualClock clock;
    link::InProcessLine line;
    sim::InstrumentSim sim;
    link::LinkLog log;
    std::unique_ptr<ImportLinkSession> session;
};

// Turns a plan into the jobs ReadObjects takes, in plan order: the node index, its list entry, and
// the file path the tree assigns under `work`, named after the type's name for device 70.
std::vector<ObjectJob> Jobs(const ImportTree& tree, const ReadPlan& plan, const fs::path& work,
                            const link::LinkTexts& texts) {
    std::vector<ObjectJob> jobs;
    for (const int n : plan.nodes) {
        // A reference into the tree; it stays valid because the tree is neither changed nor
        // destroyed during the loop.
        const auto& e = tree.Node(n).entry;
        jobs.push_back({n, e, tree.TempFilePath(n, work, link::DataTypeName(texts, e.TypeCode(), 70))});
    }
    return jobs;
}

// Every file under `dir`, hidden ones included.
std::vector<fs::path> FilesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error_code overload a folder that does not exist yields the end iterator, so the
    // result is an empty list rather than an exception; the oversized case depends on this after
    // remove_all.
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         ++it) {
        // Only regular files count, so subfolders created for the objects and left empty are not
        // taken as leftovers.
        if (it->is_regular_file()) {
            out.push_back(it->path());
        }
    }
    return out;
}

TEST(ImportLinkSession, SearchListAndReadAFolder_handsEachObjectToTheHandler) {
    SimSession s;
    // This handler passes each file on to the real object import; the final check depends on it
    // taking and removing the files it gets.
    s.session->SetHandler(ImportHandlerDevices(false),
                          [](const fs::path& file, int device, import::ImportSink& sink) {
                              return import::ImportObjectFile(file, device, {&sink});
                          });
    // 1 means the instrument answered; Ident() is read only after that.
    ASSERT_EQ(s.session->TestPribor(), 1);
    EXPECT_EQ(s.session->Ident().deviceType, 70u);
    const ImportLinkSession::ListResult list = s.session->ReadList();
    ASSERT_EQ(list.result, 1);
    // The list holds every stored object, accepted or not; acceptance is carried separately in
    // `list.accepted`.
    ASSERT_EQ(list.entries.size(), s.sim.Store().size());

    ImportTree tree;
    tree.Reset("Ordyn-8");
    tree.Build(list.entries, list.accepted, 201, s.texts, 70);
    // Folders and signals are accepted; the spectra (19) and the route (5) are not.
    ASSERT_EQ(tree.Size(), 6);
    // The first child of the root is the pump's folder, whose two measurements are read below.
    const int pump = tree.Node(0).children[0];
    EXPECT_EQ(tree.Node(pump).caption, "Насос Н-1");
    ASSERT_EQ(tree.Node(pump).children.size(), 2u);
    // rfind with position 0 is a prefix test: a fresh node's caption starts with the unread mark
    // "(-)".
    EXPECT_EQ(tree.Node(tree.Node(pump).children[0]).caption.rfind("(-) Замер №00", 0), 0u)
        << tree.Node(tree.Node(pump).children[0]).caption;

    const fs::path work = s.dir / "Temp";
    // Planned on a folder, the read is a folder read covering the objects under it.
    const ReadPlan plan = tree.Plan(pump, 1);
    std::vector<ObjectDone> done;
    const int r = s.session->ReadObjects(Jobs(tree, plan, work, s.texts), plan.mode,
                                         [&](ObjectDone d) { done.push_back(std::move(d)); });
    EXPECT_EQ(r, 1);
    ASSERT_EQ(done.size(), 2u);
    for (const ObjectDone& d : done) {
        EXPECT_EQ(d.result, 1);
        EXPECT_TRUE(d.handled);
        EXPECT_EQ(d.records.items.size(), 1u) << "one channel per demo measurement";
        // Each file lands in a subfolder of the work folder named after the object's folder.
        EXPECT_EQ(d.file.parent_path(), work / "Насос Н-1");
    }
    EXPECT_TRUE(FilesUnder(work).empty()) << "the handler took and removed its files";
}

TEST(ImportLinkSession, StopInTheMiddle_keepsEarlierReadsAndDeletesOnlyThePartialFile) {
    SimSession s;
    // 256 bytes a block makes each object take several blocks, so a stop can fall in the middle of
    // one.
    s.sim.Faults().readPayload = 256;  // many blocks per object
    // A handler that leaves the files, so that what stays on disk shows.
    s.session->SetHandler(ImportHandlerDevices(false),
                          [](const fs::path&, int, import::ImportSink&) { return import::ObjectReport{}; });
    int objectsDone = 0;
    ImportProgress progress;
    // Called for each block read; once the first object has been handed over, the flag is raised
    // at block 3 of the second. Stop() returns a reference to the flag the session checks.
    progress.step = [&](const std::string&, int block, int) {
        if (objectsDone == 1 && block == 3) {
            s.session->Stop() = true;
        }
    };
    s.session->SetProgress(progress);
    ASSERT_EQ(s.session->TestPribor(), 1);
    const auto list = s.session->ReadList();
    ImportTree tree;
    tree.Reset("Ordyn-8");
    tree.Build(list.entries, list.accepted, 201, s.texts, 70);
    const fs::path work = s.dir / "Temp";
    // Planned on the root, the folder read covers the root's three accepted objects.
    const ReadPlan plan = tree.Plan(0, 1);
    ASSERT_EQ(plan.nodes.size(), 3u);
    std::vector<ObjectDone> done;
    const auto jobs = Jobs(tree, plan, work, s.texts);
    const int r = s.session->ReadObjects(jobs, plan.mode, [&](ObjectDone d) {
        ++objectsDone;
        done.push_back(std::move(d));
    });
    EXPECT_EQ(r, import_code::kStoppedByUser);
    ASSERT_EQ(done.size(), 2u) << "the third object is never started";
    EXPECT_EQ(done[0].result, 1);
    // The interrupted object is still reported, with the stop code as its result.
    EXPECT_EQ(done[1].result, import_code::kStoppedByUser);
    EXPECT_EQ(FilesUnder(work), std::vector<fs::path>{jobs[0].file})
        << "the first read stays, the partial second one and its hidden copy are gone";
    // Larger than one 256-byte payload, so the kept file holds every block of the first object,
    // not just the first one.
    EXPECT_GT(fs::file_size(jobs[0].file), 256u);
}

// Two objects of one type with the same shown number in the same second would share a file name; neither
// replaces the other, and an object announced larger than the link reads leaves nothing behind.
TEST(ImportLinkSession, ObjectFiles_neverReplaceOneAnotherAndOversizedObjectsWriteNothing) {
    SimSession s;
    auto& store = s.sim.Store();
    store[3].entry.shownNumber = store[2].entry.shownNumber;
    store[3].entry.date = store[2].entry.date;
    // A handler that leaves the files, so that what stays on disk shows.
    s.session->SetHandler(ImportHandlerDevices(false),
                          [](const fs::path&, int, import::ImportSink&) { return import::ObjectReport{}; });
    ASSERT_EQ(s.session->TestPribor(), 1);
    const auto list = s.session->ReadList();
    ImportTree tree;
    tree.Reset("Ordyn-8");
    tree.Build(list.entries, list.accepted, 201, s.texts, 70);
    const int pump = tree.Node(0).children[0];
    const fs::path work = s.dir / "Temp";
    const ReadPlan plan = tree.Plan(pump, 1);
    const auto jobs = Jobs(tree, plan, work, s.texts);
    ASSERT_EQ(jobs.size(), 2u);
    ASSERT_EQ(jobs[0].file, jobs[1].file) << "the names the tree gives collide";
    std::vector<ObjectDone> done;
    EXPECT_EQ(s.session->ReadObjects(jobs, plan.mode, [&](ObjectDone d) { done.push_back(std::move(d)); }),
              1);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].file, jobs[0].file);
    // The session gives the second object a name of its own instead of writing over the first
    // one's file.
    EXPECT_NE(done[1].file, done[0].file);
    EXPECT_EQ(FilesUnder(work).size(), 2u) << "both objects kept their own file";

    // Together these make the instrument announce an object larger than the link reads.
    s.sim.Faults().announcedBlocks = 0xFFFF;
    s.sim.Faults().readPayload = 0xFFF8;
    // Removes the earlier files, so the check below sees only what this read leaves.
    fs::remove_all(work);
    // One job in run mode with an empty callback; the read has to end with its code without
    // calling back.
    const int r = s.session->ReadObjects({jobs[0]}, ReadMode::kRun, {});
    EXPECT_EQ(r, link::code::kObjectTooLarge);
    EXPECT_TRUE(FilesUnder(work).empty()) << "not even a hidden file";
}

TEST(ImportLinkSession, Failures_reportTheirCodes) {
    {
        // A device without a Types key accepts nothing: its list reads no entry into the tree.
        SimSession s;
        {
            // Rewrites LINK.INI after the session has been built, dropping every Types section;
            // the expectation below relies on the list reading the file at that point rather than
            // the values read at construction.
            std::ofstream f(s.dir / "LINK.INI", std::ios::binary);
            f << "[Main]\r\nStatus=0\r\n";
        }
        ASSERT_EQ(s.session->TestPribor(), 1);
        const auto list = s.session->ReadList();
        EXPECT_EQ(list.result, 1);
        // The list itself still succeeds; only the acceptance flags are all false.
        EXPECT_TRUE(std::none_of(list.accepted.begin(), list.accepted.end(), [](bool a) { return a; }));
    }
    {
        // The connection drops in the middle of an object: a read error, and no file is left.
        SimSession s;
        s.sim.Faults().readPayload = 256;
        // The instrument hangs up at block 2 of an object, once the multi-block payload makes that
        // block exist.
        s.sim.Faults().hangUpAtObjectBlock = 2;
        s.session->SetHandler(ImportHandlerDevices(false), [](const fs::path&, int, import::ImportSink&) {
            return import::ObjectReport{};
        });
        ASSERT_EQ(s.session->TestPribor(), 1);
        const auto list = s.session->ReadList();
        ImportTree tree;
        tree.Reset("r");
        tree.Build(list.entries, list.accepted, 201, s.texts, 70);
        const ReadPlan plan = tree.Plan(0, 1);
        std::vector<ObjectDone> done;
        const int r = s.session->ReadObjects(Jobs(tree, plan, s.dir / "Temp", s.texts), plan.mode,
                                             [&](ObjectDone d) { done.push_back(std::move(d)); });
        // A dropped connection gives a negative code, and the folder read does not go on to the
        // next object.
        EXPECT_LT(r, 0);
        ASSERT_EQ(done.size(), 1u) << "a folder read stops at a failed object";
        EXPECT_TRUE(FilesUnder(s.dir / "Temp").empty());
    }
    {
        // A handler that throws: -79, and its file does not stay behind.
        SimSession s;
        // A handler that throws instead of returning a report.
        s.session->SetHandler(ImportHandlerDevices(false),
                              [](const fs::path&, int, import::ImportSink&) -> import::ObjectReport {
                                  throw std::runtime_error("damaged");
                              });
        ASSERT_EQ(s.session->TestPribor(), 1);
        const auto list = s.session->ReadList();
        ImportTree tree;
        tree.Reset("r");
        tree.Build(list.entries, list.accepted, 201, s.texts, 70);
        const ReadPlan plan = tree.Plan(0, 1);
        const int r = s.session->ReadObjects(Jobs(tree, plan, s.dir / "Temp", s.texts), plan.mode, {});
        // The exception becomes the processing-data code, not a link failure.
        EXPECT_EQ(r, import_code::kProcessingData);
        EXPECT_TRUE(FilesUnder(s.dir / "Temp").empty());
    }
}

}  // namespace
}  // namespace velmar::ui
