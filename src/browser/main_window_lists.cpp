#include <QHeaderView>
#include <QIcon>
#include <QScrollBar>
#include <QTreeView>

#include "browser/main_window.h"
#include "platform/window/control_events.h"
#include "platform/window/list_format_view.h"
#include "platform/window/queue_models.h"

// The main window's lists and trees bound to their queues: models, icons, formats, row heights.

namespace quillon::browser {

using platform::window::ControlEvents;

namespace {

QIcon Icon(const char* name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

// The one column of the object list and the trees is far wider than the narrow window: it needs
// no header to drag and no scroll bar to reach its right edge.
void SingleColumn(QTreeView* list) {
    list->header()->hide();
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Bringing a row into view would scroll to the middle of the wide column, away from its text.
    QScrollBar* across = list->horizontalScrollBar();
    QObject::connect(across, &QScrollBar::valueChanged, across, [across](int value) {
        if (value != 0) {
            across->setValue(0);
        }
    });
}

}  // namespace

void MainWindow::BindLists() {
    auto* objects = form_->Find<QTreeView>("?LIST_OBJECTS");
    auto* objectsModel = new platform::window::QueueListModel<ObjectRow>(
        logic_.Objects(),
        {platform::window::FieldColumn(&ObjectRow::DESCRIPTION, &ObjectRow::ICON)}, this);
    objectsModel->SetIcons({Icon("table"), Icon("view"), Icon("sp")});
    objects->setModel(objectsModel);
    platform::window::ApplyListFormat(objects, kObjectsFormat);
    SingleColumn(objects);

    auto* columns = form_->Find<QTreeView>("?LIST_TABLE_COLUMNS");
    columns->setModel(new platform::window::QueueListModel<ColumnDetailRow>(
        logic_.Details().TABLE_COLUMNS,
        {platform::window::FieldColumn(&ColumnDetailRow::NAME),
         platform::window::FieldColumn(&ColumnDetailRow::TYPE)},
        this));
    platform::window::ApplyListFormat(columns, kColumnsFormat);

    const auto bindTree = [this](std::string_view label, auto* model, std::vector<QIcon> icons) {
        auto* tree = form_->Find<QTreeView>(label);
        model->SetIcons(std::move(icons));
        tree->setModel(model);
        model->BindView(tree);
        platform::window::ApplyListFormat(tree, kTreeFormat);
        SingleColumn(tree);
    };
    bindTree("?LIST_CONSTRAINTS",
             new platform::window::QueueTreeModel(
                 logic_.Details().CONSTRAINTS, &ConstraintDetailRow::NAME,
                 &ConstraintDetailRow::ICON, &ConstraintDetailRow::LEVEL, this),
             {Icon("primary_key"), Icon("unique"), Icon("foreign_key"), QIcon(), Icon("field")});
    bindTree("?LIST_TABLE_INDEXES",
             new platform::window::QueueTreeModel(
                 logic_.Details().TABLE_INDEXES, &IndexDetailRow::DESCRIPTION,
                 &IndexDetailRow::ICON, &IndexDetailRow::LEVEL, this),
             {Icon("index"), Icon("field")});
    bindTree("?LIST_TABLE_RELAT",
             new platform::window::QueueTreeModel(
                 logic_.Details().TABLE_RELAT, &RelationDetailRow::DESCRIPTION,
                 &RelationDetailRow::ICON, &RelationDetailRow::LEVEL, this),
             {Icon("many_to_one"), Icon("one_to_many"), Icon("foreign_key"), Icon("field")});

    for (const std::string_view label : kColouredLists) {
        auto* list = form_->Find<QTreeView>(label);
        platform::window::SetRowHeight(list, kListLineHeight);
        ControlEvents::For(client_)->WatchSelection(list);
        list->setAutoFillBackground(true);
    }
}

}  // namespace quillon::browser
