// The help file as the program builds it, read by the help viewer: every page of its table of
// contents opens with its pictures, links lead to pages of the file, and the viewer follows them
// with the keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <cstdlib>
#include <fstream>

#include "platform/window/chm_file.h"
#include "platform/window/help.h"
#include "platform/window/help_viewer.h"
#include "support/modal.h"
#include "support/temp_dir.h"

namespace quillon::platform::window {
namespace {

// The build folder comes from QUILLON_BUILD_DIR, or the relative folder "build" when it is unset,
// so the tests find the help file the build wrote under bin.
std::filesystem::path BuiltHelpFile() {
    const char* build = std::getenv("QUILLON_BUILD_DIR");
    return std::filesystem::path(build != nullptr ? build : "build") / "bin" / kHelpFileName;
}

// The pages named by the table of contents, in its order.
std::vector<QString> ContentsPages(const ChmFile& file) {
    // Missing contents leave the list empty, which the first test turns into a failure.
    const auto contents = file.Read("/contents.hhc");
    std::vector<QString> pages;
    if (!contents)
        return pages;
    // Each Local parameter of the contents file names one page, and the first capture is that
    // page's path inside the file; static so the pattern is compiled once.
    static const QRegularExpression local(R"re(name="Local" value="([^"]+)")re");
    for (auto match = local.globalMatch(QString::fromUtf8(*contents)); match.hasNext();) {
        pages.push_back(match.next().captured(1));
    }
    return pages;
}

// Every link and picture of the document shown now.
void CollectReferences(const QTextDocument& document, QStringList& links, QStringList& pictures) {
    // Walks every fragment of every block; a fragment carries one character format, so a link or
    // picture is collected once for each fragment it spans.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Anchors with an empty href only name a place and lead nowhere, so they are skipped.
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                links << format.anchorHref();
            }
            if (format.isImageFormat())
                pictures << format.toImageFormat().name();
        }
    }
}

TEST(HelpFile, EveryPageOfTheContentsOpensWithItsPicturesAndLinksInsideTheFile) {
    auto file = ChmFile::Open(BuiltHelpFile());
    ASSERT_TRUE(file) << BuiltHelpFile();
    const std::vector<QString> pages = ContentsPages(*file);
    ASSERT_FALSE(pages.empty()) << "no table of contents";
    EXPECT_EQ(pages.front(), QString::fromUtf8(kHelpContentsPage.data()));

    // The opened file is moved into the viewer, which then serves the chm: addresses the browser
    // asks for.
    HelpViewer viewer(std::move(*file), QString::fromUtf8(kHelpContentsPage.data()));
    QTextBrowser& browser = viewer.browser();
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        // Pages load through the chm scheme at the root, so relative links and pictures resolve
        // against the page's own place in the file.
        browser.setSource(QUrl("chm:///" + page), QTextDocument::HtmlResource);
        EXPECT_FALSE(browser.documentTitle().isEmpty());
        // More than 200 characters of text tells a page that was read from an empty or near-empty
        // one.
        EXPECT_GT(browser.toPlainText().size(), 200) << "the page was not read";
        QStringList links;
        QStringList pictures;
        CollectReferences(*browser.document(), links, pictures);
        // The contents page must at least link to the connection page and show the main window
        // picture, so an empty walk cannot pass.
        if (page == "index.html") {
            EXPECT_TRUE(links.contains("connect.html")) << links.join(' ').toStdString();
            EXPECT_TRUE(pictures.contains("images/main-window.png"));
        }
        for (const QString& picture : pictures) {
            // Pictures are fetched the way the browser fetches them and must decode to an image.
            const QVariant image =
                browser.loadResource(QTextDocument::ImageResource, QUrl(picture));
            EXPECT_FALSE(QImage::fromData(image.toByteArray()).isNull()) << picture.toStdString();
        }
        for (const QString& link : links) {
            // Links are resolved against the page shown, so a relative link names a page in the
            // file.
            const QUrl target = browser.source().resolved(QUrl(link));
            if (target.scheme() != "chm")
                continue;  // web addresses go to the desktop
            EXPECT_TRUE(browser.loadResource(QTextDocument::HtmlResource, target).isValid())
                << link.toStdString() << " leads nowhere";
        }
    }
}

TEST(HelpFile, ShowsTheContentsPageAndFollowsLinksWithTheKeyboard) {
    HelpFile help(BuiltHelpFile());
    // No parent is given; the HelpFile keeps the viewer it creates, which viewer() returns.
    help.ShowContents(nullptr);
    HelpViewer* viewer = help.viewer();
    ASSERT_NE(viewer, nullptr);
    // The viewer must be exposed before key clicks can reach the browser.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    QTextBrowser& browser = viewer->browser();
    EXPECT_EQ(browser.source().path(), "/index.html");
    EXPECT_EQ(viewer->windowTitle(), "Quillon Help");

    // Tab reaches the first link of the contents list, Enter follows it.
    QTest::keyClick(&browser, Qt::Key_Tab);
    QTest::keyClick(&browser, Qt::Key_Return);
    EXPECT_EQ(browser.source().path(), "/connect.html");
    // The window title adds the page's title after a dash.
    EXPECT_EQ(viewer->windowTitle(), "Quillon Help - Connecting to a server");

    // The Back button is found by its object name.
    auto* back = viewer->findChild<QAbstractButton*>("Back");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(browser.source().path(), "/index.html");

    // A second request shows the same window at the contents again.
    QTest::keyClick(&browser, Qt::Key_Tab);
    // This moves the browser away from the contents again, so the second ShowContents has
    // something to bring back.
    QTest::keyClick(&browser, Qt::Key_Return);
    help.ShowContents(nullptr);
    EXPECT_EQ(help.viewer(), viewer);
    EXPECT_EQ(browser.source().path(), "/index.html");
}

TEST(HelpFile, AMissingOrForeignFileIsToldNamingIt) {
    testing::TempDir folder;
    {
        // The inner block closes the stream, so the text is written out before HelpFile tries to
        // read it.
        std::ofstream notHelp(folder / "quillon.chm");
        notHelp << "this is not a compiled help file";
    }
    struct Case {
        std::filesystem::path path;
        std::string says;
    };
    // One path in a folder that does not exist and one existing file that is not compiled help;
    // each message must name the path and say which of the two went wrong.
    const Case cases[] = {
        {folder / "missing" / "quillon.chm", "was not found"},
        {folder / "quillon.chm", "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        HelpFile help(c.path);
        QString text;
        // WhenModal reads and accepts the message box once it is up; shown reports whether that
        // happened.
        const auto shown = testing::WhenModal([&text](QWidget* box) {
            text = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->accept();
        });
        help.ShowContents(nullptr);
        EXPECT_TRUE(*shown) << "no message box was shown";
        EXPECT_TRUE(text.contains(QString::fromStdString(c.path.string()))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(c.says))) << text.toStdString();
        // After a failure no viewer is kept.
        EXPECT_EQ(help.viewer(), nullptr);
    }
}

}  // namespace
}  // namespace quillon::platform::window
