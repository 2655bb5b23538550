#pragma once

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"
#include "Platform/Configuration/CfgData.h"

#include <exception>
#include <string>

namespace Vesk {

// The shape every configuration record shares, written once: the record class Record names its Category, FileName
// and ElementName and provides Clear, Equals(const Record&), ReadContent(reader, element) and WriteContent(writer);
// this template turns them into the operations of CfgData. A record belongs to one thread at a time.
template <class Record> class CfgDataTemplate : public CfgData {
public:
    CfgDataTemplate() : CfgData(Record::Category) {}

    void GetFileName(std::string& name) const override { name = Record::FileName; }

    // A record of another class never holds equal content.
    int Test(const CfgData& other) const override {
        const Record* that = dynamic_cast<const Record*>(&other);
        return that && Self().Equals(*that) ? 1 : 0;
    }

    // A target of another class is left alone.
    void Clone(CfgData& target) const override {
        Record* that = dynamic_cast<Record*>(&target);
        if (!that || that == &Self())
            return;
        that->Clear();
        *that = Self();
    }

    CfgData* NewCfgData() const override { return new Record(); }

    void InitFactoryDefault() override { Clear(); }

    // 1 for a null element or one of another name. Text that cannot be read (a malformed identifier) ends the read
    // with 1 as well, keeping what was read before it: a damaged file or message never throws at its reader. So
    // does a name or text that the locale's character set cannot hold, here or earlier in the document, which the
    // walk passed over (XmlReader::ConversionFailed).
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgCatalogHelper::IsElement(reader, element, Record::ElementName))
            return 1;
        try {
            Self().ReadContent(reader, element);
        } catch (const std::exception&) {
            return 1;
        }
        return reader.ConversionFailed() ? 1 : 0;
    }

    // An element that cannot be opened is left out with everything inside it.
    int WriteXml(VeskXmlWriter& writer) override {
        XmlElementScope element(writer, Record::ElementName);
        if (element)
            Self().WriteContent(writer);
        return 0;
    }

private:
    const Record& Self() const { return static_cast<const Record&>(*this); }
    Record& Self() { return static_cast<Record&>(*this); }
};

} // namespace Vesk
