/*
 * Puts the main window on Qt. QtMainWindowDialogs opens each dialog with the parts of
 * MainWindowServices it needs. MainWindow builds a caption bar, a client widget and a Form of the
 * control table bound to the logic's variables, then routes alert keys, control events and focus
 * changes to MainWindowLogic by the controls' object names. Resize and move events lay out the
 * caption, client and size grip before telling the logic, and eventFilter catches the split bar's
 * mouse events. RunMainWindow keeps the order logon, construction, NoteOwnWindows, Open, the
 * opened callback, then the event loop.
 */
#include "browser/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QTreeView>

#include "browser/main_controls.h"
#include "browser/tree_keys.h"
#include "db/logon_window.h"
#include "desktop/window_hook.h"
#include "dialogs/alias_dialog.h"
#include "dialogs/logon_dialog.h"
#include "dialogs/preferences_dialog.h"
#include "platform/window/alert_keys.h"
#include "platform/window/caption_bar.h"
#include "platform/window/control_events.h"
#include "platform/window/key_codes.h"
#include "platform/window/qt_window_layer.h"

namespace quillon::browser {

using platform::window::ControlEvents;
using platform::window::HandleOf;
using platform::window::WidgetOf;

int QtMainWindowDialogs::LogonWindow(db::LogonWindowLogic& logon, WindowHandle owner) {
    return dialogs::LogonWindow(logon, services_.dataFiles.DBConnections, services_.dialogs,
                                services_.globals.GLO_PREFER.FONTNAME, WidgetOf(owner));
}

void QtMainWindowDialogs::PreferencesWindow(WindowHandle owner) {
    dialogs::PreferencesWindow(services_.settings, services_.globals.GLO_REGISTRYKEY,
                               services_.choosers, services_.dialogs, WidgetOf(owner));
}

std::int32_t QtMainWindowDialogs::AliasWindow(const dialogs::AliasedTable& table, WindowHandle) {
    // Without an owner, as a window of its own beside the main window.
    return dialogs::AliasWindow(services_.dataFiles.TablesAliases, table, services_.dialogs,
                                services_.globals.GLO_PREFER.FONTNAME);
}

// dialogs_ is declared before logic_, so it is built first and logic_ receives a finished object.
// The widgets are created in the body, and ControlsBuilt at its end is the first point after which
// they all exist.
MainWindow::MainWindow(MainWindowServices& services)
    : dialogs_(services), logic_(services, *this, dialogs_) {
    setObjectName(QStringLiteral("Quillon"));
    setWindowTitle(QString::fromUtf8(kMainCaption.data(), kMainCaption.size()));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillon.svg")));
    setWindowFlag(Qt::Tool);
    // Frameless, so the caption and its double click come from the CaptionBar built below.
    setWindowFlag(Qt::FramelessWindowHint);
    setFont(
        platform::window::ControlFont(services.globals.GLO_PREFER.FONTNAME, kMainDesignedPoints));

    caption_ = new platform::window::CaptionBar(this);
    caption_->SetTitle(windowTitle());
    caption_->onDoubleClick = [this] {
        // A double click on the drawn caption goes through WindowHook as the non-client
        // double-click message a native caption would produce.
        desktop::WindowHook::Dispatch(HandleOf(this), desktop::msg::kNcLButtonDblClk, 0, 0);
    };
    client_ = new QWidget(this);
    client_->setFont(font());
    // The table's bound fields point into logic_'s variables; the designed size of 149 by 187
    // units is what DesignedPixels converts below.
    form_ = new platform::window::Form(*client_, MainControls(logic_.Variables()),
                                       QSize(kMainDesignedSize.w, kMainDesignedSize.h));
    auto* grip = new QSizeGrip(this);
    grip->setObjectName(QStringLiteral("?SIZEGRIP"));

    const QSize client = form_->DesignedPixels();
    // Adding the caption's height to the designed client pixels gives the client area its designed
    // size at start.
    resize(client.width(), caption_->height() + client.height());

    BindLists();
    // The split bar sits over the object list's last line, and takes the mouse there.
    auto* split = form_->Find("?REGIONSPLIT");
    split->setCursor(Qt::SplitVCursor);
    // ?REGIONSPLIT comes before ?LIST_OBJECTS in the table and overlaps the list at y 80, so it is
    // raised to stay above the list there.
    split->raise();
    split->installEventFilter(this);
    // The pages take no room: the lists lie where a tab strip would be, and the program turns
    // the pages by showing one list.
    for (const std::string_view page : kSheetAndPages) {
        form_->Find(page)->hide();
    }

    // Alert keys are registered before any hook is attached to their controls.
    auto* alerts = new platform::window::AlertKeys(client_);
    // The relations tree types the join of a relation.
    for (const std::string_view list : kTypingLists) {
        // Each typing list reports Enter, Ctrl+Enter, a double click and a Ctrl+double click to
        // AlertKey.
        for (const int code :
             {key::kEnter, key::kCtrlEnter, key::kMouseLeft2, key::kCtrlMouseLeft2}) {
            alerts->Alert(form_->Find(list), code);
        }
    }
    for (const std::string_view tree : kTrees) {
        for (const int code : tree_key::kAll) {
            alerts->Alert(form_->Find(tree), code);
        }
    }
    // Ctrl+Alt+R is alerted only on the field list; Alt+A and F12 are alerted on the whole client,
    // with F1 mapped onto F12.
    alerts->Alert(form_->Find("?LIST_TABLE_COLUMNS"), key::Ctrl(key::Alt('R')));
    alerts->Alert(client_, key::Alt('A'));
    alerts->Alert(client_, key::kF12);
    alerts->MapKey(key::kF1, key::kF12);
    connect(alerts, &platform::window::AlertKeys::AlertKey, this,
            [this](QWidget* control, int code) {
                logic_.AlertKey(control->objectName().toStdString(), code);
            });
    connect(ControlEvents::For(client_), &ControlEvents::Happened, this,
            [this](QWidget* control, ControlEvent event) {
                logic_.React(control->objectName().toStdString(), event);
            });
    // Any focus change in the application, dialogs included, calls FocusChanged with no arguments.
    connect(qApp, &QApplication::focusChanged, this, [this] { logic_.FocusChanged(); });
    logic_.ControlsBuilt();
}

MainWindow::~MainWindow() {
    // The logic goes before the controls: no focus change or control event of their ending may
    // reach it.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(ControlEvents::For(client_), nullptr, this, nullptr);
    if (auto* alerts = client_->findChild<platform::window::AlertKeys*>()) {
        disconnect(alerts, nullptr, this, nullptr);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    logic_.Closing();
    event->accept();
    // Qt ends the program with its last window, but a tool window does not count as one.
    QCoreApplication::quit();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    caption_->setGeometry(0, 0, width(), caption_->height());
    client_->setGeometry(0, caption_->height(), width(), height() - caption_->height());
    if (auto* grip = findChild<QSizeGrip*>()) {
        const QSize size = grip->sizeHint();
        grip->setGeometry(width() - size.width(), height() - size.height(), size.width(),
                          size.height());
        grip->raise();
        // Hidden when the client area is shorter than the grip, as in a rolled-up window.
        grip->setVisible(client_->height() > size.height());
    }
    // The logic is told last, after the caption, client and grip have their new geometry.
    logic_.Sized();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    logic_.Moved();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_->Find("?REGIONSPLIT")) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                logic_.SplitPressed();
                return true;
            case QEvent::MouseButtonRelease:
                logic_.SplitReleased();
                return true;
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // The global mouse position is mapped into client_ and turned into dialog units,
                // the units the layout's boxes use. Returning true keeps the list underneath from
                // seeing these events.
                const QPoint inClient = client_->mapFromGlobal(mouse->globalPosition().toPoint());
                logic_.SplitDragged(form_->Units().FromPixelsY(inClient.y()));
                return true;
            }
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

int RunMainWindow(MainWindowServices& services, const std::function<void(MainWindow&)>& opened) {
    QtMainWindowDialogs dialogs(services);
    std::set<WindowId> shown;
    // The set collects the windows shown during the logon; leaving the connect window returns 0
    // before any main window exists.
    if (!LogOnAtStart(services, dialogs, shown)) {
        return 0;
    }
    MainWindow window(services);
    window.NoteOwnWindows(shown);
    window.Open();
    if (opened) {
        opened(window);
    }
    return QApplication::exec();
}

}  // namespace quillon::browser
