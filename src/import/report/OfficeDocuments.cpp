/*
 * Turns a list of report lines into the bytes of an ODT or DOCX package and saves those bytes
 * under a fresh numbered name. Each Build function renders every XML part with pugixml into a
 * string, then hands the parts in a fixed order to a ZipBuilder. ZipBuilder's Finish closes the
 * archive and reads the whole in-memory zip back out, so every Add must come before it. Blanks,
 * tabs and control bytes in paragraph text are rewritten for each format, while pugixml escapes
 * markup characters on save. Every libzip failure surfaces as DocumentBuildError, and filesystem
 * failures surface as std::system_error.
 */
#include "import/report/OfficeDocuments.hpp"

#include <memory>
#include <sstream>
#include <system_error>

#include <zip.h>
#include <pugixml.hpp>

#include "common/io/FileGateway.hpp"
#include "import/ImportTexts.hpp"
#include "import/TextIds.hpp"

namespace velmar::import::report {

namespace {

// One face name is used in the font declarations and styles of both formats, so ODT and DOCX print
// in the same fixed-pitch face.
constexpr const char* kFixedFace = "Liberation Mono";

// format_raw writes no indentation, so no whitespace text is added between elements; the
// declaration from AddDeclaration is written because it is a child of the document.
std::string XmlText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// Every generated part starts with this declaration: version 1.0, UTF-8, standalone.
void AddDeclaration(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
}

// A zip archive built in memory; entries keep the order they were added in.
class ZipBuilder {
  public:
    // Opens a new archive on an empty, growable memory source; ZIP_TRUNCATE starts it from empty
    // content. The source is freed here on failure because a destructor does not run for a
    // constructor that throws.
    ZipBuilder() {
        zip_error_t error;
        zip_error_init(&error);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (source_ == nullptr) {
            Fail("zip_source_buffer_create");
        }
        // The extra reference keeps the source alive after zip_close releases the archive's
        // reference, so Finish can read the bytes and the destructor frees it last.
        zip_source_keep(source_);
        archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
        // The error record is only needed for the two creation calls and is released before the
        // result is checked.
        zip_error_fini(&error);
        if (archive_ == nullptr) {
            zip_source_free(source_);
            Fail("zip_open_from_source");
        }
    }
    // archive_ is null once Finish has closed it; otherwise the unfinished archive is discarded
    // unwritten. The reference taken in the constructor is dropped in both cases.
    ~ZipBuilder() {
        if (archive_ != nullptr) {
            zip_discard(archive_);
        }
        zip_source_free(source_);
    }
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // Each content moves into its own heap string, so its address stays fixed while contents_
    // grows. zip_source_buffer with freep 0 does not copy, and the bytes are read only at
    // zip_close, so they must live until Finish.
    void Add(const std::string& name, std::string content, bool stored = false) {
        contents_.push_back(std::make_unique<std::string>(std::move(content)));
        const std::string& c = *contents_.back();
        zip_source_t* s = zip_source_buffer(archive_, c.data(), c.size(), 0);
        if (s == nullptr) {
            Fail("zip_source_buffer");
        }
        // ZIP_FL_ENC_UTF_8 marks the entry name as UTF-8. If adding fails, the source is still
        // this code's to free; after success the archive owns it.
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(s);
            Fail("zip_file_add");
        }
        // Stored entries are written uncompressed, all others deflated; entries appear in the
        // order of the Add calls.
        if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index),
                                     stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0) {
            Fail("zip_set_file_compression");
        }
    }

    // zip_close writes every entry and the central directory into the memory source; the result is
    // then read back in 64 KiB chunks.
    std::string Finish() {
        if (zip_close(archive_) != 0) {
            Fail("zip_close");
        }
        // Cleared right after a successful close so the destructor does not discard an archive
        // that zip_close has already released.
        archive_ = nullptr;
        if (zip_source_open(source_) != 0) {
            Fail("zip_source_open");
        }
        std::string bytes;
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_source_read(source_, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        zip_source_close(source_);
        // A negative read also ends the loop; the source is closed before the error is thrown.
        if (n < 0) {
            Fail("zip_source_read");
        }
        return bytes;
    }

  private:
    // Every libzip failure becomes one DocumentBuildError, whose text carries the name of the
    // failing call.
    [[noreturn]] static void Fail(const char* what) {
        throw DocumentBuildError(ImportFormat(text::kDocumentNotBuilt, {what}));
    }

    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    // Owns the entry contents that the archive's buffer sources point into.
    std::vector<std::unique_ptr<std::string>> contents_;
};

// ODF collapses runs of blanks: a blank after another (or at the start of a paragraph) is written as
// <text:s text:c="n"/>, a tab as <text:tab/>.
void AppendOdfText(pugi::xml_node paragraph, const std::string& text) {
    // run collects plain text not yet written; flush turns it into one text node before any
    // element is appended, so document order is kept.
    std::string run;
    auto flush = [&] {
        if (!run.empty()) {
            paragraph.append_child(pugi::node_pcdata).set_value(run.c_str());
            run.clear();
        }
    };
    std::size_t i = 0;
    // True only for the first character, so blanks leading a paragraph are all written as text:s.
    bool atStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            std::size_t j = i;
            while (j < text.size() && text[j] == ' ') {
                ++j;
            }
            std::size_t count = j - i;
            // Example "a   b": the first blank stays in the text, count drops to 2, and <text:s
            // text:c="2"/> follows, giving three blanks in all.
            if (!atStart) {
                run += ' ';
                --count;
            }
            // A single blank inside the text needs no element.
            if (count > 0) {
                flush();
                pugi::xml_node s = paragraph.append_child("text:s");
                s.append_attribute("text:c") = static_cast<unsigned>(count);
            }
            i = j;
        } else if (c == '\t') {
            flush();
            paragraph.append_child("text:tab");
            ++i;
        } else {
            // Control characters are not allowed in XML 1.0.
            run += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
            ++i;
        }
        // After the first character nothing counts as the paragraph start any more, whatever that
        // character was.
        atStart = false;
    }
    flush();
}

// Every paragraph names the Report style defined in OdtStyles, which supplies the fixed face. An
// empty string still yields an empty text:p, so blank report lines keep their place.
std::string OdtContent(const std::vector<std::string>& paragraphs) {
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("office:document-content");
    root.append_attribute("xmlns:office") = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    root.append_attribute("xmlns:style") = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
    root.append_attribute("xmlns:text") = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
    root.append_attribute("xmlns:fo") = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
    root.append_attribute("office:version") = "1.2";
    pugi::xml_node text = root.append_child("office:body").append_child("office:text");
    for (const std::string& p : paragraphs) {
        pugi::xml_node node = text.append_child("text:p");
        node.append_attribute("text:style-name") = "Report";
        AppendOdfText(node, p);
    }
    return XmlText(doc);
}

// Declares the font face and the paragraph style Report; the style name must stay equal to the one
// written by OdtContent.
std::string OdtStyles() {
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("office:document-styles");
    root.append_attribute("xmlns:office") = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    root.append_attribute("xmlns:style") = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
    root.append_attribute("xmlns:text") = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
    root.append_attribute("xmlns:fo") = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
    root.append_attribute("xmlns:svg") = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
    root.append_attribute("office:version") = "1.2";
    pugi::xml_node face = root.append_child("office:font-face-decls").append_child("style:font-face");
    face.append_attribute("style:name") = kFixedFace;
    face.append_attribute("svg:font-family") = kFixedFace;
    face.append_attribute("style:font-family-generic") = "modern";
    face.append_attribute("style:font-pitch") = "fixed";
    pugi::xml_node styles = root.append_child("office:styles");
    pugi::xml_node style = styles.append_child("style:style");
    style.append_attribute("style:name") = "Report";
    style.append_attribute("style:family") = "paragraph";
    pugi::xml_node props = style.append_child("style:text-properties");
    props.append_attribute("style:font-name") = kFixedFace;
    props.append_attribute("fo:font-size") = "10pt";
    // The A4 page layout, 210 × 297 mm with 15 mm margins on all sides, is tied to the master page
    // Standard by its name.
    pugi::xml_node layout = root.append_child("office:automatic-styles").append_child("style:page-layout");
    layout.append_attribute("style:name") = "A4";
    pugi::xml_node pl = layout.append_child("style:page-layout-properties");
    pl.append_attribute("fo:page-width") = "210mm";
    pl.append_attribute("fo:page-height") = "297mm";
    pl.append_attribute("style:print-orientation") = "portrait";
    for (const char* side : {"fo:margin-left", "fo:margin-right", "fo:margin-top", "fo:margin-bottom"}) {
        pl.append_attribute(side) = "15mm";
    }
    pugi::xml_node master = root.append_child("office:master-styles").append_child("style:master-page");
    master.append_attribute("style:name") = "Standard";
    master.append_attribute("style:page-layout-name") = "A4";
    return XmlText(doc);
}

// The title goes in as element text, so pugixml escapes any markup characters in it.
std::string OdtMeta(const std::string& title) {
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("office:document-meta");
    root.append_attribute("xmlns:office") = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    root.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
    root.append_attribute("office:version") = "1.2";
    root.append_child("office:meta").append_child("dc:title").text() = title.c_str();
    return XmlText(doc);
}

// Lists the package root and the three XML parts; only the root entry carries manifest:version,
// and the mimetype entry is not listed.
std::string OdtManifest() {
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("manifest:manifest");
    root.append_attribute("xmlns:manifest") = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
    root.append_attribute("manifest:version") = "1.2";
    auto entry = [&](const char* path, const char* type) {
        pugi::xml_node e = root.append_child("manifest:file-entry");
        e.append_attribute("manifest:full-path") = path;
        e.append_attribute("manifest:media-type") = type;
        if (std::string(path) == "/") {
            e.append_attribute("manifest:version") = "1.2";
        }
    };
    entry("/", "application/vnd.oasis.opendocument.text");
    entry("content.xml", "text/xml");
    entry("styles.xml", "text/xml");
    entry("meta.xml", "text/xml");
    return XmlText(doc);
}

// The one WordprocessingML namespace used by both the document part and the styles part.
constexpr const char* kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Each paragraph is a w:p with the Report style; an empty one ends after its properties, so no
// empty run is written.
std::string DocxDocument(const std::vector<std::string>& paragraphs) {
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("w:document");
    root.append_attribute("xmlns:w") = kWordMain;
    pugi::xml_node body = root.append_child("w:body");
    for (const std::string& p : paragraphs) {
        pugi::xml_node para = body.append_child("w:p");
        para.append_child("w:pPr").append_child("w:pStyle").append_attribute("w:val") = "Report";
        if (p.empty()) {
            continue;
        }
        pugi::xml_node t = para.append_child("w:r").append_child("w:t");
        // Without xml:space="preserve", leading and repeated blanks inside w:t are not kept, and
        // the columns of the printouts would shift.
        t.append_attribute("xml:space") = "preserve";
        std::string clean = p;
        // Every byte below 0x20, tab included, becomes a blank; bytes from 0x80 up, the parts of
        // UTF-8 sequences, pass through unchanged.
        for (char& c : clean) {
            if (static_cast<unsigned char>(c) < 0x20) {
                c = ' ';
            }
        }
        t.text() = clean.c_str();
    }
    pugi::xml_node sect = body.append_child("w:sectPr");
    pugi::xml_node size = sect.append_child("w:pgSz");
    // At 1440 twips per inch, 11906 × 16838 twips is 210 × 297 mm.
    size.append_attribute("w:w") = 11906;  // A4 in twentieths of a point
    size.append_attribute("w:h") = 16838;
    pugi::xml_node margins = sect.append_child("w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"}) {
        // 15 / 25.4 × 1440 ≈ 850.4, written as 851.
        margins.append_attribute(side) = 851;  // 15 mm
    }
    return XmlText(doc);
}

// Style Report has no spacing before or after a paragraph and the same fixed face for ASCII,
// high-ANSI and complex scripts. Its 20 half-points equal the ODT's 10 pt.
std::string DocxStyles() {
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("w:styles");
    root.append_attribute("xmlns:w") = kWordMain;
    pugi::xml_node style = root.append_child("w:style");
    style.append_attribute("w:type") = "paragraph";
    style.append_attribute("w:styleId") = "Report";
    style.append_child("w:name").append_attribute("w:val") = "Report";
    pugi::xml_node spacing = style.append_child("w:pPr").append_child("w:spacing");
    spacing.append_attribute("w:before") = 0;
    spacing.append_attribute("w:after") = 0;
    pugi::xml_node rpr = style.append_child("w:rPr");
    pugi::xml_node fonts = rpr.append_child("w:rFonts");
    for (const char* a : {"w:ascii", "w:hAnsi", "w:cs"}) {
        fonts.append_attribute(a) = kFixedFace;
    }
    rpr.append_child("w:sz").append_attribute("w:val") = 20;  // half-points
    return XmlText(doc);
}

// Core properties carry only the title; dc:title comes from the Dublin Core namespace.
std::string DocxCore(const std::string& title) {
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("cp:coreProperties");
    root.append_attribute("xmlns:cp") =
        "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
    root.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
    root.append_child("dc:title").text() = title.c_str();
    return XmlText(doc);
}

// Gives default types for .rels and .xml and an override for each of the three parts; each part
// name must equal an entry name added in BuildDocx.
constexpr const char* kDocxContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" )"
    R"(ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(</Types>)";

// Package relationships pointing to the main document and to the core properties.
constexpr const char* kDocxRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" )"
    R"(Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" )"
    R"(Target="docProps/core.xml"/>)"
    R"(</Relationships>)";

// Relationships of word/document.xml, resolved relative to word/; they name the styles part.
constexpr const char* kDocxDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/>)"
    R"(</Relationships>)";

}  // namespace

// Entry order is the order of the Add calls, so the stored mimetype entry must stay the first
// call.
std::string BuildOdt(const std::vector<std::string>& paragraphs, const std::string& title) {
    ZipBuilder zip;
    zip.Add("mimetype", "application/vnd.oasis.opendocument.text", true);
    zip.Add("content.xml", OdtContent(paragraphs));
    zip.Add("styles.xml", OdtStyles());
    zip.Add("meta.xml", OdtMeta(title));
    zip.Add("META-INF/manifest.xml", OdtManifest());
    return zip.Finish();
}

// Entry paths must match the part names in kDocxContentTypes and the targets in both relationship
// parts.
std::string BuildDocx(const std::vector<std::string>& paragraphs, const std::string& title) {
    ZipBuilder zip;
    zip.Add("[Content_Types].xml", kDocxContentTypes);
    zip.Add("_rels/.rels", kDocxRels);
    zip.Add("word/document.xml", DocxDocument(paragraphs));
    zip.Add("word/styles.xml", DocxStyles());
    zip.Add("word/_rels/document.xml.rels", kDocxDocumentRels);
    zip.Add("docProps/core.xml", DocxCore(title));
    return zip.Finish();
}

std::filesystem::path WriteNewReportDocument(const std::filesystem::path& directory,
                                             const std::string& extension, const std::string& bytes) {
    std::error_code ec;
    // Using the error_code overload means an already existing directory is no error; only a real
    // failure throws, naming the directory.
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        throw std::system_error(ec, directory.string());
    }
    // The bytes are written once to a pending file, which is then offered as report-1, report-2
    // and so on until TryPublish accepts a name. The loop relies on TryPublish returning false for
    // a name that is taken.
    common::PendingNewFile file(directory / ("report-1." + extension));
    file.Write(bytes);
    for (int n = 1; n < 100000; ++n) {
        const std::filesystem::path target = directory / ("report-" + std::to_string(n) + "." + extension);
        if (file.TryPublish(target)) {
            return target;
        }
    }
    // After the numbers 1 to 99999 have all been refused, the call gives up with file_exists,
    // naming the directory.
    throw std::system_error(std::make_error_code(std::errc::file_exists), directory.string());
}

}  // namespace velmar::import::report
