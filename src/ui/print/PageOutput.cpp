#include "ui/print/PageOutput.hpp"

#include <string_view>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "common/io/FileGateway.hpp"

namespace velmar::ui::print {

QByteArray PagePdf(const PageContent& content, int dotsPerInch) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dotsPerInch);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setCreator(QStringLiteral("velmar"));
        QPainter painter(&writer);
        PaperGeometry paper;
        paper.dotsPerMm = dotsPerInch / 25.4;
        PaintPage(painter, paper, content);
    }
    return bytes;
}

QImage PageImage(const PageContent& content, int dotsPerInch) {
    PaperGeometry paper;
    paper.dotsPerMm = dotsPerInch / 25.4;
    QImage image(static_cast<int>(paper.widthMm * paper.dotsPerMm),
                 static_cast<int>(paper.heightMm * paper.dotsPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, paper, content);
    return image;
}

void WritePageFile(const std::filesystem::path& path, const QByteArray& bytes) {
    common::ReplaceFileAtomic(path,
                              std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace velmar::ui::print
