#pragma once

#include "Bases/Cs.h"
#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/StreamId.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrResourcePropertiesObserver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

// The operations of one channel kind (video inputs, video outputs, audio inputs and outputs, alarm inputs and
// outputs), all of the same shape; State is the kind's state type.
#define VESK_RESOURCE_CHANNEL_KIND_OPERATIONS(X, StateType)                                                            \
    void Set##X##Properties(const Guid& id, const X##Properties& record);                                              \
    bool Get##X##Properties(const Guid& id, X##Properties& record) const;                                              \
    void Set##X##Name(const Guid& id, const std::string& name);                                                        \
    void Set##X##State(const Guid& id, StateType state, int64_t time);                                                 \
    void Set##X##State(const std::map<Guid, StateType>& states);                                                       \
    bool IsExist##X(const Guid& id) const;                                                                             \
    void Get##X##Name(std::map<Guid, std::string>& names) const;                                                       \
    void Get##X##Name(const std::set<Guid>& ids, std::map<Guid, std::string>& names) const;                            \
    bool Get##X##Name(const Guid& id, std::string& name) const;                                                        \
    void Get##X##State(std::map<Guid, StateType>& states) const;                                                       \
    void Get##X##State(const std::set<Guid>& ids, std::map<Guid, StateType>& states) const;                            \
    bool Get##X##State(const Guid& id, StateType& state) const;                                                        \
    void Get##X##s(std::set<Guid>& ids) const;                                                                         \
    unsigned long Get##X##Count() const;                                                                               \
    Guid Get##X##IdByChannel(int channel) const;                                                                       \
    bool FindDevice##X(const Guid& channel, Guid& device) const;                                                       \
    bool FindRecServer##X(const Guid& channel, Guid& server) const;                                                    \
    bool HasRecServer##X(const Guid& server, const Guid& channel) const;                                               \
    bool GetRecServer##X##s(const Guid& server, std::set<Guid>& ids) const;                                            \
    void Clear##X##s();                                                                                                \
    static void SetDefault##X##Properties(X##Properties& record);

// The input kinds (video and audio inputs) also answer channel numbers, streams and channel masks.
#define VESK_RESOURCE_INPUT_KIND_OPERATIONS(X)                                                                         \
    int Get##X##Channel(const Guid& id) const;                                                                         \
    void Get##X##Streams(std::set<StreamId>& streams, unsigned char format) const;                                     \
    uint64_t Get##X##ChannelMask(const std::set<StreamId>& streams) const;

namespace Vesk {

// The adapter's picture of one recorder's resources: channels of six kinds, AV channels, devices and record servers,
// each record under a Guid; the plug-in's translation between Guids and the recorder's channel numbers.
// Any thread calls any operation: one recursive lock guards every map and record, results leave as copies, and the
// observer is called on the changing thread after the lock is released. SetObserver is called before other threads
// use the store.
class NuvH264ResourceProperties {
public:
    struct VideoInProperties {
        int32_t channel = -1;
        std::string name;
        uint32_t type = 0;
        uint32_t state = 0; // 4: a covert camera
        int64_t time = 0;
    };
    // The fields of the kinds other than video inputs; State is the kind's state type.
    template <class State> struct ChannelProperties {
        int32_t channel = -1;
        std::string name;
        State state = 0;
        int64_t time = 0;
    };
    struct VideoOutProperties : ChannelProperties<uint32_t> {};
    struct AudioInProperties : ChannelProperties<uint16_t> {};
    struct AudioOutProperties : ChannelProperties<uint16_t> {};
    struct AlarmInProperties : ChannelProperties<uint16_t> {};
    struct AlarmOutProperties : ChannelProperties<uint16_t> {};
    struct AvProperties {
        uint32_t recType = 0;
    };
    struct DeviceProperties {
        uint32_t type = 0;
        uint32_t state = 0;
        int64_t time = 0;
        std::string name;
        std::list<Guid> videoIns;
        std::list<Guid> videoOuts;
        std::list<Guid> audioIns;
        std::list<Guid> audioOuts;
        std::list<Guid> alarmIns;
        std::list<Guid> alarmOuts;
    };
    struct RecServerProperties {
        std::string name;
        std::set<Guid> devices;
        std::set<Guid> avs; // channels the server records directly
    };

    NuvH264ResourceProperties();
    virtual ~NuvH264ResourceProperties();
    NuvH264ResourceProperties(const NuvH264ResourceProperties&) = delete;
    NuvH264ResourceProperties& operator=(const NuvH264ResourceProperties&) = delete;

    // Not owned; null switches the reports off.
    void SetObserver(NuvH264DvrResourcePropertiesObserver* observer);
    void SetRtspInfo(const RtspInfo& info);
    // Ends the camera-list read of Create within 50 ms once set (NuvH264DvrHttpService::SetCancelFlag).
    void SetCancelFlag(const std::atomic<bool>* flag) { httpService.SetCancelFlag(flag); }

    // Builds the store from the recorder's camera list for the families 1 to 3 (the model's last digit): 1, and the
    // list read's code (0 when it was read) in cameraList when that is not null. Any other family: 0, and nothing
    // changes.
    int Create(int model, Result* cameraList = nullptr);
    // Empties the store, enters one video input per camera of the recorder's list and the given numbers of the other
    // kinds, each under a new random Guid, without reports. The family is not used. The list read's code: 0 when it
    // was read, else the service's (the store then holds no video inputs).
    Result Create(unsigned int family, unsigned int videoOuts, unsigned int audioIns, unsigned int audioOuts,
                  unsigned int alarmIns, unsigned int alarmOuts);
    void Clear();
    // Empties the AV channel set of every record server, without reports.
    void ClearRecServerAvs();

    VESK_RESOURCE_CHANNEL_KIND_OPERATIONS(VideoIn, uint32_t)
    VESK_RESOURCE_CHANNEL_KIND_OPERATIONS(VideoOut, uint32_t)
    VESK_RESOURCE_CHANNEL_KIND_OPERATIONS(AudioIn, uint16_t)
    VESK_RESOURCE_CHANNEL_KIND_OPERATIONS(AudioOut, uint16_t)
    VESK_RESOURCE_CHANNEL_KIND_OPERATIONS(AlarmIn, uint16_t)
    VESK_RESOURCE_CHANNEL_KIND_OPERATIONS(AlarmOut, uint16_t)
    VESK_RESOURCE_INPUT_KIND_OPERATIONS(VideoIn)
    VESK_RESOURCE_INPUT_KIND_OPERATIONS(AudioIn)

    void SetVideoInType(const Guid& id, uint32_t type);
    void GetVideoInType(std::map<Guid, uint32_t>& types) const;
    void GetVideoInType(const std::set<Guid>& ids, std::map<Guid, uint32_t>& types) const;
    bool GetVideoInType(const Guid& id, uint32_t& type) const;

    // AV channels and their recording type.
    void SetAvProperties(const Guid& id, const AvProperties& record);
    bool GetAvProperties(const Guid& id, AvProperties& record) const;
    void SetRecType(const Guid& id, uint32_t type);
    void GetRecType(std::map<Guid, uint32_t>& types) const;
    void GetRecType(const std::set<Guid>& ids, std::map<Guid, uint32_t>& types) const;
    bool GetRecType(const Guid& id, uint32_t& type) const;
    bool IsExistAv(const Guid& id) const;
    // The union of the record servers' AV channel sets (not the keys of the AV map).
    void GetAvs(std::set<Guid>& ids) const;
    bool FindRecServerAv(const Guid& channel, Guid& server) const;
    // The caller's set is replaced by the server's AV channel set.
    bool GetRecServerAvs(const Guid& server, std::set<Guid>& ids) const;
    void ClearAvs();
    static void SetDefaultAvProperties(AvProperties& record);

    // Devices: a setter that creates one reports it added first.
    void SetDeviceProperties(const Guid& id, const DeviceProperties& record);
    bool GetDeviceProperties(const Guid& id, DeviceProperties& record) const;
    void SetDeviceName(const Guid& id, const std::string& name);
    void SetDeviceType(const Guid& id, uint32_t type);
    void SetDeviceState(const Guid& id, uint32_t state, int64_t time);
    void SetDeviceState(const std::map<Guid, uint32_t>& states);
    bool IsExistDevice(const Guid& id) const;
    void GetDeviceName(std::map<Guid, std::string>& names) const;
    void GetDeviceName(const std::set<Guid>& ids, std::map<Guid, std::string>& names) const;
    bool GetDeviceName(const Guid& id, std::string& name) const;
    void GetDeviceType(std::map<Guid, uint32_t>& types) const;
    void GetDeviceType(const std::set<Guid>& ids, std::map<Guid, uint32_t>& types) const;
    bool GetDeviceType(const Guid& id, uint32_t& type) const;
    void GetDeviceState(std::map<Guid, uint32_t>& states) const;
    void GetDeviceState(const std::set<Guid>& ids, std::map<Guid, uint32_t>& states) const;
    bool GetDeviceState(const Guid& id, uint32_t& state) const;
    void GetDevices(std::set<Guid>& ids) const;
    bool FindRecServerDevice(const Guid& device, Guid& server) const;
    // Reports every device removed, also when there was none.
    void ClearDevices();
    // Removes the devices that are not in keep and reports them removed.
    void ClearDevicesExcept(const std::set<Guid>& keep);
    static void SetDefaultDeviceProperties(DeviceProperties& record);

    // Record servers: no reports.
    void SetRecServerProperties(const Guid& id, const RecServerProperties& record);
    bool GetRecServerProperties(const Guid& id, RecServerProperties& record) const;
    bool IsExistRecServer(const Guid& id) const;
    void GetRecServers(std::set<Guid>& ids) const;
    void ClearRecServers();
    static void SetDefaultRecServerProperties(RecServerProperties& record);

private:
    template <class Record> using RecordMap = std::map<Guid, std::unique_ptr<Record>>;
    // What sets one channel kind apart: its map, its list in a device record and its reports.
    template <class Record> struct Kind;

    template <class Record> void SetProperties(const Guid& id, const Record& record);
    template <class Record> bool GetProperties(const Guid& id, Record& record) const;
    template <class Record> void SetName(const Guid& id, const std::string& name);
    template <class Record, class State> void SetState(const Guid& id, State state, int64_t time);
    template <class Record, class State> void SetStates(const std::map<Guid, State>& states);
    template <class Record> bool IsExist(const Guid& id) const;
    // Owner is the record or the base that holds the field.
    template <class Record, class Owner, class Value>
    void GetValues(Value Owner::*field, const std::set<Guid>* ids, std::map<Guid, Value>& values) const;
    template <class Record, class Owner, class Value>
    bool GetValue(Value Owner::*field, const Guid& id, Value& value) const;
    template <class Record> void GetKeys(std::set<Guid>& ids) const;
    template <class Record> unsigned long Count() const;
    template <class Record> Guid IdByChannel(int channel) const;
    template <class Record> int Channel(const Guid& id) const;
    template <class Record> void Streams(std::set<StreamId>& streams, unsigned char format) const;
    template <class Record> uint64_t ChannelMask(const std::set<StreamId>& streams) const;
    template <class Record> bool FindDevice(const Guid& channel, Guid& device) const;
    template <class Record> bool FindRecServer(const Guid& channel, Guid& server) const;
    template <class Record> bool HasRecServer(const Guid& server, const Guid& channel) const;
    template <class Record> bool GetRecServerChannels(const Guid& server, std::set<Guid>& ids) const;
    template <class Record> void ClearMap();
    template <class Record> static void SetDefault(Record& record);
    template <class Record> Guid EnterNew(Record record);

    // Whether the server records channel directly or through one of its devices' lists.
    using DeviceList = std::list<Guid> DeviceProperties::*;
    bool ServerHolds(const RecServerProperties& server, const Guid& channel, const DeviceList* lists,
                     int listCount) const;
    // The device entry, created when missing (created tells); the caller holds the lock.
    DeviceProperties& DeviceEntry(const Guid& id, bool& created);
    void ReportDeviceAdded(const Guid& id);
    void RemoveDevices(const std::set<Guid>* keep);

    NuvH264DvrResourcePropertiesObserver* observer = nullptr;
    RecordMap<VideoInProperties> videoIns;
    RecordMap<VideoOutProperties> videoOuts;
    RecordMap<AudioInProperties> audioIns;
    RecordMap<AudioOutProperties> audioOuts;
    RecordMap<AvProperties> avs;
    RecordMap<AlarmInProperties> alarmIns;
    RecordMap<AlarmOutProperties> alarmOuts;
    RecordMap<DeviceProperties> devices;
    RecordMap<RecServerProperties> recServers;
    Cs lock;
    RtspInfo info;
    NuvH264DvrHttpService httpService; // only Create reads the camera list with it
};

} // namespace Vesk

#undef VESK_RESOURCE_CHANNEL_KIND_OPERATIONS
#undef VESK_RESOURCE_INPUT_KIND_OPERATIONS
