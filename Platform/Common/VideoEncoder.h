#pragma once

#include "Platform/Common/VideoCodec.h"

namespace Vesk {

// Interface of a video encoder.
class VideoEncoder : public VideoCodec {
public:
    ~VideoEncoder() override = default;

    // A slot of the plug-in layout that no codec defines yet.
    virtual int Reserved4() = 0;
};

} // namespace Vesk
