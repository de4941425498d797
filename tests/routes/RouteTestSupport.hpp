#pragma once
// Route files laid out byte by byte from the format's tables (not by the program's own writer), and archives
// to build routes on: the committed fixture archive and a freshly generated demo archive.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.hpp"
#include "archive/ArchiveSession.hpp"
#include "archive/demo/DemoArchive.hpp"
#include "common/codec/Codepage.hpp"
#include "routes/RouteDBLevel.hpp"

namespace velmar::routes::test {

// One record as the table lays it out; texts given in UTF-8 and stored as cp1251 short strings.
struct RecordLayout {
    std::uint8_t hasChildren = 0;
    std::uint8_t hasNext = 0;
    std::string itemName;
    std::string objectName;
    std::uint8_t level = 0;
    std::string station2, station3, station4, machine;
    std::int32_t channel = 0;
    std::int32_t kind = 4;
    std::int32_t quantity = 2;
    std::int32_t lines = 800;
    double f0 = 0;
    double fn = 1000;
    std::int32_t averages = 1;
    std::uint8_t tacho = 0;
};

inline void PutShortString(std::string& bytes, std::size_t at, std::string_view utf8) {
    const std::string text = common::Utf8ToCp1251(utf8);
    bytes[at] = static_cast<char>(text.size());
    std::memcpy(bytes.data() + at + 1, text.data(), text.size());
}

template <typename T>
void PutLittle(std::string& bytes, std::size_t at, T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));  // the test machines are little-endian, as the format is
    std::memcpy(bytes.data() + at, raw, sizeof(T));
}

inline std::string Record(const RecordLayout& r) {
    std::string bytes(406, '\0');
    bytes[0] = static_cast<char>(r.hasChildren);
    bytes[1] = static_cast<char>(r.hasNext);
    PutShortString(bytes, 2, r.itemName);
    PutShortString(bytes, 63, r.objectName);
    bytes[124] = static_cast<char>(r.level);
    PutShortString(bytes, 125, r.station2);
    PutShortString(bytes, 186, r.station3);
    PutShortString(bytes, 247, r.station4);
    PutShortString(bytes, 308, r.machine);
    PutLittle(bytes, 369, r.channel);
    PutLittle(bytes, 373, r.kind);
    PutLittle(bytes, 377, r.quantity);
    PutLittle(bytes, 381, r.lines);
    PutLittle(bytes, 385, r.f0);
    PutLittle(bytes, 393, r.fn);
    PutLittle(bytes, 401, r.averages);
    bytes[405] = static_cast<char>(r.tacho);
    return bytes;
}

inline std::string Header(std::string_view name, std::string_view signature = "QXR11") {
    std::string bytes(67, '\0');
    std::memcpy(bytes.data(), signature.data(), 5);
    PutShortString(bytes, 6, name);
    return bytes;
}

// A station record, its machine and `channels` channel records below it, as the editor writes them.
inline std::vector<RecordLayout> MachineChain(const std::string& station, const std::string& machine,
                                              int channels, bool moreAfter = false) {
    std::vector<RecordLayout> chain;
    RecordLayout s;
    s.hasChildren = 1;
    s.hasNext = moreAfter ? 1 : 0;
    s.itemName = s.objectName = s.station2 = station;
    s.level = 2;
    chain.push_back(s);
    RecordLayout m = s;
    m.hasChildren = channels > 0 ? 1 : 0;
    m.hasNext = 0;
    m.itemName = m.objectName = m.machine = machine;
    m.level = 7;
    chain.push_back(m);
    for (int c = 1; c <= channels; ++c) {
        RecordLayout ch = m;
        ch.hasChildren = 0;
        ch.hasNext = c < channels ? 1 : 0;
        ch.channel = c;
        ch.itemName = ch.objectName = std::to_string(c) + "В";
        ch.level = 10;
        chain.push_back(ch);
    }
    return chain;
}

inline std::string RouteBytes(std::string_view name, const std::vector<RecordLayout>& records,
                              std::string_view signature = "QXR11") {
    std::string bytes = Header(name, signature);
    for (const RecordLayout& r : records) {
        bytes += Record(r);
    }
    return bytes;
}

// The demo archive in a temporary directory, opened with the shipped settings, its stations listing routes.
class DemoArchive {
  public:
    // Generating takes long under the sanitizers: it is done once, and each test works on a copy.
    DemoArchive() {
        static velmar::test::TempDir generated;
        static const bool made = [] {
            archive::GenerateDemoArchive(generated / "plant", archive::DemoArchiveOptions{});
            return true;
        }();
        (void)made;
        std::filesystem::copy(generated / "plant", Plant(), std::filesystem::copy_options::recursive);
        Open();
    }
    void Open() {
        session_.reset();
        session_ =
            archive::ArchiveSession::Open(std::filesystem::path(VELMAR_SOURCE_DIR) / "resources", Plant());
        RegisterRouteNodes(session_->Context());
    }
    std::filesystem::path Plant() const { return dir_ / "plant"; }
    archive::ArchiveSession& Session() { return *session_; }
    archive::TProgDBLevel& Root() { return session_->Root(); }

  private:
    velmar::test::TempDir dir_;
    std::unique_ptr<archive::ArchiveSession> session_;
};

// The child of `node` named `name`, loading the children; none when there is none.
inline archive::TDBLevel* Child(archive::TDBLevel& node, std::string_view name) {
    node.EnsureChildren();
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (node.ChildAt(i)->GetName() == name) {
            return node.ChildAt(i);
        }
    }
    return nullptr;
}

}  // namespace velmar::routes::test
