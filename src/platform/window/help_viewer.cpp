#include "platform/window/help_viewer.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillon::platform::window {
namespace {

// Pages live under the "chm" scheme so that relative links and pictures resolve inside the file.
constexpr auto kScheme = "chm";
const QString kTitle = "Quillon Help";

class ChmBrowser final : public QTextBrowser {
public:
    ChmBrowser(ChmFile file, QWidget* parent) : QTextBrowser(parent), file_(std::move(file)) {
        // The browser would hand every link outside "file" and "qrc" to the desktop, so links
        // are followed here: pages of the file in the viewer, anything else by the desktop.
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
            if (link.scheme() == kScheme) {
                setSource(link, QTextDocument::HtmlResource);
            } else {
                QDesktopServices::openUrl(link);
            }
        });
    }

    QVariant loadResource(int type, const QUrl& name) override {
        // Pictures arrive with the address written in the page, relative to it.
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (url.scheme() != kScheme)
            return QTextBrowser::loadResource(type, url);
        const auto content = file_.Read(url.path().toStdString());
        if (!content)
            return {};
        if (type == QTextDocument::HtmlResource)
            return QString::fromUtf8(*content);
        return *content;
    }

private:
    ChmFile file_;
};

QToolButton* Button(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setObjectName(text);
    return button;
}

}  // namespace

HelpViewer::HelpViewer(ChmFile file, QString contentsPage)
    : contentsPage_(std::move(contentsPage)), browser_(new ChmBrowser(std::move(file), this)) {
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    // Closing the help must not end a program whose own windows Qt does not count (tool windows).
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(kTitle);
    resize(620, 520);

    auto* contents = Button("Contents", "The contents page", this);
    auto* back = Button("Back", "Back (Alt+Left)", this);
    auto* forward = Button("Forward", "Forward (Alt+Right)", this);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QToolButton::clicked, this, &HelpViewer::ShowContents);
    connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() || title == kTitle ? kTitle : kTitle + " - " + title);
    });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
}

void HelpViewer::ShowContents() {
    QUrl page;
    page.setScheme(kScheme);
    page.setPath("/" + contentsPage_);
    browser_->setSource(page, QTextDocument::HtmlResource);
    show();
    raise();
    activateWindow();
    browser_->setFocus();
}

}  // namespace quillon::platform::window
