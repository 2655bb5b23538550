#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpParser.h"

#include "Bases/Base64.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>

#include <sys/time.h>

namespace Vesk {

namespace {

// The name lookup and the connect together.
constexpr std::chrono::milliseconds kConnectLimit{3500};
// Each send and each receive call gives up after this long without progress.
constexpr timeval kIoLimit{3, 20000};
// A whole answer must arrive within this, however slowly its bytes trickle in.
constexpr std::chrono::milliseconds kAnswerLimit{15000};
// "user:password" whose Base64 form and terminator fill the 1,024-byte credentials buffer.
constexpr std::size_t kMaxCredentialChars = 765;
constexpr std::size_t kEncodedCredentialBytes = 1024;
constexpr std::size_t kRequestBytes = 5120;
constexpr std::size_t kReceiveChunk = 1024;
constexpr char kLineEnd[] = "\r\n";
constexpr char kHeadEnd[] = "\r\n\r\n";
constexpr std::size_t kHeadEndChars = sizeof kHeadEnd - 1;
constexpr char kContentLength[] = "content-length:";
constexpr std::size_t kContentLengthChars = sizeof kContentLength - 1;
constexpr int kFailed = 0;
constexpr int kAnswered = 1;
constexpr int kMissingKey = -1;

bool IsControl(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Texts that go into a header line: a control character could end the line and start another.
bool IsHeaderSafe(const std::string& text) {
    return std::none_of(text.begin(), text.end(), IsControl);
}

// Texts that go into the request line: a space would end the target as well.
bool IsTargetSafe(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return IsControl(c) || c == ' '; });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The Base64 form of "user:password"; false when a text could end a header line or the credentials do not fit
// their buffer.
bool Credentials(const std::string& host, const std::string& user, const std::string& password, std::string& encoded) {
    if (!IsHeaderSafe(host) || !IsHeaderSafe(user) || !IsHeaderSafe(password))
        return false;
    std::string credentials = user + ":" + password;
    if (credentials.size() > kMaxCredentialChars)
        return false;
    char buffer[kEncodedCredentialBytes] = {};
    Base64Encode(credentials.data(), static_cast<int>(credentials.size()), buffer, nullptr);
    encoded = buffer;
    return true;
}

std::string GetRequest(const std::string& target, const std::string& host, const std::string& encoded) {
    return "GET " + target + " HTTP/1.1" + kLineEnd + "Host: " + host + kLineEnd + "Authorization: Basic " + encoded +
           kLineEnd + kLineEnd;
}

bool StartsWithNoCase(const char* text, std::size_t length, const char* prefix, std::size_t prefixLength) {
    if (length < prefixLength)
        return false;
    for (std::size_t i = 0; i < prefixLength; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

enum class ContentLength { Absent, Given, Invalid };

// The Content-Length of the head [head, head + length): a plain decimal number between blanks. A number no answer
// could have, a sign or any other character makes it invalid, and so do two lines that disagree.
ContentLength FindContentLength(const char* head, std::size_t length, std::size_t& value) {
    constexpr std::size_t kLargest = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    ContentLength found = ContentLength::Absent;
    const char* end = head + length;
    for (const char* line = head; line < end;) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (!lineEnd)
            lineEnd = end;
        if (StartsWithNoCase(line, static_cast<std::size_t>(lineEnd - line), kContentLength, kContentLengthChars)) {
            const char* digit = line + kContentLengthChars;
            const char* stop = lineEnd;
            while (stop > digit && (stop[-1] == '\r' || stop[-1] == ' ' || stop[-1] == '\t'))
                --stop;
            while (digit < stop && (*digit == ' ' || *digit == '\t'))
                ++digit;
            if (digit == stop)
                return ContentLength::Invalid;
            std::size_t number = 0;
            for (; digit < stop; ++digit) {
                if (*digit < '0' || *digit > '9')
                    return ContentLength::Invalid;
                const auto next = static_cast<std::size_t>(*digit - '0');
                if (number > (kLargest - next) / 10)
                    return ContentLength::Invalid;
                number = number * 10 + next;
            }
            if (found == ContentLength::Given && number != value)
                return ContentLength::Invalid;
            value = number;
            found = ContentLength::Given;
        }
        line = lineEnd + 1;
    }
    return found;
}

// Where the blank line after the head begins, or null.
const char* FindHeadEnd(const char* answer, std::size_t received) {
    for (std::size_t i = 0; i + kHeadEndChars <= received; ++i)
        if (std::memcmp(answer + i, kHeadEnd, kHeadEndChars) == 0)
            return answer + i;
    return nullptr;
}

// Where the line that starts with key begins, or null.
const char* FindLine(const char* text, const char* key) {
    std::size_t keyLength = std::strlen(key);
    if (keyLength == 0)
        return nullptr;
    for (const char* line = text; line;) {
        if (std::strncmp(line, key, keyLength) == 0)
            return line;
        line = std::strchr(line, '\n');
        if (line)
            ++line;
    }
    return nullptr;
}

// The value of key's line; throws kMissingKey when the key, its "=" or the line's CR LF is missing.
void FindValue(const char* text, const char* key, const char*& value, std::size_t& length) {
    if (!text || !key || *text == '\0')
        throw kMissingKey;
    const char* line = FindLine(text, key);
    if (!line)
        throw kMissingKey;
    const char* lineEnd = std::strstr(line, kLineEnd);
    if (!lineEnd)
        throw kMissingKey;
    const char* equals = static_cast<const char*>(std::memchr(line, '=', static_cast<std::size_t>(lineEnd - line)));
    if (!equals)
        throw kMissingKey;
    value = equals + 1;
    length = static_cast<std::size_t>(lineEnd - value);
}

} // namespace

void Base64Encode(char* data, int length, char* out, int* outLength) {
    std::string text;
    if (data && length > 0)
        Base64().Encode(reinterpret_cast<const unsigned char*>(data), static_cast<unsigned long>(length), text);
    if (out) {
        std::memcpy(out, text.c_str(), text.size() + 1);
        if (outLength)
            *outLength = static_cast<int>(text.size());
    }
}

NuvH264DvrHttpParser::NuvH264DvrHttpParser() = default;

NuvH264DvrHttpParser::~NuvH264DvrHttpParser() = default;

int NuvH264DvrHttpParser::SendRequest(std::string host, std::string port, std::string user, std::string password,
                                      std::string /*path*/, HttpFormat format, std::string payload, char* answer,
                                      int answerSize, bool* cut, const std::atomic<bool>* cancel) {
    std::string encoded;
    if (!answer || answerSize < 2 || !Credentials(host, user, password, encoded))
        return kFailed;
    std::string request;
    if (format == HttpFormatGet) {
        if (!IsTargetSafe(payload))
            return kFailed;
        request = GetRequest(std::string(kCgiPath) + "?" + payload, host, encoded);
    } else if (format == HttpFormatPost) {
        // The body's length is announced, so its bytes cannot reach the head.
        request = std::string("POST ") + kCgiPath + " HTTP/1.1" + kLineEnd;
        request += "Host: " + host + kLineEnd;
        request += std::string("Content-type: application/x-www-form-urlencoded") + kLineEnd;
        request += std::string("Cache-Control: no-cache") + kLineEnd;
        request += "Content-Length: " + std::to_string(payload.size()) + kLineEnd;
        request += "Authorization: Basic " + encoded + kLineEnd;
        request += kLineEnd;
        request += payload;
    } else {
        return kFailed;
    }
    if (request.size() >= kRequestBytes)
        return kFailed;
    return Exchange(host, port, request, answer, std::min(static_cast<std::size_t>(answerSize), kAnswerBytes), cut,
                    cancel);
}

int NuvH264DvrHttpParser::SendHttpGet(std::string host, std::string port, std::string user, std::string password,
                                      std::string path, char* answer, bool* cut, const std::atomic<bool>* cancel) {
    std::string encoded;
    if (!answer || path.empty() || path[0] != '/' || !IsTargetSafe(path) || !Credentials(host, user, password, encoded))
        return kFailed;
    std::string request = GetRequest(path, host, encoded);
    if (request.size() >= kRequestBytes)
        return kFailed;
    return Exchange(host, port, request, answer, kAnswerBytes, cut, cancel);
}

int NuvH264DvrHttpParser::Exchange(const std::string& host, const std::string& port, const std::string& request,
                                   char* answer, std::size_t answerSize, bool* cut, const std::atomic<bool>* cancel) {
    // The name lookup counts within the connect's limit.
    const auto connectDeadline = std::chrono::steady_clock::now() + kConnectLimit;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!DvrTcpSocket::ParsePort(port, address.sin_port) ||
        !DvrHostResolver::Resolve(host, address.sin_addr, connectDeadline, cancel))
        return kFailed;
    DvrTcpSocket socket;
    if (!socket.Open() || !socket.Connect(address, connectDeadline, cancel) ||
        !socket.SetIoLimits(kIoLimit, kIoLimit) || !socket.SendAll(request))
        return kFailed;

    // One byte stays for the terminator. Head and body may come in separate segments: the answer is read to its
    // Content-Length, or to the close, within the answer's limit.
    const std::size_t limit = answerSize - 1;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    std::size_t received = 0;
    while (received < limit) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const long long ioLimitUs = kIoLimit.tv_sec * 1000000LL + kIoLimit.tv_usec;
        const long long waitUs = std::min<long long>(ioLimitUs, left.count());
        const timeval wait{static_cast<time_t>(waitUs / 1000000), static_cast<suseconds_t>(waitUs % 1000000)};
        if (!socket.SetReceiveLimit(wait) || !socket.WaitReadable(std::chrono::microseconds(waitUs), cancel))
            break;
        ssize_t n = socket.Receive(answer + received, std::min(kReceiveChunk, limit - received));
        if (n <= 0)
            break;
        received += static_cast<std::size_t>(n);
        if (AnswerComplete(answer, received))
            break;
    }
    if (received == 0)
        return kFailed;
    if (AnswerCut(answer, received, received == limit)) {
        // Nobody reads what is left of it by mistake.
        std::memset(answer, 0, answerSize);
        // A wait ended by a stop is no fault of the recorder's.
        if (cut && !(cancel && cancel->load()))
            *cut = true;
        return kFailed;
    }
    answer[received] = '\0';
    std::size_t length = PercentDecode(answer);
    std::memset(answer + length, 0, answerSize - length);
    return kAnswered;
}

std::size_t NuvH264DvrHttpParser::PercentDecode(char* text) {
    char* out = text;
    const char* in = text;
    while (*in) {
        if (*in != '%') {
            *out++ = *in++;
            continue;
        }
        if (in[1] == '\0' || in[2] == '\0')
            break;
        int value = 0;
        for (int i = 1; i <= 2; ++i) {
            int digit = HexDigit(in[i]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        if (value == 0)
            break;
        *out++ = static_cast<char>(value);
        in += 3;
    }
    *out = '\0';
    return static_cast<std::size_t>(out - text);
}

bool NuvH264DvrHttpParser::AnswerComplete(const char* answer, std::size_t received) {
    if (!answer)
        return false;
    const char* headEnd = FindHeadEnd(answer, received);
    if (!headEnd)
        return false;
    std::size_t bodyLength = 0;
    if (FindContentLength(answer, static_cast<std::size_t>(headEnd - answer), bodyLength) != ContentLength::Given)
        return false;
    const std::size_t headLength = static_cast<std::size_t>(headEnd - answer) + kHeadEndChars;
    return received - headLength >= bodyLength;
}

bool NuvH264DvrHttpParser::AnswerCut(const char* answer, std::size_t received, bool bufferFull) {
    if (!answer || received == 0)
        return false;
    if (std::memchr(answer, '\0', received))
        return true;
    const char* headEnd = FindHeadEnd(answer, received);
    if (!headEnd)
        return !bufferFull;
    std::size_t bodyLength = 0;
    switch (FindContentLength(answer, static_cast<std::size_t>(headEnd - answer), bodyLength)) {
    case ContentLength::Invalid:
        return true;
    case ContentLength::Absent:
        return false;
    case ContentLength::Given:
        break;
    }
    const std::size_t headLength = static_cast<std::size_t>(headEnd - answer) + kHeadEndChars;
    return !bufferFull && received - headLength < bodyLength;
}

void NuvH264DvrHttpParser::GetParseData(const char* text, const char* key, std::string& value, int* length) {
    const char* begin = nullptr;
    std::size_t count = 0;
    FindValue(text, key, begin, count);
    value.append(begin, count);
    if (length)
        *length = static_cast<int>(count);
}

void NuvH264DvrHttpParser::GetParseData(const char* text, const char* key, char* value, int valueSize, int* length) {
    const char* begin = nullptr;
    std::size_t count = 0;
    FindValue(text, key, begin, count);
    std::size_t copied = value && valueSize > 0 ? std::min(count, static_cast<std::size_t>(valueSize)) : 0;
    if (copied)
        std::memcpy(value, begin, copied);
    if (length)
        *length = static_cast<int>(copied);
}

void NuvH264DvrHttpParser::test111() {
    throw kMissingKey;
}

} // namespace Vesk
