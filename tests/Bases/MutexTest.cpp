#include "Bases/Mutex.h"
#include "Bases/Event.h"
#include "Bases/SemNamed.h"

#include "tests/Bases/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using Vesk::VeskSemaphore;
using VeskTest::LongWaitMs;

namespace {

std::string SystemName(const std::string& name) {
    return VeskSemaphore::SemNamed::SystemName(name);
}

// Whether a named semaphore of that engine name exists in the system.
bool NameExists(const std::string& name) {
    sem_t* sem = sem_open(SystemName(name).c_str(), 0);
    if (sem == SEM_FAILED)
        return false;
    sem_close(sem);
    return true;
}

// Named cases get fresh names and remove them afterwards, whatever happened.
class NamedSync : public ::testing::Test {
protected:
    std::string NewName(const std::string& tag) {
        m_names.push_back(VeskTest::UniqueName(tag));
        return m_names.back();
    }
    void TearDown() override {
        for (const auto& name : m_names)
            sem_unlink(SystemName(name).c_str());
    }

private:
    std::vector<std::string> m_names;
};

} // namespace

TEST(SemNamed, SystemNameHasOneLeadingSlashAndKeepsNamesApart) {
    struct Case {
        const char* name;
        const char* system;
    };
    const Case cases[] = {
        {"Vesk ComService Shm Listener - 1", "/Vesk ComService Shm Listener - 1"},
        {"shm://host:80", "/shm:%2F%2Fhost:80"},
        {"a%2Fb", "/a%252Fb"},
        {"/lead", "/%2Flead"},
        {".", "/%2E"},
        {"..", "/%2E."},
        {"a.b", "/a.b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.system, SystemName(c.name)) << c.name;
    EXPECT_NE(SystemName("a/b"), SystemName("a%2Fb"));
}

TEST(Mutex, UnnamedUnlockLetsExactlyOneLockThrough) {
    Vesk::Mutex mutex;
    ASSERT_EQ(1, mutex.Create(nullptr));
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_FALSE(mutex.Lock(0));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_FALSE(mutex.Lock(0));

    std::atomic<bool> taken{false};
    std::thread locker([&] { taken = mutex.Lock(LongWaitMs); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(mutex.Unlock());
    locker.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(mutex.Lock(0));
}

TEST(Mutex, LockerExcludesOtherThreads) {
    Vesk::Mutex mutex;
    ASSERT_EQ(1, mutex.Create(nullptr));
    long counter = 0;
    constexpr int Threads = 4;
    constexpr int Rounds = 5000;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i) {
                Vesk::MutexLocker lock(mutex);
                ++counter;
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(long(Threads) * Rounds, counter);
    EXPECT_TRUE(mutex.Lock(0)); // every locker gave its lock back once
    EXPECT_FALSE(mutex.Lock(0));
}

TEST(Mutex, OpenedTwiceFailsAndUnopenedFails) {
    Vesk::Mutex mutex;
    EXPECT_FALSE(mutex.IsOpened());
    EXPECT_FALSE(mutex.Lock(0));
    EXPECT_FALSE(mutex.Unlock());
    ASSERT_EQ(1, mutex.Create(nullptr));
    EXPECT_EQ(0, mutex.Create(nullptr));
    EXPECT_EQ(0, mutex.Open(nullptr));
    EXPECT_TRUE(mutex.Lock(0));
}

TEST_F(NamedSync, BadNamesFailAndLeaveNothingHeld) {
    const std::string tooLong(300, 'x');
    for (const char* name : {"", tooLong.c_str()}) {
        Vesk::Mutex mutex;
        EXPECT_EQ(0, mutex.Create(name));
        EXPECT_FALSE(mutex.IsOpened());
        Vesk::Event event;
        EXPECT_EQ(0, event.Create(1, 0, name));
        EXPECT_FALSE(event.IsOpened());
    }
}

TEST_F(NamedSync, TwoObjectsOfOneNameExcludeEachOther) {
    const std::string name = NewName("mutex pair") + " shm://127.0.0.1:9";
    Vesk::Mutex owner;
    Vesk::Mutex user;
    ASSERT_EQ(1, owner.Create(name.c_str()));
    ASSERT_EQ(1, user.Open(name.c_str()));
    EXPECT_TRUE(owner.Lock(0));
    EXPECT_FALSE(user.Lock(0));
    EXPECT_TRUE(owner.Unlock());
    EXPECT_TRUE(user.Lock(0));
    EXPECT_FALSE(owner.Lock(0));
    EXPECT_TRUE(user.Unlock());
}

TEST_F(NamedSync, TimedLockEndsNearItsLimit) {
    const std::string name = NewName("mutex timed");
    Vesk::Mutex mutex(name.c_str());
    ASSERT_TRUE(mutex.IsOpened());
    ASSERT_TRUE(mutex.Lock(0));
    EXPECT_TRUE(VeskTest::TimesOutNear(100, [&] { return mutex.Lock(100); }));
}

TEST_F(NamedSync, CloseRemovesTheNameAndOpenMakesAFreshLock) {
    const std::string name = NewName("mutex reopen");
    Vesk::Mutex mutex;
    ASSERT_EQ(1, mutex.Create(name.c_str()));
    ASSERT_TRUE(mutex.Lock(0)); // count 0 now
    EXPECT_EQ(1, mutex.Close());
    EXPECT_FALSE(mutex.IsOpened());
    EXPECT_FALSE(NameExists(name));
    ASSERT_EQ(1, mutex.Open(name.c_str()));
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_FALSE(mutex.Lock(0));
}

TEST_F(NamedSync, ReleaseLeavesTheNameForTheOtherHolders) {
    const std::string name = NewName("mutex release");
    Vesk::Mutex owner;
    Vesk::Mutex user;
    ASSERT_EQ(1, owner.Create(name.c_str()));
    ASSERT_EQ(1, user.Open(name.c_str()));
    ASSERT_TRUE(user.Lock(0));
    EXPECT_EQ(1, user.Release());
    EXPECT_FALSE(user.IsOpened());
    EXPECT_TRUE(NameExists(name));
    EXPECT_FALSE(owner.Lock(0)); // the lock the user took is still taken: the semaphore is the same
    ASSERT_TRUE(owner.Unlock());
    EXPECT_TRUE(owner.Lock(0));
    owner.Close();
    EXPECT_FALSE(NameExists(name));
}

TEST_F(NamedSync, LockHeldAcrossProcesses) {
    const std::string name = NewName("mutex fork");
    Vesk::Mutex mutex;
    ASSERT_EQ(1, mutex.Create(name.c_str()));
    ASSERT_TRUE(mutex.Lock(0));

    VeskTest::Pipe checked;
    VeskTest::ChildProcess child([&] {
        Vesk::Mutex other;
        if (!other.Open(name.c_str()))
            return 1;
        if (other.Lock(0)) // held by the parent
            return 2;
        checked.Send('c');
        if (!other.Lock(LongWaitMs)) // taken once the parent unlocks
            return 3;
        other.Unlock();
        other.Release(); // the parent owns the name
        return 0;
    });
    ASSERT_TRUE(child.Started());
    EXPECT_EQ('c', checked.Receive());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_EQ(0, child.Wait());
    EXPECT_TRUE(NameExists(name));
    EXPECT_TRUE(mutex.Lock(0)); // the child gave it back
    mutex.Close();
    EXPECT_FALSE(NameExists(name));
}

TEST_F(NamedSync, EventSetTwiceWakesTheOtherProcessTwice) {
    const std::string name = NewName("event fork");
    Vesk::Event event;
    ASSERT_EQ(1, event.Create(1, 0, name.c_str()));

    VeskTest::Pipe toParent;
    VeskTest::Pipe toChild;
    VeskTest::ChildProcess child([&] {
        Vesk::Event other;
        if (!other.Open(name.c_str()))
            return 1;
        toParent.Send('o');
        if (!other.Wait(LongWaitMs))
            return 2;
        other.Reset();
        toParent.Send('1');
        if (!other.Wait(LongWaitMs))
            return 3;
        other.Release();
        return 0;
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ('o', toParent.Receive());
    EXPECT_TRUE(event.Set());
    EXPECT_EQ('1', toParent.Receive());
    EXPECT_TRUE(event.Set()); // the child's Reset cleared it for this process too
    EXPECT_EQ(0, child.Wait());

    // The child only released its handle: the event still works here.
    EXPECT_TRUE(NameExists(name));
    EXPECT_TRUE(event.Reset());
    EXPECT_FALSE(event.Wait(0));
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait(0));
    event.Close();
    EXPECT_FALSE(NameExists(name));
}

TEST_F(NamedSync, OpenExistingFindsTheOwnersSemaphoreAndMakesNoName) {
    const std::string name = NewName("open existing");
    VeskSemaphore missing;
    EXPECT_EQ(0, missing.OpenExisting(name.c_str()));
    EXPECT_FALSE(missing.IsCreated());
    EXPECT_FALSE(NameExists(name));
    EXPECT_EQ(0, missing.OpenExisting(""));
    EXPECT_EQ(0, missing.OpenExisting(nullptr));

    Vesk::Mutex owner;
    ASSERT_EQ(1, owner.Create(name.c_str()));
    ASSERT_TRUE(owner.Lock(0));
    VeskSemaphore user;
    ASSERT_EQ(1, user.OpenExisting(name.c_str()));
    EXPECT_EQ(0, user.OpenExisting(name.c_str()));
    EXPECT_FALSE(user.Wait(0)); // the owner's lock, taken
    ASSERT_TRUE(owner.Unlock());
    EXPECT_TRUE(user.Wait(0));
    user.Release();

    // Removed by its owner, the name is not made again by a later open.
    owner.Close();
    EXPECT_EQ(0, user.OpenExisting(name.c_str()));
    EXPECT_FALSE(user.IsCreated());
    EXPECT_FALSE(NameExists(name));
}

TEST_F(NamedSync, RemoveByNameLeavesHoldersTheirLockAndFreesTheName) {
    const std::string name = NewName("mutex remove");
    Vesk::Mutex stale;
    ASSERT_EQ(1, stale.Create(name.c_str()));
    ASSERT_TRUE(stale.Lock(0)); // taken, as by a holder that ended without releasing it
    EXPECT_EQ(1, VeskSemaphore::RemoveNamed(name.c_str()));
    EXPECT_FALSE(NameExists(name));
    EXPECT_EQ(0, VeskSemaphore::RemoveNamed(name.c_str()));
    EXPECT_EQ(0, VeskSemaphore::RemoveNamed(""));
    EXPECT_EQ(0, VeskSemaphore::RemoveNamed(nullptr));
    // The name makes a fresh lock; the old holder still has its own.
    Vesk::Mutex fresh;
    ASSERT_EQ(1, fresh.Create(name.c_str()));
    EXPECT_TRUE(fresh.Lock(0));
    EXPECT_FALSE(stale.Lock(0));
    EXPECT_TRUE(stale.Unlock());
    stale.Release();
}
