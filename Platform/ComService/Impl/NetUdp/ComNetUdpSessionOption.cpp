#include "Platform/ComService/Impl/NetUdp/ComNetUdpSessionOption.h"

namespace Vesk {

ComNetUdpSessionOption::ComNetUdpSessionOption() = default;

ComNetUdpSessionOption::~ComNetUdpSessionOption() = default;

} // namespace Vesk
