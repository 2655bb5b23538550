/*
 * Tests DataBaseManager, the recorder book kept in SQLite through Qt SQL. The tests cover opening
 * and table creation, numbering, name checks, group membership, nested transactions, and the
 * file's permissions. Passwords are kept in the current CredentialStore under the row's idx, not
 * in the userpass column; the tests check how rollback, refusal and numbers given out again treat
 * them. Each BookTest points HOME at a fresh folder and installs an in-memory store that tests
 * read directly and can switch to refusing. Managers made inside a test are destroyed before the
 * fixture, so they close while that store is still current.
 */
#include "Client/Book/DataBaseManager.h"

#include "tests/Client/Book/BookTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

// home is built before credentials and destroyed after it, so the book's folder outlives the store
// switch-back.
class BookTest : public ::testing::Test {
protected:
    // A book on the home folder's "Velmora.db", as the program opens it.
    std::unique_ptr<DataBaseManager> OpenBook() {
        auto book = std::make_unique<DataBaseManager>();
        // This is EXPECT, not ASSERT, because the helper returns a value. A failed open still
        // hands back the manager, and the test's later checks fail.
        EXPECT_TRUE(book->open(QDir::homePath() + QStringLiteral("/Velmora.db")));
        return book;
    }
    void Exec(DataBaseManager& book, const QString& sql) {
        // The statement runs on the manager's own connection, so it shares any transaction that
        // manager has open.
        QSqlQuery query(book.database);
        // An ASSERT failure here only leaves Exec; the test goes on.
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }
    // This reads the memory store directly, without going through the manager.
    bool HasEntry(int idx) { return credentials.store.entries().contains(idx); }

    ScopedHome home;
    ScopedMemoryStore credentials;
};

TEST_F(BookTest, OpenMakesFolderFileAndBothTablesOnFirstStart) {
    // Two folder levels that do not exist yet: open must create them before the file.
    const QString path = home.path() + QStringLiteral("/new/folder/Velmora.db");
    DataBaseManager book;
    ASSERT_TRUE(book.open(path));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(book.connectionName.isEmpty());
    ASSERT_NE(book.query, nullptr);
    EXPECT_EQ(CountRows(book.database, QStringLiteral("SELECT COUNT(*) FROM devices")), 0);
    EXPECT_EQ(CountRows(book.database, QStringLiteral("SELECT COUNT(*) FROM group_info")), 0);
    QSqlQuery schema(book.database);
    ASSERT_TRUE(schema.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'group_info'")));
    ASSERT_TRUE(schema.next());
    // sqlite_master keeps the CREATE statement as written, so this exact text, including its 40
    // spaces, is what open must issue.
    EXPECT_EQ(schema.value(0).toString(), QStringLiteral("CREATE TABLE group_info (idx INTEGER PRIMARY KEY,") +
                                              QString(40, QLatin1Char(' ')) + QStringLiteral("name varchar(255))"));

    DataBaseManager onFolder;
    // A path naming a folder must make open fail.
    EXPECT_FALSE(onFolder.open(home.path()));
}

TEST_F(BookTest, ConnectionGoesWithTheManager) {
    QString name;
    {
        DataBaseManager book;
        ASSERT_TRUE(book.open(home.bookPath()));
        name = book.connectionName;
        EXPECT_TRUE(QSqlDatabase::contains(name));
    }
    // Once the manager is destroyed, its named connection must be gone from Qt's registry.
    EXPECT_FALSE(QSqlDatabase::contains(name));
}

TEST_F(BookTest, RecordersAreNumberedFromOneAndTheTopNumberIsGivenAgain) {
    auto book = OpenBook();
    // An empty table answers 0, so the first recorder gets 1.
    EXPECT_EQ(book->getDeviceInfoMaxIdx(), 0);
    _QDeviceInfo first = MakeDevice(QStringLiteral("A"), QStringLiteral("host-a"), QStringLiteral("8080"),
                                    QStringLiteral("8554"), QStringLiteral("user1"));
    _QDeviceInfo second = MakeDevice(QStringLiteral("B"));
    EXPECT_EQ(book->addDeviceInfo(first), 1);
    EXPECT_EQ(book->addDeviceInfo(second), 2);
    // groupidx -1 means the recorder is in no group.
    EXPECT_EQ(DeviceRow(book->database, 1), (QStringList{"1", "-1", "A", "host-a", "8080", "8554", "user1", ""}));

    Exec(*book, QStringLiteral("DELETE FROM devices WHERE idx = 2"));
    _QDeviceInfo third = MakeDevice(QStringLiteral("C"));
    // Numbers follow the current top: rows 1 and 2, delete 2, and the next add answers 2 again.
    EXPECT_EQ(book->addDeviceInfo(third), 2);

    _QDeviceInfo changed = MakeDevice(QStringLiteral("A2"), QStringLiteral("host-b"), QStringLiteral("81"),
                                      QStringLiteral("555"), QStringLiteral("user2"));
    changed.idx = 1;
    EXPECT_TRUE(book->updateDeviceInfo(changed));
    EXPECT_EQ(DeviceRow(book->database, 1), (QStringList{"1", "-1", "A2", "host-b", "81", "555", "user2", ""}));
}

TEST_F(BookTest, FailedInsertAnswersMinusOne) {
    auto book = OpenBook();
    // The trigger aborts every insert into devices.
    Exec(*book, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON devices BEGIN SELECT RAISE(ABORT, 'no'); END"));
    _QDeviceInfo device = MakeDevice(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("80"),
                                     QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("pw"));
    EXPECT_EQ(book->addDeviceInfo(device), -1);
    // The device carried "pw", yet no entry exists under the number the insert would have had.
    EXPECT_FALSE(HasEntry(1));
    _QGroupInfo group = MakeGroup(QStringLiteral("G"));
    Exec(*book, QStringLiteral("DROP TABLE group_info"));
    EXPECT_EQ(book->addGroupInfo(group), -1);
    // With group_info gone, the top number reads as 0.
    EXPECT_EQ(book->getGroupInfoMaxIdx(), 0);
}

// Every value travels as a bound parameter: these names are stored and found as they are.
TEST_F(BookTest, HostileNamesAreStoredVerbatim) {
    auto book = OpenBook();
    // Each name carries quotes or statement text, and is used as the host too.
    const QString names[] = {QStringLiteral("x');DROP TABLE devices;--"), QStringLiteral("O'Brien"),
                             QStringLiteral("a\" OR \"1\"=\"1")};
    int idx = 0;
    for (const QString& name : names) {
        _QDeviceInfo device = MakeDevice(name, name);
        idx = book->addDeviceInfo(device);
        ASSERT_NE(idx, -1) << name.toStdString();
        EXPECT_EQ(DeviceRow(book->database, idx).value(2), name);
        EXPECT_EQ(DeviceRow(book->database, idx).value(3), name);
        EXPECT_TRUE(book->deviceNameDupulicatCheck(name));
        // With the row's own idx the check answers false: that row is left out of the comparison.
        EXPECT_FALSE(book->deviceNameDupulicatCheck(name, idx));
        _QGroupInfo group = MakeGroup(name);
        const int groupIdx = book->addGroupInfo(group);
        ASSERT_NE(groupIdx, -1);
        EXPECT_TRUE(book->groupNameDupulicatCheck(name));
    }
    EXPECT_EQ(CountRows(book->database, QStringLiteral("SELECT COUNT(*) FROM devices")), 3);
    EXPECT_EQ(CountRows(book->database, QStringLiteral("SELECT COUNT(*) FROM group_info")), 3);
    // "x" starts the first name, so the check must compare whole names.
    EXPECT_FALSE(book->deviceNameDupulicatCheck(QStringLiteral("x")));
}

TEST_F(BookTest, DuplicateChecks) {
    auto book = OpenBook();
    _QDeviceInfo a = MakeDevice(QStringLiteral("A"));
    _QDeviceInfo b = MakeDevice(QStringLiteral("B"));
    // Adding b twice gives rows 1 and 2, both named "B", so the book itself does not refuse a
    // duplicate name.
    book->addDeviceInfo(b);
    book->addDeviceInfo(b);
    ASSERT_EQ(book->addDeviceInfo(a), 3);
    struct Case {
        const char* name;
        int idx; // -2: the check without idx
        bool taken;
    };
    // "a" is not taken, so the comparison is case-sensitive. ("B", 1) is taken because row 2 is
    // also "B". -1 excludes no row.
    const Case cases[] = {{"A", -2, true}, {"A", 3, false}, {"A", 1, true},   {"a", -2, false},
                          {"B", 1, true},  {"B", 3, true},  {"Z", -2, false}, {"A", -1, true}};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const bool taken =
            c.idx == -2 ? book->deviceNameDupulicatCheck(name) : book->deviceNameDupulicatCheck(name, c.idx);
        EXPECT_EQ(taken, c.taken) << c.name << " " << c.idx;
    }
    _QGroupInfo group = MakeGroup(QStringLiteral("G"));
    book->addGroupInfo(group);
    EXPECT_TRUE(book->groupNameDupulicatCheck(QStringLiteral("G")));
    EXPECT_FALSE(book->groupNameDupulicatCheck(QStringLiteral("H")));
}

TEST_F(BookTest, GroupsHoldAtMostTwoRecorders) {
    auto book = OpenBook();
    for (const char* name : {"A", "B", "C"}) {
        _QDeviceInfo device = MakeDevice(QString::fromLatin1(name));
        book->addDeviceInfo(device);
    }
    _QGroupInfo group = MakeGroup(QStringLiteral("G"));
    ASSERT_EQ(book->addGroupInfo(group), 1);
    group.idx = 1;
    CopyField(group.name, QStringLiteral("Renamed"));
    EXPECT_TRUE(book->updateGroupInfo(group));
    EXPECT_TRUE(book->groupNameDupulicatCheck(QStringLiteral("Renamed")));

    EXPECT_TRUE(book->addDeviceInGroup(1, 1));
    EXPECT_TRUE(book->addDeviceInGroup(1, 2));
    // Adding a recorder that is already a member answers true, and the group still counts two.
    EXPECT_TRUE(book->addDeviceInGroup(1, 2)); // already a member: still two
    EXPECT_FALSE(book->addDeviceInGroup(1, 3));
    // The refused recorder keeps -1, while recorder 2 carries group 1.
    EXPECT_EQ(DeviceRow(book->database, 3).value(1), QStringLiteral("-1"));
    EXPECT_EQ(DeviceRow(book->database, 2).value(1), QStringLiteral("1"));

    // The argument is the recorder's number; freeing its place lets recorder 3 join.
    EXPECT_TRUE(book->deleteDeviceInGroup(1));
    EXPECT_EQ(DeviceRow(book->database, 1).value(1), QStringLiteral("-1"));
    EXPECT_TRUE(book->addDeviceInGroup(1, 3));
}

TEST_F(BookTest, PasswordsLiveInTheCredentialStoreOnly) {
    auto book = OpenBook();
    _QDeviceInfo device = MakeDevice(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("80"),
                                     QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("s3cret"));
    const int idx = book->addDeviceInfo(device);
    ASSERT_EQ(idx, 1);
    EXPECT_EQ(DeviceRow(book->database, idx).value(7), QString());
    EXPECT_EQ(credentials.store.entries().value(idx), QStringLiteral("s3cret"));
    // The second argument is what devicePassword answers when the store has no entry, as checked
    // further down.
    EXPECT_EQ(book->devicePassword(idx, QString()), QStringLiteral("s3cret"));

    device.idx = idx;
    CopyField(device.userpass, QStringLiteral("other"));
    ASSERT_TRUE(book->updateDeviceInfo(device));
    EXPECT_EQ(book->devicePassword(idx, QString()), QStringLiteral("other"));

    // An empty password removes the store entry instead of storing an empty one.
    std::memset(device.userpass, 0, sizeof device.userpass);
    ASSERT_TRUE(book->updateDeviceInfo(device));
    EXPECT_FALSE(HasEntry(idx));
    EXPECT_EQ(book->devicePassword(idx, QStringLiteral("column")), QStringLiteral("column"));
}

TEST_F(BookTest, RefusedPasswordLeavesTheBookAsItWas) {
    auto book = OpenBook();
    _QDeviceInfo device = MakeDevice(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("80"),
                                     QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("pw"));
    ASSERT_EQ(book->addDeviceInfo(device), 1);
    // A password in the column, as a book written before the store held passwords would have it.
    Exec(*book, QStringLiteral("UPDATE devices SET userpass = 'legacy' WHERE idx = 1"));
    credentials.store.setRefusing(true);

    device.idx = 1;
    CopyField(device.name, QStringLiteral("Changed"));
    // A failed password write fails the whole update: the name and the column both stay as they
    // were.
    EXPECT_FALSE(book->updateDeviceInfo(device));
    EXPECT_EQ(DeviceRow(book->database, 1).value(2), QStringLiteral("A"));
    EXPECT_EQ(DeviceRow(book->database, 1).value(7), QStringLiteral("legacy"));

    _QDeviceInfo second = MakeDevice(QStringLiteral("B"));
    // A refused store also refuses the insert: no row is added.
    EXPECT_EQ(book->addDeviceInfo(second), -1);
    EXPECT_EQ(CountRows(book->database, QStringLiteral("SELECT COUNT(*) FROM devices")), 1);
    // Without an answer from the store the column is all there is.
    EXPECT_EQ(book->devicePassword(1, QStringLiteral("legacy")), QStringLiteral("legacy"));
}

TEST_F(BookTest, ReusedNumberNeverInheritsAPassword) {
    auto book = OpenBook();
    _QDeviceInfo first = MakeDevice(QStringLiteral("A"));
    _QDeviceInfo secret = MakeDevice(QStringLiteral("B"), QStringLiteral("h"), QStringLiteral("80"),
                                     QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("pw-of-B"));
    book->addDeviceInfo(first);
    ASSERT_EQ(book->addDeviceInfo(secret), 2);

    // Row deleted while the store did not answer: the entry outlives it.
    Exec(*book, QStringLiteral("DELETE FROM devices WHERE idx = 2"));
    credentials.store.setRefusing(true);
    // The removal fails while the store refuses, so the entry for 2 outlives its row.
    book->removePassword(2);
    credentials.store.setRefusing(false);
    ASSERT_TRUE(HasEntry(2));

    _QDeviceInfo newcomer = MakeDevice(QStringLiteral("C"));
    // Number 2 is given out again. Adding it must clear the leftover entry even though the
    // newcomer has no password.
    ASSERT_EQ(book->addDeviceInfo(newcomer), 2);
    EXPECT_FALSE(HasEntry(2));
    EXPECT_EQ(book->devicePassword(2, QString()), QString());
}

TEST_F(BookTest, RollbackTakesBackRowsAndTheirPasswords) {
    auto book = OpenBook();
    _QDeviceInfo kept = MakeDevice(QStringLiteral("Kept"), QStringLiteral("h"), QStringLiteral("80"),
                                   QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("kept-pw"));
    ASSERT_EQ(book->addDeviceInfo(kept), 1);

    ASSERT_TRUE(book->transaction());
    _QDeviceInfo added = MakeDevice(QStringLiteral("Added"), QStringLiteral("h2"), QStringLiteral("80"),
                                    QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("added-pw"));
    ASSERT_EQ(book->addDeviceInfo(added), 2);
    Exec(*book, QStringLiteral("DELETE FROM devices WHERE idx = 1"));
    book->removePassword(1);
    // The removal reaches the store at once, before the level ends.
    EXPECT_FALSE(HasEntry(1));
    // Rollback discards row 2 and its entry, brings back row 1, and writes "kept-pw" to the store
    // again.
    book->rollback();

    EXPECT_EQ(book->transactionDepth(), 0);
    EXPECT_TRUE(DeviceRow(book->database, 2).isEmpty());
    EXPECT_FALSE(HasEntry(2));
    EXPECT_EQ(DeviceRow(book->database, 1).value(2), QStringLiteral("Kept"));
    EXPECT_EQ(book->devicePassword(1, QString()), QStringLiteral("kept-pw"));
    // With no level open, commit answers false.
    EXPECT_FALSE(book->commit()); // none open
}

TEST_F(BookTest, NestedLevelsCommitIntoTheOuterOne) {
    auto book = OpenBook();
    ASSERT_TRUE(book->transaction());
    _QDeviceInfo outer = MakeDevice(QStringLiteral("Outer"), QStringLiteral("h"), QStringLiteral("80"),
                                    QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("o"));
    ASSERT_EQ(book->addDeviceInfo(outer), 1);
    ASSERT_TRUE(book->transaction());
    _QDeviceInfo inner = MakeDevice(QStringLiteral("Inner"), QStringLiteral("h2"), QStringLiteral("80"),
                                    QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("i"));
    ASSERT_EQ(book->addDeviceInfo(inner), 2);
    EXPECT_EQ(book->transactionDepth(), 2);

    // A second connection sees nothing before the outermost level ends.
    DataBaseManager other;
    ASSERT_TRUE(other.open(home.bookPath()));
    // The second connection does not see the uncommitted insert.
    EXPECT_FALSE(other.deviceNameDupulicatCheck(QStringLiteral("Outer")));

    ASSERT_TRUE(book->commit());
    // The commit ended only the inner level. This rollback ends the outer one and discards both
    // rows and both entries.
    book->rollback();
    EXPECT_EQ(CountRows(book->database, QStringLiteral("SELECT COUNT(*) FROM devices")), 0);
    EXPECT_TRUE(credentials.store.entries().isEmpty());

    ASSERT_TRUE(book->transaction());
    ASSERT_TRUE(book->transaction());
    ASSERT_EQ(book->addDeviceInfo(inner), 1);
    // Only the inner level is discarded, so "Inner" and its number go, and "Outer" takes 1.
    book->rollback();
    ASSERT_EQ(book->addDeviceInfo(outer), 1);
    // commitAll ends every open level.
    EXPECT_TRUE(book->commitAll());
    EXPECT_TRUE(other.deviceNameDupulicatCheck(QStringLiteral("Outer")));
    EXPECT_FALSE(other.deviceNameDupulicatCheck(QStringLiteral("Inner")));
    // The other manager reads the password through the same current store.
    EXPECT_EQ(other.devicePassword(1, QString()), QStringLiteral("o"));
}

TEST_F(BookTest, ClosingWithATransactionOpenTakesItBack) {
    {
        auto book = OpenBook();
        ASSERT_TRUE(book->transaction());
        _QDeviceInfo device = MakeDevice(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("80"),
                                         QStringLiteral("554"), QStringLiteral("u"), QStringLiteral("pw"));
        // The manager is destroyed with this level still open; the reopened book must hold neither
        // the row nor its entry.
        ASSERT_EQ(book->addDeviceInfo(device), 1);
    }
    auto book = OpenBook();
    EXPECT_EQ(CountRows(book->database, QStringLiteral("SELECT COUNT(*) FROM devices")), 0);
    EXPECT_TRUE(credentials.store.entries().isEmpty());
}

TEST_F(BookTest, LegacyPasswordMovesToTheStoreAtOpen) {
    {
        auto book = OpenBook();
        _QDeviceInfo a = MakeDevice(QStringLiteral("A"));
        _QDeviceInfo b = MakeDevice(QStringLiteral("B"));
        book->addDeviceInfo(a);
        book->addDeviceInfo(b);
        Exec(*book, QStringLiteral("UPDATE devices SET userpass = 'old-a' WHERE idx = 1"));
    }
    auto book = OpenBook();
    // Open moved row 1's column password into the store and emptied the column. Row 2's empty
    // column gives no entry.
    EXPECT_EQ(DeviceRow(book->database, 1).value(7), QString());
    EXPECT_EQ(credentials.store.entries().value(1), QStringLiteral("old-a"));
    EXPECT_FALSE(HasEntry(2));
    EXPECT_EQ(book->devicePassword(1, QString()), QStringLiteral("old-a"));
}

TEST_F(BookTest, LegacyPasswordStaysUsableWhenTheStoreRefuses) {
    {
        auto book = OpenBook();
        _QDeviceInfo a = MakeDevice(QStringLiteral("A"));
        book->addDeviceInfo(a);
        Exec(*book, QStringLiteral("UPDATE devices SET userpass = 'old-a' WHERE idx = 1"));
    }
    credentials.store.setRefusing(true);
    auto book = OpenBook();
    const QString column = DeviceRow(book->database, 1).value(7);
    EXPECT_EQ(column, QStringLiteral("old-a"));
    // With the store refusing at open, the column keeps its value, and passing it as the fallback
    // still yields the password.
    EXPECT_EQ(book->devicePassword(1, column), QStringLiteral("old-a"));
}

TEST_F(BookTest, TwoManagersSeeEachOthersWrites) {
    auto main = OpenBook();
    auto dialog = OpenBook();
    EXPECT_NE(main->connectionName, dialog->connectionName);
    _QDeviceInfo device = MakeDevice(QStringLiteral("A"));
    // Without a transaction, a write on one connection is visible on the other at once.
    ASSERT_EQ(dialog->addDeviceInfo(device), 1);
    EXPECT_TRUE(main->deviceNameDupulicatCheck(QStringLiteral("A")));
}

// The book holds hosts and user ids: whatever the umask, it and the files SQLite keeps beside it are the owner's
// alone, and a book an earlier version left readable to others is closed to them at the next open.
TEST_F(BookTest, TheBookAndItsJournalsAreReadableByTheOwnerOnly) {
    // Under umask 022 new files would be readable by others unless open sets the mode itself.
    const mode_t umaskBefore = ::umask(022);
    auto modeOf = [](const QString& path) {
        struct stat status {};
        // The mask keeps permission and special bits. A failed stat yields 07777, which matches no
        // expected mode.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(07777);
    };
    const QString path = home.bookPath();
    {
        auto book = OpenBook();
        EXPECT_EQ(0600u, modeOf(path));
        // A write in progress keeps a rollback journal.
        ASSERT_TRUE(book->transaction());
        _QDeviceInfo device = MakeDevice(QStringLiteral("A"));
        ASSERT_EQ(book->addDeviceInfo(device), 1);
        // While the transaction is open, SQLite keeps a -journal file beside the book.
        EXPECT_EQ(0600u, modeOf(path + QStringLiteral("-journal")));
        ASSERT_TRUE(book->commit());
        // In WAL mode SQLite keeps -wal and -shm files, checked after a write.
        Exec(*book, QStringLiteral("PRAGMA journal_mode=WAL"));
        _QDeviceInfo other = MakeDevice(QStringLiteral("B"));
        ASSERT_EQ(book->addDeviceInfo(other), 2);
        EXPECT_EQ(0600u, modeOf(path + QStringLiteral("-wal")));
        EXPECT_EQ(0600u, modeOf(path + QStringLiteral("-shm")));
        Exec(*book, QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    const struct {
        mode_t before;
        mode_t after;
    } cases[] = {{0644, 0600}, {0666, 0600}, {0640, 0600}, {0600, 0600}, {0400, 0400}};
    for (const auto& c : cases) {
        ASSERT_EQ(0, ::chmod(QFile::encodeName(path).constData(), c.before));
        // The manager from the previous pass was destroyed at the end of its loop body, so each
        // open starts from the mode just set.
        auto book = OpenBook();
        EXPECT_EQ(c.after, modeOf(path)) << std::oct << c.before;
    }
    ::umask(umaskBefore);
}

TEST(MemoryCredentialStoreTest, ReadWriteRemoveAndRefusal) {
    MemoryCredentialStore store;
    // Calls go through the base class, so this is the interface the manager uses.
    CredentialStore& api = store;
    QString password = QStringLiteral("unchanged");
    // NotFound leaves the output argument as it was.
    EXPECT_EQ(api.readPassword(7, password), CredentialStore::ReadResult::NotFound);
    EXPECT_EQ(password, QStringLiteral("unchanged"));
    EXPECT_TRUE(api.writePassword(7, QStringLiteral("pw")));
    EXPECT_TRUE(api.writePassword(7, QStringLiteral("pw2")));
    EXPECT_EQ(api.readPassword(7, password), CredentialStore::ReadResult::Found);
    EXPECT_EQ(password, QStringLiteral("pw2"));
    EXPECT_TRUE(api.removePassword(7));
    // Removing an entry that is absent still answers true.
    EXPECT_TRUE(api.removePassword(7));
    EXPECT_EQ(api.readPassword(7, password), CredentialStore::ReadResult::NotFound);

    store.setRefusing(true);
    EXPECT_FALSE(api.writePassword(8, QStringLiteral("pw")));
    // A refusing store answers Failed, which is distinct from NotFound.
    EXPECT_EQ(api.readPassword(8, password), CredentialStore::ReadResult::Failed);
    EXPECT_FALSE(api.removePassword(8));
    store.setRefusing(false);
    // The refused write stored nothing.
    EXPECT_EQ(api.readPassword(8, password), CredentialStore::ReadResult::NotFound);
}

} // namespace
