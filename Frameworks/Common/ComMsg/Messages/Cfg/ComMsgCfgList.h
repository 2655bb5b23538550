#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgCfgListXml.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"
#include "Platform/Configuration/CfgData.h"

namespace Vesk {

// A message carrying configuration records, each as its configuration file holds it. Body derives from
// MsgBodyCfgList; the message owns the records and deletes them with itself. Records are read only while a factory
// is set. An object belongs to one thread at a time.
template <class Body, unsigned int Id, const char* Element> class ComMsgCfgList : public ComMsgXmlBody, public Body {
public:
    ComMsgCfgList() : ComMsgXmlBody(Id), Body() {}
    ~ComMsgCfgList() override {
        for (CfgData* record : this->CfgDataList)
            delete record;
        this->CfgDataList.clear();
    }
    ComMsgCfgList(const ComMsgCfgList&) = delete;
    ComMsgCfgList& operator=(const ComMsgCfgList&) = delete;

    // The factory must outlive every read while it is set.
    void SetCfgDataFactory(CfgDataFactory* factory) { this->Factory = factory; }

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        ComMsgCfgListXml::WriteRecords(writer, this->CfgDataList);
        writer.EndElement();
        return 0;
    }

    // Appends behind the records already held.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        ComMsgCfgListXml::ReadRecords(reader, element, this->Factory, this->CfgDataList);
        return 0;
    }
};

} // namespace Vesk
