#pragma once

#include "Platform/ComService/Impl/ComSessionOption.h"

namespace Vesk {

// Options of a UDP session: the buffer size sets its receive buffer and its largest datagram (at least 51200 bytes).
class ComNetUdpSessionOption : public ComSessionOption {
public:
    ComNetUdpSessionOption();
    ~ComNetUdpSessionOption() override;
};

} // namespace Vesk
