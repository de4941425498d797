/*
 * Builds ODT and DOCX containers from paragraph lists and reads them back with libzip and pugixml.
 * The ODT must have its stored mimetype entry first, at the byte offsets a type sniffer reads.
 * Both formats must carry their required parts and return every paragraph's text, blanks included,
 * as written. Report files take numbered names, so a new one sits beside the earlier ones. When
 * soffice is installed, a real conversion to text shows the RMS table's padded columns.
 */
#include "import/report/OfficeDocuments.hpp"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>
#include <pugixml.hpp>

#include "TestSupport.hpp"
#include "import/report/Printouts.hpp"

namespace velmar::import::report {
namespace {

// One container member as read back: method is libzip's compression code, ZIP_CM_STORE for an
// uncompressed entry, and bytes holds the uncompressed content.
struct ZipEntry {
    std::string name;
    std::uint16_t method = 0;
    std::string bytes;
};

// The entries of a zip container in their order, read with libzip.
std::vector<ZipEntry> Unzip(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS has libzip check the archive's consistency on open, so a malformed container
    // is refused here with a null result.
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    std::vector<ZipEntry> entries;
    if (z == nullptr) {
        // The source was not taken over by an archive when the open failed, so it has to be freed
        // here.
        zip_source_free(src);
        ADD_FAILURE() << "not a zip container";
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // st.size is the uncompressed size, so the string is sized beforehand to take the whole
        // entry from zip_fread.
        ZipEntry e{st.name, st.comp_method, std::string(st.size, '\0')};
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, e.bytes.data(), st.size);
        zip_fclose(f);
        entries.push_back(std::move(e));
    }
    // Closing the archive also releases the buffer source it took over on open.
    zip_close(z);
    return entries;
}

// Returns the first entry with that exact name, or null when there is none; the pointer stays
// valid only while the vector is unchanged.
const ZipEntry* Find(const std::vector<ZipEntry>& entries, const std::string& name) {
    for (const ZipEntry& e : entries) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

// The text of an ODF paragraph with <text:s text:c="n"/> expanded, as a reader shows it.
std::string OdfParagraphText(pugi::xml_node p) {
    std::string out;
    for (pugi::xml_node n : p.children()) {
        if (n.type() == pugi::node_pcdata) {
            // Only direct children are visited, so text inside spans or other nested elements is
            // not collected.
            out += n.value();
        } else if (std::string(n.name()) == "text:s") {
            // A text:s without text:c stands for a single space, hence the default of 1.
            out.append(n.attribute("text:c").as_uint(1), ' ');
        } else if (std::string(n.name()) == "text:tab") {
            out += '\t';
        }
    }
    return out;
}

// Whitespace cases that ODF collapses unless written as text:s or text:tab: runs of two or three
// spaces, leading and trailing blanks, an empty paragraph, a single blank and a tab, plus Cyrillic
// and XML-special characters.
const std::vector<std::string> kParagraphs = {"Замер  1 <&>", "  two  leading", "", " ", "a\tb", "end   "};

TEST(OfficeDocuments, Odt_mimetypeFirstStoredAndParagraphsKeepBlanks) {
    const std::string odt = BuildOdt(kParagraphs, "Отчет");
    // The type is sniffed from fixed offsets: the first local header's name, then the raw content.
    ASSERT_GT(odt.size(), 80u);
    EXPECT_EQ(odt.substr(0, 4), std::string("PK\x03\x04", 4));
    // A local file header is 30 bytes before the name, so 'mimetype' (8 bytes) starts at 30 and,
    // stored with no extra field, its 39-byte content starts at 38.
    EXPECT_EQ(odt.substr(30, 8), "mimetype");
    EXPECT_EQ(odt.substr(38, 39), "application/vnd.oasis.opendocument.text");

    const std::vector<ZipEntry> entries = Unzip(odt);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
    for (const char* name : {"content.xml", "styles.xml", "meta.xml", "META-INF/manifest.xml"}) {
        EXPECT_NE(Find(entries, name), nullptr) << name;
    }
    pugi::xml_document manifest;
    ASSERT_TRUE(manifest.load_string(Find(entries, "META-INF/manifest.xml")->bytes.c_str()));
    // The manifest's root entry must repeat the media type held in the mimetype entry.
    EXPECT_STREQ(manifest.select_node("//manifest:file-entry[@manifest:full-path='/']")
                     .node()
                     .attribute("manifest:media-type")
                     .value(),
                 "application/vnd.oasis.opendocument.text");

    pugi::xml_document content;
    ASSERT_TRUE(content.load_string(Find(entries, "content.xml")->bytes.c_str()));
    std::vector<std::string> texts;
    for (const pugi::xpath_node& p : content.select_nodes("//office:text/text:p")) {
        texts.push_back(OdfParagraphText(p.node()));
    }
    EXPECT_EQ(texts, kParagraphs);
}

TEST(OfficeDocuments, Docx_partsAndParagraphsWithPreservedBlanks) {
    const std::vector<ZipEntry> entries = Unzip(BuildDocx(kParagraphs, "Отчет"));
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml"}) {
        EXPECT_NE(Find(entries, name), nullptr) << name;
    }
    pugi::xml_document types;
    ASSERT_TRUE(types.load_string(Find(entries, "[Content_Types].xml")->bytes.c_str()));
    EXPECT_TRUE(types.select_node("//*[@PartName='/word/document.xml']"));
    pugi::xml_document doc;
    // parse_ws_pcdata keeps whitespace-only text nodes; without it, a w:t holding only ' ' would
    // read back empty.
    ASSERT_TRUE(doc.load_string(Find(entries, "word/document.xml")->bytes.c_str(),
                                pugi::parse_default | pugi::parse_ws_pcdata));
    std::vector<std::string> texts;
    for (const pugi::xpath_node& p : doc.select_nodes("//w:body/w:p")) {
        std::string t;
        // A paragraph's text is the join of its w:t runs, and each run needs xml:space="preserve"
        // so leading and trailing blanks are kept.
        for (const pugi::xpath_node& r : p.node().select_nodes(".//w:t")) {
            t += r.node().text().get();
            EXPECT_STREQ(r.node().attribute("xml:space").value(), "preserve");
        }
        texts.push_back(t);
    }
    std::vector<std::string> expected = kParagraphs;
    expected[4] = "a b";  // control characters have no place in the XML
    EXPECT_EQ(texts, expected);
}

TEST(OfficeDocuments, WriteNewReportDocument_neverReplacesAnEarlierReport) {
    velmar::test::TempDir dir;
    const auto first = WriteNewReportDocument(dir / "reports", "odt", "one");
    const auto second = WriteNewReportDocument(dir / "reports", "odt", "two");
    // Numbering starts at 1, and the second call takes the next free number, so the first file
    // keeps 'one'.
    EXPECT_EQ(first.filename(), "report-1.odt");
    EXPECT_EQ(second.filename(), "report-2.odt");
    EXPECT_EQ(velmar::test::ReadBytes(first), "one");
    EXPECT_EQ(velmar::test::ReadBytes(second), "two");
}

// LibreOffice itself reads both documents and finds the table in them.
TEST(OfficeDocuments, LibreOffice_readsTheTableFromOdtAndDocx) {
    // The shell returns nonzero when soffice is not on the PATH, and the test is then skipped
    // rather than failed.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh installs it)";
    }
    RmsTableDocument table;
    table.measurementName = "Замер насоса ТЛ-2";
    table.rms.caption = "СКЗ виброскорости";
    table.rms.rows = {{"Точка", "Вертикаль", "Поперек"}, {"1", "-2.75", "3.5"}, {"2", "4.125", "0.5"}};
    table.second.visible = false;
    ReportDocument doc;
    WriteRmsTable(doc, table);
    velmar::test::TempDir dir;
    // A private user profile in the temp directory keeps the conversion away from the user's own
    // LibreOffice profile.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    for (const char* ext : {"odt", "docx"}) {
        const std::string bytes = std::string(ext) == "odt" ? BuildOdt(doc.Paragraphs(), "Отчет")
                                                            : BuildDocx(doc.Paragraphs(), "Отчет");
        // Each format gets its own directory, so each write produces report-1 and the converted
        // text is out/report-1.txt.
        const auto path = WriteNewReportDocument(dir / ext, ext, bytes);
        const std::string command = "cd '" + (dir / ext).string() + "' && soffice '" + profile +
                                    "' --headless --convert-to txt:Text --outdir out '" + path.string() +
                                    "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ext;
        const std::string text = velmar::test::ReadBytes(dir / ext / "out" / "report-1.txt");
        EXPECT_NE(text.find("Замер насоса ТЛ-2"), std::string::npos) << ext << ":\n" << text;
        EXPECT_NE(text.find("СКЗ виброскорости"), std::string::npos) << ext;
        // Cells are right-aligned in 20-character columns: 'Точка' (5 characters) follows 15
        // blanks, and 'Вертикаль' (9) follows 11.
        EXPECT_NE(text.find(std::string(15, ' ') + "Точка" + std::string(11, ' ') + "Вертикаль"),
                  std::string::npos)
            << ext << ":\n"
            << text;
        // '-2.75' takes 15 blanks and '3.5' takes 17 in the same 20-character columns.
        EXPECT_NE(text.find(std::string(15, ' ') + "-2.75" + std::string(17, ' ') + "3.5"), std::string::npos)
            << ext << ":\n"
            << text;
    }
}

}  // namespace
}  // namespace velmar::import::report
