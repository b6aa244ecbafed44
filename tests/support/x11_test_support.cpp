/*
 * Implements the X11 test helpers: a bounded wait that lets the event loop block, a runner for
 * command line tools, and a title lookup among managed windows. It also runs a Tk editor as a
 * child process, whose saved file tells the test its text, caret and the keys it received. The
 * editor's constructor starts wish and then waits until three things hold: its window is listed by
 * the window manager, that window is active, and the file has been written once. Later reads parse
 * the trailing name=value lines of that file.
 */
#include "support/x11_test_support.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace quillon::testing {
namespace {

const QString kEditorTitle = QStringLiteral("quillon test editor");

std::string WindowTitle(const platform::x11::XcbConnection& connection, xcb_window_t window) {
    xcb_connection_t* c = connection.get();
    // Asks for at most 256 32-bit units (1024 bytes) of WM_NAME, of any type, so a longer title
    // comes back cut.
    platform::x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr));
    // Only 8-bit data is read as text; a failed request or a property of another format gives an
    // empty title.
    if (!reply || reply->format != 8) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // Unlike QTest::qWaitFor, the loop here may block: the desktop session handles the events
    // that a round trip (as `done` makes them) has read into xcb's queue only when the event loop
    // is about to block, and until then it would see a stale foreground window.
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        const qint64 remaining = deadline.remainingTime();
        // The deadline is checked only after `done`, so a state that holds exactly at the deadline
        // still counts.
        if (remaining <= 0) {
            return false;
        }
        QEventLoop loop;
        // Each pass blocks for at most 10 ms, or less near the deadline, so `done` is polled about
        // every 10 ms.
        QTimer::singleShot(static_cast<int>(std::min<qint64>(remaining, 10)), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    // A tool that outlives kStateDeadline, crashes or exits with a non-zero code counts as a
    // failure.
    return process.waitForFinished(static_cast<int>(kStateDeadline.count())) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

WindowId FindClientWindow(const platform::x11::XcbConnection& connection,
                          const std::string& title) {
    using platform::x11::Atom;
    // Walks the root's client stacking list, which holds only the windows the window manager
    // manages, and returns the first one whose title matches exactly.
    for (std::uint32_t window : connection.ListProperty(
             connection.Root(), connection.atom(Atom::NetClientListStacking), XCB_ATOM_WINDOW)) {
        if (WindowTitle(connection, window) == title) {
            return window;
        }
    }
    return 0;
}

TkEditor::TkEditor(const platform::x11::XcbConnection& connection, const QString& text,
                   const QString& caret) {
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QStringLiteral("wish"),
                   {QStringLiteral(QUILLON_TK_EDITOR_SCRIPT),
                    dir_.filePath(QStringLiteral("editor.txt")), kEditorTitle, text, caret});
    if (!process_.waitForStarted(static_cast<int>(kStateDeadline.count()))) {
        // If wish does not start, window_ stays 0, and callers learn of the failure through
        // Window().
        return;
    }
    const std::string title = kEditorTitle.toStdString();
    const xcb_atom_t active = connection.atom(platform::x11::Atom::NetActiveWindow);
    WindowId found = 0;
    // All three must hold before the test goes on: the window is listed, the root names it as the
    // active window, and the editor has saved its file at least once.
    const bool ready = WaitUntil([&] {
        found = FindClientWindow(connection, title);
        return found != 0 && connection.WindowProperty(connection.Root(), active) == found &&
               !Saved().isEmpty();
    });
    window_ = ready ? found : 0;
}

TkEditor::~TkEditor() {
    process_.kill();
    // kill only signals the process; waiting up to 5 s lets it end before the members, including
    // the temporary folder, are destroyed.
    process_.waitForFinished(5000);
}

QString TkEditor::Saved() const {
    QFile file(dir_.filePath(QStringLiteral("editor.txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString TkEditor::Text() const {
    const QString saved = Saved();
    // The text is everything before the last "\ncaret=" line. For example,
    // "ab\ncaret=1.2\nkeys=a\n" gives "ab". Without that line, as before the first save, the text
    // is empty.
    const qsizetype caretLine = saved.lastIndexOf(QStringLiteral("\ncaret="));
    return caretLine < 0 ? QString() : saved.left(caretLine);
}

QString TkEditor::Field(const QString& name) const {
    const QString saved = Saved();
    const QString start = QLatin1Char('\n') + name + QLatin1Char('=');
    // The last match is used, so a "\nname=" inside the edited text itself does not shadow the
    // trailer lines.
    const qsizetype at = saved.lastIndexOf(start);
    if (at < 0) {
        return {};
    }
    const qsizetype from = at + start.size();
    // The value runs up to the next newline. For example, "x\ncaret=1.16\nkeys=v" gives "1.16" for
    // caret.
    return saved.mid(from, saved.indexOf(QLatin1Char('\n'), from) - from);
}

QString TkEditor::Caret() const {
    return Field(QStringLiteral("caret"));
}

QStringList TkEditor::Keys() const {
    // Keysyms are separated by spaces; SkipEmptyParts turns an empty or missing field into an
    // empty list.
    return Field(QStringLiteral("keys")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace quillon::testing
