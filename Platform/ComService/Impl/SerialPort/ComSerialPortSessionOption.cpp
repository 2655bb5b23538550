#include "Platform/ComService/Impl/SerialPort/ComSerialPortSessionOption.h"

namespace Vesk {

namespace {

constexpr std::uint8_t DefaultCharacterSize = 8;

} // namespace

ComSerialPortSessionOption::ComSerialPortSessionOption()
    : m_baudRate(0), m_flowControl(FlowNone), m_parity(ParityNone), m_stopBits(StopBitsOne),
      m_characterSize(DefaultCharacterSize) {}

ComSerialPortSessionOption::~ComSerialPortSessionOption() = default;

} // namespace Vesk
