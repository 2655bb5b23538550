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

ComSerialPortSession::ComSerialPortSession(ComSerialPortIoService& ioService, unsigned long long* id)
    : ComSession(ioService, id), m_serialIoService(ioService), m_port(ioService.GetIoContext()), m_writeQueue(false),
      m_generation(0), m_writing(false) {}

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
    m_writeQueue.Open();
    SetStatus(ComStatusConnecting);
    const unsigned int generation = m_generation;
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
    const unsigned int generation = m_generation;
    if (boost::shared_ptr<ComSerialPortSession> self = Self()) {
        m_serialIoService.Post([self, generation] {
            // A close that came first already ended this connection; a later one is not this close's to end.
            if (generation == self->m_generation)
                self->DoClose();
        });
    }
    return ComResultSuccess;
}

Result ComSerialPortSession::SendPacket(unsigned char* data, unsigned long length) {
    boost::shared_ptr<ComSerialPortSession> self = Self();
    // Without a loop to write it, the caller keeps the array.
    if (!self || (!m_serialIoService.IsStarted() && m_serialIoService.Start() != ComResultSuccess))
        return ComResultFailure;
    // Either the array joins the queue before a close takes it, or it is refused: a session that will never write
    // it must not keep it.
    if (!m_writeQueue.Push(data, length))
        return ComResultFailure;
    m_serialIoService.Post([self] { self->DoWriteAsync(); });
    return ComResultSuccess;
}

unsigned long ComSerialPortSession::GetBufferedSize() {
    return m_writeQueue.GetSize();
}

unsigned long ComSerialPortSession::GetBufferedCount() {
    return m_writeQueue.GetCount();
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
    if (generation != m_generation)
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
    if (generation != m_generation || !m_port.is_open())
        return;
    boost::shared_ptr<ComSerialPortSession> self = Self();
    m_port.async_read_some(boost::asio::buffer(m_readBuffer),
                           [self, generation](const boost::system::error_code& error, std::size_t bytes) {
                               self->OnReadAsync(error, bytes, generation);
                           });
}

void ComSerialPortSession::OnReadAsync(const boost::system::error_code& error, std::size_t bytes,
                                       unsigned int generation) {
    if (generation != m_generation)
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

void ComSerialPortSession::DoWriteAsync() {
    if (m_writing || !m_port.is_open())
        return;
    const Result status = GetStatus();
    if (status != ComStatusConnected && status != ComStatusDisconnecting)
        return;
    ComSendQueue::Entry front{};
    if (!m_writeQueue.Front(front))
        return;
    boost::shared_ptr<ComSerialPortSession> self = Self();
    const unsigned int generation = m_generation;
    m_writing = true;
    boost::asio::async_write(m_port, boost::asio::buffer(front.data + front.sent, front.length - front.sent),
                             [self, generation](const boost::system::error_code& error, std::size_t bytes) {
                                 self->OnWriteAsync(error, bytes, generation);
                             });
}

void ComSerialPortSession::OnWriteAsync(const boost::system::error_code& error, std::size_t bytes,
                                        unsigned int generation) {
    if (generation != m_generation)
        return;
    m_writing = false;
    if (error) {
        DoClose();
        return;
    }
    // An empty queue (the session was closed meanwhile, and the close handed everything back) writes nothing more.
    ComSendQueue::Entry done{};
    const bool sent = m_writeQueue.Advance(static_cast<unsigned long>(bytes), done);
    // The next record, or the rest of this one, goes out before the report.
    DoWriteAsync();
    if (sent) {
        if (ComSessionObserver* observer = GetObserver())
            observer->OnSendedPacket(shared_from_this(), done.data, done.length, done.sent);
    }
}

void ComSerialPortSession::DoClose() {
    if (GetStatus() == ComStatusDisconnected)
        return;
    // Ends the read and the write under way; their completions belong to the old generation.
    boost::system::error_code ignored;
    m_port.close(ignored);
    ++m_generation;
    SetStatus(ComStatusDisconnected);
    // SendPacket either queued before the queue is taken here or sees it closed and keeps its array.
    const std::list<ComSendQueue::Entry> unsent = m_writeQueue.Close();
    m_writing = false;
    ReportClose(unsent);
}

} // namespace Vesk
