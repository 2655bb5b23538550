#pragma once

#include "Platform/ComService/Impl/ComSessionOption.h"

#include <cstdint>

namespace Vesk {

// Line settings of a serial session; the buffer size sets its read buffer (at least 51200 bytes). Any value is
// stored; the session maps and checks them when it opens the device. Set up before the connection, then only read.
class ComSerialPortSessionOption : public ComSessionOption {
public:
    enum FlowControl : std::uint8_t { FlowNone = 0, FlowSoftware = 1, FlowHardware = 2 };
    enum Parity : std::uint8_t { ParityNone = 0, ParityOdd = 1, ParityEven = 2 };
    enum StopBits : std::uint8_t { StopBitsOne = 0, StopBitsOneAndHalf = 1, StopBitsTwo = 2 };

    ComSerialPortSessionOption();
    ~ComSerialPortSessionOption() override;

    // Passed to the port unchanged.
    std::uint32_t GetBauRate() const { return m_baudRate; }
    void SetBauRate(std::uint32_t baudRate) { m_baudRate = baudRate; }
    // FlowControl; any other value means none.
    std::uint8_t GetFlowControl() const { return m_flowControl; }
    void SetFlowControl(std::uint8_t flowControl) { m_flowControl = flowControl; }
    // Parity; any other value means none.
    std::uint8_t GetParity() const { return m_parity; }
    void SetParity(std::uint8_t parity) { m_parity = parity; }
    // StopBits; any other value means one.
    std::uint8_t GetStopBits() const { return m_stopBits; }
    void SetStopBits(std::uint8_t stopBits) { m_stopBits = stopBits; }
    // Data bits, 5 to 8; the port refuses others.
    std::uint8_t GetCharacterSize() const { return m_characterSize; }
    void SetCharacterSize(std::uint8_t characterSize) { m_characterSize = characterSize; }

private:
    std::uint32_t m_baudRate;
    std::uint8_t m_flowControl;
    std::uint8_t m_parity;
    std::uint8_t m_stopBits;
    std::uint8_t m_characterSize;
};

} // namespace Vesk
