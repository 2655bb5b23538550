#include "Frameworks/Common/ResourceStrmServer.h"

namespace Vesk {

ResourceStrmServer::ResourceStrmServer() = default;

ResourceStrmServer::~ResourceStrmServer() = default;

} // namespace Vesk
