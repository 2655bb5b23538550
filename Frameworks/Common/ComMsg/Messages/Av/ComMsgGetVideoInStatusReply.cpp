/*
 * Writes and reads the video input status reply as a GetVideoInStatusReply element with one
 * VideoIn child per map entry, carrying the Id and the three codes as attributes. The reply owns
 * the records in Status: ReadXml replaces a record under the same Id, and the destructor frees
 * whatever is left.
 */
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgGetVideoInStatusReply.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <memory>

namespace Vesk {

namespace {

constexpr const char* GetVideoInStatusReplyElement = "GetVideoInStatusReply";
constexpr const char* VideoInElement = "VideoIn";
constexpr const char* TypeAttribute = "Type";
constexpr const char* StateAttribute = "State";
constexpr const char* RecTypeAttribute = "RecType";

} // namespace

ComMsgGetVideoInStatusReply::ComMsgGetVideoInStatusReply()
    : ComMsgXmlBody(MsgIdGetVideoInStatusReply), MsgBodyGetVideoInStatusReply() {}

ComMsgGetVideoInStatusReply::~ComMsgGetVideoInStatusReply() {
    // Deleting a null entry is a no-op, so null entries are harmless here.
    for (auto& entry : Status)
        delete entry.second;
    Status.clear();
}

int ComMsgGetVideoInStatusReply::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(GetVideoInStatusReplyElement))
        return 0;
    // Entries come out in Guid order; a null record is skipped and its Id is not written.
    for (const auto& [id, status] : Status) {
        if (!status || !writer.BeginElement(VideoInElement))
            continue;
        ComMsgXmlHelper::WriteGuid(writer, ComMsgXmlHelper::IdAttribute, id);
        writer.WriteAttribute(TypeAttribute, status->Type);
        writer.WriteAttribute(StateAttribute, status->State);
        writer.WriteAttribute(RecTypeAttribute, status->RecType);
        writer.EndElement();
    }
    writer.EndElement();
    return 0;
}

int ComMsgGetVideoInStatusReply::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    // Returns 1 for an element of another name and 0 otherwise; records already in Status under
    // other Ids are kept.
    if (!ComMsgXmlHelper::IsElement(reader, element, GetVideoInStatusReplyElement))
        return 1;
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        if (name != VideoInElement)
            return;
        Guid id = GuidNone;
        auto status = std::make_unique<MsgBodyVideoInStatus>();
        ComMsgXmlHelper::ForEachAttribute(reader, child, [&](const std::string& attribute, const std::string& value) {
            if (attribute == ComMsgXmlHelper::IdAttribute)
                id.FromString(value);
            else if (attribute == TypeAttribute)
                ComMsgXmlHelper::ReadValue(value, status->Type);
            else if (attribute == StateAttribute)
                ComMsgXmlHelper::ReadValue(value, status->State);
            else if (attribute == RecTypeAttribute)
                ComMsgXmlHelper::ReadValue(value, status->RecType);
        });
        // operator[] inserts a null slot for a new Id, where the delete does nothing. An old
        // record is freed before the new one is released into its slot.
        MsgBodyVideoInStatus*& slot = Status[id];
        delete slot;
        slot = status.release();
    });
    return 0;
}

} // namespace Vesk
