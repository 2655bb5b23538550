#pragma once

#include "tests/Recorder/SimConnection.h"
#include "tests/Recorder/SimRecorderState.h"
#include "tests/Recorder/SimRecorderStore.h"
#include "tests/Recorder/SimRtspFault.h"
#include "tests/Recorder/SimRtspRequest.h"

#include <cstdint>
#include <string>

namespace VeskSim {

// The recorder's RTSP side: OPTIONS, DESCRIBE (with Digest after a 401 when the state asks for it), GET_PARAMETER,
// SETUP over TCP and PLAY, then the stream: interleaved RTP packets carrying the 24-byte device frame header and the
// clip's H.264 frames, live until the client closes, recorded from the start to the end time at the asked speed and
// direction, ended by the end-of-stream frame. Serve runs on the TCP server's connection threads, any number at
// once; everything shared lives in the store.
class SimRecorderRtsp {
public:
    explicit SimRecorderRtsp(SimRecorderStore& store);

    void Serve(SimConnection& connection);

private:
    // What the PLAY asked for.
    struct PlayRequest {
        bool live = true;
        std::uint32_t videoMask = 0;
        bool iframeOnly = false;
        std::int64_t start = 0; // seconds since 1970
        std::int64_t end = 0;
        bool backward = false;
        int speed = 1;
    };

    // The requests of one connection, then its stream when a PLAY was answered.
    void ServeRequests(SimConnection& connection, int id);
    // Reads one request head into request; false when the peer went away, stayed silent or sent garbage.
    bool ReadRequest(SimConnection& connection, std::string& pending, SimRtspRequest& request);
    // The answer to one request; streaming set when a PLAY was answered and the stream is to follow.
    std::string Respond(const SimRtspRequest& request, const SimRecorderState& state, const SimRtspFault& fault,
                        bool& authorised, bool& setUp, bool& streaming, std::string& sdpBody);
    void Stream(SimConnection& connection, int id, const SimRtspRequest& play, const SimRecorderState& state,
                const SimRtspFault& fault);
    static bool ParsePlay(const SimRtspRequest& request, PlayRequest& play);
    static bool DigestValid(const SimRtspRequest& request, const SimRecorderState& state, const std::string& uri);
    // The request's URI without its query, and without the track for SETUP: "rtsp://host/live".
    static std::string BaseUri(const SimRtspRequest& request, const SimRecorderState& state);
    static std::string Sdp(const SimRecorderState& state, const SimRtspFault& fault);

    SimRecorderStore& store;
};

} // namespace VeskSim
