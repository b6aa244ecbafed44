#pragma once

#include <QTextBrowser>
#include <QWidget>

#include "platform/window/chm_file.h"

namespace quillon::platform::window {

// The pages of a compiled help file shown in a text browser: links between pages, pictures and
// the browser's history work inside the file; links to web addresses open in the desktop's browser.
class HelpViewer final : public QWidget {
    Q_OBJECT
public:
    HelpViewer(ChmFile file, QString contentsPage);

    // Shows the contents page in front of the program's windows.
    void ShowContents();
    QTextBrowser& browser() { return *browser_; }

private:
    QString contentsPage_;
    QTextBrowser* browser_;  // owned by this widget
};

}  // namespace quillon::platform::window
