/*
 * Maps a list of discovered devices to and from XML for any body with a DiscoveredDevices list.
 * WriteXml puts one item element per non-null record under the root named by Element. ReadXml
 * turns each matching child of that root into a new record and appends it to the list. Both use
 * the same private element and attribute names, so a written message reads back into the same
 * records.
 */
#pragma once

#include "Frameworks/Common/ComMsg/Bodies/DiscoveredDevice.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Frameworks/Common/OwnedRecords.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <memory>

namespace Vesk {

// A list of discovered devices, one DiscoveredDevice element each with the attributes Type, Address, Name, Uuid.
// Body has the list DiscoveredDevices, whose records the message owns. An object belongs to one thread at a time.
template <class Body, unsigned int Id, const char* Element>
class ComMsgDiscoveredDevices : public ComMsgXmlBody, public Body {
public:
    ComMsgDiscoveredDevices() : ComMsgXmlBody(Id), Body() {}
    // The deleted copy operations also stop the implicit move operations from being declared, so a
    // message is passed by reference or pointer.
    ComMsgDiscoveredDevices(const ComMsgDiscoveredDevices&) = delete;
    ComMsgDiscoveredDevices& operator=(const ComMsgDiscoveredDevices&) = delete;

    int WriteXml(VeskXmlWriter& writer) const override {
        // Returns 0 on every path; if the root element can't be opened, nothing is written.
        if (!writer.BeginElement(Element))
            return 0;
        for (const DiscoveredDevice* device : this->DiscoveredDevices) {
            // A null record, or one whose element can't be opened, is skipped and gets no
            // EndElement.
            if (!device || !writer.BeginElement(ItemElement))
                continue;
            writer.WriteAttribute(TypeAttribute, device->Type);
            writer.WriteAttribute(AddressAttribute, device->Address);
            writer.WriteAttribute(NameAttribute, device->Name);
            writer.WriteAttribute(UuidAttribute, device->Uuid);
            writer.EndElement();
        }
        writer.EndElement();
        return 0;
    }

    // Appends a record per DiscoveredDevice; missing values are 0 or empty.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        // A root with another name returns 1 and leaves the list as it was.
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        // Children with other names are skipped. New records go after any already in the list,
        // which is not cleared first.
        ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
            if (name != ItemElement)
                return;
            auto device = std::make_unique<DiscoveredDevice>();
            ComMsgXmlHelper::ForEachAttribute(reader, child,
                                              [&](const std::string& attribute, const std::string& value) {
                                                  // Type is parsed as a number; the other three
                                                  // attributes are kept as text.
                                                  if (attribute == TypeAttribute)
                                                      ComMsgXmlHelper::ReadValue(value, device->Type);
                                                  else if (attribute == AddressAttribute)
                                                      device->Address = value;
                                                  else if (attribute == NameAttribute)
                                                      device->Name = value;
                                                  else if (attribute == UuidAttribute)
                                                      device->Uuid = value;
                                              });
            this->DiscoveredDevices.Append(std::move(device));
        });
        return 0;
    }

private:
    static constexpr const char* ItemElement = "DiscoveredDevice";
    static constexpr const char* TypeAttribute = "Type";
    static constexpr const char* AddressAttribute = "Address";
    static constexpr const char* NameAttribute = "Name";
    static constexpr const char* UuidAttribute = "Uuid";
};

} // namespace Vesk
