#pragma once

namespace Vesk {

// Interface of a video codec; the decoders and encoders derive from it.
class VideoCodec {
public:
    virtual ~VideoCodec() = default;

    // Slots of the plug-in layout that no codec defines yet.
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
};

} // namespace Vesk
