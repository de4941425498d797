/*
 * Tests the library entry points that the host program calls. Each one takes a settings file path,
 * where an empty path means INI/LINK.INI under the base folder, and works over a link to the
 * simulated instrument. The fixture writes a settings file with code 12 speed, a Temp work folder
 * and two retries. It hands the library a LinkEnvironment whose clock, log and stream maker join
 * it to the simulator through an in-process line on a virtual clock.
 */
#include "link/protocol/LinkLibrary.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "TestSupport.hpp"
#include "common/io/IniFile.hpp"
#include "link/LinkVocabulary.hpp"
#include "sim/instrument/SimDrivers.hpp"

namespace velmar::link {
namespace {

struct LibraryFixture {
    test::TempDir base;
    VirtualClock clock;
    InProcessLine line;
    sim::InstrumentSim sim{sim::DemoIdentity(201), sim::DemoStore()};
    LinkLog log;
    std::unique_ptr<LinkLibrary> library;

    LibraryFixture() {
        // The settings file goes into base/INI, the place an empty path argument makes the library
        // look.
        std::filesystem::create_directories(base / "INI");
        std::ofstream(base / "INI" / "LINK.INI", std::ios::binary)
            << "[Main]\r\nStatus=0\r\nBaudRate=1\r\nTempDir=Temp\r\n[Parameters]\r\nRepeatCount=2\r\n";
        sim::AttachToLine(sim, line, clock);
        LinkEnvironment env;
        env.baseDir = base.path();
        env.clock = &clock;
        env.log = &log;
        // Every port the library opens becomes a fresh host end of the same in-process line,
        // whatever kind the settings name.
        env.streams = [this](const LinkParams&, Waiter& w) { return line.MakeHostStream(w); };
        library = std::make_unique<LinkLibrary>(std::move(env));
    }
};

TEST(LinkLibrary, IdentifyDevice_copiesTheIdentificationBlock) {
    LibraryFixture f;
    std::array<std::uint8_t, kIdentSize> block{};
    // The empty path selects the fixture's file, and the copied block carries its own valid
    // checksum.
    ASSERT_EQ(f.library->IdentifyDevice({}, block), 1);
    EXPECT_EQ(ParseIdentification(block)->deviceType, 70u);
    EXPECT_TRUE(ChecksumGood(block));
}

TEST(LinkLibrary, Entry_missingSettingsFileIsRefused) {
    LibraryFixture f;
    std::array<std::uint8_t, kIdentSize> block{};
    // A missing settings file is answered with kIniMissing by each of these entries.
    EXPECT_EQ(f.library->IdentifyDevice(f.base / "NONE.INI", block), code::kIniMissing);
    EXPECT_EQ(f.library->DeleteDeviceObject(f.base / "NONE.INI", 3), code::kIniMissing);
    const int types[] = {0};
    EXPECT_EQ(f.library->SetDeviceTypes(f.base / "NONE.INI", 71, types), code::kIniMissing);
}

TEST(LinkLibrary, SetDeviceTypes_writesTokensUnderTheDeviceName) {
    LibraryFixture f;
    const int types[] = {9, 0, 12};
    // The types are written in TypesValue form under a section named for device type 70, and the
    // rest of the file is kept.
    ASSERT_EQ(f.library->SetDeviceTypes({}, 70, types), 1);
    const common::IniFile ini(f.base / "INI" / "LINK.INI");
    EXPECT_EQ(ini.ReadString("Ordyn 8", "Types", ""), "$09$00$0C");
    EXPECT_EQ(ini.ReadInteger("Main", "BaudRate", -1), 1) << "other keys stay";
}

TEST(LinkLibrary, DeleteDeviceObject_deletesAndWaits) {
    LibraryFixture f;
    const auto before = f.clock.Elapsed();
    EXPECT_EQ(f.library->DeleteDeviceObject({}, 4), 1);
    // After the delete the library waits at least a second of virtual time.
    EXPECT_GE((f.clock.Elapsed() - before).count(), 1000);
    // A second delete of the same object answers 0, because the instrument no longer holds it.
    EXPECT_EQ(f.library->DeleteDeviceObject({}, 4), 0);
    f.line.SetPlugged(false);
    // With the line unplugged, the instrument cannot be found.
    EXPECT_EQ(f.library->DeleteDeviceObject({}, 5), code::kDeviceNotFound);
}

TEST(LinkLibrary, ReadByRequest_readsIntoTheWorkFolderAndHandsOver) {
    LibraryFixture f;
    std::filesystem::path handed;
    int handedType = 0;
    // The handler for type 70 records the path and type it is given and returns 42, which
    // ReadByRequest passes back unchanged.
    const HandlerEntry handlers[] = {
        {70, [&](const std::filesystem::path& p, int t) { return handed = p, handedType = t, 42; }},
        {100000, [](const std::filesystem::path&, int) { return -1; }},  // beyond the table: ignored
    };
    EXPECT_EQ(f.library->ReadByRequest({}, "Н-1 т.2 попер.", handlers), 42);
    EXPECT_EQ(handedType, 70);
    // The object is written into the Temp work folder from the settings file, under the name
    // ObjectFileName gives.
    EXPECT_EQ(handed.parent_path(), f.base / "Temp");
    EXPECT_EQ(handed.filename(), "_signal_004_20261103_103012.msm");
    std::ifstream in(handed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto& object = f.sim.Store()[3].data;
    // The file may be longer than the object because the last block is zero-filled, so only the
    // object's bytes are compared.
    ASSERT_GE(bytes.size(), object.size());
    EXPECT_TRUE(std::equal(object.begin(), object.end(), bytes.begin(),
                           [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    // The request object carried the name.
    EXPECT_EQ(RequestObjectName(f.sim.DataFrames().front()), "Н-1 т.2 попер.");
}

TEST(LinkLibrary, ReadByRequest_aThrowingHandlerAnswersProcessingError) {
    LibraryFixture f;
    const HandlerEntry handlers[] = {
        {70, [](const std::filesystem::path&, int) -> int { throw std::runtime_error("damaged"); }},
    };
    // An exception from a handler is caught, logged with its message and answered as
    // kProcessingData.
    EXPECT_EQ(f.library->ReadByRequest({}, "Н-1 т.2 попер.", handlers), code::kProcessingData);
    bool logged = false;
    for (const std::string& l : f.log.Lines()) {
        logged = logged || l == "ReadByRequest ErrorProcessingData damaged";
    }
    EXPECT_TRUE(logged);
}

TEST(LinkLibrary, ReadByRequest_anObjectTooLargeWritesNothing) {
    LibraryFixture f;
    // The header claims 0xFFFF blocks of 0xFFF8 bytes, far past the cap, so the read is refused
    // before any file is written or any handler is called.
    f.sim.Faults().announcedBlocks = 0xFFFF;
    f.sim.Faults().readPayload = 0xFFF8;
    bool called = false;
    const HandlerEntry handlers[] = {
        {70, [&](const std::filesystem::path&, int) { return called = true, 1; }}};
    EXPECT_EQ(f.library->ReadByRequest({}, "Н-1 т.2 попер.", handlers), code::kObjectTooLarge);
    EXPECT_FALSE(called);
    std::error_code ec;
    // The Temp folder must exist and be empty.
    EXPECT_TRUE(std::filesystem::is_empty(f.base / "Temp", ec)) << "not even a hidden file stays";
}

TEST(LinkLibrary, ReadByRequest_keepsAFileOfTheSameName) {
    LibraryFixture f;
    std::vector<std::filesystem::path> handed;
    const HandlerEntry handlers[] = {
        {70, [&](const std::filesystem::path& p, int) { return handed.push_back(p), 1; }},
    };
    ASSERT_EQ(f.library->ReadByRequest({}, "Н-1 т.2 попер.", handlers), 1);
    ASSERT_EQ(f.library->ReadByRequest({}, "Н-1 т.2 попер.", handlers), 1);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].filename(), "_signal_004_20261103_103012.msm");
    // The second read of the same object gets " (2)" before the extension instead of replacing the
    // first file.
    EXPECT_EQ(handed[1].filename(), "_signal_004_20261103_103012 (2).msm");
    EXPECT_TRUE(std::filesystem::exists(handed[0])) << "the earlier file is not replaced";
    EXPECT_TRUE(std::filesystem::exists(handed[1]));
}

TEST(LinkLibrary, ReadByRequest_withoutHandler) {
    LibraryFixture f;
    // With no handler for the device, the result is kNoImportHandler and the log line ends with
    // the device type 70.
    EXPECT_EQ(f.library->ReadByRequest({}, "Н-1 т.1 верт.", {}), code::kNoImportHandler);
    bool logged = false;
    for (const std::string& l : f.log.Lines()) {
        logged = logged || l == "LinkParams.Import==nil 3 70";
    }
    EXPECT_TRUE(logged);
}

TEST(LinkLibrary, ReadRouteByName_findsTheRouteButHasNoReaderYet) {
    LibraryFixture f;
    // A name of a route stored in the instrument answers kNoRouteReader. The name used above for a
    // request read is not a route, so, like an unknown name, it answers kRouteNotFound.
    EXPECT_EQ(f.library->ReadRouteByName({}, "Обход цеха 1", {}), code::kNoRouteReader);
    EXPECT_EQ(f.library->ReadRouteByName({}, "Н-1 т.1 верт.", {}), code::kRouteNotFound);
    EXPECT_EQ(f.library->ReadRouteByName({}, "нет такого", {}), code::kRouteNotFound);
}

TEST(LinkLibrary, StopAndSettings) {
    LibraryFixture f;
    EXPECT_EQ(f.library->StopLink(), 1);
    // StopLink answers 1 and sets the stop flag that Stop() exposes.
    EXPECT_TRUE(f.library->Stop().load());
    // The next action clears the request and runs.
    std::array<std::uint8_t, kIdentSize> block{};
    EXPECT_EQ(f.library->IdentifyDevice({}, block), 1);
    // With no dialog installed, the settings editor answers 0.
    EXPECT_EQ(f.library->EditLinkSettings({}, 0, 0), 0) << "no dialog installed";
}

TEST(LinkLibrary, WriteObjectToDevice_writesAndAnswersExistingObjects) {
    LibraryFixture f;
    WriteCallbacks cb;
    int blocks = 0;
    cb.start = [](const HeaderAnswer&) { return 1; };
    cb.block = [&](std::span<const std::uint8_t>, int) { return ++blocks, 1; };
    cb.finish = [](int) { return 1; };
    // 600 bytes at 256 bytes per block make three blocks.
    const std::vector<std::uint8_t> data(600, 5);
    EXPECT_EQ(f.library->WriteObjectToDevice({}, 11, 0, cb, data), 1);
    EXPECT_EQ(blocks, 3);
    f.sim.Faults().writeEndStatus = 12;
    // An end status of 12 from the instrument comes back as 112.
    EXPECT_EQ(f.library->WriteObjectToDevice({}, 11, 0, cb, data), 112);
}

}  // namespace
}  // namespace velmar::link
