#include "Frameworks/Common/ResourceMgntServer.h"

namespace Vesk {

ResourceMgntServer::ResourceMgntServer() = default;

ResourceMgntServer::~ResourceMgntServer() = default;

} // namespace Vesk
