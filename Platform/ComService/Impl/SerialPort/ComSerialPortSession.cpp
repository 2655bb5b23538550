#include "Platform/ComService/Impl/SerialPort/ComSerialPortSession.h"

#include "Bases/String.h"
#include "Platform/ComService/Impl/ComSessionObserver.h"
#include "Platform/ComService/Impl/SerialPort/ComSerialPortIoService.h"
#include "Platform/ComService/Impl/SerialPort/ComSerialPortSessionOption.h"

#include <boost/asio/write.hpp>

#include <exception>
#include <locale>
#include <new>

namespace Vesk {

namespace {

typedef boost::asio::serial_port_base SerialBase;

// Values outside each list take its first entry.
SerialBase::flow_control::type FlowControlOf(std::uint8_t value) {
    switch (value) {
    case ComSerialPortSessionOption::FlowSoftware:
        return SerialBase::flow_control::software;
    case ComSerialPortSessionOption::FlowHardware:
        return SerialBase::flow_control::hardware;
    default:
        return SerialBase::flow_control::none;
    }
}

SerialBase::parity::type ParityOf(std::uint8_t value) {
    switch (value) {
    case ComSerialPortSessionOption::ParityOdd:
        return SerialBase::parity::odd;
    case ComSerialPortSessionOption::ParityEven:
        return SerialBase::parity::even;
    default:
        return SerialBase::parity::none;
    }
}

SerialBase::stop_bits::type StopBitsOf(std::uint8_t value) {
    switch (value) {
    case ComSerialPortSessionOption::StopBitsOneAndHalf:
        return SerialBase::stop_bits::onepointfive;
    case ComSerialPortSessionOption::StopBitsTwo:
        return SerialBase::stop_bits::two;
    default:
        return SerialBase::stop_bits::one;
    }
}

} // namespace

// The queue is open from Connect to the close.
ComSerialPortSession::ComSerialPortSession(ComSerialPortIoService& ioService, unsigned long long* id)
    : ComQueuedSession(ioService, id, false), m_serialIoService(ioService), m_port(ioService.GetIoContext()) {}

ComSerialPortSession::~ComSerialPortSession() = default;

boost::shared_ptr<ComSerialPortSession> ComSerialPortSession::Self() {
    return boost::static_pointer_cast<ComSerialPortSession>(weak_from_this().lock());
}

Result ComSerialPortSession::Connect(const std::string&, const std::string& port) {
    if (!dynamic_cast<ComSerialPortSessionOption*>(GetOption()))
        return ComResultInvalidArgument;
    const Result status = GetStatus();
    if (status != ComStatusNew && status != ComStatusDisconnected)
        return ComResultFailure;
    boost::shared_ptr<ComSerialPortSession> self = Self();
    if (!self)
        return ComResultFailure;
    // Nothing reads the buffer while the session is new or closed.
    try {
        m_readBuffer.assign(GetRecvBufferSize(), 0);
    } catch (const std::bad_alloc&) {
        return ComResultFailure;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_device = port;
    }
    // The status is set before the opening is queued, so that the run thread's 1001 or 1010 is never overwritten.
    GetSendQueue().Open();
    SetStatus(ComStatusConnecting);
    const unsigned int generation = GetGeneration();
    if (!m_serialIoService.Post([self, generation] { self->DoConnectAsync(generation); })) {
        SetStatus(status);
        return ComResultFailure;
    }
    return ComResultSuccess;
}

Result ComSerialPortSession::Disconnect() {
    Result status = GetStatus();
    do {
        if (status == ComStatusDisconnected || status == ComStatusDisconnecting)
            return ComResultSuccess;
    } while (!ExchangeStatus(status, ComStatusDisconnecting));
    PostClose();
    return ComResultSuccess;
}

Result ComSerialPortSession::SendPacket(unsigned char* data, unsigned long length) {
    // Without a loop to write it, the caller keeps the array. Either the array joins the queue before a close takes
    // it, or it is refused: a session that will never write it must not keep it.
    if (!StartLoop() || !QueueWrite(data, length))
        return ComResultFailure;
    return ComResultSuccess;
}

Result ComSerialPortSession::GetPeerAddress(std::string& address, std::string& port) {
    if (!IsConnected())
        return ComResultNotConnected;
    std::lock_guard<std::mutex> lock(m_lock);
    address.clear();
    port = m_device;
    return ComResultSuccess;
}

Result ComSerialPortSession::Start(ComListener&) {
    return ComResultNotSupported;
}

void ComSerialPortSession::DoConnectAsync(unsigned int generation) {
    if (generation != GetGeneration())
        return;
    // A Disconnect while the opening was queued ends it here.
    if (GetStatus() != ComStatusConnecting || !OpenDevice()) {
        DoClose();
        return;
    }
    Result expected = ComStatusConnecting;
    if (!ExchangeStatus(expected, ComStatusConnected)) {
        DoClose();
        return;
    }
    if (ComSessionObserver* observer = GetObserver())
        observer->OnConnected(shared_from_this());
    DoReadAsync(generation);
    // Arrays queued while the line was being opened.
    DoWriteAsync();
}

bool ComSerialPortSession::OpenDevice() {
    const ComSerialPortSessionOption* option = dynamic_cast<ComSerialPortSessionOption*>(GetOption());
    if (!option)
        return false;
    std::string device;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        device = m_device;
    }
    // Any refusal throws: a path that cannot be converted or opened, a character size outside 5 to 8 (refused
    // before it reaches the port), a setting the port does not take. The close step closes what was opened.
    try {
        m_port.open(tcs_to_mbs(device, std::locale()));
        m_port.set_option(SerialBase::baud_rate(option->GetBauRate()));
        m_port.set_option(SerialBase::character_size(option->GetCharacterSize()));
        m_port.set_option(SerialBase::flow_control(FlowControlOf(option->GetFlowControl())));
        m_port.set_option(SerialBase::parity(ParityOf(option->GetParity())));
        m_port.set_option(SerialBase::stop_bits(StopBitsOf(option->GetStopBits())));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void ComSerialPortSession::DoReadAsync(unsigned int generation) {
    if (generation != GetGeneration() || !m_port.is_open())
        return;
    boost::shared_ptr<ComSerialPortSession> self = Self();
    m_port.async_read_some(boost::asio::buffer(m_readBuffer),
                           [self, generation](const boost::system::error_code& error, std::size_t bytes) {
                               self->OnReadAsync(error, bytes, generation);
                           });
}

void ComSerialPortSession::OnReadAsync(const boost::system::error_code& error, std::size_t bytes,
                                       unsigned int generation) {
    if (generation != GetGeneration())
        return;
    if (error) {
        DoClose();
        return;
    }
    if (bytes > 0) {
        if (ComSessionObserver* observer = GetObserver())
            observer->OnRecvPacket(shared_from_this(), m_readBuffer.data(), static_cast<unsigned long>(bytes));
    }
    DoReadAsync(generation);
}

bool ComSerialPortSession::StartWrite(const ComSendQueue::Entry& front) {
    if (!m_port.is_open())
        return false;
    const Result status = GetStatus();
    if (status != ComStatusConnected && status != ComStatusDisconnecting)
        return false;
    boost::shared_ptr<ComSerialPortSession> self = Self();
    const unsigned int generation = GetGeneration();
    boost::asio::async_write(m_port, boost::asio::buffer(front.data + front.sent, front.length - front.sent),
                             [self, generation](const boost::system::error_code& error, std::size_t bytes) {
                                 self->OnWriteAsync(error, bytes, generation);
                             });
    return true;
}

void ComSerialPortSession::DoClose() {
    if (GetStatus() == ComStatusDisconnected)
        return;
    // Ends the read and the write under way; their completions belong to the old generation.
    boost::system::error_code ignored;
    m_port.close(ignored);
    NextGeneration();
    SetStatus(ComStatusDisconnected);
    // SendPacket either queued before the queue is taken here or sees it closed and keeps its array.
    CloseSendQueue();
}

} // namespace Vesk
