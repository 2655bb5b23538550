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

// The recorder's HTTP side: one short-lived connection per request with Basic authentication, the answer read with
// time limits into the caller's buffer and percent-decoded once, and the extraction of "key=value" lines from it.
// No state: any number of threads may use one parser at the same time.
class NuvH264DvrHttpParser {
public:
    // Every answer buffer holds this many bytes; the answer text is at most one byte shorter.
    static constexpr std::size_t kAnswerBytes = 51200;
    static constexpr const char* kCgiPath = "/cgi-bin/vandel_fcgi.fcgi";

    NuvH264DvrHttpParser();
    ~NuvH264DvrHttpParser();

    // A GET (payload as the query) or POST (payload as the form body) of the CGI path. 1 when an answer arrived,
    // whatever its HTTP status; 0 on any failure, also when a text would change the request's lines (control
    // characters anywhere, a space in a GET query) or the request does not fit. An answer that came cut short
    // (see AnswerCut) is a failure too, and sets *cut when cut is not null. path is not used. answer must hold
    // answerSize bytes; at most kAnswerBytes of them are used. A set cancel flag ends the name lookup, the connect
    // and the wait for the answer within 50 ms, as a failure.
    int SendRequest(std::string host, std::string port, std::string user, std::string password, std::string path,
                    HttpFormat format, std::string payload, char* answer, int answerSize, bool* cut = nullptr,
                    const std::atomic<bool>* cancel = nullptr);

    // A GET of path, an absolute path with any query, into an answer buffer of kAnswerBytes. 1 or 0 as SendRequest;
    // a path that does not start with "/" or holds a space or control character is refused.
    int SendHttpGet(std::string host, std::string port, std::string user, std::string password, std::string path,
                    char* answer, bool* cut = nullptr, const std::atomic<bool>* cancel = nullptr);

    // The value of the line that starts with key ("return_code=") up to its CR LF. The string form appends it to
    // value; the buffer form copies at most valueSize bytes without a terminating zero. The length of what was
    // stored goes to length when it is not null. A missing key, or a line without CR LF, throws the int -1.
    void GetParseData(const char* text, const char* key, std::string& value, int* length);
    void GetParseData(const char* text, const char* key, char* value, int valueSize, int* length);

    // Throws the int -1.
    void test111();

    // Decodes every %XX escape of the zero-terminated text in place, once and from left to right; a percent sign
    // that a decoded byte yields stays as it is. Up to two hexadecimal digits are read; a zero value, or a percent
    // sign with fewer than two characters after it, ends the text there. Returns the new length.
    static std::size_t PercentDecode(char* text);

    // Whether the first received bytes of an answer hold all of it: the head up to its blank line and as many body
    // bytes as its Content-Length gives. Without a Content-Length (or with one that is not a number) the answer ends
    // only when the recorder closes.
    static bool AnswerComplete(const char* answer, std::size_t received);

    // Whether the received bytes of an answer that ended (the recorder closed, went quiet, or the buffer filled)
    // are less than the recorder meant to send, or cannot be read as it meant them: a Content-Length that is not a
    // plain number, or two that differ; a zero byte, which would end the text early; and, unless the buffer is
    // full, a head without its blank line or a body shorter than its Content-Length.
    static bool AnswerCut(const char* answer, std::size_t received, bool bufferFull);

private:
    int Exchange(const std::string& host, const std::string& port, const std::string& request, char* answer,
                 std::size_t answerSize, bool* cut, const std::atomic<bool>* cancel);
};

} // namespace Vesk
