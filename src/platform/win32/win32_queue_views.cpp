/*
 * Keeps a Win32 list view or tree view in step with a queue through a QueueRowSource. The view
 * registers as the queue's observer when it is built and removes itself when it goes. A list takes
 * single appended or changed rows in place; a tree is rebuilt whole on any change. Positions are
 * 1-based in the queue and 0-based in the controls, and a tree keeps a table from position to item
 * for selecting.
 */
#include "platform/win32/win32_queue_views.h"

#include <cstdlib>

#include "platform/win32/pictures.h"
#include "platform/win32/win32_text.h"

namespace quillon::platform::win32 {

// Builds the image list in the order of paths, so the icon at paths[i] has index i and a source's
// icon number i + 1 maps to it.
HIMAGELIST MakeIconList(const std::vector<std::string_view>& paths, int side) {
    HIMAGELIST icons =
        ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, static_cast<int>(paths.size()), 0);
    for (const std::string_view path : paths) {
        HICON icon = path.empty() ? nullptr : LoadPictureIcon(path, side);
        // An empty path or an icon that fails to load still takes its slot. With paths a, empty,
        // b, icon 3 stays at image index 2.
        if (icon == nullptr) {
            // A blank keeps the numbers of the icons after it.
            icon = CreateIcon(nullptr, 1, 1, 1, 1, std::vector<BYTE>{0xFF}.data(),
                              std::vector<BYTE>{0x00}.data());
        }
        ImageList_AddIcon(icons, icon);
        DestroyIcon(icon);
    }
    return icons;
}

// The view watches the source before its first fill, so changes after the fill are not missed.
QueueView::QueueView(Kind kind, HWND view, std::unique_ptr<QueueRowSource> source, int columns)
    : kind_(kind), view_(view), source_(std::move(source)), columns_(columns) {
    source_->Watch(this);
    Fill();
}

// source_ is empty once the queue has reported its own destruction, and then there is nothing to
// unwatch.
QueueView::~QueueView() {
    if (source_) {
        source_->Unwatch(this);
    }
}

// Inserts the first column as the item, then sets the other columns on the index the control
// returns. Icon number 0 becomes image index -1, which shows no image.
void QueueView::InsertListRow(int position) {
    std::wstring text = WideFromUtf8(source_->Text(position, 0));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = position - 1;
    item.pszText = text.data();
    item.iImage = source_->Icon(position) - 1;
    const int index = ListView_InsertItem(view_, &item);
    for (int column = 1; column < columns_; ++column) {
        std::wstring cell = WideFromUtf8(source_->Text(position, column));
        ListView_SetItemText(view_, index, column, cell.data());
    }
}

void QueueView::Fill() {
    // Redrawing is switched off while rows are rebuilt and switched on again at the end, with one
    // invalidation to repaint.
    SendMessageW(view_, WM_SETREDRAW, FALSE, 0);
    if (kind_ == Kind::List) {
        ListView_DeleteAllItems(view_);
        // Without a source, records is 0, so none of the loops below reads source_.
        const int records = source_ ? source_->Records() : 0;
        ListView_SetItemCount(view_, records);
        for (int position = 1; position <= records; ++position) {
            InsertListRow(position);
        }
    } else {
        TreeView_DeleteAllItems(view_);
        treeItems_.clear();
        const int records = source_ ? source_->Records() : 0;
        // A row's parent is the nearest row before it that is less deep.
        std::vector<std::pair<int, HTREEITEM>> open;  // depth, item
        for (int position = 1; position <= records; ++position) {
            const std::int32_t level = source_->Level(position);
            // Level 0 counts as depth 1, and a negative level counts by its size. Levels 1, 2, -2,
            // 3, 1 put row 2 under row 1, row 3 under row 1, row 4 under row 3, and row 5 at the
            // root.
            const int depth = level == 0 ? 1 : std::abs(level);
            while (!open.empty() && open.back().first >= depth) {
                open.pop_back();
            }
            std::wstring text = WideFromUtf8(source_->Text(position, 0));
            TVINSERTSTRUCTW insert{};
            insert.hParent = open.empty() ? TVI_ROOT : open.back().second;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            insert.item.pszText = text.data();
            // The item keeps its queue position, which PositionOf reads back.
            insert.item.lParam = position;
            insert.item.iImage = source_->Icon(position) - 1;
            insert.item.iSelectedImage = insert.item.iImage;
            HTREEITEM item = TreeView_InsertItem(view_, &insert);
            treeItems_.push_back(item);
            open.emplace_back(depth, item);
        }
        // Rows open as their levels say: a negative level keeps a row closed.
        for (int position = 1; position <= records; ++position) {
            // Expanding waits until every row is inserted, so each row's children exist when it
            // opens.
            if (source_->Level(position) >= 0) {
                TreeView_Expand(view_, treeItems_[static_cast<std::size_t>(position - 1)],
                                TVE_EXPAND);
            }
        }
    }
    SendMessageW(view_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(view_, nullptr, TRUE);
}

// A list gets only the new row; a tree, or a view with no source, is rebuilt whole.
void QueueView::RecordAppended(int position) {
    if (kind_ == Kind::List && source_) {
        InsertListRow(position);
    } else {
        Fill();
    }
}

void QueueView::RecordChanged(int position) {
    if (kind_ == Kind::List && source_) {
        for (int column = 0; column < columns_; ++column) {
            std::wstring cell = WideFromUtf8(source_->Text(position, column));
            // Rewrites every column of the row in place, at control index position - 1.
            ListView_SetItemText(view_, position - 1, column, cell.data());
        }
    } else {
        Fill();
    }
}

int QueueView::PositionOf(HTREEITEM item) const {
    if (item == nullptr) {
        return 0;
    }
    TVITEMW data{};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    // Returns 0 for no item, or when the item's data cannot be read.
    return TreeView_GetItem(view_, &data) ? static_cast<int>(data.lParam) : 0;
}

int QueueView::SelectedPosition() const {
    if (kind_ == Kind::List) {
        // No selection gives -1 from the control, which becomes 0.
        return ListView_GetNextItem(view_, -1, LVNI_SELECTED) + 1;
    }
    return PositionOf(TreeView_GetSelection(view_));
}

bool QueueView::Select(int position) {
    if (kind_ == Kind::List) {
        if (position < 1 || position > ListView_GetItemCount(view_)) {
            return false;
        }
        // Clears selection and focus from every row first, so that only one row is left selected.
        ListView_SetItemState(view_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(view_, position - 1, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(view_, position - 1, FALSE);
        return true;
    }
    if (position < 1 || position > static_cast<int>(treeItems_.size())) {
        return false;
    }
    TreeView_SelectItem(view_, treeItems_[static_cast<std::size_t>(position - 1)]);
    return true;
}

}  // namespace quillon::platform::win32
