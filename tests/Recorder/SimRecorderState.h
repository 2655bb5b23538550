#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VeskSim {

// Everything a simulated recorder knows and answers. A plain value: tests build or change it, the simulator copies
// it under its lock. The simulator itself changes only the alarm outputs, the PTZ command list and, when it writes
// one at a pace, the event log.
struct SimRecorderState {
    struct Camera {
        std::string title;
        bool covert = false;
        int audio = 0; // the camera's audio input counted from 1; 0 for none (the answer's value is then empty)
        bool ptz = true;
        bool motion = false;
        bool videoLoss = false;
    };

    struct Network {
        bool dhcp = false;
        std::string subnetmask = "255.255.255.0";
        std::string gateway = "127.0.0.1";
        std::string ddns1server = "ddns1.example.net";
        std::string ddns2server = "ddns2.example.net";
        bool rtspPortPresent = true; // false leaves the line "rtspport=" out of the network settings
        std::string rtspport = "554";
        std::string netserviceport = "9010";
        std::string maxtx = "1024";
    };

    struct System {
        std::string swver = "321.2.05"; // the first three characters are the model number
        std::string hwver = "1.0";
        std::string diskcap = "2TB/";
        std::string ipaddr = "127.0.0.1";
        std::string macaddr = "00:1A:2B:3C:4D:5E";
        std::string ddnsdomain = "recorder.example.net";
        int netclntport = 9010;
        int webservport = 0; // 0 answers the port the simulator listens on
        std::string sysname = "Velmora Sim";
        std::string modelName = "SIM-DVR-321"; // the model text of "/info/info.js"
    };

    struct AlarmInput {
        bool type = false;     // 1 normally closed, 0 normally open
        bool operation = true; // enabled
        std::string description;
        bool active = false;
    };

    // Texts of the live status that nothing else in the state determines.
    struct LiveTexts {
        std::string loginGroup = "ADMIN";
        std::string recording = "1111";
        std::string recordFps = "120";
        std::string netClient = "1";
        std::string diskUsed = "512";
        std::string diskTotal = "2048";
        std::string diskFull = "0";
        std::string diskSmart = "0";
        std::string fsOnline = "1";
        std::string dvrStatus = "0";
        std::string sysdbCamTitle = "0";
        std::string sysdbCovert = "0";
        std::string sysdbPtz = "0";
        std::string sysdbTformat = "0";
    };

    struct LogEntry {
        std::int64_t time = 0; // UTC seconds since 1970
        int msec = 0;
        int type = 0;    // the recorder's log type code
        int channel = 0; // counted from 0
        int subType = 0;
        std::string text;
    };

    // The RTSP side: the exchange, the clip every channel streams and how it is cut into packets.
    struct Rtsp {
        bool digest = true; // DESCRIBE asks for Digest credentials first
        std::string realm = "Velmora Sim";
        std::string nonce = "6b2f7e1c9d3a4f50";
        std::string session = "5A1E0C01";
        std::string track = "trackID=0"; // the control name on the SDP's tenth line
        int width = 352;
        int height = 240;
        int resolution = 0x01; // the device header's code for width x height
        int clipFrames = 30;
        int gop = 10; // a key picture every gop pictures; the clip repeats
        int fps = 30;
        bool paced = true;             // frames at fps times the speed; false: as fast as the connection takes them
        std::size_t maxPayload = 1400; // RTP payload bytes per packet (at least 24)
        bool logFrames = true;         // keep a record of every frame sent
        // The recorded span (UTC seconds): a playback ends where the recordings end in its direction, also one that
        // asks for no end (end time 0), and a forward one asked for from before their start begins at it. 0 leaves
        // that side open.
        std::int64_t recordedFrom = 0;
        std::int64_t recordedUntil = 0;
    };

    struct PtzCommand {
        int channel = 0;
        int cmd = 0;
        int param1 = 0;
        int param2 = 0;
    };

    std::string user = "admin";
    std::string password = "1234";
    std::vector<Camera> cameras;
    int channelCount = 4; // channels of the time line and of the live status
    Network network;
    System system;
    int timeZone = 13; // the recorder's zone index 0-44 (13: GMT without daylight time)
    int dst = 0;
    std::optional<std::int64_t> currentTime; // fixed recorder time (UTC seconds); unset follows the host clock
    // Per channel, per day: the day's first second (UTC seconds of the recorder-local midnight) -> 144 record-kind
    // digits, one per ten minutes. Slots not given read as '0'.
    std::map<int, std::map<std::int64_t, std::string>> timeline;
    std::vector<LogEntry> eventLog;
    // Whether an event-log search lists the entries of its end second too; false reads the end as half-open.
    bool eventLogEndInclusive = false;
    // Entries the recorder writes to its event log as its clock runs, as a recorder's events do: one every `pace`
    // seconds from `next` (UTC seconds) on, the cameras' motion and sensors switching on and off in turn. Written
    // when a request comes; a pace of 0 writes none.
    struct PacedLog {
        int pace = 0;
        std::int64_t next = 0;
        int written = 0;
    };
    PacedLog pacedLog;
    std::vector<AlarmInput> alarmInputs;
    std::vector<bool> alarmOutputs;      // switched by the alarm-output call
    std::vector<PtzCommand> ptzCommands; // every PTZ command taken, oldest first
    LiveTexts live;
    Rtsp rtsp;

    // The recorder's clock: the fixed time when one is set, else the host's (UTC seconds).
    std::int64_t Now() const { return currentTime ? *currentTime : static_cast<std::int64_t>(std::time(nullptr)); }

    SimRecorderState() {
        for (int i = 0; i < 4; ++i) {
            cameras.push_back(Camera{"CAM " + std::to_string(i + 1), false, 0, true, false, false});
            alarmInputs.push_back(AlarmInput{false, true, "SENSOR " + std::to_string(i + 1), false});
        }
        alarmOutputs.assign(4, false);
    }
};

} // namespace VeskSim
