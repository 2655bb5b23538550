#include "Frameworks/Common/ComMsg/Bodies/MsgBodyStorageDrive.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;

constexpr const char* RecServerIdAttr = "RecServerId";
constexpr const char* RootPathAttr = "RootPath";
constexpr const char* VolumeNameAttr = "VolumeName";
constexpr const char* DriveTypeAttr = "DriveType";
constexpr const char* FileSystemAttr = "FileSystem";
constexpr const char* TotalSizeAttr = "TotalSize";
constexpr const char* FreeSizeAttr = "FreeSize";

} // namespace

void MsgBodyStorageDrive::ReadXmlAttributes(XmlReader& reader, XmlReader::Element* element, ServerIdForm form) {
    Helper::ForEachAttribute(reader, element,
                             [&](XmlReader::Attribute*, const std::string& attr, const std::string& value) {
                                 if (attr == RecServerIdAttr && form == ServerIdForm::With)
                                     Helper::ToGuid(value, RecServerId);
                                 else if (attr == RootPathAttr)
                                     RootPath = value;
                                 else if (attr == VolumeNameAttr)
                                     VolumeName = value;
                                 else if (attr == DriveTypeAttr)
                                     DriveType = Helper::ToInt(value);
                                 else if (attr == FileSystemAttr)
                                     FileSystem = Helper::ToInt(value);
                                 else if (attr == TotalSizeAttr)
                                     TotalSize = Helper::ToLongLong(value);
                                 else if (attr == FreeSizeAttr)
                                     FreeSize = Helper::ToLongLong(value);
                             });
}

void MsgBodyStorageDrive::WriteXml(XmlWriter& writer, const char* elementName, ServerIdForm form) const {
    XmlElementScope drive(writer, elementName);
    if (!drive)
        return;
    if (form == ServerIdForm::With)
        writer.WriteAttribute(RecServerIdAttr, RecServerId, Helper::GuidForm);
    writer.WriteAttribute(RootPathAttr, RootPath);
    writer.WriteAttribute(VolumeNameAttr, VolumeName);
    writer.WriteAttribute(DriveTypeAttr, DriveType);
    writer.WriteAttribute(FileSystemAttr, FileSystem);
    writer.WriteAttribute(TotalSizeAttr, TotalSize);
    writer.WriteAttribute(FreeSizeAttr, FreeSize);
}

} // namespace Vesk
