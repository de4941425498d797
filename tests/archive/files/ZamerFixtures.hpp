/*
 * Helpers that locate the fixture measurement files and read the values stored alongside them.
 * ZamerExpected loads expected.txt once into a sorted map from key to the rest of its line; Text,
 * Numbers, Number and Hex parse that text on demand, reporting a missing key or a bad word as a
 * test failure instead of stopping the test. Names lists the cases whose keys share a prefix and a
 * suffix. The byte helpers copy a fixture into a temporary directory for writing and patch
 * little-endian values into a byte image.
 */
#pragma once
// The measurement files laid out by tools/fixtures/make_zamer_fixtures.py and the values that script wrote
// next to them (tests/fixtures/zamer/expected.txt: one "key value..." line each).

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "archive/files/ZamerFile.hpp"

namespace velmar::test {

inline std::filesystem::path ZamerFixture(const std::string& name) {
    return std::filesystem::path(VELMAR_FIXTURE_DIR) / "zamer" / (name + ".zmr");
}

class ZamerExpected {
  public:
    // A function-local static: expected.txt is read once, on the first call, and the same object
    // serves every test.
    static const ZamerExpected& Get() {
        static const ZamerExpected instance;
        return instance;
    }

    bool Has(const std::string& key) const { return lines_.count(key) != 0; }

    std::string Text(const std::string& key) const {
        const auto it = lines_.find(key);
        // A missing key is a non-fatal failure; the empty text makes Numbers and Hex return empty
        // vectors.
        if (it == lines_.end()) {
            ADD_FAILURE() << "expected.txt has no " << key;
            return {};
        }
        return it->second;
    }

    std::vector<double> Numbers(const std::string& key) const {
        std::vector<double> values;
        std::istringstream in(Text(key));
        std::string word;
        while (in >> word) {
            double v = 0;
            const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
            // The whole word must parse, so "1.5x" fails; a bad word still adds its 0 to the
            // result.
            EXPECT_TRUE(ec == std::errc() && ptr == word.data() + word.size()) << key << ": " << word;
            values.push_back(v);
        }
        return values;
    }

    double Number(const std::string& key) const {
        const auto v = Numbers(key);
        EXPECT_EQ(v.size(), 1u) << key;
        return v.empty() ? 0.0 : v.front();
    }

    std::vector<std::uint8_t> Hex(const std::string& key) const {
        const std::string text = Text(key);
        std::vector<std::uint8_t> bytes;
        // Two hex digits per byte, so "0aff" gives 0x0a and 0xff; an odd last digit is dropped.
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    }

    // Keys of the form prefix + NAME + suffix, NAME returned.
    std::vector<std::string> Names(const std::string& prefix, const std::string& suffix) const {
        std::vector<std::string> names;
        for (const auto& [key, value] : lines_) {
            // The key must be longer than prefix and suffix together, so NAME is never empty;
            // names come out sorted, as the map keeps its keys.
            if (key.size() > prefix.size() + suffix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
                key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
                names.push_back(key.substr(prefix.size(), key.size() - prefix.size() - suffix.size()));
            }
        }
        return names;
    }

  private:
    ZamerExpected() {
        // A missing file leaves the map empty, so every later lookup fails.
        std::ifstream in(std::filesystem::path(VELMAR_FIXTURE_DIR) / "zamer" / "expected.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            const auto space = line.find(' ');
            // The key ends at the first space; a later duplicate key replaces the earlier one, and
            // a line with no space maps to empty text.
            lines_[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
        }
    }

    std::map<std::string, std::string> lines_;
};

// The record's fields in the order the script lists them.
inline std::vector<double> RecordFields(const archive::TChannelRecord& c) {
    // 25 values; tests index into them by position, so dataOffset is at index 19.
    return {double(c.inUse),
            double(c.year),
            double(c.month),
            double(c.day),
            double(c.hour),
            double(c.minute),
            double(c.second),
            c.rms,
            c.peak,
            c.phaseShift,
            c.firstX,
            c.lastX,
            c.step,
            double(c.flags),
            double(c.kind),
            double(c.quantity),
            double(c.count),
            c.scale,
            double(c.packing),
            double(c.dataOffset),
            double(c.dataLength),
            double(c.carriedWord),
            c.phaseShift2,
            c.carriedReal,
            double(c.carriedByte)};
}

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    const std::string s = ReadBytes(path);
    return {s.begin(), s.end()};
}

inline void PutBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    WriteBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A writable copy of a fixture in `dir`.
inline std::filesystem::path CopyFixture(const TempDir& dir, const std::string& name) {
    const std::filesystem::path path = dir / (name + ".zmr");
    std::filesystem::copy_file(ZamerFixture(name), path, std::filesystem::copy_options::overwrite_existing);
    // copy_file carries over the fixture's permissions, so they are reset to owner read and write
    // to let the copy be changed.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return path;
}

template <typename T>
void PokeLittle(std::vector<std::uint8_t>& bytes, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // Low byte first; a negative value goes through uint64_t so its two's-complement low bytes
        // are written, and at() throws if the bytes run past the end.
        bytes.at(at + i) = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
}

}  // namespace velmar::test
