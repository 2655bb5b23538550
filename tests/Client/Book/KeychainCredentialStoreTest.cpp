// Runs through tests/Client/Book/run-with-keyring: a private Secret Service (gnome-keyring-daemon on a D-Bus session
// bus of its own) and a temporary HOME.

#include "Client/Book/KeychainCredentialStore.h"
#include "Client/Book/DataBaseManager.h"

#include "tests/Client/Book/BookTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(KeychainCredentialStoreTest, EntriesAreWrittenReadAndRemoved) {
    KeychainCredentialStore store;
    QString password;
    ASSERT_EQ(store.readPassword(41, password), CredentialStore::ReadResult::NotFound);
    ASSERT_TRUE(store.writePassword(41, QStringLiteral("first")));
    ASSERT_TRUE(store.writePassword(41, QStringLiteral("p\xe4ss w\xf6rd")));
    ASSERT_TRUE(store.writePassword(42, QStringLiteral("other")));

    KeychainCredentialStore another; // what one instance wrote is in the service, not in the object
    ASSERT_EQ(another.readPassword(41, password), CredentialStore::ReadResult::Found);
    EXPECT_EQ(password, QStringLiteral("p\xe4ss w\xf6rd"));
    ASSERT_EQ(another.readPassword(42, password), CredentialStore::ReadResult::Found);
    EXPECT_EQ(password, QStringLiteral("other"));

    EXPECT_TRUE(store.removePassword(41));
    EXPECT_EQ(store.readPassword(41, password), CredentialStore::ReadResult::NotFound);
    EXPECT_TRUE(store.removePassword(41)); // nothing left to remove is no failure
    EXPECT_EQ(store.readPassword(42, password), CredentialStore::ReadResult::Found);
    EXPECT_TRUE(store.removePassword(42));
}

TEST(KeychainCredentialStoreTest, BookKeepsPasswordsInTheSecretService) {
    ASSERT_NE(QDir::homePath(), QDir::rootPath());
    DataBaseManager book; // the program's store: the Secret Service
    ASSERT_TRUE(book.open(QDir::homePath() + QStringLiteral("/Velmora.db")));
    _QDeviceInfo device = MakeDevice(QStringLiteral("A"), QStringLiteral("10.0.0.9"), QStringLiteral("80"),
                                     QStringLiteral("554"), QStringLiteral("admin"), QStringLiteral("kept-secret"));
    const int idx = book.addDeviceInfo(device);
    ASSERT_NE(idx, -1);
    EXPECT_EQ(DeviceRow(book.database, idx).value(7), QString());

    KeychainCredentialStore store;
    QString password;
    ASSERT_EQ(store.readPassword(idx, password), CredentialStore::ReadResult::Found);
    EXPECT_EQ(password, QStringLiteral("kept-secret"));
    EXPECT_EQ(book.devicePassword(idx, QString()), QStringLiteral("kept-secret"));

    book.removePassword(idx);
    EXPECT_EQ(store.readPassword(idx, password), CredentialStore::ReadResult::NotFound);
}

} // namespace
