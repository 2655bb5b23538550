#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>

namespace Vesk {

inline constexpr unsigned int MsgIdSetPtzControl = 0x10030008;

// The identifier per-input records start with; a record that still holds it after reading names no input.
inline constexpr Guid InvalidVideoInId = GuidNone;

// One PTZ action: a command code of the PTZ table and its parameter, carried unchanged.
struct MsgBodyPtzAction {
    int Command = 0;
    int Value = 0;
};

// The actions for one video input, in the order they are to be carried out.
struct MsgBodyPtzControl {
    Guid VideoInId = InvalidVideoInId;
    std::list<MsgBodyPtzAction> Actions;
};

struct MsgBodySetPtzControl {
    // Owned by the message from the moment a record is in the list.
    OwnedRecords<std::list<MsgBodyPtzControl*>> PtzControls;
};

// Steers PTZ cameras: per video input a list of actions; the commands travel by name. An object belongs to one
// thread at a time.
class ComMsgSetPtzControl : public ComMsgXmlBody, public MsgBodySetPtzControl {
public:
    ComMsgSetPtzControl();
    ~ComMsgSetPtzControl() override;
    ComMsgSetPtzControl(const ComMsgSetPtzControl&) = delete;
    ComMsgSetPtzControl& operator=(const ComMsgSetPtzControl&) = delete;

    // An action whose code has no name is left out.
    int WriteXml(VeskXmlWriter& writer) const override;
    // A VideoIn without a usable Id is dropped with its actions; a command name not in the table reads as 0.
    // Reading appends to the records held.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
