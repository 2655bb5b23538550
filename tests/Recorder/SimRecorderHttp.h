#pragma once

#include "tests/Recorder/SimConnection.h"
#include "tests/Recorder/SimHttpFault.h"
#include "tests/Recorder/SimHttpRequest.h"
#include "tests/Recorder/SimRecorderStore.h"

#include <cstdint>
#include <string>

namespace VeskSim {

// The recorder's HTTP side: one request per connection, Basic authentication on every request, the CGI apis, the
// information script and the injected faults. Serve runs on the TCP server's connection threads, any number at
// once; everything shared lives in the store.
class SimRecorderHttp {
public:
    static constexpr const char* kCgiPath = "/cgi-bin/vandel_fcgi.fcgi";
    static constexpr const char* kInfoPath = "/info/info.js";

    explicit SimRecorderHttp(SimRecorderStore& store);

    void Serve(SimConnection& connection);

private:
    enum class ReadOutcome { Complete, Malformed, Lost };

    struct Answer {
        int status = 0;
        std::string reason;
        std::string contentType;
        std::string body;

        // The status line and the headers, ended by the empty line.
        std::string Head() const;
    };

    ReadOutcome ReadRequest(SimConnection& connection, SimHttpRequest& request);
    // An answer whose body is its status line's text, such as "401 Unauthorized".
    static Answer ErrorAnswer(int status, const char* reason);
    static Answer Respond(const SimHttpRequest& request, SimRecorderState& state, std::uint16_t port);
    static void Pad(Answer& answer, std::size_t totalBytes);
    void Send(SimConnection& connection, const Answer& answer, const SimHttpFault& fault);
    // A RawAnswer fault's bytes, in its pieces, and its end.
    void SendRaw(SimConnection& connection, const SimHttpFault& fault);

    SimRecorderStore& store;
};

} // namespace VeskSim
