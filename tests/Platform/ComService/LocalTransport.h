#pragma once

// One side of the local transport tests: a communication service with a shared-memory or in-process io service,
// optionally the engine's stream parser, and a recording observer; and the kernel objects a listener name leaves.

#include "Bases/Shm.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/Impl/ComServiceImpl.h"
#include "Platform/ComService/Impl/Shm/ComShmNameHelper.h"

#include "tests/Frameworks/Common/StreamRecords.h"
#include "tests/Platform/ComService/RecordingObserver.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <semaphore.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace VeskTest {

inline constexpr unsigned int LocalPingId = 0x10010001;

class LocalPing : public Vesk::ComMsgHdr {
public:
    LocalPing() : ComMsgHdr(LocalPingId) {}
};

// A stream frame numbered seq: its time carries the number and its payload a pattern of it.
inline Vesk::ComMsgStream* NewNumberedFrame(unsigned int seq, unsigned int payload) {
    auto* frame = new Vesk::ComMsgStream();
    frame->StreamData = NewRecord({1, 1, payload, 0});
    frame->StreamData->Time = seq;
    auto* bytes = reinterpret_cast<unsigned char*>(frame->StreamData) + 84;
    for (unsigned int i = 0; i < payload; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + seq * 31);
    return frame;
}

inline bool IsNumberedFrame(const Vesk::ComMsg* message, unsigned int seq, unsigned int payload) {
    const auto* frame = dynamic_cast<const Vesk::ComMsgStream*>(message);
    if (!frame || !frame->StreamData || frame->StreamData->Time != static_cast<long long>(seq) ||
        frame->StreamData->PayloadLength != payload)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(frame->StreamData) + 84;
    for (unsigned int i = 0; i < payload; ++i)
        if (bytes[i] != static_cast<unsigned char>(i * 7 + seq * 31))
            return false;
    return true;
}

class LocalSide {
public:
    typedef unsigned long long Id;

    // With protocol set, received bytes come out as engine messages.
    LocalSide(Vesk::ComChannel channel, bool protocol) : m_channel(channel) {
        service.SetObserver(&observer);
        service.Create();
        if (protocol) {
            factory.AddMsgCreator(LocalPingId, new Vesk::ComMsgTemplateCreator<LocalPing>());
            factory.AddMsgCreator(Vesk::MsgIdStream, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgStream>());
            parser.SetMsgFactory(&factory);
            service.AddMsgParser(&parser);
            observer.FreeMarshalledArrays();
        }
        EXPECT_EQ(service.AddIoService(channel), 0u);
    }
    ~LocalSide() { service.Destroy(); }

    std::string Prefix() const { return m_channel == Vesk::ComChannelHeap ? "heap://" : "shm://"; }

    // A started listener of that name.
    bool Listen(const std::string& name) {
        if (service.AddListener(m_channel, name) != 0)
            return false;
        service.StartAllListener(m_channel);
        return observer.WaitFor([&](const RecordingObserver& o) {
            return std::find(o.m_startedPorts.begin(), o.m_startedPorts.end(), name) != o.m_startedPorts.end();
        });
    }

    // A session connected to the listener of that name; 0 when it did not connect. A listener that is still busy
    // with a session that just ended is asked again until it is free.
    Id Connect(const std::string& name, Vesk::ComSessionOption* option = nullptr) {
        Id id = 0;
        const bool asked = WaitUntil([&] {
            id = 0;
            return service.Connect(Prefix() + "127.0.0.1:" + name, &id, option) == 0;
        });
        if (!asked)
            return 0;
        const bool connected = observer.WaitFor([&](const RecordingObserver& o) {
            return std::find(o.m_connected.begin(), o.m_connected.end(), id) != o.m_connected.end();
        });
        return connected ? id : 0;
    }

    // The accepted session that has connected, once it has; 0 when none did.
    Id WaitAccepted(size_t count = 1) {
        Id id = 0;
        observer.WaitFor([&](const RecordingObserver& o) {
            if (o.m_accepted.size() < count)
                return false;
            id = o.m_accepted[count - 1];
            return std::find(o.m_connected.begin(), o.m_connected.end(), id) != o.m_connected.end();
        });
        return service.IsConnected(id) ? id : 0;
    }

    bool WaitDisconnected(Id id) {
        return observer.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; });
    }

    Bytes RawOf(Id id) {
        return observer.Read<Bytes>([&](const RecordingObserver& o) {
            const auto found = o.m_raw.find(id);
            return found == o.m_raw.end() ? Bytes() : found->second;
        });
    }

    static bool NothingLeft(const RecordingObserver& o) { return o.m_outstanding.empty() && o.m_strayReturns == 0; }

    // The observer outlives the service, which reports to it while it is torn down.
    RecordingObserver observer;
    Vesk::ComMsgFactory factory;
    Vesk::ComMsgParserProtocol parser;
    Vesk::ComServiceImpl service;

private:
    Vesk::ComChannel m_channel;
};

// A listener side and a client side with one session between them.
struct LocalPair {
    typedef unsigned long long Id;

    LocalPair(Vesk::ComChannel channel, const std::string& name, bool protocol = false)
        : server(channel, protocol), client(channel, protocol) {
        if (!server.Listen(name))
            return;
        id = client.Connect(name);
        accepted = id ? server.WaitAccepted() : 0;
    }
    bool IsUp() const { return id != 0 && accepted != 0; }

    // The client goes first.
    LocalSide server;
    LocalSide client;
    Id id = 0;
    Id accepted = 0;
};

// The system key of a segment name, as every process derives it: djb2 over the bytes taken as signed chars.
inline key_t SegmentKey(const std::string& name) {
    uint32_t h = 5381;
    for (const char c : name)
        h = h * 33 + static_cast<uint32_t>(static_cast<signed char>(c));
    return static_cast<key_t>(h);
}

// The segments of a listener name: its listener block and the two session blocks.
inline std::vector<std::string> SegmentNames(const std::string& listener) {
    std::vector<std::string> names(3);
    Vesk::ComShmNameHelper::ListenerBlock(listener, names[0]);
    Vesk::ComShmNameHelper::SessionBlock(listener, Vesk::ComShmNameHelper::RoleServer, names[1]);
    Vesk::ComShmNameHelper::SessionBlock(listener, Vesk::ComShmNameHelper::RoleClient, names[2]);
    return names;
}

// The files of the named semaphores (locks and events) of a listener name.
inline std::vector<std::string> SemaphoreFiles(const std::string& listener) {
    std::vector<std::string> files;
    const std::string mark = listener + " ";
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            if (file.compare(0, 4, "sem.") == 0 && file.find(mark) != std::string::npos)
                files.push_back(file);
        }
        closedir(dir);
    }
    return files;
}

// Every kernel object of the listener name that exists, by name.
inline std::vector<std::string> LeftObjects(const std::string& listener) {
    std::vector<std::string> left;
    for (const std::string& name : SegmentNames(listener)) {
        Vesk::Shm probe;
        if (probe.Open(name.c_str(), 0)) {
            probe.Release();
            left.push_back(name);
        }
    }
    for (const std::string& file : SemaphoreFiles(listener))
        left.push_back(file);
    return left;
}

// A word of the listener block of a name, read as a bystander; all ones when there is no block.
inline uint32_t ListenerWord(const std::string& listener, uint64_t offset) {
    std::string name;
    Vesk::ComShmNameHelper::ListenerBlock(listener, name);
    Vesk::Shm block;
    if (!block.Open(name.c_str(), 0))
        return ~0u;
    uint32_t value = ~0u;
    if (void* mapped = block.Map()) {
        std::memcpy(&value, static_cast<unsigned char*>(mapped) + offset, sizeof value);
        block.Unmap(mapped);
    }
    block.Release();
    return value;
}

// Removes whatever of the listener name exists.
inline void RemoveObjects(const std::string& listener) {
    for (const std::string& name : SegmentNames(listener)) {
        Vesk::Shm probe;
        if (probe.Open(name.c_str(), 0))
            probe.Close();
    }
    for (const std::string& file : SemaphoreFiles(listener))
        sem_unlink(("/" + file.substr(4)).c_str());
}

// Every case uses listener names of its own and must leave none of their kernel objects behind.
class LocalTransportTest : public ::testing::Test {
protected:
    std::string NewName() {
        m_names.push_back(UniqueName("local"));
        return m_names.back();
    }
    void TearDown() override {
        for (const std::string& name : m_names) {
            const std::vector<std::string> left = LeftObjects(name);
            EXPECT_TRUE(left.empty()) << left.size() << " objects of " << name << " left, first " << left.front();
            RemoveObjects(name);
        }
    }

private:
    std::vector<std::string> m_names;
};

} // namespace VeskTest
