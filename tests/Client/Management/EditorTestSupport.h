/*
 * EditorTest gives each test a temporary home with its own opened device book, helpers to seed
 * recorders and groups, and lookups of child widgets by object name. Editor tests seed the book
 * first and build their widget afterwards.
 */
#pragma once

// A fixture for the editor tests: a temporary home with its own device book and an in-memory credential store.

#include "Client/Book/DataBaseManager.h"

#include "tests/Client/Book/BookTestSupport.h"
#include "tests/Client/Management/MessageBoxAnswerer.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

class EditorTest : public ::testing::Test {
protected:
    // The book opens at the temporary home's path, and a failure stops the test before any step
    // runs.
    void SetUp() override { ASSERT_TRUE(book.open(home.bookPath())); }

    int Seed(const QString& name, const QString& host = QStringLiteral("10.0.0.1"),
             const QString& http = QStringLiteral("80"), const QString& rtsp = QStringLiteral("554"),
             const QString& pass = QString()) {
        // Every seeded recorder has the user "admin"; Seed returns whatever idx addDeviceInfo
        // gives.
        _QDeviceInfo device = MakeDevice(name, host, http, rtsp, QStringLiteral("admin"), pass);
        return book.addDeviceInfo(device);
    }
    int SeedGroup(const QString& name) {
        _QGroupInfo group = MakeGroup(name);
        return book.addGroupInfo(group);
    }
    QStringList Row(int idx) { return DeviceRow(book.database, idx); }

    // Child uses EXPECT rather than ASSERT, so a missing child is recorded and the test goes on
    // with null.
    template <typename T = QWidget> static T* Child(QWidget* parent, const char* name) {
        T* child = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QStringList ListTexts(QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Only top-level items are read, column 0 of each.
    static QStringList TreeHosts(QTreeWidget* tree) {
        QStringList hosts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            hosts << tree->topLevelItem(i)->text(0);
        return hosts;
    }

    // Members are built in declaration order and destroyed in reverse, so the home and the store
    // exist before the book opens and outlive it.
    ScopedHome home;
    ScopedMemoryStore credentials;
    DataBaseManager book;
    MessageBoxAnswerer boxes;
};
