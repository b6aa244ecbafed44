#pragma once

// A queue shown by a Win32 list view (rows in columns) or tree view (rows by their level),
// following the queue as it changes. Icons are numbered from 1; 0 is none.

#include "platform/win32/win32_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/queue.h"

namespace quillon::platform::win32 {

// What a view reads of its queue's rows.
class QueueRowSource {
public:
    virtual ~QueueRowSource() = default;
    virtual int Records() const = 0;
    virtual std::string Text(int position, int column) const = 0;
    virtual int Icon(int position) const = 0;
    virtual std::int32_t Level(int position) const = 0;
    virtual void Watch(QueueObserver* observer) = 0;
    virtual void Unwatch(QueueObserver* observer) = 0;
};

template <class Record>
class QueueSource final : public QueueRowSource {
public:
    using Field = std::function<std::string(const Record&)>;
    QueueSource(Queue<Record>& queue, std::vector<Field> columns,
                std::function<int(const Record&)> icon = {},
                std::function<std::int32_t(const Record&)> level = {})
        : queue_(&queue),
          columns_(std::move(columns)),
          icon_(std::move(icon)),
          level_(std::move(level)) {}

    int Records() const override { return queue_ != nullptr ? queue_->Records() : 0; }
    std::string Text(int position, int column) const override {
        const Record* row = queue_ != nullptr ? queue_->At(position) : nullptr;
        return row != nullptr && column < static_cast<int>(columns_.size())
                   ? columns_[static_cast<std::size_t>(column)](*row)
                   : std::string();
    }
    int Icon(int position) const override {
        const Record* row = queue_ != nullptr ? queue_->At(position) : nullptr;
        return row != nullptr && icon_ ? icon_(*row) : 0;
    }
    std::int32_t Level(int position) const override {
        const Record* row = queue_ != nullptr ? queue_->At(position) : nullptr;
        return row != nullptr && level_ ? level_(*row) : 1;
    }
    void Watch(QueueObserver* observer) override { queue_->AddObserver(observer); }
    void Unwatch(QueueObserver* observer) override {
        if (queue_ != nullptr) {
            queue_->RemoveObserver(observer);
        }
    }
    void Forget() { queue_ = nullptr; }

private:
    Queue<Record>* queue_;
    std::vector<Field> columns_;
    std::function<int(const Record&)> icon_;
    std::function<std::int32_t(const Record&)> level_;
};

// The icons of a view, from the program's pictures (":/icons/table.svg" ...); an empty path
// keeps its number free.
HIMAGELIST MakeIconList(const std::vector<std::string_view>& paths, int side);

class QueueView : private QueueObserver {
public:
    enum class Kind { List, Tree };
    QueueView(Kind kind, HWND view, std::unique_ptr<QueueRowSource> source, int columns);
    QueueView(const QueueView&) = delete;
    QueueView& operator=(const QueueView&) = delete;
    ~QueueView();

    HWND View() const { return view_; }
    bool IsTree() const { return kind_ == Kind::Tree; }
    // The queue position of the current row; 0 for none.
    int SelectedPosition() const;
    // Selects the row of a queue position; false when there is none.
    bool Select(int position);
    // The queue position of a tree item.
    int PositionOf(HTREEITEM item) const;
    // Shows every row anew.
    void Fill();

private:
    void QueueReset() override { Fill(); }
    void RecordAppended(int position) override;
    void RecordChanged(int position) override;
    void QueueDestroyed() override { source_.reset(); }

    void InsertListRow(int position);

    Kind kind_;
    HWND view_;
    std::unique_ptr<QueueRowSource> source_;
    int columns_;
    std::vector<HTREEITEM> treeItems_;  // by queue position - 1
};

}  // namespace quillon::platform::win32
