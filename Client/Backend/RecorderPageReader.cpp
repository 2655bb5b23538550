/*
 * Pulls named values out of the text the recorder returns for its information script and its
 * date-time page. Value cuts the answer at its first zero byte and takes the text between a key
 * and the next end mark. Number and IntNumber turn that text into integers, giving 0 when there is
 * no number or it does not fit.
 */
#include "Client/Backend/RecorderPageReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The information script: each value between "NAME='" and "';" with a line feed.
constexpr const char* kInfoEnd = "';\n";
constexpr const char* kInfoModel = "INFO_MODEL='";
constexpr const char* kInfoTimeZone = "INFO_TIMEZONE='";
constexpr const char* kInfoDst = "INFO_DST='";
// The date-time page: one "key=value" per line.
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kCurrentTime = "curr_gmttime=";
constexpr const char* kTimeZone = "timezone=";
constexpr const char* kDst = "dst=";

} // namespace

bool RecorderPageReader::Value(const std::string& answer, const char* key, const char* end, std::string& value) {
    // The pass-through pads the answer with zero bytes.
    const std::string::size_type textEnd = answer.find('\0');
    const std::string text = textEnd == std::string::npos ? answer : answer.substr(0, textEnd);
    // Only the first place the key occurs counts. For example, "timezone=9\r\n" with key
    // "timezone=" and end "\r\n" gives "9".
    const std::string::size_type at = text.find(key);
    if (at == std::string::npos)
        return false;
    const std::string::size_type from = at + std::strlen(key);
    const std::string::size_type to = text.find(end, from);
    if (to == std::string::npos)
        return false;
    value = text.substr(from, to - from);
    return true;
}

long long RecorderPageReader::Number(const std::string& text) {
    // strtoll sets errno only when it fails, so errno is cleared first. An overflow is reported as
    // ERANGE with a clamped value, and here it reads as 0.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

int RecorderPageReader::IntNumber(const std::string& text) {
    const long long value = Number(text);
    // For example, "3000000000" fits a long long but not an int, so it gives 0 rather than a
    // wrapped value.
    return value < INT_MIN || value > INT_MAX ? 0 : static_cast<int>(value);
}

bool RecorderPageReader::ReadInfoScript(const std::string& answer, Info& info) {
    std::string zone;
    std::string dst;
    std::string model;
    if (!Value(answer, kInfoTimeZone, kInfoEnd, zone) || !Value(answer, kInfoDst, kInfoEnd, dst) ||
        !Value(answer, kInfoModel, kInfoEnd, model))
        return false;
    info.model = QString::fromUtf8(model.data(), static_cast<int>(model.size()));
    info.timeZone = IntNumber(zone);
    info.dstFlag = IntNumber(dst);
    return true;
}

// Each value is stored before the next one is searched for. A return of 2 therefore means
// currentTime and timeZone were set, while dstFlag keeps whatever it held before.
int RecorderPageReader::ReadDateTime(const std::string& answer, DateTime& values) {
    std::string text;
    if (!Value(answer, kCurrentTime, kLineEnd, text))
        return 0;
    values.currentTime = Number(text);
    if (!Value(answer, kTimeZone, kLineEnd, text))
        return 1;
    values.timeZone = IntNumber(text);
    if (!Value(answer, kDst, kLineEnd, text))
        return 2;
    values.dstFlag = IntNumber(text);
    return 3;
}
