#pragma once

#include "Platform/Common/VideoCodec.h"

namespace Vesk {

// Interface of a video decoder.
class VideoDecoder : public VideoCodec {
public:
    ~VideoDecoder() override = default;

    // A slot of the plug-in layout that no codec defines yet.
    virtual int Reserved4() = 0;
};

} // namespace Vesk
