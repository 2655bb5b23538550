#include "Platform/Common/DeintFilter.h"

#include "Platform/Common/PluginIds.h"

namespace Vesk {

DeintFilter::~DeintFilter() = default;

void DeintFilter::Destroy() {}

void DeintFilter::GetPluginTypeId(Guid& id) {
    id = PluginTypeIdDeintFilter;
}

} // namespace Vesk
