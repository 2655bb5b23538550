#pragma once

#include <cstdint>

namespace VeskFuzz {

// The CGI calls of the http_answer target, picked by its first byte; the seeds carry the recorder's answer to each.
enum class HttpCall : std::uint8_t {
    Network,
    Cameras,
    System,
    AlarmInputs,
    Time,
    Zone,
    LiveStatus,
    Timeline,
    EventLog,
    AlarmOut,
    Ptz,
    PassThrough,
    Count
};

} // namespace VeskFuzz
