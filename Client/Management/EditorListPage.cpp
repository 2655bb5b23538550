/*
 * Builds the parts that the two editor pages share, and the small list operations they both run.
 * Each page calls makeListColumn and then makePage, handing the column's layout on; makePage
 * installs the page's layout and adopts the column and the editor. insertAtTop and deleteQuietly
 * change the list with its signals blocked, so a page's selection handler runs only for changes
 * the user makes.
 */
#include "Client/Management/EditorListPage.h"

#include "Client/Book/DataBaseManager.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The header strip and the list get one width, so the two line up as a single column.
constexpr int ListWidth = 192;

// The icon comes from the style sheet's image property, not from setIcon.
QPushButton* makeImageButton(QWidget* parent, const char* name, const char* image) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(22, 22);
    button->setStyleSheet(QStringLiteral("image:url(%1); border-left:0px; border-right:0px").arg(image));
    return button;
}

} // namespace

// Anchored at both ends with `*`, so the empty string matches too; the page's own check refuses an
// empty name before a save.
const char* const EditorListPage::NamePattern = "^[A-Za-z0-9_.-]*$";

// Both buttons come back through the references. The column layout has no parent until makePage
// adds it to the page's layout.
QVBoxLayout* EditorListPage::makeListColumn(QWidget* page, const QString& title, QListWidget* list, QPushButton*& add,
                                            QPushButton*& del) {
    auto* strip = new QFrame(page);
    strip->setFixedSize(ListWidth, 26);
    strip->setStyleSheet(
        QStringLiteral("background-color: rgb(239, 239, 239); border-left:1px solid; border-right: 1px solid"));
    auto* label = new QLabel(title, strip);
    label->setFixedWidth(140);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color : #353535; border:0px; margin-left:9"));
    add = makeImageButton(strip, "add", ":/images/popup/dev_list_icon_add_n.png");
    del = makeImageButton(strip, "delete", ":/images/popup/dev_list_icon_del_n.png");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(label);
    row->addWidget(add);
    row->addItem(new QSpacerItem(15, 24, QSizePolicy::Fixed, QSizePolicy::Fixed));
    row->addWidget(del);

    list->setObjectName(QStringLiteral("list"));
    list->setFixedWidth(ListWidth);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);
    column->addWidget(strip);
    column->addWidget(list);
    return column;
}

QHBoxLayout* EditorListPage::makePage(QWidget* page, QLayout* listColumn, QLayout* editor) {
    auto* layout = new QHBoxLayout(page);
    layout->setSpacing(1);
    layout->setAlignment(Qt::AlignLeft);
    layout->addLayout(listColumn);
    layout->addLayout(editor);
    return layout;
}

// The counter moves on for every name tried, taken or not. Example: with the counter at 1 and
// "Untitle1" taken, this gives "Untitle2" and leaves the counter at 3.
QString EditorListPage::untitledName(int& counter, const std::function<bool(const QString&)>& taken) {
    QString name;
    do {
        name = QStringLiteral("Untitle%1").arg(counter++);
    } while (taken(name));
    return name;
}

void EditorListPage::insertAtTop(QListWidget* list, QListWidgetItem* item) {
    // The blocker lasts to the end of the function, so it covers both the insert and the change of
    // current item.
    const QSignalBlocker blocker(list);
    list->insertItem(0, item);
    list->setCurrentItem(item);
}

void EditorListPage::deleteQuietly(QListWidget* list, QListWidgetItem* item) {
    const QSignalBlocker blocker(list);
    delete item;
    if (QListWidgetItem* next = list->currentItem())
        list->setCurrentItem(next);
}

// Checked in this order so a null book or query is never dereferenced.
bool EditorListPage::bookOpen(const DataBaseManager* book) {
    return book && book->query && book->database.isOpen();
}
