#pragma once

// The event notification of the trigger family (family 0x00C): a lost video signal, an alarm input or motion, with
// the actions linked to the event.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/Configurations/EventCommon.h"

namespace Vesk {

inline constexpr unsigned int MsgIdTriggerEvent = 0x300c0384;
inline constexpr char RootTriggerEvent[] = "TriggerEvent";

struct MsgBodyTriggerEvent {
    // Values of Type that carry a source; other types carry none.
    static constexpr unsigned int TypeVideoLoss = 1;
    static constexpr unsigned int TypeAlarmIn = 3;
    static constexpr unsigned int TypeMotion = 4;

    // The source of a lost video signal or of motion.
    struct VideoInSource {
        Guid VideoInId;
        int State;
    };
    struct AlarmInSource {
        Guid AlarmInId;
        unsigned short State;
    };

    unsigned int Type = 0;
    // Nonzero for an emergency.
    int Emergency = 0;
    // Milliseconds since 1970 UTC, as its time text gives it.
    long long Time = 0;
    // The source, as Type chooses: VideoIn for a lost video signal and for motion, AlarmIn for an alarm input.
    union {
        VideoInSource VideoIn = {GuidNone, 0};
        AlarmInSource AlarmIn;
    };
    EventCommon Linkage;
};

void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerEvent& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerEvent& body);

using ComMsgTriggerEvent = ComMsgXmlCatalog<MsgIdTriggerEvent, MsgBodyTriggerEvent, RootTriggerEvent>;

} // namespace Vesk
