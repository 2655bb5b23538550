#pragma once

namespace Vesk {

// One stream of a recorder: its type (1 live, 2 search playback, 3 backup) and its index. Ordered by type, then
// index. A plain value.
struct MediaKey {
    unsigned char type = 0;
    unsigned char index = 0;

    bool operator<(const MediaKey& other) const { return type != other.type ? type < other.type : index < other.index; }
    bool operator==(const MediaKey& other) const { return type == other.type && index == other.index; }
    bool operator!=(const MediaKey& other) const { return !(*this == other); }
};

inline constexpr unsigned char MediaKeyLive = 1;
inline constexpr unsigned char MediaKeySearch = 2;
inline constexpr unsigned char MediaKeyBackup = 3;

} // namespace Vesk
