/*
 * Reads and writes the XML bodies of the backup size estimation request and its reply, as
 * overloads chosen by body type. The request travels as the source selection, the time range and a
 * RecInfo element holding the two type codes. The reply travels as one BackupDataSize element
 * holding the two sizes. Reading mirrors writing through the catalogue and selection helpers, and
 * children or attributes with other names are passed over.
 */
#include "Frameworks/Common/ComMsg/Messages/Backup/ComMsgProtocolBackup.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgRecSelectionHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Selection = ComMsgRecSelectionHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

// Reading and writing share this unit, so a request that is written and read back keeps its times
// unchanged.
constexpr Helper::TimeUnit TimeUnit = Helper::TimeUnit::MsSince1970;
constexpr const char* RecInfoName = "RecInfo";
constexpr const char* RecTypeAttr = "RecType";
constexpr const char* BackupEstTypeAttr = "BackupEstType";
constexpr const char* BackupDataSizeName = "BackupDataSize";
constexpr const char* NormalSizeAttr = "NormalSize";
constexpr const char* EventSizeAttr = "EventSize";

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetBackupDataSizeEstimation& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == Selection::AvsElement) {
            int all = 0;
            std::set<Guid> avs;
            Selection::ReadAvItems(reader, child, all, avs);
            // A source without an identifier cannot be estimated.
            avs.erase(GuidNone);
            // The identifiers are merged into the set, so several Avs elements add up instead of
            // the last one replacing the others.
            body.Avs.insert(avs.begin(), avs.end());
            // Once any Avs element asks for all sources, AllAvs stays 1, and the listed sources
            // are still kept beside it.
            if (all)
                body.AllAvs = 1;
        } else if (name == Selection::TimeRangeElement) {
            Selection::ReadTimeRange(reader, child, body.StartTime, body.EndTime, TimeUnit);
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
    // Any non-zero AllAvs goes out as 1.
    Selection::WriteAvs(writer, body.AllAvs ? 1 : 0, body.Avs);
    Selection::WriteTimeRange(writer, body.StartTime, body.EndTime, TimeUnit);
    XmlElementScope recInfo(writer, RecInfoName);
    // The attributes are written only if the RecInfo element could be opened.
    if (recInfo) {
        writer.WriteAttribute(RecTypeAttr, body.RecType);
        writer.WriteAttribute(BackupEstTypeAttr, body.BackupEstType);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetBackupDataSizeEstimationReply& body) {
    std::string name;
    // Only the first child is looked at. If it has another name, the body keeps the sizes it
    // already had.
    Element* first = Helper::FirstChild(reader, root, name);
    if (!first || name != BackupDataSizeName)
        return;
    // The sizes are read as 64-bit values, so estimates larger than an int can hold still fit.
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
