/*
 * Turns the bytes read off one connection into a request. HeadEnd finds where the head stops, and
 * ParseHead splits the request line and header lines of raw up to that point. ContentLength reads
 * the announced body size, and ParseParams fills params from the query and a form body once the
 * caller has set body. Header lookup is a linear case-insensitive scan, so a repeated header
 * resolves to its first occurrence. Parameters keep the first value of a key, because emplace does
 * not overwrite.
 */
#include "tests/Recorder/SimHttpRequest.h"

#include "tests/Recorder/SimText.h"

#include <algorithm>
#include <cctype>

namespace VeskSim {

namespace {

constexpr char kHeadTerminator[] = "\r\n\r\n";
// Nine digits keep a value below 1,000,000,000, well inside what stoul returns.
constexpr std::size_t kMaxContentLengthDigits = 9;

// The value of one hex digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it: "a%2Fb" gives "a/b", while "50%" or
        // "%zz" stay as written.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void AddParams(const std::string& text, std::map<std::string, std::string>& params) {
    std::size_t start = 0;
    // The loop runs until start passes the size, so a trailing pair is read. Empty pairs from "&&"
    // or a trailing '&' are skipped, and a pair without '=' gets an empty value. For example,
    // "a=1&b&a=2" yields a=1 and b="".
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            std::size_t equals = pair.find('=');
            std::string key = PercentDecode(pair.substr(0, equals));
            std::string value = equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
            params.emplace(std::move(key), std::move(value));
        }
        start = end + 1;
    }
}

} // namespace

std::size_t SimHttpRequest::HeadEnd(const std::string& data) {
    std::size_t at = data.find(kHeadTerminator);
    // Returns the offset just past the blank line, where the body starts; sizeof counts the
    // terminating NUL, hence the -1.
    return at == std::string::npos ? std::string::npos : at + sizeof kHeadTerminator - 1;
}

bool SimHttpRequest::ParseHead(std::size_t headEnd) {
    std::string head = raw.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    std::size_t first = requestLine.find(' ');
    std::size_t second = first == std::string::npos ? first : requestLine.find(' ', first + 1);
    // The request line needs exactly two spaces: "GET /a HTTP/1.1" passes, while an extra space or
    // a missing version fails.
    if (first == std::string::npos || second == std::string::npos ||
        requestLine.find(' ', second + 1) != std::string::npos)
        return false;
    method = requestLine.substr(0, first);
    target = requestLine.substr(first + 1, second - first - 1);
    version = requestLine.substr(second + 1);
    // The target must start with '/', and the version only needs the "HTTP/" prefix.
    if (method.empty() || target.empty() || target[0] != '/' || version.compare(0, 5, "HTTP/") != 0)
        return false;
    std::size_t question = target.find('?');
    path = target.substr(0, question);
    query = question == std::string::npos ? std::string() : target.substr(question + 1);

    // Header lines start after the request line's CRLF, and the loop stops at the blank line (end
    // == at) that HeadEnd included.
    std::size_t at = lineEnd + 2;
    while (at < head.size()) {
        std::size_t end = head.find("\r\n", at);
        if (end == std::string::npos || end == at)
            break;
        std::string line = head.substr(at, end - at);
        std::size_t colon = line.find(':');
        // A line without a colon, or with an empty name, makes the whole head malformed; values
        // are trimmed, while names are kept as sent.
        if (colon == std::string::npos || colon == 0)
            return false;
        headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        at = end + 2;
    }
    return true;
}

const std::string* SimHttpRequest::Header(const std::string& name) const {
    for (const auto& header : headers)
        if (EqualsNoCase(header.first, name))
            return &header.second;
    return nullptr;
}

bool SimHttpRequest::ContentLength(std::size_t& length) const {
    length = 0;
    const std::string* value = Header("Content-Length");
    if (!value)
        return true;
    // No header means no body, but an empty, over-long or non-digit value (a sign, a space) is
    // rejected rather than read as zero.
    if (value->empty() || value->size() > kMaxContentLengthDigits ||
        !std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    length = std::stoul(*value);
    return true;
}

void SimHttpRequest::ParseParams() {
    AddParams(query, params);
    const std::string* type = Header("Content-Type");
    // The body is read as form fields when there is no Content-Type or it names the urlencoded
    // type; query keys went in first, so they win a clash.
    if (!body.empty() && (!type || type->find("application/x-www-form-urlencoded") != std::string::npos))
        AddParams(body, params);
}

std::string SimHttpRequest::Param(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

} // namespace VeskSim
