#pragma once

#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"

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

// The media route of a stream type's messages; 0 for an unknown type.
inline constexpr unsigned char MediaRouteOf(unsigned char type) {
    switch (type) {
    case MediaKeyLive:
        return MediaRouteLive;
    case MediaKeySearch:
        return MediaRoutePlayback;
    case MediaKeyBackup:
        return MediaRouteBackup;
    default:
        return 0;
    }
}

// The stream type of a media route; 0 for anything else.
inline constexpr unsigned char MediaKeyTypeOf(unsigned char route) {
    switch (route) {
    case MediaRouteLive:
        return MediaKeyLive;
    case MediaRoutePlayback:
        return MediaKeySearch;
    case MediaRouteBackup:
        return MediaKeyBackup;
    default:
        return 0;
    }
}

} // namespace Vesk
