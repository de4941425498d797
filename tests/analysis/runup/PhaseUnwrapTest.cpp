// The phase unwrap against numpy.unwrap (period 360) on the vectors of tools/golden/make_unwrap_vectors.py.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/runup/PhaseUnwrap.hpp"

namespace velmar::analysis {
namespace {

// One case from the fixture file: its name, the wrapped input phases, and what numpy.unwrap gives
// for them.
struct Vector {
    std::string name;
    std::vector<double> input;
    std::vector<double> expected;
};

// Splits on whitespace and converts each word with std::stod, which throws on a word that is not a
// number.
std::vector<double> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> out;
    std::string word;
    while (in >> word) {
        out.push_back(std::stod(word));
    }
    return out;
}

std::vector<Vector> LoadVectors() {
    // If the file cannot be opened, the loop reads nothing and the empty result fails the size
    // assertion in the test.
    std::ifstream in(std::string(VELMAR_FIXTURE_DIR) + "/golden/unwrap_vectors.txt");
    std::vector<Vector> out;
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 is a prefix test, so lines not starting with "case " are skipped.
        if (line.rfind("case ", 0) != 0) {
            continue;
        }
        Vector v;
        std::istringstream head(line.substr(5));
        std::size_t count = 0;
        // After the "case " prefix, the header holds the case name and the input count. The next
        // two lines hold the input and the expected output.
        head >> v.name >> count;
        std::string a;
        std::string b;
        std::getline(in, a);
        std::getline(in, b);
        v.input = Numbers(a);
        v.expected = Numbers(b);
        // The header count cross-checks that the input line was read in full.
        EXPECT_EQ(v.input.size(), count) << v.name;
        out.push_back(std::move(v));
    }
    return out;
}

TEST(PhaseUnwrap, UnwrapDegrees_matchesNumpyOnEveryVector) {
    const std::vector<Vector> vectors = LoadVectors();
    // Requiring at least ten cases catches a missing or truncated fixture file.
    ASSERT_GE(vectors.size(), 10u);
    for (const Vector& v : vectors) {
        const std::vector<double> got = UnwrapDegrees(v.input);
        ASSERT_EQ(got.size(), v.expected.size()) << v.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The same operations in the same order: equal up to the last bits of a long sum.
            ASSERT_NEAR(got[i], v.expected[i], 1e-9 * (1 + std::fabs(v.expected[i])))
                << v.name << " at " << i;
        }
    }
}

TEST(PhaseUnwrap, UnwrapDegrees_emptyAndNonFiniteInputStayCalm) {
    EXPECT_TRUE(UnwrapDegrees({}).empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN between 350 and 10 makes both neighbouring differences NaN, so no jump is detected
    // across it.
    const std::vector<double> in = {350, nan, 10, 20};
    const std::vector<double> out = UnwrapDegrees(in);
    EXPECT_EQ(out[0], 350);
    EXPECT_TRUE(std::isnan(out[1]));
    // The wrap is not seen across the gap: nothing is shifted.
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[3], 20);
}

}  // namespace
}  // namespace velmar::analysis
