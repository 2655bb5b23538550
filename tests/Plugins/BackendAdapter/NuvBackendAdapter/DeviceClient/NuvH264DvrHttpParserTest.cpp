/*
 * Tests the recorder client's HTTP side: Base64 encoding, in-place percent decoding, key lookup in
 * answer text, whole requests sent through NuvH264DvrHttpParser to the simulated recorder, and the
 * framing done by DvrHttpAnswerReader. Request tests run on the HttpParserTest fixture, which
 * sends to the simulator through a fresh parser and then compares what the simulator recorded
 * (RawRequests) with the requests expected byte for byte. Faults set on the simulator (silence,
 * early close, oversized, split or raw answers) drive the failure paths; each is set before the
 * request it affects and cleared when later requests need a normal answer. Reader tests bypass the
 * network: Frame feeds the bytes into the reader piece by piece and keeps its states, status, body
 * offset and text for comparison.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpParser.h"

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHttpAnswerReader.h"

#include "DeviceTestSupport.h"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace DeviceTest;
using Vesk::HttpFormatGet;
using Vesk::HttpFormatPost;
using Vesk::NuvH264DvrHttpParser;

namespace {

// The parser's own answer size, so buffers and limits here follow it if it changes.
constexpr std::size_t kAnswerBytes = NuvH264DvrHttpParser::kAnswerBytes;

// Starts all zeros, so Text(), which reads up to the first NUL, ends inside the vector unless the
// parser fills every byte.
struct AnswerBuffer {
    std::vector<char> bytes = std::vector<char>(kAnswerBytes, 0);
    char* data() { return bytes.data(); }
    std::string Text() const { return std::string(bytes.data()); }
};

class HttpParserTest : public RecorderTest {
protected:
    // POST form with an empty path; returns the parser's result, which these tests expect to be 1
    // when an answer came and 0 when the request was refused or failed.
    int Post(const std::string& payload, AnswerBuffer& answer, const std::string& user = kUser,
             const std::string& password = kPassword) {
        return parser.SendRequest(kHost, Port(), user, password, "", HttpFormatPost, payload, answer.data(),
                                  static_cast<int>(kAnswerBytes));
    }

    // gtest builds a new fixture for each test, so no parser state carries from one test to the
    // next.
    NuvH264DvrHttpParser parser;
};

// The inputs leave 0, 1 and 2 bytes over after the last full group of three, so every padding
// amount is covered, along with high bytes and an embedded NUL; "f" is one byte, so it gives two
// characters and "==".
TEST(Base64EncodeTest, EncodesWithPaddingAndTerminator) {
    struct Case {
        std::string in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"admin:1234", kBasicAdmin1234},
        {"\xff\xfe", "//4="},
        {std::string("\0\x01", 2), "AAE="},
    };
    for (const auto& c : cases) {
        // Filled with 'X' beforehand, so a missing terminator shows up as an STREQ mismatch
        // instead of passing by chance.
        char out[32];
        std::memset(out, 'X', sizeof out);
        int length = -1;
        // Base64Encode takes a non-const input pointer, hence the cast; the reported length must
        // equal the strlen of the expected text.
        Vesk::Base64Encode(const_cast<char*>(c.in.data()), static_cast<int>(c.in.size()), out, &length);
        EXPECT_STREQ(c.out, out) << c.in;
        EXPECT_EQ(static_cast<int>(std::strlen(c.out)), length);
    }
}

// Decoding is in place and returns the new length; "%2541" becomes "%41" rather than "A", so a
// decoded percent never starts a second escape. A single valid hex digit gives that digit's value
// ("%4G!" becomes byte 4 then "!"), while no digit, a decoded zero, or an escape cut short at the
// end makes the text end at the percent.
TEST(PercentDecodeTest, DecodesEachEscapeOnceAndStopsWhereTheTextMustEnd) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"two escapes", "%41%42", "AB"},
        {"escaped percent stays a percent", "%2541", "%41"},
        {"percent at the end of a title", "FRONT 100%25\r\nnext=1\r\n", "FRONT 100%\r\nnext=1\r\n"},
        {"control characters", "a%0D%0Ab", "a\r\nb"},
        {"one hex digit", "%4G!", "\x04!"},
        {"no hex digit ends the text", "ab%GGcd", "ab"},
        {"zero ends the text", "ab%00cd", "ab"},
        {"short escape at the end", "abc%4", "abc"},
        {"lone percent at the end", "abc%", "abc"},
        {"plus stays", "a+b", "a+b"},
        {"lower-case hex", "%7e%7E", "~~"},
    };
    for (const auto& c : cases) {
        // The decoder works on a NUL-terminated buffer it may overwrite, so the case is copied out
        // of the const string first.
        std::vector<char> text(c.in.begin(), c.in.end());
        text.push_back('\0');
        std::size_t length = NuvH264DvrHttpParser::PercentDecode(text.data());
        EXPECT_EQ(c.out, std::string(text.data())) << c.name;
        // The returned length must agree with where the terminator now lies.
        EXPECT_EQ(c.out.size(), length) << c.name;
    }
}

// The one-second bound catches a decoder whose work grows faster than the input, as rescanning
// each "%" it writes would.
TEST(PercentDecodeTest, FullBufferOfEscapesDecodesToLiteralPercentSigns) {
    // Every "%25" yields a "%" that must not start another escape.
    std::string in;
    // Appends only while the text after appending stays below kAnswerBytes, so the text plus its
    // terminator still fits an answer buffer.
    while (in.size() + 3 < kAnswerBytes)
        in += "%25";
    std::vector<char> text(in.begin(), in.end());
    text.push_back('\0');
    auto start = Clock::now();
    std::size_t length = NuvH264DvrHttpParser::PercentDecode(text.data());
    EXPECT_LT(Seconds(Clock::now() - start), 1.0);
    // Each three-byte escape shrinks to a single "%".
    EXPECT_EQ(in.size() / 3, length);
    EXPECT_EQ(std::string(in.size() / 3, '%'), std::string(text.data()));
}

// Lines end at a line feed, a carriage return before it dropped; the key is the text before a line's first "="; only
// the value is decoded, so nothing a value holds can end its line, start another or reach the key.
TEST(GetParseDataTest, KeysAreReadPerLineAndOnlyTheirValuesDecoded) {
    // "dst=" has to skip "xdst=7" and "name=a dst=3" and match only "dst=1", since a key must
    // begin a line. "title=" decodes to a value holding CR LF, yet "cam_title1=" still finds "B",
    // because decoding happens after the line is chosen. "%61=" is never decoded, so "a=" is not
    // found; "sum=a=" is not found because a key is only the text before a line's first "=". A
    // lone CR stays in its value, while a lone LF ends a line.
    NuvH264DvrHttpParser parser;
    const char* answer =
        "return_code=0\r\nxdst=7\r\nname=a dst=3\r\ndst=1\r\nempty=\r\nlf=only\nbare\r\n"
        "title=A%0D%0Acam_title1=SPOOF\r\ncam_title1=B\r\nsum=a=b\r\n%61=encoded key\r\nsign=100%25\r\n"
        "cr=x\ry\r\nlast=9";
    struct Case {
        const char* key;
        bool found;
        std::string value;
    };
    const Case cases[] = {
        {"return_code=", true, "0"}, {"dst=", true, "1"},   {"xdst=", true, "7"},
        {"empty=", true, ""},        {"lf=", true, "only"}, {"title=", true, "A\r\ncam_title1=SPOOF"},
        {"cam_title1=", true, "B"},  {"sum=", true, "a=b"}, {"sign=", true, "100%"},
        {"cr=", true, "x\ry"},       {"last=", true, "9"},  {"st=", false, ""},
        {"a=", false, ""},           {"bare=", false, ""},  {"sum=a=", false, ""},
        {"missing=", false, ""},     {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string value = "pre:";
        int length = -1;
        if (c.found) {
            // The value is appended to what the string held ("pre:" stays), and length counts only
            // the appended part.
            EXPECT_NO_THROW(parser.GetParseData(answer, c.key, value, &length)) << c.key;
            EXPECT_EQ("pre:" + c.value, value) << c.key;
            EXPECT_EQ(static_cast<int>(c.value.size()), length) << c.key;
        } else {
            try {
                parser.GetParseData(answer, c.key, value, &length);
                ADD_FAILURE() << c.key << " was found";
            } catch (int code) {
                EXPECT_EQ(-1, code);
            }
            EXPECT_EQ("pre:", value);
        }
    }
    std::string value;
    // An empty answer holds no key, so the lookup throws here too.
    EXPECT_THROW(parser.GetParseData("", "dst=", value, nullptr), int);
    EXPECT_THROW(parser.test111(), int);
}

// The buffer form copies at most the given size: with 4 the first four digits are written and the
// fifth byte keeps its '#', so nothing is written past the limit, not even a terminator.
TEST(GetParseDataTest, BufferFormCopiesNoMoreThanTheBufferHolds) {
    NuvH264DvrHttpParser parser;
    const char* answer = "act_motion=01234567890123456789\r\nshort=ab\r\n";
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    int length = -1;
    parser.GetParseData(answer, "act_motion=", buffer, 4, &length);
    EXPECT_EQ(4, length);
    EXPECT_EQ("0123####", std::string(buffer, sizeof buffer));

    // Zeroed first, so STREQ holds whether or not the parser writes a terminator after "ab".
    std::memset(buffer, 0, sizeof buffer);
    parser.GetParseData(answer, "short=", buffer, static_cast<int>(sizeof buffer), &length);
    EXPECT_EQ(2, length);
    EXPECT_STREQ("ab", buffer);
    EXPECT_THROW(parser.GetParseData(answer, "none=", buffer, 8, &length), int);
}

// The GET-form call passes "/ignored" as its path, yet the request expected is CgiGet of the
// payload, so that form never uses the path. The last request gets a 401 answer and SendRequest
// still returns 1, so an answer with any status counts as a completed request.
TEST_F(HttpParserTest, RequestsAreSentByteForByte) {
    AnswerBuffer post, get, page, odd;
    ASSERT_EQ(1, Post("api=get_setup.network.ipsetup", post));
    ASSERT_EQ(1, parser.SendRequest(kHost, Port(), kUser, kPassword, "/ignored", HttpFormatGet,
                                    "api=search.eventlog&start_time=1", get.data(), static_cast<int>(kAnswerBytes)));
    ASSERT_EQ(1, parser.SendHttpGet(kHost, Port(), kUser, kPassword, "/info/info.js", page.data()));
    // Colons stay inside the credentials; an empty password still sends the colon.
    ASSERT_EQ(1, Post("api=get_setup.camera.camera", odd, "ad:min", ""));

    const std::vector<std::string> expected = {
        CgiPost("api=get_setup.network.ipsetup"),
        CgiGet("api=search.eventlog&start_time=1"),
        Get("/info/info.js"),
        CgiPost("api=get_setup.camera.camera", "YWQ6bWluOg=="),
    };
    // RawRequests lists the requests in the order the simulator received them.
    EXPECT_EQ(expected, RawRequests());
    EXPECT_EQ(0u, post.Text().find("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(std::string::npos, post.Text().find("\r\nrtspport=554\r\n"));
    EXPECT_EQ(0u, odd.Text().find("HTTP/1.1 401 Unauthorized\r\n"));
}

// SendHttpGet takes a path of its own and reads both a script page and a CGI page with its query
// string, keeping the answer's text as it came.
TEST_F(HttpParserTest, RecorderPagesOfTheWindowProgramAreRead) {
    AnswerBuffer script, datetime;
    ASSERT_EQ(1, parser.SendHttpGet(kHost, Port(), kUser, kPassword, "/info/info.js", script.data()));
    EXPECT_NE(std::string::npos, script.Text().find("INFO_MODEL='SIM-DVR-321';\n"));
    EXPECT_NE(std::string::npos, script.Text().find("INFO_TIMEZONE='13';\n"));
    EXPECT_NE(std::string::npos, script.Text().find("INFO_DST='0';\n"));

    ASSERT_EQ(1, parser.SendHttpGet(kHost, Port(), kUser, kPassword,
                                    "/cgi-bin/vandel_fcgi.fcgi?api=get_setup.system.datetime", datetime.data()));
    EXPECT_NE(std::string::npos, datetime.Text().find("\r\ncurr_gmttime=1394182800\r\ntimezone=13\r\ndst=0\r\n"));
    // The rest of the buffer is zero.
    std::size_t length = datetime.Text().size();
    for (std::size_t i = length; i < kAnswerBytes; ++i)
        ASSERT_EQ('\0', datetime.bytes[i]) << i;
}

// Every case must return 0 without sending: the final check that RawRequests holds only the good
// request proves that none of the refused ones reached the simulator. Refusals cover control
// characters, NUL, tab and DEL in host or credentials, a path that is not a bare absolute path,
// credentials too long for their buffer, bad payloads, an oversized payload and malformed ports.
TEST_F(HttpParserTest, OutsideTextThatWouldChangeTheRequestIsRefusedBeforeSending) {
    struct Case {
        const char* name;
        std::string host, user, password, path;
    };
    const std::string ok = "/info/info.js";
    const Case cases[] = {
        {"CR LF in the host", "127.0.0.1\r\nX-Evil: 1", kUser, kPassword, ok},
        {"LF in the user", kHost, "admin\nX-Evil: 1", kPassword, ok},
        {"CR in the password", kHost, kUser, "12\r34", ok},
        {"NUL in the password", kHost, kUser,
         std::string("12\0"
                     "34",
                     5),
         ok},
        {"tab in the user", kHost, "ad\tmin", kPassword, ok},
        {"DEL in the host", kHost + std::string("\x7f"), kUser, kPassword, ok},
        {"CR LF in the path", kHost, kUser, kPassword, "/info/info.js HTTP/1.1\r\nX-Evil: 1"},
        {"space in the path", kHost, kUser, kPassword, "/info/info.js HTTP/1.0"},
        {"relative path", kHost, kUser, kPassword, "info/info.js"},
        {"absolute URL", kHost, kUser, kPassword, "http://127.0.0.1/info/info.js"},
        {"empty path", kHost, kUser, kPassword, ""},
        {"credentials too long for their buffer", kHost, std::string(765, 'u'), kPassword, ok},
    };
    for (const auto& c : cases) {
        AnswerBuffer answer;
        EXPECT_EQ(0, parser.SendHttpGet(c.host, Port(), c.user, c.password, c.path, answer.data())) << c.name;
        // The POST form takes no path, so only cases whose fault lies in the host or credentials
        // are repeated with it.
        if (c.path == ok) {
            EXPECT_EQ(0, parser.SendRequest(c.host, Port(), c.user, c.password, "", HttpFormatPost, "api=x",
                                            answer.data(), static_cast<int>(kAnswerBytes)))
                << c.name;
        }
    }
    const std::string badPayloads[] = {"api=x\r\nX-Evil: 1", "api=x HTTP/1.0", std::string("api=x\0", 6)};
    for (const auto& payload : badPayloads) {
        AnswerBuffer answer;
        EXPECT_EQ(0, parser.SendRequest(kHost, Port(), kUser, kPassword, "", HttpFormatGet, payload, answer.data(),
                                        static_cast<int>(kAnswerBytes)));
    }
    AnswerBuffer tooLong;
    EXPECT_EQ(0, Post("api=x&" + std::string(5000, 'p'), tooLong));
    // Empty, zero, out of range, a trailing letter, a sign and a leading blank are all refused as
    // port text.
    const std::string badPorts[] = {"", "0", "65536", "80a", "-1", " 80"};
    for (const auto& port : badPorts) {
        AnswerBuffer answer;
        EXPECT_EQ(0, parser.SendHttpGet(kHost, port, kUser, kPassword, ok, answer.data())) << port;
    }

    // The first request that reaches the recorder is the good one that follows.
    AnswerBuffer good;
    ASSERT_EQ(1, parser.SendHttpGet(kHost, Port(), kUser, kPassword, ok, good.data()));
    EXPECT_EQ(std::vector<std::string>{Get(ok)}, RawRequests());
}

// The simulator sends 200000 bytes; the answer is kept up to kAnswerBytes - 1 with a terminator,
// reported as full but not cut, and the call still returns 1.
TEST_F(HttpParserTest, OversizedAnswerIsCutAtTheBufferEnd) {
    VeskSim::SimHttpFault fault;
    fault.mode = VeskSim::SimHttpFaultMode::Oversized;
    fault.oversizedBytes = 200000;
    sim.SetHttpFault(fault);
    AnswerBuffer answer;
    // A short buffer of the caller's bounds the answer too.
    std::vector<char> guarded(1024 + 64, '#');
    Vesk::HttpAnswerInfo info;
    ASSERT_EQ(1,
              parser.SendRequest(kHost, Port(), kUser, kPassword, "", HttpFormatPost, "api=get_setup.network.ipsetup",
                                 answer.data(), static_cast<int>(kAnswerBytes), &info));
    EXPECT_TRUE(info.full);
    EXPECT_FALSE(info.cut);
    // One byte of the buffer is always left for the terminator.
    EXPECT_EQ(kAnswerBytes - 1, info.length);
    EXPECT_EQ(kAnswerBytes - 1, answer.Text().size());
    EXPECT_EQ('\0', answer.bytes[kAnswerBytes - 1]);
    EXPECT_NE(std::string::npos, answer.Text().find("\r\nreturn_code=0\r\n"));
    // rtspport= lies past the cut, so it must be missing from what was kept.
    EXPECT_EQ(std::string::npos, answer.Text().find("rtspport="));

    ASSERT_EQ(1, parser.SendRequest(kHost, Port(), kUser, kPassword, "", HttpFormatPost,
                                    "api=get_setup.network.ipsetup", guarded.data(), 1024));
    // A declared size of 1024 keeps 1023 bytes of text plus the terminator.
    EXPECT_EQ(1023u, std::strlen(guarded.data()));
    EXPECT_EQ(std::string(64, '#'), std::string(guarded.data() + 1024, 64));
}

// Silence must run into the receive limit (at least kReceiveLimitFloor, less than
// kReceiveLimitBound); an early close must end sooner than the bound. Either way the answer buffer
// stays empty.
TEST_F(HttpParserTest, FailuresToConnectOrToHearAnythingEndTheRequest) {
    struct Case {
        const char* name;
        VeskSim::SimHttpFaultMode mode;
        bool waits; // ends through the receive limit
    };
    const Case cases[] = {
        {"silence", VeskSim::SimHttpFaultMode::Silence, true},
        {"closed before the answer", VeskSim::SimHttpFaultMode::CloseBeforeAnswer, false},
    };
    for (const auto& c : cases) {
        VeskSim::SimHttpFault fault;
        fault.mode = c.mode;
        sim.SetHttpFault(fault);
        AnswerBuffer answer;
        auto start = Clock::now();
        EXPECT_EQ(0, Post("api=get_setup.network.ipsetup", answer)) << c.name;
        auto elapsed = Clock::now() - start;
        EXPECT_LT(elapsed, kReceiveLimitBound) << c.name;
        if (c.waits) {
            EXPECT_GE(elapsed, kReceiveLimitFloor) << c.name;
        }
        EXPECT_EQ("", answer.Text()) << c.name;
    }
    sim.ClearHttpFault();

    // Nobody listens on a port that was just closed.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    socklen_t length = sizeof address;
    ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length));
    close(fd);
    AnswerBuffer answer;
    // The port comes back in network byte order, hence ntohs before turning it into text.
    EXPECT_EQ(0, parser.SendHttpGet(kHost, std::to_string(ntohs(address.sin_port)), kUser, kPassword, "/info/info.js",
                                    answer.data()));
    // An empty host is refused as well.
    EXPECT_EQ(0, parser.SendHttpGet("", Port(), kUser, kPassword, "/", answer.data()));
}

// A listener whose accept queue is full: the kernel drops further connection attempts, so a connect never completes.
class FullListener {
public:
    // Uses a backlog of 0 and three connects that are never accepted, so the accept queue fills.
    // If bind, listen or getsockname fails, port stays 0, which the test asserts against.
    FullListener() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 0) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        constexpr int kFillers = 3;
        for (int i = 0; i < kFillers; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            // Non-blocking, so connect returns at once while the handshake is still pending and
            // the loop goes on to the next filler.
            fcntl(fd, F_SETFL, O_NONBLOCK);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers.push_back(fd);
        }
    }
    ~FullListener() {
        for (int fd : fillers)
            close(fd);
        close(listener);
    }
    std::uint16_t Port() const { return port; }

private:
    int listener = -1;
    std::uint16_t port = 0;
    std::vector<int> fillers;
};

// The connect must last at least 3400 ms, so it really waited, and end before kConnectLimitBound.
TEST_F(HttpParserTest, ConnectThatNeverCompletesEndsAtItsLimit) {
    FullListener full;
    ASSERT_NE(0, full.Port());
    AnswerBuffer answer;
    auto start = Clock::now();
    EXPECT_EQ(0,
              parser.SendHttpGet(kHost, std::to_string(full.Port()), kUser, kPassword, "/info/info.js", answer.data()));
    auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(3400));
    EXPECT_LT(elapsed, kConnectLimitBound);
}

// The simulator pauses 500 ms between head and body, so the parser has to keep reading after the
// blank line instead of stopping at the first receive.
TEST_F(HttpParserTest, HeadAndBodyInSeparateSegmentsAreReadWhole) {
    VeskSim::SimHttpFault fault;
    fault.mode = VeskSim::SimHttpFaultMode::SplitAtBlankLine;
    fault.splitPause = std::chrono::milliseconds(500);
    sim.SetHttpFault(fault);
    AnswerBuffer answer;
    ASSERT_EQ(1, Post("api=get_setup.network.ipsetup", answer));
    EXPECT_EQ(0u, answer.Text().find("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(std::string::npos, answer.Text().find("\r\n\r\nreturn_code=0\r\n"));
}

// Content-Length promises 100 bytes but fewer come, so the request fails with info.cut set and the
// buffer is zeroed again. fault.api then moves the same fault to the GET page to check the same
// handling there.
TEST_F(HttpParserTest, AnAnswerShorterThanItsLengthIsAFailure) {
    VeskSim::SimHttpFault fault;
    fault.mode = VeskSim::SimHttpFaultMode::RawAnswer;
    fault.body = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nreturn_code=0\r\n";
    sim.SetHttpFault(fault);
    AnswerBuffer answer;
    Vesk::HttpAnswerInfo info;
    EXPECT_EQ(0, parser.SendRequest(kHost, Port(), kUser, kPassword, "", HttpFormatPost, "api=x", answer.data(),
                                    static_cast<int>(kAnswerBytes), &info));
    EXPECT_TRUE(info.cut);
    EXPECT_EQ(std::vector<char>(kAnswerBytes, 0), answer.bytes) << "what came of it is not left to be read";

    fault.api = "/info/info.js";
    sim.SetHttpFault(fault);
    // info is reset before each call so that a flag left by an earlier call cannot make a check
    // pass.
    info = {};
    EXPECT_EQ(0, parser.SendHttpGet(kHost, Port(), kUser, kPassword, "/info/info.js", answer.data(), &info));
    EXPECT_TRUE(info.cut);

    // Failures before any answer are no cut answers.
    fault.mode = VeskSim::SimHttpFaultMode::CloseBeforeAnswer;
    sim.SetHttpFault(fault);
    info = {};
    EXPECT_EQ(0, parser.SendHttpGet(kHost, Port(), kUser, kPassword, "/info/info.js", answer.data(), &info));
    EXPECT_FALSE(info.cut);
    sim.ClearHttpFault();
    EXPECT_EQ(1, parser.SendHttpGet(kHost, Port(), kUser, kPassword, "/info/info.js", answer.data(), &info));
    EXPECT_FALSE(info.cut);
    EXPECT_EQ(200u, info.status);
}

using ReaderState = Vesk::DvrHttpAnswerReader::State;

// What the reader made of an answer's bytes received in the pieces that cuts (ascending offsets) split them into:
// its state after the last piece and after the recorder's close, and what it wrote.
struct Framed {
    // open is the state after the last piece, and closed is what Closed() returns once the close
    // is reported.
    ReaderState open = ReaderState::Reading;
    ReaderState closed = ReaderState::Reading;
    unsigned status = 0;
    std::size_t bodyOffset = 0;
    std::string text;
};

// The reader gets one byte less than the buffer, leaving room for a terminator. Pieces end at each
// cut and finally at the end of bytes; once the state leaves Reading, the rest of the bytes are
// dropped. Current() is read before Closed(), so open shows the state before the close is
// reported.
Framed Frame(const std::string& bytes, const std::vector<std::size_t>& cuts, std::vector<char>& answer) {
    Vesk::DvrHttpAnswerReader reader(answer.data(), answer.size() - 1);
    std::size_t at = 0;
    for (std::size_t piece = 0; piece <= cuts.size(); ++piece) {
        const std::size_t end = piece < cuts.size() ? cuts[piece] : bytes.size();
        // A piece larger than the reader's space goes in as several receives, as the socket loop takes it.
        while (at < end && reader.Current() == ReaderState::Reading) {
            // The reader may offer less space than the piece holds, so one piece can take several
            // receives.
            const std::size_t count = std::min(end - at, reader.SpaceSize());
            std::memcpy(reader.Space(), bytes.data() + at, count);
            reader.Received(count);
            at += count;
        }
    }
    Framed framed;
    framed.open = reader.Current();
    framed.closed = reader.Closed();
    framed.status = reader.Status();
    framed.bodyOffset = reader.BodyOffset();
    framed.text.assign(answer.data(), reader.Length());
    return framed;
}

// Cuts every piece bytes.
std::vector<std::size_t> Pieces(std::size_t size, std::size_t piece) {
    // For example, Pieces(10, 3) gives cuts {3, 6, 9}, that is pieces 0-3, 3-6, 6-9 and 9-10; a
    // piece size at least the size gives no cuts, so the bytes go in as one piece.
    std::vector<std::size_t> cuts;
    for (std::size_t at = piece; at < size; at += piece)
        cuts.push_back(at);
    return cuts;
}

// The reader's verdict on an answer's bytes, fed at once or in pieces as the network may split them.
TEST(DvrHttpAnswerReaderTest, BeastTellsWholeAnswersFromCutOnes) {
    using State = ReaderState;
    // Each case is fed whole, in pieces of three and byte by byte; closed picks whether the state
    // after the close or the state after the last byte is compared.
    struct Case {
        const char* name;
        std::string bytes;
        bool closed; // the recorder closed its side after the bytes
        State state;
        unsigned status;
        std::string body; // for whole and full answers
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // Exactly kAnswerBytes of body bytes cannot fit in kAnswerBytes - 1 of space after a head, so
    // the two last cases must end Full.
    const std::string big(kAnswerBytes, 'x');
    const Case cases[] = {
        {"body of its length", ok + "Content-Length: 5\r\n\r\nabcde", false, State::Whole, 200, "abcde"},
        {"bytes past the length are no part of it", ok + "Content-Length: 2\r\n\r\nabcde", false, State::Whole, 200,
         "ab"},
        {"an empty body", ok + "Content-Length: 0\r\n\r\nextra=1\r\n", false, State::Whole, 200, ""},
        {"the length's name in any case, blanks around it", ok + "cOnTeNt-LeNgTh:   3  \r\n\r\nabc", false,
         State::Whole, 200, "abc"},
        {"the length said twice alike", ok + "Content-Length: 2\r\ncontent-length: 2\r\n\r\nab", false, State::Whole,
         200, "ab"},
        {"chunks through the last", ok + "Transfer-Encoding: chunked\r\n\r\n5\r\na=1\r\n\r\n4\r\nb=\r\n\r\n0\r\n\r\n",
         false, State::Whole, 200, "a=1\r\nb=\r\n"},
        {"chunks with an extension and a trailer",
         ok + "Transfer-Encoding: chunked\r\n\r\n2;x=y\r\nab\r\n0\r\nX-End: 1\r\n\r\n", false, State::Whole, 200, "ab"},
        {"no length: the close ends it", "HTTP/1.0 200 OK\r\n\r\na=1\r\nb=2", true, State::Whole, 200, "a=1\r\nb=2"},
        {"a status of its own", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 4\r\n\r\ndeny", false, State::Whole, 401,
         "deny"},
        {"no length: still open", ok + "\r\na=1\r\n", false, State::Reading, 200, ""},
        {"body short of its length, closed", ok + "Content-Length: 5\r\n\r\nab", true, State::Malformed, 200, ""},
        {"chunks short of the last, closed", ok + "Transfer-Encoding: chunked\r\n\r\n3\r\na=1\r\n", true,
         State::Malformed, 200, ""},
        {"head without its blank line, closed", ok + "Content-Length: 0\r\n", true, State::Malformed, 200, ""},
        {"two lengths that differ", ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nab", false, State::Malformed, 0,
         ""},
        {"negative length", ok + "Content-Length: -5\r\n\r\nab", false, State::Malformed, 0, ""},
        {"length beyond any number", ok + "Content-Length: 99999999999999999999999999\r\n\r\nab", false,
         State::Malformed, 0, ""},
        {"length with a tail", ok + "Content-Length: 2 2\r\n\r\nab", false, State::Malformed, 0, ""},
        {"empty length", ok + "Content-Length:\r\n\r\nab", false, State::Malformed, 0, ""},
        {"length and chunks", ok + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", false,
         State::Malformed, 0, ""},
        {"a chunk size that is no number", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", false,
         State::Malformed, 200, ""},
        {"no status line", "a=1\r\nb=2\r\n\r\n", false, State::Malformed, 0, ""},
        {"a head beyond its limit", ok + "X: " + std::string(9000, 'h') + "\r\n\r\n", false, State::Malformed, 0, ""},
        {"a body beyond the buffer", ok + "Content-Length: 60000\r\n\r\n" + big, false, State::Full, 200, ""},
        {"chunks beyond the buffer", ok + "Transfer-Encoding: chunked\r\n\r\nEA60\r\n" + big, false, State::Full, 200,
         ""},
    };
    AnswerBuffer answer;
    for (const auto& c : cases) {
        for (std::size_t piece : {c.bytes.size(), std::size_t{3}, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Framed framed = Frame(c.bytes, Pieces(c.bytes.size(), piece), answer.bytes);
            EXPECT_EQ(c.state, c.closed ? framed.closed : framed.open);
            // Beyond the state, nothing of a malformed answer is compared.
            if (c.state == State::Malformed)
                continue;
            EXPECT_EQ(c.status, framed.status);
            const std::size_t headEnd = c.bytes.find("\r\n\r\n") + 4;
            EXPECT_EQ(headEnd, framed.bodyOffset);
            // The head is kept as it came, while the text after it is the body alone: for chunked
            // answers the sizes, extensions and trailer are dropped, as "a=1\r\nb=\r\n" shows.
            EXPECT_EQ(c.bytes.substr(0, headEnd), framed.text.substr(0, headEnd)) << "the head as it came";
            if (c.state == State::Whole) {
                EXPECT_EQ(c.body, framed.text.substr(headEnd));
            }
            // A full answer fills the whole space, with only body bytes after the head.
            if (c.state == State::Full) {
                EXPECT_EQ(kAnswerBytes - 1, framed.text.size());
                EXPECT_EQ(std::string::npos, framed.text.find_first_not_of('x', headEnd));
            }
        }
    }
}

// However the network splits an answer (at any one or two points, or into single bytes), the reader reads it as it
// reads it whole: no piece boundary makes it misread or stop, in a build that keeps its assertions too. Interim heads
// are read past; a status HTTP does not define and a transfer coding other than chunked alone make it malformed.
TEST(DvrHttpAnswerReaderTest, EverySplitOfAnAnswerReadsAsTheWhole) {
    using State = ReaderState;
    // Every split means no cut, single bytes, each single cut and each pair of cuts: an answer of
    // 40 bytes gives 2 + 39 + 741 splits.
    struct Case {
        const char* name;
        std::string bytes;
        State open;   // after the last byte
        State closed; // once the recorder closed after it
        std::string body;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\n";
    const std::string length = "Content-Length: 2\r\n\r\nab";
    const Case cases[] = {
        {"an empty chunked body", chunked + "0\r\n\r\n", State::Whole, State::Whole, ""},
        {"an empty chunked body with a trailer", chunked + "0\r\nX-End: 1\r\n\r\n", State::Whole, State::Whole, ""},
        {"a last chunk of zeros with an extension", chunked + "000;x=y\r\n\r\n", State::Whole, State::Whole, ""},
        {"chunks", chunked + "5\r\na=1\r\n\r\nA\r\nb=23456789\r\n0\r\n\r\n", State::Whole, State::Whole,
         "a=1\r\nb=23456789"},
        {"a chunk and a trailer", chunked + "1\r\na\r\n0\r\nX-End: 1\r\n\r\n", State::Whole, State::Whole, "a"},
        {"the coding's name in any case, blanks around it", ok + "transfer-encoding:  cHUNKED \r\n\r\n0\r\n\r\n",
         State::Whole, State::Whole, ""},
        {"a length", ok + "Content-Length: 5\r\n\r\nabcde", State::Whole, State::Whole, "abcde"},
        {"a length of 0", ok + "Content-Length: 0\r\n\r\n", State::Whole, State::Whole, ""},
        {"no length: ended by the close", "HTTP/1.0 200 OK\r\n\r\na=1\r\n", State::Reading, State::Whole, "a=1\r\n"},
        {"an interim head before the answer", interim + ok + length, State::Whole, State::Whole, "ab"},
        {"interim heads with fields before an empty chunked body",
         "HTTP/1.1 102 Processing\r\nX: 1\r\n\r\nHTTP/1.1 103 Early Hints\r\n\r\n" + chunked + "0\r\n\r\n",
         State::Whole, State::Whole, ""},
        {"an empty chunked body without its end", chunked + "0\r\n\r", State::Reading, State::Malformed, ""},
        {"a chunk without the last", chunked + "1\r\na\r\n", State::Reading, State::Malformed, ""},
        {"an interim head alone", interim, State::Reading, State::Malformed, ""},
        {"status 000", "HTTP/1.1 000 OK\r\n" + length, State::Malformed, State::Malformed, ""},
        {"status 099", "HTTP/1.1 099 OK\r\n" + length, State::Malformed, State::Malformed, ""},
        {"status 600", "HTTP/1.1 600 OK\r\n" + length, State::Malformed, State::Malformed, ""},
        {"an interim head, then status 010", interim + "HTTP/1.1 010 OK\r\n" + length, State::Malformed,
         State::Malformed, ""},
        {"chunked, gzip", ok + "Transfer-Encoding: chunked, gzip\r\n\r\n2\r\nab\r\n0\r\n\r\n", State::Malformed,
         State::Malformed, ""},
        {"gzip", ok + "Transfer-Encoding: gzip\r\n\r\nab", State::Malformed, State::Malformed, ""},
        {"gzip, then chunked in a field of its own",
         ok + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", State::Malformed,
         State::Malformed, ""},
        {"chunked twice", ok + "Transfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n", State::Malformed,
         State::Malformed, ""},
    };
    // 256 bytes hold every case here, so none becomes Full.
    std::vector<char> answer(256, '\0');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t size = c.bytes.size();
        // The answer's own head comes last of the heads.
        const std::size_t headStart = c.bytes.rfind("HTTP/1.");
        const std::size_t bodyOffset = c.bytes.find("\r\n\r\n", headStart) + 4 - headStart;
        std::vector<std::vector<std::size_t>> splits{{}, Pieces(size, 1)};
        for (std::size_t first = 1; first < size; ++first) {
            splits.push_back({first});
            for (std::size_t second = first + 1; second < size; ++second)
                splits.push_back({first, second});
        }
        for (const auto& cuts : splits) {
            const Framed framed = Frame(c.bytes, cuts, answer);
            // Status, offset and text are compared only for answers that end Whole once closed.
            const bool read = c.closed == State::Malformed || c.closed == State::Reading ||
                              (framed.status == 200 && framed.bodyOffset == bodyOffset &&
                               framed.text == c.bytes.substr(headStart, bodyOffset) + c.body);
            if (framed.open != c.open || framed.closed != c.closed || !read) {
                std::string at;
                for (std::size_t cut : cuts)
                    at += " " + std::to_string(cut);
                ADD_FAILURE() << "cut at" << at << ": states " << static_cast<int>(framed.open) << ", "
                              << static_cast<int>(framed.closed) << ", status " << framed.status << ", text "
                              << framed.text;
                // One failing split per case is enough; stopping there keeps the output short.
                break;
            }
        }
    }
}

} // namespace
