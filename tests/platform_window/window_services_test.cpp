// Dialog units, the message box, choosers, the wait cursor and finding controls by label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include "platform/window/choosers.h"
#include "platform/window/controls.h"
#include "platform/window/dialog_units.h"
#include "platform/window/qt_message_box.h"
#include "platform/window/wait_cursor.h"

namespace quillon::platform::window {
namespace {

TEST(DialogUnits, QuarterCharacterWidthAndEighthCharacterHeight) {
    // An average character 6 pixels wide and 13 high: a horizontal unit is 6/4 pixels and a
    // vertical one 13/8, rounded to the nearest pixel.
    const DialogUnits units(6, 13);
    struct Case {
        int units;
        int x;
        int y;
    };
    // For 93: 93×6/4 is 139.5, giving 140, and 93×13/8 is 151.125, giving 151. The value 4 gives
    // 6, and 6.5 rounded to 7. The value -2 gives -3, and -3.25 rounded to -3. Converting the
    // pixels back must give the units again.
    const Case cases[] = {{0, 0, 0}, {4, 6, 7}, {93, 140, 151}, {149, 224, 242}, {-2, -3, -3}};
    for (const Case& c : cases) {
        EXPECT_EQ(units.ToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(units.ToPixelsY(c.units), c.y) << c.units;
        EXPECT_EQ(units.FromPixelsX(c.x), c.units) << c.units;
        EXPECT_EQ(units.FromPixelsY(c.y), c.units) << c.units;
    }
    // Each edge converts on its own: y 82 becomes 133, width 149 becomes 224, and height 97, which
    // is 157.625, becomes 158.
    EXPECT_EQ(units.ToPixels(QRect(0, 82, 149, 97)), QRect(0, 133, 224, 158));

    // Built from a font, the sizes come from its metrics, so only their being above one pixel is
    // checked.
    const DialogUnits fromFont(QFont(QStringLiteral("Sans Serif"), 8));
    EXPECT_GT(fromFont.averageCharWidth(), 1);
    EXPECT_GT(fromFont.charHeight(), 1);
}

TEST(Colours, NumbersAreBlueGreenRed) {
    // The number keeps red in its lowest byte, green next and blue above, so 0xFFF4F4 is red F4,
    // green F4, blue FF.
    EXPECT_EQ(ColourFromNumber(0xFFF4F4), QColor(0xF4, 0xF4, 0xFF));
    EXPECT_EQ(NumberFromColour(QColor(0xF4, 0xF4, 0xFF)), 0xFFF4F4);
    EXPECT_EQ(NumberFromColour(QColor(1, 2, 3)), 0x030201);
    // kNoColour and an invalid QColor map to each other.
    EXPECT_FALSE(ColourFromNumber(kNoColour).isValid());
    EXPECT_EQ(NumberFromColour(QColor()), kNoColour);
}

// Answers the next modal dialog once it is up and remembers that it did. Tests check what the
// answer recorded after the dialog has closed, so a dialog that never shows fails them.
template <class Dialog>
class WhenShown {
public:
    // The single-shot timer fires once an event loop runs, which is inside the modal dialog's own
    // loop; the dialog active then is answered only if it is of type Dialog.
    explicit WhenShown(std::function<void(Dialog*)> answer) {
        QTimer::singleShot(0, &context_, [this, answer = std::move(answer)] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                shown_ = true;
                answer(dialog);
            }
        });
    }

    bool Shown() const { return shown_; }

private:
    QObject context_;  // an answer still pending dies with the test that set it up
    bool shown_ = false;
};

TEST(QtChoosers, ConfirmedGivesTheChoiceCancelledGivesNothing) {
    QtChoosers choosers;
    QString colourTitle = "not seen";
    QColor startColour;
    {
        WhenShown<QColorDialog> confirm([&](QColorDialog* d) {
            colourTitle = d->windowTitle();
            startColour = d->currentColor();
            d->setCurrentColor(QColor(1, 2, 3));
            d->accept();
        });
        // The starting number 0xFFF4F4 is shown as that colour, and the chosen QColor(1, 2, 3)
        // comes back as 0x030201.
        EXPECT_EQ(choosers.ChooseColour(nullptr, 0xFFF4F4), 0x030201);
        ASSERT_TRUE(confirm.Shown()) << "no colour dialog was shown";
        EXPECT_EQ(colourTitle, "Color") << "titled as the system names it, not by the program";
        EXPECT_EQ(startColour, QColor(0xF4, 0xF4, 0xFF));
    }
    {
        WhenShown<QColorDialog> cancel([](QColorDialog* d) { d->reject(); });
        // Cancelling yields no value, whatever the starting colour.
        EXPECT_FALSE(choosers.ChooseColour(nullptr, kNoColour).has_value());
        EXPECT_TRUE(cancel.Shown()) << "no colour dialog was shown";
    }
    {
        int startPoints = 0;
        QString fontTitle = "not seen";
        WhenShown<QFontDialog> confirm([&](QFontDialog* d) {
            startPoints = d->currentFont().pointSize();
            fontTitle = d->windowTitle();
            d->accept();
        });
        // The dialog starts at the given face and size; accepting it unchanged returns 11 points
        // and a face name that is not empty.
        const auto font = choosers.ChooseFont(nullptr, {"Sans Serif", 11});
        ASSERT_TRUE(confirm.Shown()) << "no font dialog was shown";
        EXPECT_EQ(startPoints, 11);
        EXPECT_EQ(fontTitle, "Font");
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->points, 11);
        EXPECT_FALSE(font->face.empty());
    }
    {
        WhenShown<QFontDialog> cancel([](QFontDialog* d) { d->reject(); });
        // Cancelled, the font chooser also yields no value.
        EXPECT_FALSE(choosers.ChooseFont(nullptr, {"Sans Serif", 11}).has_value());
        EXPECT_TRUE(cancel.Shown()) << "no font dialog was shown";
    }
}

TEST(QtMessageBox, ShowsCaptionTextAndTheStopIcon) {
    QtMessageBox box;
    QString caption = "not seen";
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    WhenShown<QMessageBox> answer([&](QMessageBox* b) {
        caption = b->windowTitle();
        text = b->text();
        icon = b->icon();
        format = b->textFormat();
        b->accept();
    });
    // The answer accepts the box from inside Show, so Show returns and the recorded values can be
    // checked.
    box.Show("Connect", "Can not connect to server !!!");
    ASSERT_TRUE(answer.Shown()) << "no message box was shown";
    EXPECT_EQ(caption, "Connect");
    EXPECT_EQ(text, "Can not connect to server !!!");
    EXPECT_EQ(icon, QMessageBox::Critical);
    // Plain text, so the message is shown exactly as given and never read as markup.
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(WaitCursor, ShownWhileItLivesAndNested) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        {
            // Nested cursors are expected to stack: when the inner one goes, the outer one's wait
            // cursor still shows.
            WaitCursor inner;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Once the outer cursor is gone, no override remains.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FindControl, ByItsExactLabel) {
    QWidget window;
    window.setObjectName("MainWindow");
    auto* list = new QTreeView(&window);
    list->setObjectName("?LIST_OBJECTS");
    auto* other = new QTreeView(&window);
    other->setObjectName("?LIST_OBJECTS2");
    auto* entry = new QLineEdit(&window);
    entry->setObjectName("?LOC:HOTKEY");

    // Names must match exactly: ?LIST_OBJECTS does not find ?LIST_OBJECTS2, letter case counts,
    // and the window itself can be found by its own name.
    EXPECT_EQ(FindControl(&window, "?LIST_OBJECTS"), list);
    EXPECT_EQ(FindControl<QTreeView>(&window, "?LIST_OBJECTS2"), other);
    EXPECT_EQ(FindControl<QLineEdit>(&window, "?LOC:HOTKEY"), entry);
    // The typed lookup gives null when the named control is of another type.
    EXPECT_EQ(FindControl<QLabel>(&window, "?LOC:HOTKEY"), nullptr);
    EXPECT_EQ(FindControl(&window, "?list_objects"), nullptr);
    EXPECT_EQ(FindControl(&window, "MainWindow"), &window);
}

}  // namespace
}  // namespace quillon::platform::window
