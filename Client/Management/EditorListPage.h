#pragma once

#include <QByteArray>
#include <QString>

class DataBaseManager;
class QHBoxLayout;
class QLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;
class QWidget;

#include <algorithm>
#include <cstring>
#include <functional>

// What the device and group pages of the group manage dialog do alike around their item list: the list column and
// the page's layout, the pattern their name fields admit, new untitled items, quiet deletes, the book check and the
// record's text fields. GUI thread only.
class EditorListPage {
public:
    // Letters, digits, '.', '_' and '-', nothing else. The '-' stands last in the class, where no reader can take it
    // for a range.
    static const char* const NamePattern;

    // The left column of a page: a header strip with the title and the add and delete buttons ("add", "delete"),
    // and the list under it.
    static QVBoxLayout* makeListColumn(QWidget* page, const QString& title, QListWidget* list, QPushButton*& add,
                                       QPushButton*& del);
    // The page's own layout: the list column on the left, the editor beside it.
    static QHBoxLayout* makePage(QWidget* page, QLayout* listColumn, QLayout* editor);
    // A new item's name: "Untitle%1" with the page's counter, which moves on past every number tried, skipping the
    // names `taken` finds.
    static QString untitledName(int& counter, const std::function<bool(const QString&)>& taken);
    // Puts a new item at the top of the list and makes it current, without the list's signals.
    static void insertAtTop(QListWidget* list, QListWidgetItem* item);
    // A new item of the page's kind, named as untitledName gives, put at the top of the list as insertAtTop does.
    template <class Item>
    static Item* insertUntitled(QListWidget* list, int& counter, const std::function<bool(const QString&)>& taken) {
        auto* item = new Item;
        item->name = untitledName(counter, taken);
        item->setText(item->name);
        insertAtTop(list, item);
        return item;
    }
    // Deletes an item and makes the list's current item current again, both without the list's signals: while the
    // row goes, the list would report a selection that still holds the dying item.
    static void deleteQuietly(QListWidget* list, QListWidgetItem* item);

    // The page's book is there and open.
    static bool bookOpen(const DataBaseManager* book);

    // Puts a text into a record's zero-filled field as UTF-8; the fields' length limits keep it within the field, and
    // the last byte stays the terminator whatever comes.
    template <size_t N> static void copyText(char (&field)[N], const QString& text) {
        const QByteArray bytes = text.toUtf8();
        std::memcpy(field, bytes.constData(), std::min(static_cast<size_t>(bytes.size()), N - 1));
    }
};
