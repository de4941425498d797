/*
 * Turns a PageContent into a PDF, an image or a file on disk by handing a painter to PaintPage:
 * PagePdf paints onto an A4 PDF writer over an in-memory buffer, and PageImage paints onto a white
 * RGB32 image. SavePagePdf checks the target folder, renders the PDF bytes and passes them to
 * WritePageFile, which hands them to the file gateway's atomic replace. A std::system_error from
 * that write becomes a user message built by FileErrorReason. The result carries either the
 * written path or the path together with the reason.
 */
#include "ui/print/PageOutput.hpp"

#include <cerrno>
#include <string_view>
#include <utility>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "common/io/FileGateway.hpp"
#include "common/io/Paths.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui::print {

QByteArray PagePdf(const PageContent& content, int dotsPerInch, QPageLayout::Orientation orientation) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dotsPerInch);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
        writer.setCreator(QStringLiteral("velmar"));
        QPainter painter(&writer);
        PaperGeometry paper;
        if (orientation == QPageLayout::Landscape) {
            // The paper is swapped for landscape so that PaintPage lays the page out on the wide
            // sheet the writer was given.
            std::swap(paper.widthMm, paper.heightMm);
        }
        // For example, 600 dots per inch gives 600 / 25.4 ≈ 23.62 dots per millimetre.
        paper.dotsPerMm = dotsPerInch / 25.4;
        PaintPage(painter, paper, content);
    }
    return bytes;
}

QImage PageImage(const PageContent& content, int dotsPerInch) {
    PaperGeometry paper;
    paper.dotsPerMm = dotsPerInch / 25.4;
    // The size is truncated; at 300 dots per inch, 210 × 11.811 = 2480.3 and 297 × 11.811 = 3507.9
    // give a 2480 × 3507 image.
    QImage image(static_cast<int>(paper.widthMm * paper.dotsPerMm),
                 static_cast<int>(paper.heightMm * paper.dotsPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, paper, content);
    return image;
}

void WritePageFile(const std::filesystem::path& path, const QByteArray& bytes) {
    // The view points at the array's own bytes; any exception from the gateway reaches the caller
    // unchanged.
    common::ReplaceFileAtomic(path,
                              std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::string FileErrorReason(const std::error_code& code) {
    // Only generic and system codes are matched by their errno value; any other category, or an
    // unlisted value, falls through to the numbered message below.
    if (code.category() == std::generic_category() || code.category() == std::system_category()) {
        switch (code.value()) {
            case EACCES:
            case EPERM:
                return UiText(text::kFileNoWriteRight);
            case ENOSPC:
            case EDQUOT:
                return UiText(text::kFileNoRoom);
            case ENOENT:
            case ENOTDIR:
                return UiText(text::kFileNoFolder);
            case EROFS:
                return UiText(text::kFileReadOnlyDisk);
            case EISDIR:
                return UiText(text::kFileIsFolder);
            case EEXIST:
                return UiText(text::kFileTaken);
            default:
                break;
        }
    }
    // For example, EIO gives the general system-error text with its number filled in.
    return UiFormat(text::kFileSystemError, {std::to_string(code.value())});
}

PageFileResult SavePagePdf(const std::filesystem::path& path, const PageContent& content,
                           QPageLayout::Orientation orientation) {
    // A bare file name has no parent path, so the current folder is checked instead.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code ec;
    // Errors land in `ec`, so a missing or unreadable folder gives false; the read-only check is
    // then skipped and the write itself reports the failure.
    const bool folderThere = std::filesystem::is_directory(folder, ec);
    // The owner's write bit is what the program calls read-only, also when root runs it.
    if (folderThere && common::IsReadOnly(folder)) {
        // The reason comes from permission_denied, so it reads as the no-write-right text.
        return {false, UiFormat(text::kCannotWritePdf, {path.string(), FileErrorReason(std::make_error_code(
                                                                           std::errc::permission_denied))})};
    }
    try {
        WritePageFile(path, PagePdf(content, kPdfDotsPerInch, orientation));
    } catch (const std::system_error& error) {
        return {false, UiFormat(text::kCannotWritePdf, {path.string(), FileErrorReason(error.code())})};
    }
    return {true, UiFormat(text::kPdfWritten, {path.string()})};
}

}  // namespace velmar::ui::print
