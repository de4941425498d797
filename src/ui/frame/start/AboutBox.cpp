/*
 * Builds the about dialog from MAIN.INI and the icon store. A logo sits on the left. Beside it, a
 * column holds the bold full name, the version from VersionOf, the makers' contact lines,
 * clickable mail and web links, and a Close button that accepts the dialog. The two text accessors
 * read back what the labels show.
 */
#include "ui/frame/start/AboutBox.hpp"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "common/StringTable.hpp"
#include "common/io/IniFile.hpp"
#include "ui/kit/IconStore.hpp"
#include "ui/kit/text/QtText.hpp"

#ifndef VELMAR_VERSION
// Without a build-time version the string is empty, so VersionOf keeps the INI value.
#define VELMAR_VERSION ""
#endif

namespace velmar::ui {

namespace {

// Both the URL and the shown text are HTML-escaped before going into the rich-text anchor.
// Activating the link hands it to the desktop's default handler, with the parent as the
// connection's context.
QLabel* LinkLabel(const QString& url, const QString& shown, QWidget* parent) {
    auto* label = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), shown.toHtmlEscaped()), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, parent,
                     [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    return label;
}

}  // namespace

std::string TVelmarAboutBox::VersionOf(const common::IniFile& mainIni, const std::string& programVersion) {
    // The INI value, or "3.10" when the key is missing, is the answer unless three numbers are
    // read below.
    std::string version = mainIni.ReadString("Main", "Version", "3.10");
    int numbers[3] = {0, 0, 0};
    int parsed = 0;
    std::size_t at = 0;
    // Reads up to three runs of digits, skipping exactly one character of any kind after each.
    // Example: "2.4.17-rc" gives 2, 4 and 17, so the answer is "2.4.17"; "2.4" gives only two
    // numbers, so the INI value stays.
    while (parsed < 3 && at < programVersion.size()) {
        std::size_t end = at;
        while (end < programVersion.size() && programVersion[end] >= '0' && programVersion[end] <= '9') {
            ++end;
        }
        // An empty run or one longer than six digits ends the parse, which keeps std::stoi well
        // within int range.
        if (end == at || end - at > 6) {
            break;
        }
        numbers[parsed++] = std::stoi(programVersion.substr(at, end - at));
        at = end + 1;
    }
    if (parsed == 3) {
        version = common::FormatString("%d.%d.%d", {numbers[0], numbers[1], numbers[2]});
    }
    return version;
}

TVelmarAboutBox::TVelmarAboutBox(const common::IniFile& mainIni, IconStore& icons, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("VelmarAboutBox"));
    setWindowTitle(Text(text::kAboutCaption));
    setWindowIcon(icons.ActionIcon("LOGO"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(20);
    auto* logo = new QLabel(this);
    logo->setPixmap(icons.Picture("LOGO", 96));
    logo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    layout->addWidget(logo);

    auto* column = new QVBoxLayout();
    column->setSpacing(3);
    fullName_ = new QLabel(QStr(mainIni.ReadString("Main", "FullName", "?")), this);
    QFont big = fullName_->font();
    // The full name is bold, 1.4 times the default point size, and wraps when long.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    fullName_->setFont(big);
    fullName_->setWordWrap(true);
    column->addWidget(fullName_);
    version_ = new QLabel(
        Text(text::kAboutVersion) + QStringLiteral(" ") + QStr(VersionOf(mainIni, VELMAR_VERSION)), this);
    column->addWidget(version_);
    column->addSpacing(10);
    column->addWidget(new QLabel(Text(text::kMakerName), this));
    column->addWidget(new QLabel(Text(text::kMakerPhone), this));
    column->addWidget(new QLabel(Text(text::kMakerFax), this));
    auto* links = new QGridLayout();
    links->setVerticalSpacing(3);
    const QString mail = Text(text::kMakerMail);
    const QString web = Text(text::kMakerWeb);
    links->addWidget(new QLabel(Text(text::kAboutMail), this), 0, 0);
    links->addWidget(LinkLabel(QStringLiteral("mailto:") + mail, mail, this), 0, 1);
    links->addWidget(new QLabel(Text(text::kAboutWeb), this), 1, 0);
    links->addWidget(LinkLabel(web, web, this), 1, 1);
    links->setColumnStretch(1, 1);
    column->addLayout(links);
    column->addStretch(1);
    auto* close = new QPushButton(Text(text::kClose), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    layout->addLayout(column, 1);
    // The dialog is fixed at the layout's size hint, but never smaller than 460×250.
    setFixedSize(sizeHint().expandedTo(QSize(460, 250)));
}

QString TVelmarAboutBox::FullNameText() const {
    return fullName_->text();
}

QString TVelmarAboutBox::VersionText() const {
    return version_->text();
}

}  // namespace velmar::ui
