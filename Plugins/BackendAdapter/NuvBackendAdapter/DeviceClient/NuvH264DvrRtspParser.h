#pragma once

namespace Vesk {

// Holds nothing and does nothing; kept with the device client's interface.
class NuvH264DvrRtspParser {
public:
    NuvH264DvrRtspParser();
    ~NuvH264DvrRtspParser();
};

} // namespace Vesk
