#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vesk {

// How a request carries its payload.
enum HttpFormat : int32_t {
    HttpFormatGet = 0,  // the payload is the URL query
    HttpFormatPost = 1, // the payload is a form body
};

// Standard Base64 of length bytes with "=" padding and a terminating zero; out must hold 4 * ((length + 2) / 3) + 1
// bytes. The text length goes to outLength when it is not null. A negative length encodes nothing.
void Base64Encode(char* data, int length, char* out, int* outLength);

// What a request learnt of its answer besides the text.
struct HttpAnswerInfo {
    // The answer ended before it was whole (a reset, a silence, the time limit, a close before its length or its
    // last chunk), or cannot be read as HTTP or as text (a bad head, length or chunk; a zero byte).
    bool cut = false;
    // The answer was larger than the buffer: the buffer holds its first bytes, the rest was not read.
    bool full = false;
    // The status code; 0 when no head was read.
    unsigned status = 0;
    // Where the body begins in the answer, and the length of the answer's text (head and body).
    std::size_t bodyOffset = 0;
    std::size_t length = 0;
};

// The recorder's HTTP side: one short-lived connection per request with Basic authentication, the answer framed as
// HTTP into the caller's buffer with time limits, and the extraction of "key=value" lines from it. No state: any
// number of threads may use one parser at the same time.
class NuvH264DvrHttpParser {
public:
    // Every answer buffer holds this many bytes; the answer text is at most one byte shorter.
    static constexpr std::size_t kAnswerBytes = 51200;
    static constexpr const char* kCgiPath = "/cgi-bin/vandel_fcgi.fcgi";

    NuvH264DvrHttpParser();
    ~NuvH264DvrHttpParser();

    // A GET (payload as the query) or POST (payload as the form body) of the CGI path. 1 when an answer arrived
    // whole, or filled the buffer, whatever its HTTP status; 0 on any failure, also when a text would change the
    // request's lines (control characters anywhere, a space in a GET query) or the request does not fit. The answer
    // is its head as it came and its body with any chunks decoded, not percent-decoded: the extractors decode each
    // value. An answer cut short (HttpAnswerInfo::cut) is a failure too. path is not used. answer must hold
    // answerSize bytes; at most kAnswerBytes of them are used. A set cancel flag ends the name lookup, the connect
    // and the wait for the answer within 50 ms, as a failure that is no cut.
    int SendRequest(std::string host, std::string port, std::string user, std::string password, std::string path,
                    HttpFormat format, std::string payload, char* answer, int answerSize,
                    HttpAnswerInfo* info = nullptr, const std::atomic<bool>* cancel = nullptr);

    // A GET of path, an absolute path with any query, into an answer buffer of kAnswerBytes; the answer's text is
    // percent-decoded as a whole. 1 or 0 as SendRequest; a path that does not start with "/" or holds a space or
    // control character is refused.
    int SendHttpGet(std::string host, std::string port, std::string user, std::string password, std::string path,
                    char* answer, HttpAnswerInfo* info = nullptr, const std::atomic<bool>* cancel = nullptr);

    // The value of key's line in text, percent-decoded. A line ends at a line feed, a carriage return before it
    // dropped, or at the end of the text; its key is the text before its first "=", so key ("return_code=") must
    // end in "=". The first such line counts. The string form appends the value to value; the buffer form copies at
    // most valueSize bytes without a terminating zero. The length of what was stored goes to length when it is not
    // null. A missing key throws the int -1.
    void GetParseData(const char* text, const char* key, std::string& value, int* length);
    void GetParseData(const char* text, const char* key, char* value, int valueSize, int* length);

    // Throws the int -1.
    void test111();

    // Decodes every %XX escape of the zero-terminated text in place, once and from left to right; a percent sign
    // that a decoded byte yields stays as it is. Up to two hexadecimal digits are read; a zero value, or a percent
    // sign with fewer than two characters after it, ends the text there. Returns the new length.
    static std::size_t PercentDecode(char* text);

private:
    int Exchange(const std::string& host, const std::string& port, const std::string& request, char* answer,
                 std::size_t answerSize, HttpAnswerInfo& info, const std::atomic<bool>* cancel);
};

} // namespace Vesk
