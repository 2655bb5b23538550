#include "Frameworks/Common/FrontendAdapter.h"

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/FrontendAdapterObserver.h"
#include "Platform/Common/PluginIds.h"

#include <memory>

namespace Vesk {

FrontendAdapter::~FrontendAdapter() = default;

void FrontendAdapter::GetPluginTypeId(Guid& id) {
    id = PluginTypeIdBackendAdapter;
}

bool FrontendAdapter::HandToObserver(FrontendAdapterObserver* observer, ComMsgHdr* message) {
    std::unique_ptr<ComMsgHdr> owned(message);
    if (!owned)
        return false;
    if (observer && observer->OnBackendAdapterReplyMsg(*this, owned.get())) {
        owned.release();
        return true;
    }
    return false;
}

} // namespace Vesk
