// The demo archive wired to the real transform engine, as the program and velmar-cli wire it: the RMS its
// records carry is what the signal window's caption reads as mm/s.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TestSupport.hpp"
#include "analysis/ChannelConversion.hpp"
#include "analysis/engine/TransformTable.hpp"
#include "archive/demo/DemoArchive.hpp"
#include "archive/files/ZamerFile.hpp"
#include "archive/kinds/measurement/NaprPreobrDBLevel.hpp"
#include "common/Vocabulary.hpp"
#include "common/io/Paths.hpp"

namespace velmar::analysis {
namespace {

namespace fs = std::filesystem;

TransformEngine ShippedEngine() {
    TransformTable table;
    LoadTransformTable(table, fs::path(VELMAR_SOURCE_DIR) / "resources" / "ini");
    return TransformEngine(table);
}

// The acceleration channels once held their own RMS in m/s² (about 0.5), shown as "мм/с" beside a velocity
// RMS of about 3 mm/s. Each stored value must be the velocity RMS a fresh engine computes from the file.
TEST(DemoArchiveRms, AccelerationChannel_storesSpectrumRmsOfItsVelocityConversion) {
    const TransformEngine engine = ShippedEngine();
    archive::DemoArchiveOptions options;
    options.channelRms = [&engine](const archive::TDataHeader& h, std::span<const double> v) {
        return ChannelRms(engine, h, v, false);
    };
    test::TempDir dir;
    GenerateDemoArchive(dir.path() / "demo", options, [](double f) { return f < 0.01; });

    const auto files =
        common::GlobNoCase(dir.path() / "demo/_STAN001/_CEH001/_AGR001", "M*.*", common::EntryType::File);
    ASSERT_EQ(files.size(), 1u);
    archive::TZamerFile f = archive::TZamerFile::OpenFile(files.front());
    int acceleration = 0;
    int velocity = 0;
    for (int k = 1; k <= f.ChannelCount(); ++k) {
        SCOPED_TRACE("channel " + std::to_string(k));
        const archive::TChannelRecord r = f.GetChannel(k);
        const std::vector<double> values = *f.ReadChannelData(k);
        const archive::TDataHeader header = archive::HeaderFromChannel(r, f.ChannelDataSize(k));
        const std::optional<double> expected = ChannelRms(ShippedEngine(), header, values, false);
        // The tachometer's volts and the envelope have no velocity spectrum: 0, as for any such data.
        if (r.quantity == common::kQuantityVoltage || r.kind == common::kKindEnvelope) {
            EXPECT_FALSE(expected.has_value());
            EXPECT_EQ(r.rms, 0.0);
            continue;
        }
        ASSERT_TRUE(expected.has_value());
        EXPECT_NEAR(r.rms, *expected, 1e-6 * *expected);
        if (r.kind == common::kKindSignal && r.quantity == common::kQuantityAcceleration) {
            ++acceleration;
            double own = 0;
            for (double x : values) {
                own += x * x;
            }
            own = std::sqrt(own / static_cast<double>(values.size()));
            // A healthy pump in its first month: about a millimetre a second, several times its m/s².
            EXPECT_GT(r.rms, 2 * own);
            EXPECT_GT(r.rms, 0.3);
            EXPECT_LT(r.rms, 5.0);
        }
        if (r.kind == common::kKindSpectrum && r.quantity == common::kQuantityVelocity) {
            ++velocity;
        }
    }
    EXPECT_GT(acceleration, 0);
    EXPECT_GT(velocity, 0);
}

}  // namespace
}  // namespace velmar::analysis
