#pragma once

#include "Platform/Common/Plugin.h"

namespace Vesk {

// Base of de-interlacing filter plug-ins.
class DeintFilter : public Plugin {
public:
    ~DeintFilter() override;

    Result Create() override = 0;
    // Nothing to release in the base.
    void Destroy() override;
    // PluginTypeIdDeintFilter.
    void GetPluginTypeId(Guid& id) override;
    void GetPluginId(Guid& id) override = 0;
    // Slots of the plug-in layout that no filter defines yet.
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
};

} // namespace Vesk
