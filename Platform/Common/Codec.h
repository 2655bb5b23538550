#pragma once

#include "Platform/Common/Plugin.h"

#include <map>
#include <memory>
#include <utility>

namespace Vesk {

// Base of codec plug-ins, with a store of option blobs by id. One thread at a time.
class Codec : public Plugin {
public:
    Codec();
    // Removes every option.
    ~Codec() override;
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    Result Create() override = 0;
    // Empties the option store; the object stays usable.
    void Destroy() override;
    // PluginTypeIdCodec.
    void GetPluginTypeId(Guid& id) override;
    void GetPluginId(Guid& id) override = 0;
    // Slots of the plug-in layout that no codec defines yet.
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;

    // Stores a copy of the bytes under id, replacing an earlier option; ignored for null data or length 0.
    void SetOption(unsigned int id, unsigned char* data, unsigned long length);
    // The stored bytes (not a copy, valid until the option is set again or removed), their length through length
    // when it is not null; null, with nothing written, when no option has that id.
    unsigned char* GetOption(unsigned int id, unsigned long* length);
    void RemoveOption(unsigned int id);
    void RemoveAllOptions();

private:
    std::map<unsigned int, std::pair<std::unique_ptr<unsigned char[]>, unsigned long>> m_options;
};

} // namespace Vesk
