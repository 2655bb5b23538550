#pragma once

#include "Platform/ComService/Impl/ComQueuedSession.h"

#include <boost/asio/serial_port.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace Vesk {

class ComSerialPortIoService;

// One serial line, opened on the device path given as the port. Connect, SendPacket, Disconnect and the questions
// run on the service's callers' threads and only queue work; opening, reading, writing, closing and every report run
// on the io service's run thread.
class ComSerialPortSession : public ComQueuedSession {
public:
    ComSerialPortSession(ComSerialPortIoService& ioService, unsigned long long* id);
    // Closes the device; arrays still queued are not handed back.
    ~ComSerialPortSession() override;

    using ComSession::Connect;
    // Queues the opening of the device at port with the option's line settings (status 1005); 104 without a
    // serial-port option. A device that cannot be opened or set up ends in OnDisconnected.
    Result Connect(const std::string& address, const std::string& port) override;
    Result Disconnect() override;
    using ComSession::SendPacket;
    // 1 for a session that never connected or is closed: the array stays the caller's.
    Result SendPacket(unsigned char* data, unsigned long length) override;
    // An empty address and the device path as the port.
    Result GetPeerAddress(std::string& address, std::string& port) override;
    // 127: nothing accepts serial lines.
    Result Start(ComListener& listener) override;

private:
    boost::shared_ptr<ComSerialPortSession> Self();
    // A close starts a new generation.
    void DoConnectAsync(unsigned int generation);
    // Opens the device and applies the line settings; false when either fails.
    bool OpenDevice();
    void DoReadAsync(unsigned int generation);
    void OnReadAsync(const boost::system::error_code& error, std::size_t bytes, unsigned int generation);
    // Writes only while the line is open.
    bool StartWrite(const ComSendQueue::Entry& front) override;
    void DoClose() override;

    ComSerialPortIoService& m_serialIoService;
    // Run thread only.
    boost::asio::serial_port m_port;
    std::vector<unsigned char> m_readBuffer;
    // Guards the device path between the callers' threads and the run thread.
    mutable std::mutex m_lock;
    std::string m_device;
};

} // namespace Vesk
