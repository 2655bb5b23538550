#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/InterleavedReader.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kConnectLimit{5000};
constexpr timeval kIoLimit{10, 0};
constexpr std::size_t kSent = 1 << 20;
constexpr std::size_t kBuffer = 1 << 20;
constexpr std::size_t kLongestReceive = 65536;
constexpr unsigned char kCanary = 0xA5;

unsigned char Pattern(std::size_t at) {
    return static_cast<unsigned char>(at * 7 + at / 251);
}

// A connection on 127.0.0.1: client connected, peer the accepted end (which keeps Nagle's algorithm, as a sender
// that never asks otherwise).
void ConnectPair(Vesk::DvrTcpSocket& client, int& listener, int& peer) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ASSERT_TRUE(client.Open());
    ASSERT_TRUE(client.Connect(address, kConnectLimit));
    ASSERT_TRUE(client.SetIoLimits(kIoLimit, kIoLimit));
    pollfd ready{listener, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer, 0);
}

// A stream connection on 127.0.0.1 whose peer sends kSent bytes of a known pattern from a thread and then closes.
class InterleavedReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConnectPair(client, listener, peer);
        if (HasFatalFailure())
            return;
        sender = std::thread([this] {
            std::vector<unsigned char> bytes(kSent);
            for (std::size_t at = 0; at < kSent; ++at)
                bytes[at] = Pattern(at);
            std::size_t done = 0;
            while (done < kSent) {
                const ssize_t n = send(peer, bytes.data() + done, kSent - done, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
                sent = done;
            }
            shutdown(peer, SHUT_WR);
        });
    }

    void TearDown() override {
        client.Close(); // ends a sender still blocked in send
        if (sender.joinable())
            sender.join();
        if (peer >= 0)
            close(peer);
        if (listener >= 0)
            close(listener);
    }

    // Lets the peer fill the connection's buffers while nothing reads, as after a stall of the receive thread.
    void Stall() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::size_t before = 0;
        while (std::chrono::steady_clock::now() < deadline && sent < kSent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (sent == before && sent >= 4 * kLongestReceive)
                break; // the buffers are full
            before = sent;
        }
    }

    int listener = -1;
    int peer = -1;
    Vesk::DvrTcpSocket client;
    std::thread sender;
    std::atomic<std::size_t> sent{0};
};

// After a stall, reads of every length give the stream's bytes in order, and the receives touch only the start of
// a large buffer: the rest of it never becomes resident memory.
TEST_F(InterleavedReaderTest, ReadsEveryLengthInOrderWithinTheFirstReceiveOfTheBuffer) {
    std::vector<unsigned char> buffer(kBuffer, kCanary);
    Vesk::InterleavedReader reader;
    reader.Attach(&client, buffer.data(), buffer.size());
    Stall();

    // Headers, payloads below and above the direct length, a skip, and single bytes, over and over.
    const std::size_t lengths[] = {4, 12, 24, 1400, 1, 16384, 40000, 3, 70000, 9};
    std::vector<unsigned char> out;
    std::size_t at = 0;
    for (std::size_t step = 0; at < kSent; ++step) {
        const std::size_t length = std::min(lengths[step % std::size(lengths)], kSent - at);
        if (step % 7 == 6) {
            ASSERT_TRUE(reader.Skip(length)) << "at " << at;
        } else {
            out.assign(length, 0);
            ASSERT_TRUE(reader.Read(out.data(), length)) << "at " << at;
            for (std::size_t k = 0; k < length; ++k)
                ASSERT_EQ(out[k], Pattern(at + k)) << "at " << at + k;
        }
        at += length;
    }
    const auto touched = std::find_if(buffer.begin() + kLongestReceive, buffer.end(),
                                      [](unsigned char byte) { return byte != kCanary; });
    EXPECT_EQ(touched, buffer.end()) << "a receive wrote at offset " << (touched - buffer.begin());

    // The peer's close ends the stream.
    unsigned char byte = 0;
    EXPECT_FALSE(reader.Read(&byte, 1));
    EXPECT_FALSE(reader.Skip(1));
}

// A sender that keeps Nagle's algorithm sends each step of a stream as several frames and a short packet after
// them: what follows the first frame waits until that is acknowledged. Acknowledged only after the
// delayed-acknowledgement timer, many steps would reach the reader about a frame period late, together with the next
// step. Judged by the acknowledgements themselves rather than by the wall clock, which a loaded machine upsets: after
// each read, the sender holds no more unacknowledged than the reader has yet to read. The two take turns, so that the
// sender is never inside a send while the reader looks.
TEST(InterleavedReaderTiming, StepsOfASenderThatWaitsForAcknowledgementsComeWithoutDelay) {
    constexpr int kSteps = 60;
    constexpr int kSettled = 20; // a new connection acknowledges at once for its first segments anyway
    constexpr int kFrames = 16;
    constexpr std::size_t kFrame = 3000, kShort = 200, kStep = kFrame * kFrames + kShort;
    constexpr std::size_t kRequest = 64;
    constexpr std::chrono::seconds kTurnLimit{30};
    Vesk::DvrTcpSocket client;
    int listener = -1, peer = -1;
    ConnectPair(client, listener, peer);
    ASSERT_FALSE(HasFatalFailure());

    std::mutex mutex;
    std::condition_variable turned;
    int stepsSent = 0;   // under the mutex
    int stepsLooked = 0; // under the mutex
    bool over = false;   // under the mutex
    auto awaitTurn = [&](const int& steps, int wanted) {
        std::unique_lock<std::mutex> lock(mutex);
        return turned.wait_for(lock, kTurnLimit, [&] { return over || steps == wanted; }) && !over;
    };
    auto takeTurn = [&](int& steps, int now) {
        std::lock_guard<std::mutex> lock(mutex);
        steps = now;
        turned.notify_all();
    };
    std::thread sender([&] {
        // Requests and answers first, as a session is set up before its stream: they leave the reader's side in the
        // mode that delays acknowledgements.
        char request[kRequest];
        for (int i = 0; i < 4; ++i)
            if (recv(peer, request, sizeof request, MSG_WAITALL) != sizeof request ||
                send(peer, request, sizeof request, MSG_NOSIGNAL) != sizeof request)
                return;
        const std::vector<char> frame(kFrame, 'f'), last(kShort, 's');
        for (int step = 0; step < kSteps && awaitTurn(stepsLooked, step); ++step) {
            for (int i = 0; i < kFrames; ++i)
                if (send(peer, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
                    return;
            if (send(peer, last.data(), last.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(last.size()))
                return;
            takeTurn(stepsSent, step + 1);
        }
    });

    std::vector<unsigned char> buffer(kBuffer);
    Vesk::InterleavedReader reader;
    reader.Attach(&client, buffer.data(), buffer.size());
    bool setUp = true;
    for (int i = 0; i < 4 && setUp; ++i) {
        char answer[kRequest];
        setUp = client.SendAll(std::string(kRequest, 'r')) && reader.Read(answer, sizeof answer);
    }
    // Bytes the sender has sent and not seen acknowledged, -1 when that cannot be asked.
    auto unacknowledged = [&] {
        int bytes = -1;
        return ioctl(peer, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
    };
    std::vector<unsigned char> step(kStep);
    int read = 0, counted = 0, held = 0;
    for (; setUp && read < kSteps; ++read) {
        // The first frame goes out at once and the rest waits for acknowledgements. Once the sender is through with
        // the step, each read takes what has come (the rest is still held back), so after it the sender holds no
        // more unacknowledged than the reader has yet to read.
        if (!reader.Read(step.data(), kFrame) || !awaitTurn(stepsSent, read + 1))
            break;
        std::size_t done = kFrame;
        bool acknowledged = true;
        while (done < kStep) {
            const std::size_t length = std::min(kFrame, kStep - done);
            if (!reader.Read(step.data() + done, length))
                break;
            done += length;
            const int left = unacknowledged();
            acknowledged = acknowledged && left >= 0 && static_cast<std::size_t>(left) <= kStep - done;
        }
        if (done < kStep)
            break;
        if (read >= kSettled) {
            ++counted;
            held += acknowledged ? 0 : 1;
        }
        takeTurn(stepsLooked, read + 1);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        over = true;
        turned.notify_all();
    }
    client.Close();
    sender.join();
    close(peer);
    close(listener);

    ASSERT_TRUE(setUp);
    ASSERT_EQ(read, kSteps);
    EXPECT_EQ(held, 0) << held << " of " << counted << " steps left unacknowledged after they were read";
}

} // namespace
