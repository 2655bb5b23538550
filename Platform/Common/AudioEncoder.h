#pragma once

#include "Platform/Common/AudioCodec.h"

namespace Vesk {

// Interface of a audio encoder.
class AudioEncoder : public AudioCodec {
public:
    ~AudioEncoder() override = default;

    // A slot of the plug-in layout that no codec defines yet.
    virtual int Reserved4() = 0;
};

} // namespace Vesk
