/*
 * Applies a parsed list format to a QTreeView and reads it back with the user's column widths.
 * ApplyListFormat installs a FormatDelegate and a ColumnLineDrag on first use, sets each header
 * section's size, resize mode and heading, then stores the format in the delegate, which draws
 * every cell with its column's alignment, indent and lines. ListFormatText rebuilds the format
 * text from the present section sizes, converting pixels back to dialog units only for columns
 * whose size changed. SetRowHeight stores a row height in dialog units that the delegate's
 * sizeHint converts with the view's present font.
 */
#include "platform/window/list_format_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/window/dialog_units.h"
#include "platform/core/list_format.h"

namespace quillon::platform::window {
namespace {

// 'R' and 'D' align right, 'C' centres, and any other character aligns left; every cell is centred
// vertically.
Qt::Alignment AlignmentOf(char alignment) {
    switch (alignment) {
        case 'R':
        case 'D':
            return Qt::AlignRight | Qt::AlignVCenter;
        case 'C':
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Draws the cells as the format says and remembers the format for reading it back.
class FormatDelegate final : public QStyledItemDelegate {
public:
    explicit FormatDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    // Empty until ApplyListFormat succeeds; until then cells are drawn as the default delegate
    // draws them.
    std::optional<ListFormat> format;
    // Indexed like the format's columns.
    std::vector<int> appliedPixels;  // section sizes given at the last apply
    int rowHeightUnits = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (rowHeightUnits > 0) {
            // The units are measured from the view's present font on each call, so the height
            // follows font changes.
            size.setHeight(DialogUnits(view_->font()).ToPixelsY(rowHeightUnits));
        }
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ColumnFormat* column = Column(index.column());
        if (column == nullptr) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        cell.displayAlignment = AlignmentOf(column->alignment);
        // The indent is taken from the side the text sits on: a right-aligned cell loses it at the
        // right, any other at the left.
        const int indent = DialogUnits(view_->font()).ToPixelsX(column->indent);
        if (column->alignment == 'R' || column->alignment == 'D') {
            cell.rect.adjust(0, 0, -indent, 0);
        } else {
            cell.rect.adjust(indent, 0, 0, 0);
        }
        QStyledItemDelegate::paint(painter, cell, index);
        // The lines follow option.rect, the whole cell, not the indented rectangle.
        if (column->rightBorder || column->underline) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Mid));
            if (column->rightBorder) {
                painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            }
            if (column->underline) {
                painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            }
            painter->restore();
        }
    }

private:
    // Null before any format is applied and for columns beyond the format's.
    const ColumnFormat* Column(int column) const {
        if (!format || column < 0 || column >= static_cast<int>(format->columns().size())) {
            return nullptr;
        }
        return &format->columns()[static_cast<std::size_t>(column)];
    }

    QTreeView* view_;
};

FormatDelegate* DelegateOf(const QTreeView* view) {
    // A view with some other delegate gives null, which EnsureDelegate takes as a sign to install
    // one.
    return dynamic_cast<FormatDelegate*>(view->itemDelegate());
}

// The right-hand line of a resizable column, dragged in the list itself: a list whose columns
// have no headings shows no header row, as on the desktop the program was designed for.
class ColumnLineDrag final : public QObject {
public:
    explicit ColumnLineDrag(QTreeView* view) : QObject(view), view_(view) {
        view_->viewport()->installEventFilter(this);
        view_->viewport()->setMouseTracking(true);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        QHeaderView* header = view_->header();
        // With the header shown its own section borders handle resizing, so the filter stands
        // aside.
        if (!header->isHidden()) {
            return false;  // the header's own borders serve
        }
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const int section = LineAt(mouse->position().toPoint().x());
                // A press away from every line passes on to the view, for selection.
                if (mouse->button() != Qt::LeftButton || section < 0) {
                    return false;
                }
                dragged_ = section;
                startX_ = mouse->position().toPoint().x();
                startSize_ = header->sectionSize(section);
                // Consumed so that starting a drag does not also select a row.
                return true;
            }
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const int x = mouse->position().toPoint().x();
                if (dragged_ >= 0) {
                    // Width follows the pointer from where the drag began: size 100 at x 200,
                    // dragged to x 150, gives 50; it never shrinks below kGrip pixels.
                    header->resizeSection(dragged_, std::max(kGrip, startSize_ + x - startX_));
                    return true;
                }
                // Needs the mouse tracking turned on in the constructor, so the cursor changes on
                // hover without a button held.
                if (LineAt(x) >= 0) {
                    view_->viewport()->setCursor(Qt::SplitHCursor);
                } else {
                    view_->viewport()->unsetCursor();
                }
                return false;
            }
            case QEvent::MouseButtonRelease:
                if (dragged_ >= 0) {
                    dragged_ = -1;
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

private:
    static constexpr int kGrip = 3;  // pixels either side of a line that take it

    // The resizable section whose right-hand line is at x of the viewport, or -1.
    int LineAt(int x) const {
        const QHeaderView* header = view_->header();
        // Only Interactive sections can be taken; where two lines lie within the grip, the lower
        // section wins.
        for (int section = 0; section < header->count(); ++section) {
            const int right =
                header->sectionViewportPosition(section) + header->sectionSize(section);
            if (header->sectionResizeMode(section) == QHeaderView::Interactive &&
                std::abs(x - right) <= kGrip) {
                return section;
            }
        }
        return -1;
    }

    QTreeView* view_;
    int dragged_ = -1;
    int startX_ = 0;
    int startSize_ = 0;
};

FormatDelegate* EnsureDelegate(QTreeView* view) {
    FormatDelegate* delegate = DelegateOf(view);
    // Keyed on the delegate, so the drag filter is installed only once per view.
    if (delegate == nullptr) {
        delegate = new FormatDelegate(view);  // owned by the view
        view->setItemDelegate(delegate);
        new ColumnLineDrag(view);  // owned by the view
    }
    return delegate;
}

}  // namespace

bool ApplyListFormat(QTreeView* view, std::string_view text) {
    std::optional<ListFormat> format = ListFormat::Parse(text);
    // A format that fails to parse, or no view, returns false and leaves the view as it was.
    if (!format || view == nullptr) {
        return false;
    }
    FormatDelegate* delegate = EnsureDelegate(view);
    const DialogUnits units(view->font());
    QHeaderView* header = view->header();
    // Without a stretched last section every column keeps the width written in the format.
    header->setStretchLastSection(false);
    bool showHeader = false;
    delegate->appliedPixels.clear();
    const auto& columns = format->columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ColumnFormat& column = columns[c];
        const int section = static_cast<int>(c);
        const int pixels = units.ToPixelsX(column.width);
        delegate->appliedPixels.push_back(pixels);
        showHeader = showHeader || !column.header.empty();
        // Headings are written only for columns the model has; the header row appears if any
        // column has one.
        if (view->model() != nullptr && section < view->model()->columnCount()) {
            view->model()->setHeaderData(section, Qt::Horizontal,
                                         QString::fromStdString(column.header));
        }
        // Sections the header does not have get no resize mode, though their size is still set.
        if (section < header->count()) {
            header->setSectionResizeMode(
                section, column.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        }
        header->resizeSection(section, pixels);
    }
    header->setVisible(showHeader);
    delegate->format = std::move(format);
    view->viewport()->update();
    return true;
}

std::string ListFormatText(const QTreeView* view) {
    const FormatDelegate* delegate = view != nullptr ? DelegateOf(view) : nullptr;
    if (delegate == nullptr || !delegate->format) {
        return {};
    }
    const DialogUnits units(view->font());
    const QHeaderView* header = view->header();
    const auto& columns = delegate->format->columns();
    std::vector<int> widths;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int section = static_cast<int>(c);
        // Columns with no section keep their written width.
        if (section >= header->count()) {
            widths.push_back(columns[c].width);
            continue;
        }
        const int pixels = header->sectionSize(section);
        // Untouched columns keep their written width: no rounding drift through pixels.
        widths.push_back(pixels == delegate->appliedPixels[c] ? columns[c].width
                                                              : units.FromPixelsX(pixels));
    }
    return delegate->format->WithWidths(widths);
}

void SetRowHeight(QTreeView* view, int dialogUnits) {
    EnsureDelegate(view)->rowHeightUnits = dialogUnits;
    // Uniform rows let the view take one row's size hint for all; doItemsLayout measures them
    // again at once.
    view->setUniformRowHeights(true);
    view->doItemsLayout();
}

}  // namespace quillon::platform::window
