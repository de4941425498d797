#pragma once
// A printed page as a file: PDF (the printer's stand-in where there is none, and velmar-cli plot) or a
// picture. The bytes go to disk through the file gateway, so a failed write never leaves half a file.

#include <filesystem>
#include <string>
#include <system_error>

#include <QByteArray>
#include <QImage>
#include <QPageLayout>

#include "ui/print/PagePainter.hpp"

namespace velmar::ui::print {

inline constexpr int kPdfDotsPerInch = 600;

// The page as PDF bytes: A4 at `dotsPerInch`, portrait unless asked otherwise.
QByteArray PagePdf(const PageContent& content, int dotsPerInch = kPdfDotsPerInch,
                   QPageLayout::Orientation orientation = QPageLayout::Portrait);
// The page as a white image of A4 at `dotsPerInch`.
QImage PageImage(const PageContent& content, int dotsPerInch);

// Writes `bytes` to `path`, replacing what is there. Throws std::system_error naming the path.
void WritePageFile(const std::filesystem::path& path, const QByteArray& bytes);

// What became of a page written to a file, in the user's words: where it went, or which file was not
// written and why.
struct PageFileResult {
    bool written = false;
    std::string message;
};

// The page as a PDF file at `path` (the printer's stand-in). A folder without its write bit is refused
// before anything is written, whoever runs the program; a failed write leaves no file behind.
PageFileResult SavePagePdf(const std::filesystem::path& path, const PageContent& content,
                           QPageLayout::Orientation orientation = QPageLayout::Portrait);

// Why a file could not be written, in Russian: no right to write, no room, no such folder, ...
std::string FileErrorReason(const std::error_code& code);

}  // namespace velmar::ui::print
