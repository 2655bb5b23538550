/*
 * Wires the simulator together: one store is shared by the HTTP and RTSP handlers, and each
 * handler has its own TCP server whose callback hands it every accepted connection. Start brings
 * up HTTP before RTSP and stops HTTP again if RTSP fails.
 */
#include "tests/Recorder/SimRecorder.h"

namespace VeskSim {

SimRecorder::SimRecorder()
    : http(store), rtsp(store), httpServer([this](SimConnection& connection) { http.Serve(connection); }),
      rtspServer([this](SimConnection& connection) { rtsp.Serve(connection); }) {}

SimRecorder::SimRecorder(SimRecorderState state) : SimRecorder() {
    store.SetState(std::move(state));
}

SimRecorder::~SimRecorder() {
    Stop();
}

bool SimRecorder::Start(std::uint16_t httpPort, std::uint16_t rtspPort) {
    if (!httpServer.Start(httpPort))
        return false;
    if (!rtspServer.Start(rtspPort)) {
        httpServer.Stop();
        return false;
    }
    return true;
}

bool SimRecorder::SetGap(bool gap) {
    store.SetStalled(gap);
    // Both ports take the gap even when HTTP fails to, because HTTP's result is combined only
    // after RTSP's call.
    const bool http = httpServer.SetGap(gap);
    return rtspServer.SetGap(gap) && http;
}

void SimRecorder::Stop() {
    rtspServer.Stop();
    httpServer.Stop();
}

} // namespace VeskSim
