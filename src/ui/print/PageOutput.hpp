#pragma once
// A printed page as a file: PDF (the printer's stand-in where there is none, and velmar-cli plot) or a
// picture. The bytes go to disk through the file gateway, so a failed write never leaves half a file.

#include <filesystem>
#include <string>

#include <QByteArray>
#include <QImage>

#include "ui/print/PagePainter.hpp"

namespace velmar::ui::print {

inline constexpr int kPdfDotsPerInch = 600;

// The page as PDF bytes: A4 portrait at `dotsPerInch`.
QByteArray PagePdf(const PageContent& content, int dotsPerInch = kPdfDotsPerInch);
// The page as a white image of A4 at `dotsPerInch`.
QImage PageImage(const PageContent& content, int dotsPerInch);

// Writes `bytes` to `path`, replacing what is there. Throws std::system_error naming the path.
void WritePageFile(const std::filesystem::path& path, const QByteArray& bytes);

}  // namespace velmar::ui::print
