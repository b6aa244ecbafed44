/*
 * Checks how a list format text is put on a tree view and read back from it. ApplyListFormat sets
 * column widths from dialog units of the view's font, sets resize modes and headings, and hides
 * the header row when no column has a heading. ListFormatText rebuilds the text from the view's
 * current widths, so resizing by the user or the program shows up in it. A text that fails to
 * parse returns false and leaves the view's format in place.
 */
#include "platform/window/list_format_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

#include "platform/window/dialog_units.h"
#include "platform/window/queue_models.h"

namespace quillon::platform::window {
namespace {

constexpr const char* kDesigned = "93L(2)|_M@s255@155L(2)|_M@s255@";

struct Column {
    std::string NAME;
    std::string TYPE;
};

class ListFormatViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        q.Append({"OrderID", "int"});
        view.setModel(&model);
        view.resize(300, 200);
    }

    Queue<Column> q;
    QueueListModel<Column> model{q, {FieldColumn(&Column::NAME), FieldColumn(&Column::TYPE)}};
    QTreeView view;
};

TEST_F(ListFormatViewTest, AnUntouchedListReadsBackTheTextAsWritten) {
    EXPECT_EQ(ListFormatText(&view), "") << "no format yet";
    ASSERT_TRUE(ApplyListFormat(&view, kDesigned));
    EXPECT_EQ(ListFormatText(&view), kDesigned);
    const DialogUnits units(view.font());
    // Widths are checked in pixels, converted with the same font the view uses.
    EXPECT_EQ(view.header()->sectionSize(0), units.ToPixelsX(93));
    EXPECT_EQ(view.header()->sectionSize(1), units.ToPixelsX(155));
    EXPECT_EQ(view.header()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_TRUE(view.header()->isHidden()) << "columns without headings: no empty header row";
}

// Without a header row, the line at the right of a resizable column is dragged in the list.
TEST_F(ListFormatViewTest, AColumnLineDraggedInTheListChangesThatColumn) {
    ASSERT_TRUE(ApplyListFormat(&view, kDesigned));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const DialogUnits units(view.font());
    QWidget* rows = view.viewport();
    const int line = view.header()->sectionSize(0);
    const int y = view.visualRect(model.index(0, 0)).center().y();
    // The press lands exactly on the right edge of the first column, in the middle of the first
    // row.
    QTest::mousePress(rows, Qt::LeftButton, {}, QPoint(line, y));
    // The move is built by hand so that it carries the held left button while going 33 dialog
    // units to the left.
    QMouseEvent move(QEvent::MouseMove, QPointF(line - units.ToPixelsX(33), y),
                     rows->mapToGlobal(QPointF(line - units.ToPixelsX(33), y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &move);
    QTest::mouseRelease(rows, Qt::LeftButton, {}, QPoint(line - units.ToPixelsX(33), y));
    // 93 less 33 gives 60; the second column and every other part of the text stay as they were.
    EXPECT_EQ(ListFormatText(&view), "60L(2)|_M@s255@155L(2)|_M@s255@");
    // A press elsewhere in a row is the row's: it selects and resizes nothing.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(line / 2, y));
    EXPECT_EQ(view.header()->sectionSize(1), units.ToPixelsX(155));
}

TEST_F(ListFormatViewTest, ADraggedColumnChangesOnlyItsWidth) {
    ASSERT_TRUE(ApplyListFormat(&view, kDesigned));
    const DialogUnits units(view.font());
    // A resize from the program, not the mouse, is read back the same way: 60 dialog units in the
    // second column's width.
    view.header()->resizeSection(1, units.ToPixelsX(60));
    EXPECT_EQ(ListFormatText(&view), "93L(2)|_M@s255@60L(2)|_M@s255@");
}

TEST_F(ListFormatViewTest, ARestoredTextReplacesTheCurrentOne) {
    ASSERT_TRUE(ApplyListFormat(&view, "120L(2)|_M@s255@40L(2)|_M@s255@"));
    ASSERT_TRUE(ApplyListFormat(&view, kDesigned));
    EXPECT_EQ(ListFormatText(&view), kDesigned);
}

TEST_F(ListFormatViewTest, ABrokenTextLeavesTheListAsItWas) {
    ASSERT_TRUE(ApplyListFormat(&view, kDesigned));
    // "garbage" does not parse, so the call fails and the earlier text still reads back.
    EXPECT_FALSE(ApplyListFormat(&view, "garbage"));
    EXPECT_EQ(ListFormatText(&view), kDesigned);
}

TEST_F(ListFormatViewTest, FixedColumnsAndHeaders) {
    // This text makes the first column fixed and gives the second the heading Type.
    ASSERT_TRUE(ApplyListFormat(&view, "50L@s20@70R~Type~@s20@"));
    EXPECT_EQ(view.header()->sectionResizeMode(0), QHeaderView::Fixed);
    // Headings are expected to reach the model, which hands them to the header.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Type");
    EXPECT_FALSE(view.header()->isHidden());
    ASSERT_TRUE(ApplyListFormat(&view, "50L@s20@70L@s20@"));
    // With no heading left, the header row is hidden again.
    EXPECT_TRUE(view.header()->isHidden());
}

TEST_F(ListFormatViewTest, RowHeightInDialogUnits) {
    // The height is given in dialog units and expected as the vertical pixel conversion.
    SetRowHeight(&view, 10);
    const DialogUnits units(view.font());
    EXPECT_EQ(view.sizeHintForRow(0), units.ToPixelsY(10));
}

}  // namespace
}  // namespace quillon::platform::window
