#pragma once

#include "Platform/Common/Result.h"

namespace Vesk {

// What the control facade reports to the adapter; called on the thread that ran the reporting operation, without
// the facade's locks held. Not owned by the facade.
class NuvH264DvrRtspControlObserver {
public:
    virtual void OnHttpConnect(Result result) = 0;
    virtual void OnHttpDisconnect(Result result) = 0;
    virtual void OnRtspConnect(Result result) = 0;
    virtual void OnRtspDisconnect(Result result) = 0;

protected:
    ~NuvH264DvrRtspControlObserver() = default;
};

} // namespace Vesk
