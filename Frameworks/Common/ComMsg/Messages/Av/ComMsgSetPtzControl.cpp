/*
 * Writes and reads the PTZ request: a SetPtzControl element with one VideoIn child per control.
 * Each child holds its Id and Action children; an Action's Command travels as a name through
 * PtzCmdConvertor and its Value as an int.
 */
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Frameworks/Common/ComMsg/Xml/PtzCmdConvertor.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <memory>

namespace Vesk {

namespace {

constexpr const char* SetPtzControlElement = "SetPtzControl";
constexpr const char* VideoInElement = "VideoIn";
constexpr const char* ActionElement = "Action";
constexpr const char* CommandAttribute = "Command";
constexpr const char* ValueAttribute = "Value";

} // namespace

ComMsgSetPtzControl::ComMsgSetPtzControl() : ComMsgXmlBody(MsgIdSetPtzControl), MsgBodySetPtzControl() {}

ComMsgSetPtzControl::~ComMsgSetPtzControl() = default;

int ComMsgSetPtzControl::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(SetPtzControlElement))
        return 0;
    // Null controls are skipped; a control is written even when it has no actions.
    for (const MsgBodyPtzControl* control : PtzControls) {
        if (!control || !writer.BeginElement(VideoInElement))
            continue;
        ComMsgXmlHelper::WriteGuid(writer, ComMsgXmlHelper::IdAttribute, control->VideoInId);
        for (const MsgBodyPtzAction& action : control->Actions) {
            std::string name;
            // An action whose code has no name is left out with no error reported.
            if (!PtzCmdConvertor::CodeToName(action.Command, name) || !writer.BeginElement(ActionElement))
                continue;
            writer.WriteAttribute(CommandAttribute, name);
            writer.WriteAttribute(ValueAttribute, action.Value);
            writer.EndElement();
        }
        writer.EndElement();
    }
    writer.EndElement();
    // Returns 0 in every case, including when the root element could not be opened.
    return 0;
}

int ComMsgSetPtzControl::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    // Returns 1 when the element is not SetPtzControl; nothing is read then.
    if (!ComMsgXmlHelper::IsElement(reader, element, SetPtzControlElement))
        return 1;
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* videoIn) {
        if (name != VideoInElement)
            return;
        auto control = std::make_unique<MsgBodyPtzControl>();
        ComMsgXmlHelper::ForEachAttribute(reader, videoIn, [&](const std::string& attribute, const std::string& value) {
            if (attribute == ComMsgXmlHelper::IdAttribute)
                control->VideoInId.FromString(value);
        });
        // A VideoIn without a usable Id is dropped with all its actions and freed by the
        // unique_ptr.
        if (control->VideoInId == InvalidVideoInId)
            return;
        ComMsgXmlHelper::ForEachChild(reader, videoIn, [&](const std::string& item, XmlReader::Element* child) {
            if (item != ActionElement)
                return;
            // Kept even when Command is missing or unknown, unlike the video adjustments, which
            // drop such items; WriteXml later skips it if its code has no name.
            MsgBodyPtzAction action;
            ComMsgXmlHelper::ForEachAttribute(reader, child,
                                              [&](const std::string& attribute, const std::string& value) {
                                                  if (attribute == CommandAttribute)
                                                      PtzCmdConvertor::NameToCode(value, action.Command);
                                                  else if (attribute == ValueAttribute)
                                                      action.Value = ComMsgXmlHelper::ToInt(value);
                                              });
            control->Actions.push_back(action);
        });
        // The control passes to PtzControls even when it has no Action children.
        PtzControls.Append(std::move(control));
    });
    return 0;
}

} // namespace Vesk
