#include "Frameworks/Common/ComMsg/ComMsgProtocolBackup.h"

#include "Frameworks/Common/ComMsg/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/ComMsgTimeHelper.h"
#include "Frameworks/Common/ComMsg/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

constexpr const char* AvsName = "Avs";
constexpr const char* AllAvsName = "AllAvs";
constexpr const char* AvName = "Av";
constexpr const char* IdAttr = "Id";
constexpr const char* TimeRangeName = "TimeRange";
constexpr const char* StartTimeAttr = "StartTime";
constexpr const char* EndTimeAttr = "EndTime";
constexpr const char* RecInfoName = "RecInfo";
constexpr const char* RecTypeAttr = "RecType";
constexpr const char* BackupEstTypeAttr = "BackupEstType";
constexpr const char* BackupDataSizeName = "BackupDataSize";
constexpr const char* NormalSizeAttr = "NormalSize";
constexpr const char* EventSizeAttr = "EventSize";

void ReadAvs(VeskXmlReader& reader, Element* avs, MsgBodyGetBackupDataSizeEstimation& body) {
    Helper::ForEachChild(reader, avs, [&](Element* child, const std::string& name) {
        if (name == AllAvsName) {
            body.AllAvs = 1;
            return false;
        }
        if (name == AvName) {
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr != IdAttr)
                    return;
                Guid id = GuidNone;
                Helper::ToGuid(value, id);
                if (id != GuidNone)
                    body.Avs.insert(id);
            });
        }
        return true;
    });
}

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetBackupDataSizeEstimation& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == AvsName) {
            ReadAvs(reader, child, body);
        } else if (name == TimeRangeName) {
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == StartTimeAttr)
                    ComMsgTimeHelper::ValueToTime(value, body.StartTime);
                else if (attr == EndTimeAttr)
                    ComMsgTimeHelper::ValueToTime(value, body.EndTime);
            });
        } else if (name == RecInfoName) {
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == RecTypeAttr)
                    body.RecType = static_cast<unsigned int>(Helper::ToInt(value));
                else if (attr == BackupEstTypeAttr)
                    body.BackupEstType = static_cast<unsigned int>(Helper::ToInt(value));
            });
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetBackupDataSizeEstimation& body) {
    {
        XmlElementScope avs(writer, AvsName);
        if (avs) {
            if (body.AllAvs) {
                Helper::WriteEmptyElement(writer, AllAvsName);
            } else {
                for (const Guid& id : body.Avs) {
                    XmlElementScope av(writer, AvName);
                    if (av)
                        writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
                }
            }
        }
    }
    {
        XmlElementScope range(writer, TimeRangeName);
        if (range) {
            std::string start, end;
            ComMsgTimeHelper::TimeToValue(body.StartTime, start);
            ComMsgTimeHelper::TimeToValue(body.EndTime, end);
            writer.WriteAttribute(StartTimeAttr, start);
            writer.WriteAttribute(EndTimeAttr, end);
        }
    }
    XmlElementScope recInfo(writer, RecInfoName);
    if (recInfo) {
        writer.WriteAttribute(RecTypeAttr, body.RecType);
        writer.WriteAttribute(BackupEstTypeAttr, body.BackupEstType);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetBackupDataSizeEstimationReply& body) {
    std::string name;
    Element* first = Helper::FirstChild(reader, root, name);
    if (!first || name != BackupDataSizeName)
        return;
    Helper::ForEachAttribute(reader, first, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == NormalSizeAttr)
            body.NormalSize = Helper::ToLongLong(value);
        else if (attr == EventSizeAttr)
            body.EventSize = Helper::ToLongLong(value);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetBackupDataSizeEstimationReply& body) {
    XmlElementScope size(writer, BackupDataSizeName);
    if (size) {
        writer.WriteAttribute(NormalSizeAttr, body.NormalSize);
        writer.WriteAttribute(EventSizeAttr, body.EventSize);
    }
}

} // namespace Vesk
