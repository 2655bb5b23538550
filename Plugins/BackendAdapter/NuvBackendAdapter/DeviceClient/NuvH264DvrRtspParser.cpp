/*
 * Empty constructor and destructor; the class keeps no state.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspParser.h"

namespace Vesk {

NuvH264DvrRtspParser::NuvH264DvrRtspParser() = default;

NuvH264DvrRtspParser::~NuvH264DvrRtspParser() = default;

} // namespace Vesk
