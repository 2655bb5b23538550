/*
 * Keeps an in-memory picture of one recorder's resources: video, audio and alarm inputs and
 * outputs, devices, record servers and AV channels, each held in a map from Guid to an owned
 * record under one shared lock. The Kind specializations bind each record type to its map, to its
 * list inside a device and to its observer callbacks, so the generic templates implement set, get,
 * lookup and clear once and the macros expand them into named methods per kind. Most setters work
 * out under the lock what changed, then report to the observer after releasing it, and only when a
 * value differs or the entry was just created. Create clears the store, reads the camera list over
 * HTTP with the RTSP details given earlier to SetRtspInfo, and enters one video input per camera
 * plus numbered outputs. Record servers refer to devices and AV channels, and server lookups walk
 * from servers to devices to each device's lists.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace Vesk {

using Observer = NuvH264DvrResourcePropertiesObserver;
using Props = NuvH264ResourceProperties;

namespace {

// Video and audio inputs are looked up by channel only within the recorder's sixteen channels.
constexpr int kInputChannels = 16;
// Width of the uint64_t that ChannelMask returns: a channel c sets bit c only when 0 <= c < 64.
constexpr int kMaskBits = 64;
// Create names each synthesized entry as prefix plus index, e.g. "Video-Out 0", "Video-Out 1"; the
// alarm prefixes carry no trailing space, so their names read "Alarm-In0", "Alarm-Out1".
constexpr const char* kVideoOutPrefix = "Video-Out ";
constexpr const char* kAudioInPrefix = "Audio-In ";
constexpr const char* kAudioOutPrefix = "Audio-Out ";
constexpr const char* kAlarmInPrefix = "Alarm-In";
constexpr const char* kAlarmOutPrefix = "Alarm-Out";
// Families of recorders whose store can be built: the last digit of the model number.
constexpr int kFirstFamily = 1;
constexpr int kLastFamily = 3;
// model % 10 keeps the last digit: model 4702 gives 2, inside 1 to 3, so the store is built; 4705
// gives 5 and Create returns 0 without touching the store.
constexpr int kFamilyDigits = 10;

using NameReport = void (Observer::*)(const Guid&, const std::string*, const std::string&);
// Templated on the state type because the video kinds carry uint32_t states and the audio and
// alarm kinds uint16_t.
template <class State> using StateReport = void (Observer::*)(const Guid&, const State&, const int64_t&);

} // namespace

// The traits of each kind. Inputs answer channel lookups only for the recorder's channels 0 to 15.
template <> struct Props::Kind<Props::VideoInProperties> {
    using State = uint32_t;
    // map selects this kind's table, deviceList the matching list inside DeviceProperties that
    // FindDevice and the record-server lookups search, and the two reports are the observer hooks
    // the generic setters call.
    static constexpr RecordMap<VideoInProperties> Props::*map = &Props::videoIns;
    static constexpr DeviceList deviceList = &DeviceProperties::videoIns;
    static constexpr NameReport nameReport = &Observer::OnPropertyChangedVideoInName;
    static constexpr StateReport<State> stateReport = &Observer::OnPropertyChangedVideoInState;
    // true only for kinds whose IdByChannel rejects channels outside 0 to 15 before taking the
    // lock.
    static constexpr bool input = true;
};
template <> struct Props::Kind<Props::VideoOutProperties> {
    using State = uint32_t;
    static constexpr RecordMap<VideoOutProperties> Props::*map = &Props::videoOuts;
    static constexpr DeviceList deviceList = &DeviceProperties::videoOuts;
    static constexpr NameReport nameReport = &Observer::OnPropertyChangedVideoOutName;
    static constexpr StateReport<State> stateReport = &Observer::OnPropertyChangedVideoOutState;
    static constexpr bool input = false;
};
template <> struct Props::Kind<Props::AudioInProperties> {
    using State = uint16_t;
    static constexpr RecordMap<AudioInProperties> Props::*map = &Props::audioIns;
    static constexpr DeviceList deviceList = &DeviceProperties::audioIns;
    static constexpr NameReport nameReport = &Observer::OnPropertyChangedAudioInName;
    static constexpr StateReport<State> stateReport = &Observer::OnPropertyChangedAudioInState;
    static constexpr bool input = true;
};
template <> struct Props::Kind<Props::AudioOutProperties> {
    using State = uint16_t;
    static constexpr RecordMap<AudioOutProperties> Props::*map = &Props::audioOuts;
    static constexpr DeviceList deviceList = &DeviceProperties::audioOuts;
    static constexpr NameReport nameReport = &Observer::OnPropertyChangedAudioOutName;
    static constexpr StateReport<State> stateReport = &Observer::OnPropertyChangedAudioOutState;
    static constexpr bool input = false;
};
template <> struct Props::Kind<Props::AlarmInProperties> {
    using State = uint16_t;
    static constexpr RecordMap<AlarmInProperties> Props::*map = &Props::alarmIns;
    static constexpr DeviceList deviceList = &DeviceProperties::alarmIns;
    static constexpr NameReport nameReport = &Observer::OnPropertyChangedAlarmInName;
    static constexpr StateReport<State> stateReport = &Observer::OnPropertyChangedAlarmInState;
    // Marked false, so IdByChannel searches alarm inputs for any channel value, without the 0 to
    // 15 limit.
    static constexpr bool input = false;
};
template <> struct Props::Kind<Props::AlarmOutProperties> {
    using State = uint16_t;
    static constexpr RecordMap<AlarmOutProperties> Props::*map = &Props::alarmOuts;
    static constexpr DeviceList deviceList = &DeviceProperties::alarmOuts;
    static constexpr NameReport nameReport = &Observer::OnPropertyChangedAlarmOutName;
    static constexpr StateReport<State> stateReport = &Observer::OnPropertyChangedAlarmOutState;
    static constexpr bool input = false;
};
// The AV, device and record-server kinds carry only a map, so of the generics they use just those
// that need no device list or observer hook: GetProperties, IsExist, GetValues, GetValue, GetKeys
// and ClearMap.
template <> struct Props::Kind<Props::AvProperties> {
    static constexpr RecordMap<AvProperties> Props::*map = &Props::avs;
};
template <> struct Props::Kind<Props::DeviceProperties> {
    static constexpr RecordMap<DeviceProperties> Props::*map = &Props::devices;
};
template <> struct Props::Kind<Props::RecServerProperties> {
    static constexpr RecordMap<RecServerProperties> Props::*map = &Props::recServers;
};

NuvH264ResourceProperties::NuvH264ResourceProperties() = default;

NuvH264ResourceProperties::~NuvH264ResourceProperties() {
    // Clear reaches ClearDevices, which reports the removed devices to any observer still set, so
    // an observer must stay valid until destruction or be reset with SetObserver(nullptr) first.
    Clear();
}

void NuvH264ResourceProperties::SetObserver(NuvH264DvrResourcePropertiesObserver* newObserver) {
    // A null observer switches every report off; the setters test it after releasing the lock.
    observer = newObserver;
}

void NuvH264ResourceProperties::SetRtspInfo(const RtspInfo& newInfo) {
    // Written under the lock because Create copies it out under the same lock before its network
    // call.
    CsLocker locker(lock);
    info = newInfo;
}

// Returns 1 whenever the family is accepted, even if the camera read failed; that outcome goes
// only to cameraList, when it is non-null.
int NuvH264ResourceProperties::Create(int model, Result* cameraList) {
    int family = model % kFamilyDigits;
    if (family < kFirstFamily || family > kLastFamily)
        return 0;
    // All output and alarm counts are zero, so only the video inputs read from the cameras get
    // entered.
    const Result read = Create(static_cast<unsigned int>(family), 0, 0, 0, 0, 0);
    if (cameraList)
        *cameraList = read;
    return 1;
}

// The family argument is unused. Everything is cleared first, then the camera list is fetched
// without holding the lock, so readers are not blocked during the network wait.
Result NuvH264ResourceProperties::Create(unsigned int /*family*/, unsigned int videoOutCount, unsigned int audioInCount,
                                         unsigned int audioOutCount, unsigned int alarmInCount,
                                         unsigned int alarmOutCount) {
    // Clear takes and releases the lock map by map, so it must run before this method takes the
    // lock itself further down.
    Clear();
    RtspInfo connection;
    {
        CsLocker locker(lock);
        // A snapshot, so a concurrent SetRtspInfo cannot change the details during the HTTP call.
        connection = info;
    }
    // A failed read leaves the list empty: the store then holds no cameras, and the caller hears why.
    std::list<DvrCamera> cameras;
    Result read = ResultCode::Ok;
    if (!httpService.GetCameraInfo(connection, cameras)) {
        cameras.clear();
        read = httpService.GetLastError();
        // A failure must never read as success.
        if (read == ResultCode::Ok)
            read = ResultCode::Failed;
    }

    // Held across every insert because EnterNew takes no lock of its own.
    CsLocker locker(lock);
    int channel = 0;
    for (const DvrCamera& camera : cameras) {
        VideoInProperties record;
        // Channels follow list order: the third camera gets channel 2. A seventeenth camera gets
        // channel 16, which GetVideoInIdByChannel will never find.
        record.channel = channel++;
        record.name = camera.title;
        // EnterNew reports nothing to the observer, so entries made by Create are silent.
        EnterNew(std::move(record));
    }
    // Generic lambda: the record's own type picks its Kind traits inside EnterNew. With count 2
    // and "Audio-In " it enters "Audio-In 0" and "Audio-In 1" on channels 0 and 1; a count of 0
    // enters nothing.
    auto enter = [this](auto record, unsigned int count, const char* prefix) {
        for (unsigned int i = 0; i < count; ++i) {
            record.channel = static_cast<int32_t>(i);
            record.name = prefix + std::to_string(i);
            // Passed by copy, so the same local record can be renamed and reused on the next pass.
            EnterNew(record);
        }
    };
    enter(VideoOutProperties{}, videoOutCount, kVideoOutPrefix);
    enter(AudioInProperties{}, audioInCount, kAudioInPrefix);
    enter(AudioOutProperties{}, audioOutCount, kAudioOutPrefix);
    enter(AlarmInProperties{}, alarmInCount, kAlarmInPrefix);
    enter(AlarmOutProperties{}, alarmOutCount, kAlarmOutPrefix);
    // The outputs are entered even when the read failed; the caller learns of the failure only
    // through this code.
    return read;
}

// Caller must hold the lock. The loop redraws until the id is not none and not already a key of
// this kind's map, so an insert never replaces an entry.
template <class Record> Guid NuvH264ResourceProperties::EnterNew(Record record) {
    auto& map = this->*Kind<Record>::map;
    Guid id;
    // A fresh identifier that no entry of the kind holds yet.
    do {
        id.Clear();
        id.Generate();
    } while (id.None() || map.count(id) != 0);
    // The map owns the record through unique_ptr; entries are only ever freed by erasing or
    // clearing the map.
    map.emplace(id, std::make_unique<Record>(std::move(record)));
    return id;
}

// Each clear takes the lock on its own, so a concurrent reader can see some kinds emptied and
// others not; only the device clear notifies the observer.
void NuvH264ResourceProperties::Clear() {
    ClearVideoIns();
    ClearVideoOuts();
    ClearAudioIns();
    ClearAudioOuts();
    ClearAlarmIns();
    ClearAlarmOuts();
    ClearDevices();
    ClearRecServers();
    ClearAvs();
}

// Empties each server's avs set but leaves the avs map intact, so GetAvs then returns nothing
// while IsExistAv still finds the records.
void NuvH264ResourceProperties::ClearRecServerAvs() {
    CsLocker locker(lock);
    for (auto& entry : recServers)
        entry.second->avs.clear();
}

// ---- Generic operations of the kinds ----

template <class Record> void NuvH264ResourceProperties::SetProperties(const Guid& id, const Record& record) {
    using K = Kind<Record>;
    // Flags are set under the lock and acted on after it is released, so observer callbacks run
    // without the lock held. A newly created entry counts as changed in every field.
    bool created = false;
    bool nameChanged = false;
    bool typeChanged = false;
    bool stateChanged = false;
    std::string oldName;
    {
        CsLocker locker(lock);
        auto& map = this->*K::map;
        auto it = map.find(id);
        created = it == map.end();
        if (created)
            it = map.emplace(id, std::make_unique<Record>()).first;
        Record& entry = *it->second;
        nameChanged = created || entry.name != record.name;
        stateChanged = created || entry.state != record.state;
        // Only video inputs carry a type, so only they compare and report it.
        if constexpr (std::is_same_v<Record, VideoInProperties>)
            typeChanged = created || entry.type != record.type;
        oldName = entry.name;
        // The whole record is copied in, channel and time included, though only name, type and
        // state are reported.
        entry = record;
    }
    if (!observer)
        return;
    if (nameChanged)
        (observer->*K::nameReport)(id, created ? nullptr : &oldName, record.name);
    if constexpr (std::is_same_v<Record, VideoInProperties>) {
        if (typeChanged)
            observer->OnPropertyChangedVideoInType(id, record.type);
    }
    if (stateChanged)
        (observer->*K::stateReport)(id, record.state, record.time);
}

// Copies the record out under the lock; on a miss record is left as it was and false is returned.
template <class Record> bool NuvH264ResourceProperties::GetProperties(const Guid& id, Record& record) const {
    CsLocker locker(lock);
    const auto& map = this->*Kind<Record>::map;
    auto it = map.find(id);
    if (it == map.end())
        return false;
    record = *it->second;
    return true;
}

// An unknown id creates a default record, so a name can arrive before any other property.
template <class Record> void NuvH264ResourceProperties::SetName(const Guid& id, const std::string& name) {
    bool created = false;
    bool changed = false;
    std::string oldName;
    {
        CsLocker locker(lock);
        auto& map = this->*Kind<Record>::map;
        auto it = map.find(id);
        created = it == map.end();
        if (created)
            it = map.emplace(id, std::make_unique<Record>()).first;
        changed = created || it->second->name != name;
        oldName = it->second->name;
        it->second->name = name;
    }
    if (observer && changed)
        (observer->*Kind<Record>::nameReport)(id, created ? nullptr : &oldName, name);
}

// A time of 0 keeps the stored time, yet the report still carries 0: SetState(id, 1, 0) on an
// entry stamped 500 keeps 500 stored and reports time 0.
template <class Record, class State>
void NuvH264ResourceProperties::SetState(const Guid& id, State state, int64_t time) {
    bool changed = false;
    {
        CsLocker locker(lock);
        auto& map = this->*Kind<Record>::map;
        auto it = map.find(id);
        bool created = it == map.end();
        if (created)
            it = map.emplace(id, std::make_unique<Record>()).first;
        // Unlike SetDeviceState, creation alone counts as a change, so a new entry set to state 0
        // is still reported.
        changed = created || it->second->state != state;
        it->second->state = state;
        if (time != 0)
            it->second->time = time;
    }
    if (observer && changed)
        (observer->*Kind<Record>::stateReport)(id, state, time);
}

// Each entry runs through SetState with time 0 and locks separately, so the batch is not atomic
// and every change is reported on its own.
template <class Record, class State> void NuvH264ResourceProperties::SetStates(const std::map<Guid, State>& states) {
    for (const auto& entry : states)
        SetState<Record, State>(entry.first, entry.second, 0);
}

template <class Record> bool NuvH264ResourceProperties::IsExist(const Guid& id) const {
    CsLocker locker(lock);
    return (this->*Kind<Record>::map).count(id) != 0;
}

// A null ids pointer reads every entry of the kind; otherwise unknown ids are skipped. Results are
// added to values, which is not cleared, and an existing key is overwritten.
template <class Record, class Owner, class Value>
void NuvH264ResourceProperties::GetValues(Value Owner::*field, const std::set<Guid>* ids,
                                          std::map<Guid, Value>& values) const {
    CsLocker locker(lock);
    const auto& map = this->*Kind<Record>::map;
    if (!ids) {
        for (const auto& entry : map)
            values[entry.first] = (*entry.second).*field;
        return;
    }
    for (const Guid& id : *ids) {
        auto it = map.find(id);
        if (it != map.end())
            values[id] = (*it->second).*field;
    }
}

// On a miss value is left untouched and false is returned.
template <class Record, class Owner, class Value>
bool NuvH264ResourceProperties::GetValue(Value Owner::*field, const Guid& id, Value& value) const {
    CsLocker locker(lock);
    const auto& map = this->*Kind<Record>::map;
    auto it = map.find(id);
    if (it == map.end())
        return false;
    value = (*it->second).*field;
    return true;
}

// Adds to ids without clearing it first.
template <class Record> void NuvH264ResourceProperties::GetKeys(std::set<Guid>& ids) const {
    CsLocker locker(lock);
    for (const auto& entry : this->*Kind<Record>::map)
        ids.insert(entry.first);
}

template <class Record> unsigned long NuvH264ResourceProperties::Count() const {
    CsLocker locker(lock);
    return static_cast<unsigned long>((this->*Kind<Record>::map).size());
}

// Linear scan in Guid order; if two entries share a channel the first one found wins. GuidNone
// means no entry has that channel.
template <class Record> Guid NuvH264ResourceProperties::IdByChannel(int channel) const {
    if (Kind<Record>::input && (channel < 0 || channel >= kInputChannels))
        return GuidNone;
    CsLocker locker(lock);
    for (const auto& entry : this->*Kind<Record>::map) {
        if (entry.second->channel == channel)
            return entry.first;
    }
    return GuidNone;
}

// -1 marks an unknown id.
template <class Record> int NuvH264ResourceProperties::Channel(const Guid& id) const {
    CsLocker locker(lock);
    const auto& map = this->*Kind<Record>::map;
    auto it = map.find(id);
    return it == map.end() ? -1 : it->second->channel;
}

// One StreamId per entry, all with the same format; nothing is filtered by channel or state.
template <class Record>
void NuvH264ResourceProperties::Streams(std::set<StreamId>& streams, unsigned char format) const {
    CsLocker locker(lock);
    for (const auto& entry : this->*Kind<Record>::map)
        streams.insert(StreamId{entry.first, format});
}

// Streams whose AvId is not of this kind are skipped. With known channels 0 and 3 the mask is
// binary 1001, i.e. 9.
template <class Record> uint64_t NuvH264ResourceProperties::ChannelMask(const std::set<StreamId>& streams) const {
    CsLocker locker(lock);
    const auto& map = this->*Kind<Record>::map;
    uint64_t mask = 0;
    for (const StreamId& stream : streams) {
        auto it = map.find(stream.AvId);
        if (it == map.end())
            continue;
        int channel = it->second->channel;
        // No bit stands for a channel outside the mask.
        if (channel >= 0 && channel < kMaskBits)
            mask |= uint64_t{1} << channel;
    }
    return mask;
}

// Returns the first device in Guid order whose list for this kind contains the channel; device is
// written only on success.
template <class Record> bool NuvH264ResourceProperties::FindDevice(const Guid& channel, Guid& device) const {
    CsLocker locker(lock);
    for (const auto& entry : devices) {
        const std::list<Guid>& list = (*entry.second).*Kind<Record>::deviceList;
        if (std::find(list.begin(), list.end(), channel) != list.end()) {
            device = entry.first;
            return true;
        }
    }
    return false;
}

// Caller must hold the lock. A channel listed directly in the server's avs set counts first;
// otherwise each referenced device still present is searched across the given lists, and ids of
// removed devices are skipped.
bool NuvH264ResourceProperties::ServerHolds(const RecServerProperties& server, const Guid& channel,
                                            const DeviceList* lists, int listCount) const {
    if (server.avs.count(channel) != 0)
        return true;
    for (const Guid& deviceId : server.devices) {
        auto device = devices.find(deviceId);
        if (device == devices.end())
            continue;
        for (int i = 0; i < listCount; ++i) {
            const std::list<Guid>& list = (*device->second).*lists[i];
            if (std::find(list.begin(), list.end(), channel) != list.end())
                return true;
        }
    }
    return false;
}

template <class Record> bool NuvH264ResourceProperties::FindRecServer(const Guid& channel, Guid& server) const {
    // A one-element array so the single-kind lookups share ServerHolds with FindRecServerAv.
    const DeviceList lists[] = {Kind<Record>::deviceList};
    CsLocker locker(lock);
    for (const auto& entry : recServers) {
        // Servers are tried in Guid order, so the first server holding the channel is returned.
        if (ServerHolds(*entry.second, channel, lists, 1)) {
            server = entry.first;
            return true;
        }
    }
    return false;
}

// An unknown server gives false without searching.
template <class Record> bool NuvH264ResourceProperties::HasRecServer(const Guid& server, const Guid& channel) const {
    const DeviceList lists[] = {Kind<Record>::deviceList};
    CsLocker locker(lock);
    auto it = recServers.find(server);
    return it != recServers.end() && ServerHolds(*it->second, channel, lists, 1);
}

// Gathers the union of this kind's ids over every device the server references; returns true for a
// known server even when the union is empty, and adds to ids without clearing it.
template <class Record>
bool NuvH264ResourceProperties::GetRecServerChannels(const Guid& server, std::set<Guid>& ids) const {
    CsLocker locker(lock);
    auto it = recServers.find(server);
    if (it == recServers.end())
        return false;
    for (const Guid& deviceId : it->second->devices) {
        auto device = devices.find(deviceId);
        if (device == devices.end())
            continue;
        const std::list<Guid>& list = (*device->second).*Kind<Record>::deviceList;
        ids.insert(list.begin(), list.end());
    }
    return true;
}

// No observer report for any kind cleared here.
template <class Record> void NuvH264ResourceProperties::ClearMap() {
    CsLocker locker(lock);
    (this->*Kind<Record>::map).clear();
}

// Resets name, state and, for video inputs, type; channel and time keep whatever the record held.
template <class Record> void NuvH264ResourceProperties::SetDefault(Record& record) {
    record.name.clear();
    record.state = 0;
    if constexpr (std::is_same_v<Record, VideoInProperties>)
        record.type = 0;
}

// ---- The named operations of the six channel kinds ----

#define VESK_DEFINE_CHANNEL_KIND(X, StateType)                                                                         \
    void Props::Set##X##Properties(const Guid& id, const X##Properties& record) {                                      \
        SetProperties(id, record);                                                                                     \
    }                                                                                                                  \
    bool Props::Get##X##Properties(const Guid& id, X##Properties& record) const {                                      \
        return GetProperties(id, record);                                                                              \
    }                                                                                                                  \
    void Props::Set##X##Name(const Guid& id, const std::string& name) {                                                \
        SetName<X##Properties>(id, name);                                                                              \
    }                                                                                                                  \
    void Props::Set##X##State(const Guid& id, StateType state, int64_t time) {                                         \
        SetState<X##Properties, StateType>(id, state, time);                                                           \
    }                                                                                                                  \
    void Props::Set##X##State(const std::map<Guid, StateType>& states) {                                               \
        SetStates<X##Properties, StateType>(states);                                                                   \
    }                                                                                                                  \
    bool Props::IsExist##X(const Guid& id) const {                                                                     \
        return IsExist<X##Properties>(id);                                                                             \
    }                                                                                                                  \
    void Props::Get##X##Name(std::map<Guid, std::string>& names) const {                                               \
        GetValues<X##Properties>(&X##Properties::name, nullptr, names);                                                \
    }                                                                                                                  \
    void Props::Get##X##Name(const std::set<Guid>& ids, std::map<Guid, std::string>& names) const {                    \
        GetValues<X##Properties>(&X##Properties::name, &ids, names);                                                   \
    }                                                                                                                  \
    bool Props::Get##X##Name(const Guid& id, std::string& name) const {                                                \
        return GetValue<X##Properties>(&X##Properties::name, id, name);                                                \
    }                                                                                                                  \
    void Props::Get##X##State(std::map<Guid, StateType>& states) const {                                               \
        GetValues<X##Properties>(&X##Properties::state, nullptr, states);                                              \
    }                                                                                                                  \
    void Props::Get##X##State(const std::set<Guid>& ids, std::map<Guid, StateType>& states) const {                    \
        GetValues<X##Properties>(&X##Properties::state, &ids, states);                                                 \
    }                                                                                                                  \
    bool Props::Get##X##State(const Guid& id, StateType& state) const {                                                \
        return GetValue<X##Properties>(&X##Properties::state, id, state);                                              \
    }                                                                                                                  \
    void Props::Get##X##s(std::set<Guid>& ids) const {                                                                 \
        GetKeys<X##Properties>(ids);                                                                                   \
    }                                                                                                                  \
    unsigned long Props::Get##X##Count() const {                                                                       \
        return Count<X##Properties>();                                                                                 \
    }                                                                                                                  \
    Guid Props::Get##X##IdByChannel(int channel) const {                                                               \
        return IdByChannel<X##Properties>(channel);                                                                    \
    }                                                                                                                  \
    bool Props::FindDevice##X(const Guid& channel, Guid& device) const {                                               \
        return FindDevice<X##Properties>(channel, device);                                                             \
    }                                                                                                                  \
    bool Props::FindRecServer##X(const Guid& channel, Guid& server) const {                                            \
        return FindRecServer<X##Properties>(channel, server);                                                          \
    }                                                                                                                  \
    bool Props::HasRecServer##X(const Guid& server, const Guid& channel) const {                                       \
        return HasRecServer<X##Properties>(server, channel);                                                           \
    }                                                                                                                  \
    bool Props::GetRecServer##X##s(const Guid& server, std::set<Guid>& ids) const {                                    \
        return GetRecServerChannels<X##Properties>(server, ids);                                                       \
    }                                                                                                                  \
    void Props::Clear##X##s() {                                                                                        \
        ClearMap<X##Properties>();                                                                                     \
    }                                                                                                                  \
    void Props::SetDefault##X##Properties(X##Properties& record) {                                                     \
        SetDefault(record);                                                                                            \
    }

// Extra methods only for the video and audio inputs, the kinds whose records are looked up by
// channel and turned into streams.
#define VESK_DEFINE_INPUT_KIND(X)                                                                                      \
    int Props::Get##X##Channel(const Guid& id) const {                                                                 \
        return Channel<X##Properties>(id);                                                                             \
    }                                                                                                                  \
    void Props::Get##X##Streams(std::set<StreamId>& streams, unsigned char format) const {                             \
        Streams<X##Properties>(streams, format);                                                                       \
    }                                                                                                                  \
    uint64_t Props::Get##X##ChannelMask(const std::set<StreamId>& streams) const {                                     \
        return ChannelMask<X##Properties>(streams);                                                                    \
    }

// The state type given here must match Kind<...>::State, since the same type flows through
// SetState and GetValues.
VESK_DEFINE_CHANNEL_KIND(VideoIn, uint32_t)
VESK_DEFINE_CHANNEL_KIND(VideoOut, uint32_t)
VESK_DEFINE_CHANNEL_KIND(AudioIn, uint16_t)
VESK_DEFINE_CHANNEL_KIND(AudioOut, uint16_t)
VESK_DEFINE_CHANNEL_KIND(AlarmIn, uint16_t)
VESK_DEFINE_CHANNEL_KIND(AlarmOut, uint16_t)
VESK_DEFINE_INPUT_KIND(VideoIn)
VESK_DEFINE_INPUT_KIND(AudioIn)

#undef VESK_DEFINE_CHANNEL_KIND
#undef VESK_DEFINE_INPUT_KIND

void NuvH264ResourceProperties::SetVideoInType(const Guid& id, uint32_t type) {
    // An unknown id creates a default record, and creation alone counts as a change to report.
    bool changed = false;
    {
        CsLocker locker(lock);
        auto it = videoIns.find(id);
        bool created = it == videoIns.end();
        if (created)
            it = videoIns.emplace(id, std::make_unique<VideoInProperties>()).first;
        changed = created || it->second->type != type;
        it->second->type = type;
    }
    if (observer && changed)
        observer->OnPropertyChangedVideoInType(id, type);
}

// Like every GetValues caller, adds to the map without clearing it.
void NuvH264ResourceProperties::GetVideoInType(std::map<Guid, uint32_t>& types) const {
    GetValues<VideoInProperties>(&VideoInProperties::type, nullptr, types);
}

void NuvH264ResourceProperties::GetVideoInType(const std::set<Guid>& ids, std::map<Guid, uint32_t>& types) const {
    GetValues<VideoInProperties>(&VideoInProperties::type, &ids, types);
}

bool NuvH264ResourceProperties::GetVideoInType(const Guid& id, uint32_t& type) const {
    return GetValue<VideoInProperties>(&VideoInProperties::type, id, type);
}

// ---- AV channels ----

void NuvH264ResourceProperties::SetAvProperties(const Guid& id, const AvProperties& record) {
    // Only recType from the record is stored and reported; the rest of the argument is not used.
    SetRecType(id, record.recType);
}

bool NuvH264ResourceProperties::GetAvProperties(const Guid& id, AvProperties& record) const {
    return GetProperties(id, record);
}

// Creates the AV record on an unknown id, and creation alone counts as a change.
void NuvH264ResourceProperties::SetRecType(const Guid& id, uint32_t type) {
    bool changed = false;
    {
        CsLocker locker(lock);
        auto it = avs.find(id);
        bool created = it == avs.end();
        if (created)
            it = avs.emplace(id, std::make_unique<AvProperties>()).first;
        changed = created || it->second->recType != type;
        it->second->recType = type;
    }
    if (observer && changed)
        observer->OnPropertyChangedAvRecType(id, type);
}

void NuvH264ResourceProperties::GetRecType(std::map<Guid, uint32_t>& types) const {
    GetValues<AvProperties>(&AvProperties::recType, nullptr, types);
}

void NuvH264ResourceProperties::GetRecType(const std::set<Guid>& ids, std::map<Guid, uint32_t>& types) const {
    GetValues<AvProperties>(&AvProperties::recType, &ids, types);
}

bool NuvH264ResourceProperties::GetRecType(const Guid& id, uint32_t& type) const {
    return GetValue<AvProperties>(&AvProperties::recType, id, type);
}

// Checks the avs map, whereas GetAvs reads the servers' avs sets, so the two can disagree after
// ClearAvs or ClearRecServerAvs.
bool NuvH264ResourceProperties::IsExistAv(const Guid& id) const {
    return IsExist<AvProperties>(id);
}

void NuvH264ResourceProperties::GetAvs(std::set<Guid>& ids) const {
    // Union over every server's avs set, added to ids without clearing it; AV records held by no
    // server are not listed.
    CsLocker locker(lock);
    for (const auto& entry : recServers)
        ids.insert(entry.second->avs.begin(), entry.second->avs.end());
}

bool NuvH264ResourceProperties::FindRecServerAv(const Guid& channel, Guid& server) const {
    // An AV channel may sit in any video or audio list of a device; alarm lists are not searched.
    const DeviceList lists[] = {&DeviceProperties::videoIns, &DeviceProperties::videoOuts, &DeviceProperties::audioIns,
                                &DeviceProperties::audioOuts};
    CsLocker locker(lock);
    for (const auto& entry : recServers) {
        if (ServerHolds(*entry.second, channel, lists, static_cast<int>(std::size(lists)))) {
            server = entry.first;
            return true;
        }
    }
    return false;
}

// Unlike the other getters, replaces ids outright with the server's avs set.
bool NuvH264ResourceProperties::GetRecServerAvs(const Guid& server, std::set<Guid>& ids) const {
    CsLocker locker(lock);
    auto it = recServers.find(server);
    if (it == recServers.end())
        return false;
    ids = it->second->avs;
    return true;
}

void NuvH264ResourceProperties::ClearAvs() {
    // Empties the avs map only; the servers' avs sets keep their ids.
    ClearMap<AvProperties>();
}

void NuvH264ResourceProperties::SetDefaultAvProperties(AvProperties& record) {
    record.recType = 0;
}

// ---- Devices ----

NuvH264ResourceProperties::DeviceProperties& NuvH264ResourceProperties::DeviceEntry(const Guid& id, bool& created) {
    // Caller must hold the lock. An unknown id gets a default record and created tells the caller
    // to report the addition.
    auto it = devices.find(id);
    created = it == devices.end();
    if (created)
        it = devices.emplace(id, std::make_unique<DeviceProperties>()).first;
    return *it->second;
}

void NuvH264ResourceProperties::ReportDeviceAdded(const Guid& id) {
    // The observer hook takes a set, so the single id is wrapped in one.
    if (observer)
        observer->OnPropertyChangedDeviceAdded(std::set<Guid>{id});
}

// The type in the record is stored but neither compared nor reported here; only addition, name and
// state are reported.
void NuvH264ResourceProperties::SetDeviceProperties(const Guid& id, const DeviceProperties& record) {
    bool created = false;
    bool nameChanged = false;
    bool stateChanged = false;
    std::string oldName;
    {
        CsLocker locker(lock);
        DeviceProperties& entry = DeviceEntry(id, created);
        nameChanged = created || entry.name != record.name;
        stateChanged = created || entry.state != record.state;
        oldName = entry.name;
        entry = record;
    }
    // Addition is reported before the name and state, so the observer already knows the device
    // when those arrive.
    if (created)
        ReportDeviceAdded(id);
    if (!observer)
        return;
    if (nameChanged)
        observer->OnPropertyChangedDeviceName(id, created ? nullptr : &oldName, record.name);
    if (stateChanged)
        observer->OnPropertyChangedDeviceState(id, record.state, record.time);
}

bool NuvH264ResourceProperties::GetDeviceProperties(const Guid& id, DeviceProperties& record) const {
    return GetProperties(id, record);
}

// An unknown id creates the device, reported added first and then with a null old name.
void NuvH264ResourceProperties::SetDeviceName(const Guid& id, const std::string& name) {
    bool created = false;
    bool changed = false;
    std::string oldName;
    {
        CsLocker locker(lock);
        DeviceProperties& entry = DeviceEntry(id, created);
        changed = created || entry.name != name;
        oldName = entry.name;
        entry.name = name;
    }
    if (created)
        ReportDeviceAdded(id);
    if (observer && changed)
        observer->OnPropertyChangedDeviceName(id, created ? nullptr : &oldName, name);
}

// Type and state are compared with what the record holds, 0 in a record the call creates: a new device set to 0
// is only reported added.
void NuvH264ResourceProperties::SetDeviceType(const Guid& id, uint32_t type) {
    bool created = false;
    bool changed = false;
    {
        CsLocker locker(lock);
        DeviceProperties& entry = DeviceEntry(id, created);
        changed = entry.type != type;
        entry.type = type;
    }
    if (created)
        ReportDeviceAdded(id);
    if (observer && changed)
        observer->OnPropertyChangedDeviceType(id, type);
}

void NuvH264ResourceProperties::SetDeviceState(const Guid& id, uint32_t state, int64_t time) {
    bool created = false;
    bool changed = false;
    {
        CsLocker locker(lock);
        DeviceProperties& entry = DeviceEntry(id, created);
        // Compared with the stored state, 0 in a new record, so a new device set to 0 is only
        // reported added; a time of 0 keeps the stored time.
        changed = entry.state != state;
        entry.state = state;
        if (time != 0)
            entry.time = time;
    }
    if (created)
        ReportDeviceAdded(id);
    if (observer && changed)
        observer->OnPropertyChangedDeviceState(id, state, time);
}

void NuvH264ResourceProperties::SetDeviceState(const std::map<Guid, uint32_t>& states) {
    // Each device locks and reports on its own, always with time 0.
    for (const auto& entry : states)
        SetDeviceState(entry.first, entry.second, 0);
}

bool NuvH264ResourceProperties::IsExistDevice(const Guid& id) const {
    return IsExist<DeviceProperties>(id);
}

void NuvH264ResourceProperties::GetDeviceName(std::map<Guid, std::string>& names) const {
    GetValues<DeviceProperties>(&DeviceProperties::name, nullptr, names);
}

void NuvH264ResourceProperties::GetDeviceName(const std::set<Guid>& ids, std::map<Guid, std::string>& names) const {
    GetValues<DeviceProperties>(&DeviceProperties::name, &ids, names);
}

bool NuvH264ResourceProperties::GetDeviceName(const Guid& id, std::string& name) const {
    return GetValue<DeviceProperties>(&DeviceProperties::name, id, name);
}

void NuvH264ResourceProperties::GetDeviceType(std::map<Guid, uint32_t>& types) const {
    GetValues<DeviceProperties>(&DeviceProperties::type, nullptr, types);
}

void NuvH264ResourceProperties::GetDeviceType(const std::set<Guid>& ids, std::map<Guid, uint32_t>& types) const {
    GetValues<DeviceProperties>(&DeviceProperties::type, &ids, types);
}

bool NuvH264ResourceProperties::GetDeviceType(const Guid& id, uint32_t& type) const {
    return GetValue<DeviceProperties>(&DeviceProperties::type, id, type);
}

void NuvH264ResourceProperties::GetDeviceState(std::map<Guid, uint32_t>& states) const {
    GetValues<DeviceProperties>(&DeviceProperties::state, nullptr, states);
}

void NuvH264ResourceProperties::GetDeviceState(const std::set<Guid>& ids, std::map<Guid, uint32_t>& states) const {
    GetValues<DeviceProperties>(&DeviceProperties::state, &ids, states);
}

bool NuvH264ResourceProperties::GetDeviceState(const Guid& id, uint32_t& state) const {
    return GetValue<DeviceProperties>(&DeviceProperties::state, id, state);
}

void NuvH264ResourceProperties::GetDevices(std::set<Guid>& ids) const {
    GetKeys<DeviceProperties>(ids);
}

// The first server in Guid order whose devices set holds the id wins; server is written only on
// success.
bool NuvH264ResourceProperties::FindRecServerDevice(const Guid& device, Guid& server) const {
    CsLocker locker(lock);
    for (const auto& entry : recServers) {
        if (entry.second->devices.count(device) != 0) {
            server = entry.first;
            return true;
        }
    }
    return false;
}

// A null keep removes every device. The observer is told even when nothing was removed, and
// servers' devices sets keep the ids, which ServerHolds and GetRecServerChannels then skip.
void NuvH264ResourceProperties::RemoveDevices(const std::set<Guid>* keep) {
    std::set<Guid> removed;
    {
        CsLocker locker(lock);
        for (auto it = devices.begin(); it != devices.end();) {
            if (keep && keep->count(it->first) != 0) {
                ++it;
                continue;
            }
            removed.insert(it->first);
            it = devices.erase(it);
        }
    }
    if (observer)
        observer->OnPropertyChangedDeviceRemoved(removed);
}

void NuvH264ResourceProperties::ClearDevices() {
    RemoveDevices(nullptr);
}

void NuvH264ResourceProperties::ClearDevicesExcept(const std::set<Guid>& keep) {
    RemoveDevices(&keep);
}

// Resets name, type, state and all six lists; time keeps whatever the record held.
void NuvH264ResourceProperties::SetDefaultDeviceProperties(DeviceProperties& record) {
    record.name.clear();
    record.type = 0;
    record.state = 0;
    record.videoIns.clear();
    record.videoOuts.clear();
    record.audioIns.clear();
    record.audioOuts.clear();
    record.alarmIns.clear();
    record.alarmOuts.clear();
}

// ---- Record servers ----

void NuvH264ResourceProperties::SetRecServerProperties(const Guid& id, const RecServerProperties& record) {
    // No observer report for record servers; an existing entry is overwritten in place, keeping
    // its heap address.
    CsLocker locker(lock);
    auto it = recServers.find(id);
    if (it == recServers.end())
        recServers.emplace(id, std::make_unique<RecServerProperties>(record));
    else
        *it->second = record;
}

bool NuvH264ResourceProperties::GetRecServerProperties(const Guid& id, RecServerProperties& record) const {
    return GetProperties(id, record);
}

bool NuvH264ResourceProperties::IsExistRecServer(const Guid& id) const {
    return IsExist<RecServerProperties>(id);
}

void NuvH264ResourceProperties::GetRecServers(std::set<Guid>& ids) const {
    GetKeys<RecServerProperties>(ids);
}

void NuvH264ResourceProperties::ClearRecServers() {
    ClearMap<RecServerProperties>();
}

// Resets name and both sets; nothing else in the record is touched.
void NuvH264ResourceProperties::SetDefaultRecServerProperties(RecServerProperties& record) {
    record.name.clear();
    record.devices.clear();
    record.avs.clear();
}

} // namespace Vesk
