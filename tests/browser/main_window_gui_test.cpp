// The main window on a real X server with openbox, against catalog-server on samples/orders.sql
// through the ODBC driver, with a Tk editor as the application that receives the names: driven
// by key presses and clicks on its widgets.

#include "browser/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <iostream>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/control_events.h"
#include "platform/window/dialog_units.h"
#include "platform/x11/xcb_connection.h"
#include "support/catalog_server_process.h"
#include "support/main_window_rig.h"
#include "support/modal.h"
#include "support/x11_test_support.h"

namespace quillon::browser {
namespace {

using platform::window::ControlEvents;
using testing::WaitUntil;

std::vector<std::string> Rows(QTreeView* list) {
    std::vector<std::string> rows;
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < list->model()->rowCount(parent); ++row) {
            const QModelIndex index = list->model()->index(row, 0, parent);
            rows.push_back(index.data().toString().toStdString());
            walk(index);
        }
    };
    walk({});
    return rows;
}

void Click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    QApplication::processEvents();
    QApplication::processEvents();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Ok()) << "no X server";
        StartServer();
        ASSERT_TRUE(server_);
        session_ = platform::desktop::DesktopSession::Create(notices_);
        ASSERT_TRUE(session_->HasX11());
        rig_ = std::make_unique<testing::MainWindowRig>(*session_, server_->ServerValue());
    }

    // catalog-server with samples/orders.sql on a port of its own.
    void StartServer() {
        std::string error;
        server_ = testing::CatalogServerProcess::Start(
            {"--database", "Orders", "--script",
             testing::CatalogServerProcess::SamplePath("orders.sql").string()},
            error);
        EXPECT_TRUE(server_) << error;
    }

    // Reconnect, with the connect window given the current server and the password.
    void ReconnectToServer() {
        const auto loggedOn = testing::WhenModal([&](QWidget* logon) {
            auto* serverEntry = logon->findChild<QLineEdit*>(QStringLiteral("?LOGON:SERVER"));
            serverEntry->selectAll();
            QTest::keyClicks(serverEntry, QString::fromStdString(server_->ServerValue()));
            auto* password = logon->findChild<QLineEdit*>(QStringLiteral("?LOGON:PASSWORD"));
            QTest::keyClicks(password, QStringLiteral("demo"));
            QTest::keyClick(password, Qt::Key_Return);
        });
        Click(Control("?BUTTONRECONNECT"));
        ASSERT_TRUE(*loggedOn);
    }

    // Starts the editor, then the main window, which takes the foreground from it.
    void Open() {
        editor_ = std::make_unique<testing::TkEditor>(x_, QStringLiteral("SELECT  FROM t"),
                                                      QStringLiteral("1.7"));
        ASSERT_NE(editor_->Window(), 0u);
        rig_->globals.GLO_PREVIOUSWINDOW = editor_->Window();
        window_ = std::make_unique<MainWindow>(rig_->services);
        window_->Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        Settle();
        Activate();
    }
    // Waits until the window has carried out every load it asked for, and what they posted.
    void Settle() {
        ASSERT_TRUE(WaitUntil([&] {
            QApplication::processEvents();
            QApplication::processEvents();
            return !window_->Loading();
        }));
    }
    void ClickAndSettle(QWidget* control) {
        Click(control);
        Settle();
    }
    // The main window in front with the keyboard, as the window manager, the X server and Qt see
    // it, so that nothing of its activation is still under way when a name is typed.
    void Activate() {
        auto& desktop = session_->Services();
        const auto ours = static_cast<WindowId>(window_->windowHandle()->winId());
        desktop.SetForegroundWindow(ours);
        ASSERT_TRUE(WaitUntil([&] {
            return QApplication::activeWindow() == window_.get() &&
                   desktop.ForegroundWindow() == ours &&
                   desktop.BelongsTo(desktop.FocusWindow(), ours);
        }));
    }
    template <class Widget = QWidget>
    Widget* Control(const char* label) {
        auto* found = window_->findChild<Widget*>(QString::fromLatin1(label));
        EXPECT_NE(found, nullptr) << label;
        return found;
    }
    QTreeView* List(const char* label) { return Control<QTreeView>(label); }
    // Selects the object whose row text is `text`, as a click on it does, and waits for its
    // details.
    void SelectObject(const std::string& text) {
        ClickObject(text);
        Settle();
    }
    // The click alone.
    void ClickObject(const std::string& text) {
        auto* list = List("?LIST_OBJECTS");
        const std::vector<std::string> rows = Rows(list);
        const auto found = std::find(rows.begin(), rows.end(), text);
        ASSERT_NE(found, rows.end()) << text;
        const QModelIndex index = list->model()->index(static_cast<int>(found - rows.begin()), 0);
        list->scrollTo(index);
        // The column is far wider than the list: click near the row's left end.
        const QRect row = list->visualRect(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(row.x() + 20, row.center().y()));
    }
    // Gives the object of that row text an alias through the alias window, as Alt+A does.
    void GiveAlias(const std::string& object, const char* alias) {
        SelectObject(object);
        const auto aliased = testing::WhenModal([alias](QWidget* window) {
            auto* entry = window->findChild<QWidget*>(QStringLiteral("?LOC:ALIASNAME"));
            QTest::keyClicks(entry, QString::fromLatin1(alias));
            QTest::keyClick(entry, Qt::Key_Return);
        });
        Press(List("?LIST_OBJECTS"), Qt::Key_A, Qt::AltModifier);
        ASSERT_TRUE(*aliased) << object;
        Settle();
    }
    // The editor's text once it has changed from what it held, or after the deadline.
    QString EditorTextAfterPaste(const QString& before) {
        WaitUntil([&] { return editor_->Text() != before && !editor_->Text().isEmpty(); });
        return editor_->Text();
    }
    void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, key, modifiers);
        QApplication::processEvents();
    }

    platform::x11::XcbConnection x_;
    std::optional<testing::CatalogServerProcess> server_;
    testing::RecordingMessageBox notices_;
    std::unique_ptr<platform::desktop::DesktopSession> session_;
    std::unique_ptr<testing::MainWindowRig> rig_;
    std::unique_ptr<testing::TkEditor> editor_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, FirstStartStoresTheDesignedFieldsLayoutAndShowsTheServer) {
    Open();
    EXPECT_EQ(rig_->settings.ReadValue("LTC_ORIG", rig_->globals.GLO_REGISTRYKEY),
              "93L(2)|_M@s255@155L(2)|_M@s255@");
    EXPECT_EQ(window_->ClientHeight(), 187);
    EXPECT_EQ(window_->StatusText(), "Server: " + server_->ServerValue() + " DB: Orders");
    EXPECT_TRUE(rig_->messages.messages.empty());
    // Row 1 is selected and its fields are loaded: a user table, the server's own views are not
    // listed.
    EXPECT_EQ(ControlEvents::SelectedPosition(List("?LIST_OBJECTS")), 1);
    const std::vector<std::string> objects = Rows(List("?LIST_OBJECTS"));
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.front(), "AppSettings");
    for (const char* shipped : {"all_objects", "COLUMNS", "TABLES", "KEY_COLUMN_USAGE"}) {
        EXPECT_EQ(std::find(objects.begin(), objects.end(), shipped), objects.end()) << shipped;
    }
    EXPECT_FALSE(Rows(List("?LIST_TABLE_COLUMNS")).empty());
}

TEST_F(MainWindowTest, AnAliasedTableAndItsFieldsAreTypedIntoTheEditor) {
    Open();
    GiveAlias("Orders", "o");
    const std::vector<std::string> rows = Rows(List("?LIST_OBJECTS"));
    ASSERT_NE(std::find(rows.begin(), rows.end(), "Orders AS o"), rows.end());

    // A name chosen right after the alias window reaches the editor, not the closed dialog.
    struct Case {
        const char* list;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"?LIST_OBJECTS", Qt::NoModifier, "Orders AS o"},
        {"?LIST_OBJECTS", Qt::ControlModifier, "Orders AS o,"},
        {"?LIST_TABLE_COLUMNS", Qt::NoModifier, "o.OrderID"},
        {"?LIST_TABLE_COLUMNS", Qt::ControlModifier, "o.OrderID,"},
    };
    QString expected = QStringLiteral("SELECT  FROM t");
    int caret = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Activate();
        QTreeView* list = List(c.list);
        list->setFocus();
        if (std::string(c.list) == "?LIST_TABLE_COLUMNS") {
            ControlEvents::For(list)->SelectRow(list, 1);
        }
        const QString before = editor_->Text();
        Press(list, Qt::Key_Return, c.modifiers);
        expected.insert(caret, QString::fromUtf8(c.text));
        caret += static_cast<int>(std::string(c.text).size());
        EXPECT_EQ(EditorTextAfterPaste(before), expected)
            << "keys " << editor_->Keys().join(QLatin1Char(' ')).toStdString() << ", target "
            << rig_->globals.GLO_PREVIOUSWINDOW << ", editor " << editor_->Window()
            << ", foreground " << session_->Services().ForegroundWindow();
    }
}

TEST_F(MainWindowTest, AClearedAliasKeywordListsAndTypesTheAliasAfterTheName) {
    settings::PreferRecord prefer = rig_->globals.GLO_PREFER;
    prefer.FLAGSET = 1;
    prefer.ASCLAUSE = "";
    rig_->settings.WriteGroup(prefer, rig_->globals.GLO_REGISTRYKEY);
    rig_->globals.GLO_PREFER =
        settings::LoadPreferences(rig_->settings, rig_->globals.GLO_REGISTRYKEY);
    Open();
    GiveAlias("Orders", "o");
    const std::vector<std::string> rows = Rows(List("?LIST_OBJECTS"));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Orders o"), rows.end());
    Activate();
    const QString before = editor_->Text();
    Press(List("?LIST_OBJECTS"), Qt::Key_Return);
    EXPECT_EQ(EditorTextAfterPaste(before), QStringLiteral("SELECT Orders o FROM t"));
}

TEST_F(MainWindowTest, QuotedAndDottedNamesShowTheirFields) {
    Open();
    for (const char* table : {"O'Neil", "Order.Archive", "Größen"}) {
        SCOPED_TRACE(table);
        SelectObject(table);
        EXPECT_FALSE(Rows(List("?LIST_TABLE_COLUMNS")).empty());
    }
}

TEST_F(MainWindowTest, TheTreesOpenAndCloseByKey) {
    Open();
    SelectObject("Orders");
    ClickAndSettle(Control("?LOC:TABLEOBJECTS:RADIO2"));
    QTreeView* tree = List("?LIST_CONSTRAINTS");
    ASSERT_TRUE(tree->isVisible());
    const std::vector<std::string> rows = Rows(tree);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "PK_Orders (PRIMARY KEY)");
    EXPECT_EQ(std::count_if(
                  rows.begin(), rows.end(),
                  [](const std::string& row) { return row.find("CHECK") != std::string::npos; }),
              0);
    tree->setFocus();
    ControlEvents::For(tree)->SelectRow(tree, 1);
    const QModelIndex first = tree->model()->index(0, 0);
    Press(tree, Qt::Key_Right);
    EXPECT_TRUE(tree->isExpanded(first));
    Press(tree, Qt::Key_Right);  // already open: nothing
    EXPECT_TRUE(tree->isExpanded(first));
    ControlEvents::For(tree)->SelectRow(tree, 2);  // its column OrderID
    Press(tree, Qt::Key_Left);                     // closes the constraint and selects it
    EXPECT_FALSE(tree->isExpanded(first));
    EXPECT_EQ(ControlEvents::SelectedPosition(tree), 1);
    Press(tree, Qt::Key_Left);  // closed already: nothing
    EXPECT_FALSE(tree->isExpanded(first));
}

TEST_F(MainWindowTest, TheRelationsOfOrdersAndCustomersNameBothSides) {
    Open();
    SelectObject("Orders");
    ClickAndSettle(Control("?LOC:TABLEOBJECTS:RADIO4"));
    QTreeView* tree = List("?LIST_TABLE_RELAT");
    tree->expandAll();
    std::vector<std::string> rows = Rows(tree);
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "Customers.PK_Customers <<-> Orders.FK_Orders_Customers"),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "CustomerID - CustomerID"), rows.end());

    SelectObject("Customers");
    tree->expandAll();
    rows = Rows(tree);
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "Customers.PK_Customers <->> Orders.FK_Orders_Customers"),
              rows.end())
        << ::testing::PrintToString(rows);
}

TEST_F(MainWindowTest, EnterOnARelationTypesItsJoinWithTheAliases) {
    Open();
    GiveAlias("Orders", "o");
    GiveAlias("Customers", "c");  // dbo.Customers, listed before sales.Customers
    SelectObject("Orders AS o");
    ClickAndSettle(Control("?LOC:TABLEOBJECTS:RADIO4"));
    QTreeView* tree = List("?LIST_TABLE_RELAT");
    const std::vector<std::string> rows = Rows(tree);
    const auto customers = std::find(rows.begin(), rows.end(), "Customers");
    ASSERT_NE(customers, rows.end());
    const int table = static_cast<int>(customers - rows.begin()) + 1;
    // Opened down to the column pair.
    tree->setFocus();
    for (const int row : {table, table + 1}) {
        ControlEvents::For(tree)->SelectRow(tree, row);
        Press(tree, Qt::Key_Right);
    }

    // The table row, its key row and its column pair all type the same join.
    enum class How { Enter, CtrlEnter, DoubleClick };
    struct Case {
        int position;
        How how;
        const char* text;
    };
    const std::vector<Case> cases = {
        {table, How::Enter, "Customers AS c ON c.CustomerID = o.CustomerID"},
        {table + 1, How::CtrlEnter, "Customers AS c ON c.CustomerID = o.CustomerID,"},
        {table + 2, How::DoubleClick, "Customers AS c ON c.CustomerID = o.CustomerID"},
    };
    QString expected = QStringLiteral("SELECT  FROM t");
    int caret = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Activate();
        tree->setFocus();
        ControlEvents::For(tree)->SelectRow(tree, c.position);
        const QString before = editor_->Text();
        if (c.how == How::DoubleClick) {
            const QRect row = tree->visualRect(tree->currentIndex());
            ASSERT_TRUE(row.isValid()) << "the pair is shown";
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                               QPoint(row.x() + 20, row.center().y()));
            QApplication::processEvents();
        } else {
            Press(tree, Qt::Key_Return,
                  c.how == How::CtrlEnter ? Qt::ControlModifier : Qt::NoModifier);
        }
        expected.insert(caret, QString::fromUtf8(c.text));
        caret += static_cast<int>(std::string(c.text).size());
        EXPECT_EQ(EditorTextAfterPaste(before).toStdString(), expected.toStdString());
    }
}

TEST_F(MainWindowTest, TypingSelectsAndLoadsAndTabThenEnterTypesTheField) {
    Open();
    QTreeView* objects = List("?LIST_OBJECTS");
    objects->setFocus();
    QTest::keyClicks(objects, QStringLiteral("cu"));
    ASSERT_TRUE(WaitUntil([&] {
        const int position = ControlEvents::SelectedPosition(objects);
        return position > 0 && objects->model()->index(position - 1, 0).data().toString() ==
                                   QStringLiteral("Currencies");
    }));
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> columns = Rows(List("?LIST_TABLE_COLUMNS"));
        return !columns.empty() && columns.front() == "CurrencyCode";
    }));
    // Tab into the fields list: a filled list always has a row, so Enter types at once.
    Press(objects, Qt::Key_Tab);
    QTreeView* columns = List("?LIST_TABLE_COLUMNS");
    ASSERT_TRUE(WaitUntil([&] { return columns->hasFocus(); }));
    const QString before = editor_->Text();
    Press(columns, Qt::Key_Return);
    EXPECT_EQ(EditorTextAfterPaste(before), QStringLiteral("SELECT CurrencyCode FROM t"));
}

TEST_F(MainWindowTest, EscDoesNotCloseAndClosingSavesTheLayoutForTheNextStart) {
    Open();
    Press(List("?LIST_OBJECTS"), Qt::Key_Escape);
    EXPECT_TRUE(window_->isVisible());
    window_->resize(window_->width() + 40, window_->height() + 30);
    ASSERT_TRUE(WaitUntil([&] { return window_->ClientHeight() > 187; }));
    const int height = window_->ClientHeight();
    window_->close();
    EXPECT_FALSE(rig_->settings.ReadValue("LTC_CURRENT", rig_->globals.GLO_REGISTRYKEY).empty());
    EXPECT_FALSE(rig_->settings.ReadValue("MAIN:HEIGHT", rig_->globals.GLO_REGISTRYKEY).empty());
    window_.reset();

    window_ = std::make_unique<MainWindow>(rig_->services);
    window_->Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    Settle();
    EXPECT_TRUE(WaitUntil([&] { return window_->ClientHeight() == height; }))
        << window_->ClientHeight() << " instead of " << height;
}

TEST_F(MainWindowTest, TheRollHotKeyLeavesTheCaptionAndGivesTheKeyboardToTheEditor) {
    Open();
    auto& desktop = session_->Services();
    ASSERT_TRUE(testing::RunTool("xdotool", {"key", "super+z"}));
    ASSERT_TRUE(WaitUntil([&] { return window_->ClientHeight() == 0; }));
    EXPECT_TRUE(WaitUntil([&] { return desktop.ForegroundWindow() == editor_->Window(); }));
    ASSERT_TRUE(testing::RunTool("xdotool", {"key", "super+z"}));
    EXPECT_TRUE(WaitUntil([&] { return window_->ClientHeight() == 187; }));
    EXPECT_TRUE(WaitUntil([&] {
        return desktop.ForegroundWindow() ==
               static_cast<WindowId>(window_->windowHandle()->winId());
    }));

    // The front hot key sends the window back to the editor, and brings it forward again.
    ASSERT_TRUE(testing::RunTool("xdotool", {"key", "super+space"}));
    EXPECT_TRUE(WaitUntil([&] { return desktop.ForegroundWindow() == editor_->Window(); }));
    ASSERT_TRUE(testing::RunTool("xdotool", {"key", "super+space"}));
    EXPECT_TRUE(WaitUntil([&] {
        return desktop.ForegroundWindow() ==
               static_cast<WindowId>(window_->windowHandle()->winId());
    }));
}

TEST_F(MainWindowTest, TheSplitBarStopsAtFiftyAndComesBackAtOnce) {
    Open();
    QWidget* split = Control("?REGIONSPLIT");
    const platform::window::DialogUnits units(window_->font());
    const auto height = [&](const char* list) { return units.FromPixelsY(List(list)->height()); };
    // Dragged slowly far down: the fields list stops at 50 units.
    // The mouse moves in the window; the bar follows it.
    const auto moveTo = [&](int windowY) {
        QTest::mouseMove(split, split->mapFrom(window_.get(), QPoint(20, windowY)));
    };
    const int start = split->mapTo(window_.get(), split->rect().center()).y();
    QTest::mousePress(split, Qt::LeftButton, {}, split->rect().center());
    for (int y = start; y <= window_->height(); y += 2) {
        moveTo(y);
    }
    EXPECT_GE(height("?LIST_TABLE_COLUMNS"), 48);
    EXPECT_LE(height("?LIST_TABLE_COLUMNS"), 50);
    // Back up: the object list gives way at once, down to its own limit.
    const int objects = height("?LIST_OBJECTS");
    moveTo(start - 20);
    EXPECT_LT(height("?LIST_OBJECTS"), objects);
    QTest::mouseRelease(split, Qt::LeftButton);
}

TEST_F(MainWindowTest, ALostServerLeavesTheListsEmptyAndReconnectRecovers) {
    Open();
    SelectObject("Orders");
    ASSERT_FALSE(Rows(List("?LIST_TABLE_COLUMNS")).empty());
    server_->Stop();

    // The next choice finds no server: its fields are empty, and the window still answers.
    QElapsedTimer answered;
    answered.start();
    SelectObject("Customers");
    EXPECT_LT(answered.elapsed(), 35000);  // within the driver's own time limits, no hang
    EXPECT_TRUE(Rows(List("?LIST_TABLE_COLUMNS")).empty());

    // The server is back (on a port of its own): Reconnect logs on to it and loads the list.
    StartServer();
    ASSERT_TRUE(server_);
    ASSERT_NO_FATAL_FAILURE(ReconnectToServer());
    Settle();
    EXPECT_TRUE(rig_->messages.messages.empty());
    EXPECT_EQ(window_->StatusText(), "Server: " + server_->ServerValue() + " DB: Orders");
    SelectObject("Orders");
    EXPECT_FALSE(Rows(List("?LIST_TABLE_COLUMNS")).empty());
}

// A server that stops answering (SIGSTOP) in the middle of a load: the window goes on answering
// keys, clicks and posted events, shows the wait cursor over the lists, a new selection drops the
// stuck load, and once the server answers again the lists show the last selection.
TEST_F(MainWindowTest, AStoppedServerNeverHoldsTheWindowAndANewSelectionDropsItsLoad) {
    Open();
    QTreeView* columns = List("?LIST_TABLE_COLUMNS");
    SelectObject("Customers");
    const std::vector<std::string> customers = Rows(columns);
    SelectObject("Currencies");
    const std::vector<std::string> currencies = Rows(columns);
    SelectObject("Orders");
    ASSERT_NE(customers, currencies);
    ASSERT_GT(columns->model()->rowCount(), 2);
    std::vector<std::vector<std::string>> shown;  // every content of the fields list from here
    QObject watching;                             // ends the watch with the test
    QObject::connect(columns->model(), &QAbstractItemModel::modelReset, &watching,
                     [&] { shown.push_back(Rows(columns)); });

    const pid_t server = server_->pid();
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    struct Continue {
        pid_t pid;
        ~Continue() { ::kill(pid, SIGCONT); }
    } continueAtEnd{server};
    ClickObject("Customers");
    ASSERT_TRUE(WaitUntil([&] { return window_->Loading(); }));
    EXPECT_EQ(List("?LIST_OBJECTS")->viewport()->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(columns->viewport()->cursor().shape(), Qt::WaitCursor);

    // Far below the driver's 30 seconds a held thread would take, and far above what a machine
    // busy with other builds needs for one answer; the longest is reported.
    constexpr qint64 kAnswerBoundMs = 10000;
    qint64 longest = 0;
    const auto answered = [&](const char* what, const std::function<void()>& act,
                              const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        act();
        EXPECT_TRUE(WaitUntil(done, std::chrono::milliseconds(kAnswerBoundMs))) << what;
        longest = std::max(longest, clock.elapsed());
    };
    QElapsedTimer stalled;
    stalled.start();
    columns->setFocus();
    while (stalled.elapsed() < 2000) {
        answered(
            "a key", [&] { QTest::keyClick(columns, Qt::Key_Down); },
            [&] { return ControlEvents::SelectedPosition(columns) == 2; });
        answered(
            "a click",
            [&] {
                const QRect first = columns->visualRect(columns->model()->index(0, 0));
                QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, first.center());
            },
            [&] { return ControlEvents::SelectedPosition(columns) == 1; });
        bool posted = false;
        answered(
            "a posted event",
            [&] {
                QMetaObject::invokeMethod(
                    window_.get(), [&posted] { posted = true; }, Qt::QueuedConnection);
            },
            [&] { return posted; });
        EXPECT_TRUE(window_->Loading()) << "the server is still stopped";
    }
    RecordProperty("longest_answer_ms", static_cast<int>(longest));
    std::cout << "longest answer while the server was stopped: " << longest << " ms\n";

    ClickObject("Currencies");  // drops the stuck load of Customers
    EXPECT_TRUE(window_->Loading());
    ASSERT_EQ(::kill(server, SIGCONT), 0);
    Settle();
    EXPECT_EQ(Rows(columns), currencies);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), customers), shown.end())
        << "the dropped answer never reached the list";
    EXPECT_NE(columns->viewport()->cursor().shape(), Qt::WaitCursor);
}

// Enter on the fields list while the new selection's fields are on their way types the field of
// that selection once it is shown, never one of the table shown before.
TEST_F(MainWindowTest, EnterWhileTheFieldsAreOnTheirWayTypesTheNewSelectionsField) {
    Open();
    SelectObject("Orders");
    const pid_t server = server_->pid();
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    struct Continue {
        pid_t pid;
        ~Continue() { ::kill(pid, SIGCONT); }
    } continueAtEnd{server};
    ClickObject("Customers");
    ASSERT_TRUE(window_->Loading());
    QTreeView* columns = List("?LIST_TABLE_COLUMNS");
    columns->setFocus();
    ControlEvents::For(columns)->SelectRow(columns, 1);
    const QString before = editor_->Text();
    Press(columns, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor_->Text(), before) << "nothing is typed before the fields are there";
    ASSERT_EQ(::kill(server, SIGCONT), 0);
    EXPECT_EQ(EditorTextAfterPaste(before), QStringLiteral("SELECT CustomerID FROM t"));
}

// The target follows the desktop's reports of a new foreground window, without a tick: the last
// foreground window that is not the program's own.
TEST_F(MainWindowTest, TheTargetIsTheLastForeignForegroundWindow) {
    Open();
    rig_->globals.GLO_PREVIOUSWINDOW = 0;
    auto& desktop = session_->Services();
    desktop.SetForegroundWindow(editor_->Window());
    EXPECT_TRUE(WaitUntil([&] { return rig_->globals.GLO_PREVIOUSWINDOW == editor_->Window(); }));
    Activate();
    EXPECT_EQ(rig_->globals.GLO_PREVIOUSWINDOW, editor_->Window()) << "never the program's own";
}

// Reconnect and the connect window answer while the old server is stopped in the middle of a
// load, and the new connection's lists come without waiting for the old server.
TEST_F(MainWindowTest, ReconnectWorksWhileTheOldServerIsStopped) {
    Open();
    SelectObject("Orders");
    std::optional<testing::CatalogServerProcess> old = std::move(server_);
    ASSERT_EQ(::kill(old->pid(), SIGSTOP), 0);
    struct Continue {
        pid_t pid;
        ~Continue() { ::kill(pid, SIGCONT); }
    } continueAtEnd{old->pid()};
    ClickObject("Customers");
    ASSERT_TRUE(window_->Loading());

    StartServer();  // another server, on a port of its own
    ASSERT_TRUE(server_);
    ASSERT_NO_FATAL_FAILURE(ReconnectToServer());
    Settle();
    EXPECT_EQ(window_->StatusText(), "Server: " + server_->ServerValue() + " DB: Orders");
    SelectObject("Customers");
    EXPECT_FALSE(Rows(List("?LIST_TABLE_COLUMNS")).empty());
}

}  // namespace
}  // namespace quillon::browser
