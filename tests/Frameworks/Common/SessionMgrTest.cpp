#include "Frameworks/Common/SessionMgr.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Ids = std::list<unsigned long long>;

struct Counted : Vesk::SessionContext {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() override { --*alive; }
    int* alive;
};

// A manager whose entries count themselves, to show that every removal path frees its session once.
class CountingMgr : public Vesk::SessionMgr {
public:
    // The counter lives outside: the base's destructor frees the entries after this class is gone.
    explicit CountingMgr(int& alive) : alive(alive) {}
    int& alive;
    bool refuse = false;

protected:
    struct Entry : Session {
        Entry(const unsigned long long& id, int* alive) : Session(id), alive(alive) { ++*alive; }
        ~Entry() override { --*alive; }
        int* alive;
    };
    Session* NewSession(const unsigned long long& id) override { return refuse ? nullptr : new Entry(id, &alive); }
};

Ids ListOf(Vesk::SessionMgr& mgr) {
    Ids ids;
    mgr.GetSessionList(ids);
    return ids;
}

} // namespace

TEST(SessionMgr, AdditionOrderAndIdentifierOrder) {
    int alive = 0;
    CountingMgr mgr(alive);
    for (unsigned long long id : {9ull, 3ull, 5ull})
        EXPECT_EQ(mgr.AddSession(id), 0u);
    // A second add of a present identifier answers 0 and changes nothing.
    EXPECT_EQ(mgr.AddSession(3), 0u);
    EXPECT_EQ(mgr.GetSessionCount(), 3ul);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(ListOf(mgr), (Ids{9, 3, 5}));

    unsigned long long id = 0;
    EXPECT_EQ(mgr.GetSessionId(1ul, id), 1);
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(mgr.GetSessionId(3ul, id), 0);
    EXPECT_EQ(mgr.GetSession(3ul), nullptr);
    ASSERT_NE(mgr.GetSession(0ul), nullptr);
    EXPECT_EQ(mgr.GetSession(0ul)->GetSessionId(), 9u);

    // Every session has the same address: the search visits identifiers in ascending order.
    for (unsigned long long each : {9ull, 3ull, 5ull})
        EXPECT_EQ(mgr.SetSessionAddress(each, "10.0.0.1", "80"), 1);
    EXPECT_EQ(mgr.FindSession("10.0.0.1", "80", id), 1);
    EXPECT_EQ(id, 3u);

    // The list is appended to, never emptied first.
    Ids held{42};
    Vesk::SessionMgr empty;
    EXPECT_EQ(empty.GetSessionList(held), 1);
    EXPECT_EQ(held, (Ids{42}));
    Ids none;
    EXPECT_EQ(empty.GetSessionList(none), 0);
}

TEST(SessionMgr, OperationsOnPresentAndMissingSessions) {
    struct Case {
        const char* name;
        unsigned long long id;
        int present;
    };
    const std::vector<Case> cases = {{"present", 7, 1}, {"missing", 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vesk::SessionMgr mgr;
        mgr.AddSession(7);
        EXPECT_EQ(mgr.IsExistSession(c.id), c.present);
        EXPECT_EQ(mgr.SetSessionAddress(c.id, "Host", "554"), c.present);
        std::string address = "untouched", port = "untouched";
        EXPECT_EQ(mgr.GetSessionAddress(c.id, address, port), c.present);
        EXPECT_EQ(address, c.present ? "Host" : "untouched");
        EXPECT_EQ(port, c.present ? "554" : "untouched");
        EXPECT_EQ(mgr.IsConnectedSession(c.id), 0);
        EXPECT_EQ(mgr.SetConnectedSession(c.id, 5), c.present);
        EXPECT_EQ(mgr.IsConnectedSession(c.id), c.present ? 5 : 0);
        auto context = std::make_shared<Vesk::SessionContext>();
        EXPECT_EQ(mgr.SetSessionContext(c.id, context), c.present);
        std::shared_ptr<Vesk::SessionContext> got;
        EXPECT_EQ(mgr.GetSessionContext(c.id, got), c.present);
        EXPECT_EQ(got, c.present ? context : nullptr);
        mgr.RemoveSession(c.id);
        EXPECT_EQ(mgr.GetSessionCount(), c.present ? 0ul : 1ul);
        EXPECT_EQ(mgr.IsExistSession(7), c.present ? 0 : 1);
    }
}

TEST(SessionMgr, FindComparesTextsIgnoringCase) {
    Vesk::SessionMgr mgr;
    mgr.AddSession(1);
    mgr.AddSession(2);
    mgr.SetSessionAddress(1, "127.0.0.1", "80");
    mgr.SetSessionAddress(2, "RECORDER.LAN", "8080");
    struct Case {
        const char* address;
        const char* port;
        int found;
        unsigned long long id;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", "80", 1, 1},
        {"127.0.0.1", "0080", 0, 0},
        {"recorder.lan", "8080", 1, 2},
        {"recorder.lan", "80", 0, 0},
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + ":" + c.port);
        unsigned long long id = 0;
        EXPECT_EQ(mgr.FindSession(c.address, c.port, id), c.found);
        EXPECT_EQ(id, c.id);
    }
}

TEST(SessionMgr, RemovalFreesSessionsButContextsLiveOnWhileHeld) {
    int contexts = 0;
    int alive = 0;
    std::shared_ptr<Vesk::SessionContext> kept;
    {
        CountingMgr mgr(alive);
        mgr.AddSession(1);
        mgr.AddSession(2);
        mgr.AddSession(3);
        mgr.SetSessionContext(1, std::make_shared<Counted>(&contexts));
        mgr.SetSessionContext(2, std::make_shared<Counted>(&contexts));
        EXPECT_EQ(mgr.GetSessionContext(1, kept), 1);
        // Replacing a context releases the old one.
        mgr.SetSessionContext(2, nullptr);
        EXPECT_EQ(contexts, 1);

        mgr.RemoveSession(1);
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(contexts, 1);
        EXPECT_EQ(ListOf(mgr), (Ids{2, 3}));
        mgr.RemoveAllSessions();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(mgr.GetSessionCount(), 0ul);
        EXPECT_TRUE(mgr.GetSessionMap().empty());

        mgr.AddSession(4);
        EXPECT_EQ(alive, 1);
        mgr.refuse = true;
        EXPECT_EQ(mgr.AddSession(5), 102u);
        EXPECT_EQ(mgr.GetSessionCount(), 1ul);
    }
    // The destructor frees what is left.
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(contexts, 1);
    kept.reset();
    EXPECT_EQ(contexts, 0);
}

TEST(SessionMgr, LockIsRecursive) {
    Vesk::SessionMgr mgr;
    mgr.AddSession(1);
    {
        Vesk::CsLocker hold(mgr.GetCs());
        // The lock is recursive: locked operations nest inside a caller's hold.
        EXPECT_EQ(mgr.AddSession(2), 0u);
        EXPECT_EQ(mgr.GetSessionDeque().size(), 2u);
        EXPECT_EQ(mgr.GetSessionMap().count(2), 1u);
    }
}
