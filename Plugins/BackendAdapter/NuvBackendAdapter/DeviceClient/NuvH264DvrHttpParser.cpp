#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpParser.h"

#include "Bases/Base64.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHttpAnswerReader.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <sys/time.h>

namespace Vesk {

namespace {

// Counted from the address: the name lookup before it has no limit of its own (the system bounds it).
constexpr std::chrono::milliseconds kConnectLimit{3500};
// Each send and each receive call gives up after this long without progress.
constexpr timeval kIoLimit{3, 20000};
// A whole answer must arrive within this, however slowly its bytes trickle in.
constexpr std::chrono::milliseconds kAnswerLimit{15000};
// "user:password" whose Base64 form and terminator fill the 1,024-byte credentials buffer.
constexpr std::size_t kMaxCredentialChars = 765;
constexpr std::size_t kEncodedCredentialBytes = 1024;
constexpr std::size_t kRequestBytes = 5120;
constexpr char kLineEnd[] = "\r\n";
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

// %XX escapes of [in, in + length) decoded into out, which may be in: up to two hexadecimal digits; a zero value, or
// a percent sign with fewer than two characters after it, ends the text there. The decoded length.
std::size_t DecodeEscapes(const char* in, std::size_t length, char* out) {
    const char* const end = in + length;
    char* const begin = out;
    while (in < end) {
        if (*in != '%') {
            *out++ = *in++;
            continue;
        }
        if (end - in < 3)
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
    return static_cast<std::size_t>(out - begin);
}

// The raw value of key's line, throwing kMissingKey when no line has that key. Lines are split before anything is
// decoded, so no value can end a line or start another.
void FindValue(const char* text, const char* key, const char*& value, std::size_t& length) {
    if (!text || !key)
        throw kMissingKey;
    std::size_t nameLength = std::strlen(key);
    if (nameLength == 0)
        throw kMissingKey;
    if (key[nameLength - 1] == '=')
        --nameLength;
    for (const char* line = text; *line;) {
        const char* lineEnd = std::strchr(line, '\n');
        const char* next = lineEnd ? lineEnd + 1 : line + std::strlen(line);
        if (!lineEnd)
            lineEnd = next;
        if (lineEnd > line && lineEnd[-1] == '\r')
            --lineEnd;
        const auto lineLength = static_cast<std::size_t>(lineEnd - line);
        const char* equals = static_cast<const char*>(std::memchr(line, '=', lineLength));
        if (equals && static_cast<std::size_t>(equals - line) == nameLength &&
            std::memcmp(line, key, nameLength) == 0) {
            value = equals + 1;
            length = static_cast<std::size_t>(lineEnd - value);
            return;
        }
        line = next;
    }
    throw kMissingKey;
}

// The decoded value of key's line.
std::string DecodedValue(const char* text, const char* key) {
    const char* raw = nullptr;
    std::size_t rawLength = 0;
    FindValue(text, key, raw, rawLength);
    std::string value(raw, rawLength);
    value.resize(DecodeEscapes(value.data(), value.size(), value.data()));
    return value;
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
                                      int answerSize, HttpAnswerInfo* info, const std::atomic<bool>* cancel) {
    HttpAnswerInfo ignored;
    HttpAnswerInfo& outcome = info ? *info : ignored;
    outcome = HttpAnswerInfo{};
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
    return Exchange(host, port, request, answer, std::min(static_cast<std::size_t>(answerSize), kAnswerBytes), outcome,
                    cancel);
}

int NuvH264DvrHttpParser::SendHttpGet(std::string host, std::string port, std::string user, std::string password,
                                      std::string path, char* answer, HttpAnswerInfo* info,
                                      const std::atomic<bool>* cancel) {
    HttpAnswerInfo ignored;
    HttpAnswerInfo& outcome = info ? *info : ignored;
    outcome = HttpAnswerInfo{};
    std::string encoded;
    if (!answer || path.empty() || path[0] != '/' || !IsTargetSafe(path) || !Credentials(host, user, password, encoded))
        return kFailed;
    std::string request = GetRequest(path, host, encoded);
    if (request.size() >= kRequestBytes)
        return kFailed;
    if (Exchange(host, port, request, answer, kAnswerBytes, outcome, cancel) != kAnswered)
        return kFailed;
    // The caller reads the page as one text.
    outcome.length = PercentDecode(answer);
    std::memset(answer + outcome.length, 0, kAnswerBytes - outcome.length);
    return kAnswered;
}

int NuvH264DvrHttpParser::Exchange(const std::string& host, const std::string& port, const std::string& request,
                                   char* answer, std::size_t answerSize, HttpAnswerInfo& info,
                                   const std::atomic<bool>* cancel) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!DvrTcpSocket::ParsePort(port, address.sin_port) || !DvrHostResolver::Resolve(host, address.sin_addr, cancel))
        return kFailed;
    DvrTcpSocket socket;
    if (!socket.Open() || !socket.Connect(address, kConnectLimit, cancel) || !socket.SetIoLimits(kIoLimit, kIoLimit) ||
        !socket.SendAll(request))
        return kFailed;

    // One byte stays for the terminator. The reader frames the answer as HTTP and says when it is whole; the loop
    // only brings the bytes, each within the receive limit and all within the answer's limit.
    const std::size_t limit = answerSize - 1;
    DvrHttpAnswerReader reader(answer, limit);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    std::size_t received = 0;
    while (reader.Current() == DvrHttpAnswerReader::State::Reading) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const long long ioLimitUs = kIoLimit.tv_sec * 1000000LL + kIoLimit.tv_usec;
        const long long waitUs = std::min<long long>(ioLimitUs, left.count());
        const timeval wait{static_cast<time_t>(waitUs / 1000000), static_cast<suseconds_t>(waitUs % 1000000)};
        if (!socket.SetReceiveLimit(wait) || !socket.WaitReadable(std::chrono::microseconds(waitUs), cancel))
            break;
        ssize_t n = socket.Receive(reader.Space(), reader.SpaceSize());
        // A reset or an error ends the answer as the silence does: only the reader can call it whole.
        if (n < 0)
            break;
        if (n == 0) {
            if (received > 0)
                reader.Closed();
            break;
        }
        received += static_cast<std::size_t>(n);
        reader.Received(static_cast<std::size_t>(n));
    }
    const DvrHttpAnswerReader::State state = reader.Current();
    const bool ended = state == DvrHttpAnswerReader::State::Whole || state == DvrHttpAnswerReader::State::Full;
    // Nothing heard is no answer at all, and a wait ended by a stop is no fault of the recorder's.
    if (received == 0 || (!ended && cancel && cancel->load())) {
        std::memset(answer, 0, answerSize);
        return kFailed;
    }
    info.status = reader.Status();
    info.bodyOffset = reader.BodyOffset();
    std::size_t length = reader.Length();
    // A C string's terminator that the recorder counted in its length is no part of the text.
    if (state == DvrHttpAnswerReader::State::Whole && length > info.bodyOffset && answer[length - 1] == '\0')
        --length;
    const bool text = std::memchr(answer, '\0', length) == nullptr;
    if (!ended || !text) {
        // Nobody reads what is left of it by mistake.
        std::memset(answer, 0, answerSize);
        info = HttpAnswerInfo{};
        info.cut = true;
        return kFailed;
    }
    info.full = state == DvrHttpAnswerReader::State::Full;
    info.length = length;
    std::memset(answer + length, 0, answerSize - length);
    return kAnswered;
}

std::size_t NuvH264DvrHttpParser::PercentDecode(char* text) {
    const std::size_t length = DecodeEscapes(text, std::strlen(text), text);
    text[length] = '\0';
    return length;
}

void NuvH264DvrHttpParser::GetParseData(const char* text, const char* key, std::string& value, int* length) {
    const std::string decoded = DecodedValue(text, key);
    value += decoded;
    if (length)
        *length = static_cast<int>(decoded.size());
}

void NuvH264DvrHttpParser::GetParseData(const char* text, const char* key, char* value, int valueSize, int* length) {
    const std::string decoded = DecodedValue(text, key);
    std::size_t copied = value && valueSize > 0 ? std::min(decoded.size(), static_cast<std::size_t>(valueSize)) : 0;
    if (copied)
        std::memcpy(value, decoded.data(), copied);
    if (length)
        *length = static_cast<int>(copied);
}

void NuvH264DvrHttpParser::test111() {
    throw kMissingKey;
}

} // namespace Vesk
