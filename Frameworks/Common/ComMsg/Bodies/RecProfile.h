#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/MotionZone.h"

#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>

namespace Vesk {

// How and what a recorder records: the inputs that record continuously, on motion, on an alarm input or on video
// loss, with which quality, and the recording types by priority. A plain value; copies are independent.
struct RecProfile {
    struct AudioRec {
        Guid CodecId = GuidNone;
        unsigned short BitRateMode = 0;
        unsigned int BitRate = 0;

        bool operator==(const AudioRec& other) const;
    };

    struct MotionRec {
        std::list<MotionZone> MotionZoneList;
        // How long before and after the event the recording reaches.
        unsigned long PreRecTime = 0;
        unsigned long PostRecTime = 0;
        // Further video inputs that record with this one.
        std::set<Guid> LinkedVideoIns;

        bool operator==(const MotionRec& other) const;
    };

    // The recording that an alarm input or the loss of a video signal starts.
    struct EventRec {
        unsigned long PreRecTime = 0;
        unsigned long PostRecTime = 0;
        // The video inputs that record on the event.
        std::set<Guid> LinkedVideoIns;

        bool operator==(const EventRec& other) const;
    };
    using AlarmInRec = EventRec;
    using VideoLossRec = EventRec;

    struct RecQuality {
        double FrameRate = 0;
        int VideoResWidth = 0;
        int VideoResHeight = 0;
        Guid CodecId = GuidNone;
        unsigned short BitRateMode = 0;
        unsigned int BitRate = 0;

        bool operator==(const RecQuality& other) const;
    };

    std::string Name;
    unsigned int Color = 0;
    // Keyed by audio input.
    std::map<Guid, AudioRec> AudioInRecList;
    // Video inputs that record continuously.
    std::set<Guid> ContinuousRecList;
    // Keyed by video input.
    std::map<Guid, MotionRec> MotionRecList;
    // Keyed by alarm input.
    std::map<Guid, AlarmInRec> AlarmInRecList;
    // Keyed by video input.
    std::map<Guid, VideoLossRec> VideoLossRecList;
    // Keyed by video input, for normal and for emergency recording.
    std::map<Guid, RecQuality> NormalRecQualityList;
    std::map<Guid, RecQuality> EmgRecQualityList;
    // Recording type codes, the highest priority first.
    std::deque<unsigned int> RecPriority;

    RecProfile();

    // Equal names, colours and equal containers, entry by entry in order.
    bool operator==(const RecProfile& other) const;
    bool operator!=(const RecProfile& other) const { return !(*this == other); }
};

} // namespace Vesk
