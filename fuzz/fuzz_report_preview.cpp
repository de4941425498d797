// Any bytes in report.txt must give preview lines without a crash: each line starts with three blanks,
// holds no line end, and carries at most the longest line the preview takes (in Windows-1251 characters).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "common/codec/Codepage.hpp"
#include "import/report/PlainReport.hpp"

using velmar::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : velmar::import::report::PreviewLines(bytes)) {
        Check(line.size() > 3 && line.compare(0, 3, "   ") == 0);
        Check(line.find_first_of("\r\n") == std::string::npos);
        const std::string back = velmar::common::Utf8ToCp1251(line);
        Check(back.size() <= 3 + velmar::import::report::kMaxPreviewLine);
    }
    const std::string converted = velmar::import::report::ConvertPseudoGraphics(bytes);
    Check(converted.size() == bytes.size());
    return 0;
}
