#pragma once

// A one-number configuration record whose category is chosen per object, so a manager can hold several; each
// category has a file "CfgNumberData<category>.xml".

#include "Platform/Configuration/CfgData.h"
#include "Platform/Configuration/CfgDataCreator.h"

#include <string>

class CfgNumberData : public Vesk::CfgData {
public:
    static constexpr unsigned long DefaultValue = 42;

    explicit CfgNumberData(unsigned long category) : CfgData(category) {}

    void GetFileName(std::string& name) const override;
    int Test(const CfgData& other) const override {
        return Value == static_cast<const CfgNumberData&>(other).Value ? 1 : 0;
    }
    void Clone(CfgData& target) const override { static_cast<CfgNumberData&>(target).Value = Value; }
    CfgData* NewCfgData() const override { return new CfgNumberData(GetCategory()); }
    void InitFactoryDefault() override { Value = DefaultValue; }
    void Clear() override { Value = 0; }
    int ReadXml(Vesk::VeskXmlReader& reader, Vesk::XmlReader::Element* element) override;
    int WriteXml(Vesk::VeskXmlWriter& writer) override;

    unsigned long Value = 0;
    bool FailWrite = false; // WriteXml reports a failure, so the record is not saved
};

class CfgNumberDataCreator : public Vesk::CfgDataCreator {
public:
    explicit CfgNumberDataCreator(unsigned long category) : m_category(category) {}
    unsigned long GetCategory() const override { return m_category; }
    Vesk::CfgData* NewCfgData() override { return new CfgNumberData(m_category); }

private:
    unsigned long m_category;
};
