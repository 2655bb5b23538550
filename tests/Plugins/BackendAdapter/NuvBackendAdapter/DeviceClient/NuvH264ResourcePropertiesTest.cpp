/*
 * Tests for the NuvH264ResourceProperties store, checked through ReportLog, an observer that turns
 * each change callback into one text line and hands the lines back through Take. Each test fills
 * the store, either through setters or through Create against the simulated recorder of
 * RecorderTest. It then compares the collected lines and the getter results with the expected
 * values. The tests cover which changes are reported and in what order, channel and Guid lookups,
 * device and record-server membership, and clearing and defaults. AskingObserver also checks that
 * callbacks run only after the store has released its lock.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"

#include "DeviceTestSupport.h"

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

using namespace DeviceTest;
using namespace Vesk;
using Props = NuvH264ResourceProperties;

namespace {

// Each call generates a new Guid, and the tests rely on it differing from every Guid already
// stored.
Guid NewGuid() {
    Guid id;
    id.Generate();
    return id;
}

// The expected lines in the tests and ReportLog's own lines are both built with this helper, so
// they format ids the same way.
std::string Text(const Guid& id) {
    std::string text = "nil";
    id.ToString(text, 1);
    return text;
}

// Every report as one line of text.
class ReportLog : public NuvH264DvrResourcePropertiesObserver {
public:
    // The store passes old as null for a record it has just made, and Name writes that as "(new)".
    void OnPropertyChangedVideoInName(const Guid& id, const std::string* old, const std::string& name) override {
        Name("VideoInName", id, old, name);
    }
    // Type callbacks carry no old value, so the line shows only the id and the new type.
    void OnPropertyChangedVideoInType(const Guid& id, const uint32_t& type) override {
        Add("VideoInType " + Text(id) + " " + std::to_string(type));
    }
    void OnPropertyChangedVideoInState(const Guid& id, const uint32_t& state, const int64_t& time) override {
        State("VideoInState", id, state, time);
    }
    void OnPropertyChangedVideoOutName(const Guid& id, const std::string* old, const std::string& name) override {
        Name("VideoOutName", id, old, name);
    }
    void OnPropertyChangedVideoOutState(const Guid& id, const uint32_t& state, const int64_t& time) override {
        State("VideoOutState", id, state, time);
    }
    void OnPropertyChangedAudioInName(const Guid& id, const std::string* old, const std::string& name) override {
        Name("AudioInName", id, old, name);
    }
    // The uint16_t states of the audio and alarm kinds widen to uint32_t in State, so every state
    // kind uses one line format.
    void OnPropertyChangedAudioInState(const Guid& id, const uint16_t& state, const int64_t& time) override {
        State("AudioInState", id, state, time);
    }
    void OnPropertyChangedAudioOutName(const Guid& id, const std::string* old, const std::string& name) override {
        Name("AudioOutName", id, old, name);
    }
    void OnPropertyChangedAudioOutState(const Guid& id, const uint16_t& state, const int64_t& time) override {
        State("AudioOutState", id, state, time);
    }
    void OnPropertyChangedAlarmInName(const Guid& id, const std::string* old, const std::string& name) override {
        Name("AlarmInName", id, old, name);
    }
    void OnPropertyChangedAlarmInState(const Guid& id, const uint16_t& state, const int64_t& time) override {
        State("AlarmInState", id, state, time);
    }
    void OnPropertyChangedAlarmOutName(const Guid& id, const std::string* old, const std::string& name) override {
        Name("AlarmOutName", id, old, name);
    }
    void OnPropertyChangedAlarmOutState(const Guid& id, const uint16_t& state, const int64_t& time) override {
        State("AlarmOutState", id, state, time);
    }
    void OnPropertyChangedAvRecType(const Guid& id, const uint32_t& type) override {
        Add("AvRecType " + Text(id) + " " + std::to_string(type));
    }
    // Ids are written in set order, and an empty set leaves just the word, as the ClearDevices
    // check expects.
    void OnPropertyChangedDeviceAdded(const std::set<Guid>& ids) override { Set("DeviceAdded", ids); }
    void OnPropertyChangedDeviceRemoved(const std::set<Guid>& ids) override { Set("DeviceRemoved", ids); }
    void OnPropertyChangedDeviceName(const Guid& id, const std::string* old, const std::string& name) override {
        Name("DeviceName", id, old, name);
    }
    void OnPropertyChangedDeviceType(const Guid& id, const uint32_t& type) override {
        Add("DeviceType " + Text(id) + " " + std::to_string(type));
    }
    void OnPropertyChangedDeviceState(const Guid& id, const uint32_t& state, const int64_t& time) override {
        State("DeviceState", id, state, time);
    }

    // Swapping the vector under the lock returns every line since the last Take and leaves the log
    // empty, so each check sees only the reports from its own steps.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }

protected:
    // Lines are appended under the same mutex that Take uses, so a callback and a Take never touch
    // the vector at once.
    void Add(std::string line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(std::move(line));
    }

private:
    // Format: kind, id, old value, arrow, new value; an empty old name gives two spaces before the
    // arrow, as the DeviceName check expects.
    void Name(const char* what, const Guid& id, const std::string* old, const std::string& name) {
        Add(std::string(what) + " " + Text(id) + " " + (old ? *old : "(new)") + " -> " + name);
    }
    // The time written is the one passed to the callback, which may differ from the time the store
    // keeps.
    void State(const char* what, const Guid& id, uint32_t state, int64_t time) {
        Add(std::string(what) + " " + Text(id) + " " + std::to_string(state) + " at " + std::to_string(time));
    }
    void Set(const char* what, const std::set<Guid>& ids) {
        std::string line = what;
        for (const Guid& id : ids)
            line += " " + Text(id);
        Add(line);
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

// The base SetUp runs first, then the observer and the RTSP info from Info() are set, so every
// Create in these tests reaches the simulated recorder and is logged.
class StoreFromRecorderTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        store.SetObserver(&log);
        store.SetRtspInfo(Info());
    }

    // Reads ids channel by channel from 0 up to the count, which holds only when the inputs occupy
    // channels 0 to count-1, as Create gives them.
    std::vector<Guid> VideoIns() {
        std::vector<Guid> ids(store.GetVideoInCount());
        for (int channel = 0; channel < static_cast<int>(ids.size()); ++channel)
            ids[static_cast<std::size_t>(channel)] = store.GetVideoInIdByChannel(channel);
        return ids;
    }

    ReportLog log;
    Props store;
};

TEST_F(StoreFromRecorderTest, CreateEntersOneVideoInputPerCameraUnderNewGuids) {
    // The simulator gets three cameras and the third is retitled, so the expected names mix the
    // default titles with a changed one.
    sim.Update([](VeskSim::SimRecorderState& state) { state.cameras.resize(3); });
    sim.Update([](VeskSim::SimRecorderState& state) { state.cameras[2].title = "YARD & GATE"; });
    // Create returns 1 when it built the records and 0 when it changed nothing.
    ASSERT_EQ(1, store.Create(321));
    const auto first = VideoIns();
    ASSERT_EQ(3u, first.size());
    const char* titles[] = {"CAM 1", "CAM 2", "YARD & GATE"};
    for (int channel = 0; channel < 3; ++channel) {
        Props::VideoInProperties record;
        ASSERT_TRUE(store.GetVideoInProperties(first[static_cast<std::size_t>(channel)], record));
        EXPECT_EQ(channel, record.channel);
        EXPECT_EQ(titles[channel], record.name);
        EXPECT_EQ(0u, record.type);
        EXPECT_EQ(0u, record.state);
        EXPECT_EQ(channel, store.GetVideoInChannel(first[static_cast<std::size_t>(channel)]));
    }
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
    // With only the family argument, no other resource kind is entered.
    EXPECT_EQ(0u, store.GetVideoOutCount() + store.GetAudioInCount() + store.GetAlarmInCount());
    // Entering makes no report; only the clearing before it does.
    EXPECT_EQ(std::vector<std::string>{"DeviceRemoved"}, log.Take());

    // Every connect gives new identifiers.
    ASSERT_EQ(1, store.Create(322));
    const auto second = VideoIns();
    ASSERT_EQ(3u, second.size());
    for (const Guid& id : first)
        EXPECT_FALSE(store.IsExistVideoIn(id));
    // Discards the reports of the second build, so the next check sees only the rejected calls.
    log.Take();

    // Families other than 1 to 3 change nothing.
    EXPECT_EQ(0, store.Create(324));
    EXPECT_EQ(0, store.Create(320));
    // The rejected calls leave the ids from the second build in place.
    EXPECT_EQ(second, VideoIns());
    EXPECT_TRUE(log.Take().empty());
    // One HTTP request per successful build: two builds give two requests, and the rejected calls
    // add none.
    EXPECT_TRUE(sim.WaitForHttpRequests(2, std::chrono::seconds(1)));
    EXPECT_EQ(2u, sim.HttpRequests().size()) << "the camera list is read only by the builds";
}

// The expected names differ in spacing: "Video-Out 0" and "Audio-Out 0" have a space before the
// index, "Alarm-In0" has none.
TEST_F(StoreFromRecorderTest, CreateWithCountsNamesTheOtherKinds) {
    store.Create(1, 2, 0, 1, 1, 0);
    std::map<Guid, std::string> outs;
    store.GetVideoOutName(outs);
    ASSERT_EQ(2u, outs.size());
    EXPECT_EQ("Video-Out 0", outs[store.GetVideoOutIdByChannel(0)]);
    EXPECT_EQ("Video-Out 1", outs[store.GetVideoOutIdByChannel(1)]);
    std::string name;
    EXPECT_TRUE(store.GetAlarmInName(store.GetAlarmInIdByChannel(0), name));
    EXPECT_EQ("Alarm-In0", name);
    EXPECT_TRUE(store.GetAudioOutName(store.GetAudioOutIdByChannel(0), name));
    EXPECT_EQ("Audio-Out 0", name);
    EXPECT_EQ(4u, store.GetVideoInCount());
    EXPECT_EQ(0u, store.GetAlarmOutCount());
}

TEST(NuvH264ResourcePropertiesTest, SettersReportOnlyNewOrChangedValuesInOrder) {
    ReportLog log;
    Props store;
    store.SetObserver(&log);
    const Guid camera = NewGuid();
    const std::string id = Text(camera);

    Props::VideoInProperties record;
    record.channel = 5;
    record.name = "DOOR";
    record.type = 1;
    record.state = 2;
    record.time = 77;
    // A new record reports its name, type and state in that order, each compared against nothing.
    store.SetVideoInProperties(camera, record);
    EXPECT_EQ((std::vector<std::string>{"VideoInName " + id + " (new) -> DOOR", "VideoInType " + id + " 1",
                                        "VideoInState " + id + " 2 at 77"}),
              log.Take());

    // Setting values equal to the stored ones reports nothing.
    store.SetVideoInName(camera, "DOOR");
    store.SetVideoInType(camera, 1);
    EXPECT_TRUE(log.Take().empty()) << "same values";
    store.SetVideoInName(camera, "GATE");
    EXPECT_EQ(std::vector<std::string>{"VideoInName " + id + " DOOR -> GATE"}, log.Take());

    // A state without a time keeps the stored time; the report carries the time given.
    store.SetVideoInState(camera, 4, 0);
    EXPECT_EQ(std::vector<std::string>{"VideoInState " + id + " 4 at 0"}, log.Take());
    ASSERT_TRUE(store.GetVideoInProperties(camera, record));
    EXPECT_EQ(77, record.time);
    // The state 4 equals the stored one, so nothing is reported, yet the new non-zero time is
    // still stored.
    store.SetVideoInState(camera, 4, 99);
    EXPECT_TRUE(log.Take().empty()) << "the time is not compared";
    ASSERT_TRUE(store.GetVideoInProperties(camera, record));
    EXPECT_EQ(99, record.time);

    // A setter for an unknown Guid makes a record without a channel and reports it new.
    const Guid unknown = NewGuid();
    store.SetAudioInName(unknown, "MIC");
    EXPECT_EQ(std::vector<std::string>{"AudioInName " + Text(unknown) + " (new) -> MIC"}, log.Take());
    // Records made by a setter carry channel -1.
    EXPECT_EQ(-1, store.GetAudioInChannel(unknown));
    // The map setter reports each entry with time 0.
    store.SetAlarmOutState(std::map<Guid, uint16_t>{{unknown, 1}});
    EXPECT_EQ(std::vector<std::string>{"AlarmOutState " + Text(unknown) + " 1 at 0"}, log.Take());

    // Devices report being added first; type and state compare with the 0 of a new record.
    const Guid quiet = NewGuid();
    const Guid busy = NewGuid();
    // State 0 equals the 0 of a new record, so only DeviceAdded is reported; busy's 3 differs and
    // adds a DeviceState line.
    store.SetDeviceState(quiet, 0, 0);
    EXPECT_EQ(std::vector<std::string>{"DeviceAdded " + Text(quiet)}, log.Take());
    store.SetDeviceState(busy, 3, 0);
    EXPECT_EQ((std::vector<std::string>{"DeviceAdded " + Text(busy), "DeviceState " + Text(busy) + " 3 at 0"}),
              log.Take());
    // An empty name equals the new record's name, so it is silent; the later "DVR" then reports an
    // empty old value.
    store.SetDeviceName(busy, "");
    EXPECT_TRUE(log.Take().empty());
    store.SetDeviceName(busy, "DVR");
    EXPECT_EQ(std::vector<std::string>{"DeviceName " + Text(busy) + "  -> DVR"}, log.Take());

    const Guid av = NewGuid();
    // SetRecType reports the type, and SetAvProperties with the same 5 stays silent, so only one
    // line comes back.
    store.SetRecType(av, 5);
    store.SetAvProperties(av, Props::AvProperties{5});
    EXPECT_EQ(std::vector<std::string>{"AvRecType " + Text(av) + " 5"}, log.Take());

    // No observer: changes are silent.
    store.SetObserver(nullptr);
    store.SetVideoInName(camera, "SILENT");
    EXPECT_TRUE(log.Take().empty());
    std::string name;
    EXPECT_TRUE(store.GetVideoInName(camera, name));
    EXPECT_EQ("SILENT", name);
}

TEST(NuvH264ResourcePropertiesTest, ChannelLookupsAndMasks) {
    Props store;
    Guid channels[4];
    for (int i = 0; i < 4; ++i) {
        channels[i] = NewGuid();
        Props::VideoInProperties record;
        record.channel = i == 3 ? 16 : i * 3; // channels 0, 3, 6 and 16
        store.SetVideoInProperties(channels[i], record);
    }
    EXPECT_EQ(channels[1], store.GetVideoInIdByChannel(3));
    // Video inputs answer only channels 0 to 15, while the alarm output below answers channel 16.
    EXPECT_TRUE(store.GetVideoInIdByChannel(16).None()) << "inputs answer only channels 0 to 15";
    EXPECT_TRUE(store.GetVideoInIdByChannel(-1).None());
    const Guid alarm = NewGuid();
    Props::AlarmOutProperties output;
    output.channel = 16;
    store.SetAlarmOutProperties(alarm, output);
    EXPECT_EQ(alarm, store.GetAlarmOutIdByChannel(16));

    std::set<StreamId> streams = {StreamId{channels[0], 0}, StreamId{channels[1], 1}, StreamId{NewGuid(), 0}};
    // Channel 0 sets bit 0 (1) and channel 3 sets bit 3 (8), and the unknown Guid is skipped: 1 +
    // 8 = 9; stream indexes do not affect the mask.
    EXPECT_EQ(9u, store.GetVideoInChannelMask(streams));
    std::set<StreamId> all;
    // Each of the four inputs is paired with stream 2, channel 16 included, giving four entries.
    store.GetVideoInStreams(all, 2);
    EXPECT_EQ(4u, all.size());
    EXPECT_EQ(1u, all.count(StreamId{channels[2], 2}));
    EXPECT_EQ(-1, store.GetVideoInChannel(NewGuid()));

    // The name getters add to the caller's map and skip unknown Guids.
    std::map<Guid, std::string> names{{alarm, "kept"}};
    store.GetVideoInName(std::set<Guid>{channels[0], NewGuid()}, names);
    // The pre-filled alarm entry plus channels[0] make two; the unknown Guid adds nothing.
    EXPECT_EQ(2u, names.size());
}

TEST(NuvH264ResourcePropertiesTest, DevicesAndRecordServersAnswerMembership) {
    ReportLog log;
    Props store;
    const Guid camera = NewGuid();
    const Guid sensor = NewGuid();
    const Guid direct = NewGuid();
    const Guid device = NewGuid();
    const Guid other = NewGuid();
    Props::DeviceProperties record;
    record.name = "DVR";
    record.videoIns = {camera};
    record.alarmIns = {sensor};
    store.SetDeviceProperties(device, record);
    store.SetDeviceProperties(other, Props::DeviceProperties{});
    const Guid server = NewGuid();
    Props::RecServerProperties recorder;
    recorder.devices = {device};
    recorder.avs = {direct};
    store.SetRecServerProperties(server, recorder);

    Guid found;
    EXPECT_TRUE(store.FindDeviceVideoIn(camera, found));
    EXPECT_EQ(device, found);
    EXPECT_FALSE(store.FindDeviceVideoOut(camera, found));
    // The server is found through its device list: camera belongs to device, and device belongs to
    // server.
    EXPECT_TRUE(store.FindRecServerVideoIn(camera, found));
    EXPECT_EQ(server, found);
    // Guids in the server's avs set count as the server's own channels, even for an alarm query.
    EXPECT_TRUE(store.FindRecServerAlarmIn(direct, found)) << "a channel the server records directly";
    // The camera is found through the device's video list; the sensor, listed only under alarms,
    // is not.
    EXPECT_TRUE(store.FindRecServerAv(camera, found));
    EXPECT_FALSE(store.FindRecServerAv(sensor, found)) << "alarm lists are not AV channels";
    EXPECT_TRUE(store.HasRecServerAlarmIn(server, sensor));
    EXPECT_FALSE(store.HasRecServerAlarmIn(NewGuid(), sensor));
    EXPECT_TRUE(store.FindRecServerDevice(device, found));
    std::set<Guid> ids;
    EXPECT_TRUE(store.GetRecServerVideoIns(server, ids));
    EXPECT_EQ(std::set<Guid>{camera}, ids);
    // The pre-filled Guid is gone afterwards, so GetRecServerAvs replaces the caller's set rather
    // than adding to it.
    ids = {NewGuid()};
    EXPECT_TRUE(store.GetRecServerAvs(server, ids));
    EXPECT_EQ(std::set<Guid>{direct}, ids);
    ids.clear();
    store.GetAvs(ids);
    EXPECT_EQ(std::set<Guid>{direct}, ids) << "the servers' sets, not the AV map";

    // The observer is attached only now, so the setup above reports nothing.
    store.SetObserver(&log);
    // Only device other is removed and reported.
    store.ClearDevicesExcept({device});
    EXPECT_EQ(std::vector<std::string>{"DeviceRemoved " + Text(other)}, log.Take());
    // Once the avs sets are empty, direct no longer belongs to any server.
    store.ClearRecServerAvs();
    EXPECT_FALSE(store.FindRecServerAlarmIn(direct, found));
    // Clear removes the remaining device and reports it, and it also removes the record server.
    store.Clear();
    EXPECT_EQ(std::vector<std::string>{"DeviceRemoved " + Text(device)}, log.Take());
    store.ClearDevices();
    EXPECT_EQ(std::vector<std::string>{"DeviceRemoved"}, log.Take()) << "reported also when empty";
    EXPECT_FALSE(store.IsExistRecServer(server));
}

// An observer that asks the store from another thread while it is being told: that works only when the store
// has released its lock.
class AskingObserver : public ReportLog {
public:
    explicit AskingObserver(Props& store) : store(store) {}

    void OnPropertyChangedVideoInName(const Guid& id, const std::string* old, const std::string& name) override {
        // The query runs on another thread; if the store still held its lock during this callback,
        // the wait would time out after 5 s and answered would be false.
        auto count = std::async(std::launch::async, [this] { return store.GetVideoInCount(); });
        answered = count.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        ReportLog::OnPropertyChangedVideoInName(id, old, name);
    }
    void OnPropertyChangedDeviceRemoved(const std::set<Guid>& ids) override {
        auto devices = std::async(std::launch::async, [this] {
            std::set<Guid> all;
            store.GetDevices(all);
            return all.size();
        });
        // The && keeps a failure from the earlier name callback.
        answered = answered && devices.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        ReportLog::OnPropertyChangedDeviceRemoved(ids);
    }

    // A reference, so the store must outlive the observer's callbacks.
    Props& store;
    bool answered = false;
};

TEST(NuvH264ResourcePropertiesTest, ReportsComeAfterTheLockIsReleased) {
    Props store;
    AskingObserver observer(store);
    store.SetObserver(&observer);
    // The Guid is unknown, so the name is reported as new and the asking callback runs.
    store.SetVideoInName(NewGuid(), "FIRST");
    EXPECT_TRUE(observer.answered);
    store.ClearDevices();
    EXPECT_TRUE(observer.answered);
    // One VideoInName line and one DeviceRemoved line.
    EXPECT_EQ(2u, observer.Take().size());
    // The store reports its own clearing too; the observer goes first here.
    store.SetObserver(nullptr);
}

TEST(NuvH264ResourcePropertiesTest, DefaultsResetValuesButKeepChannelAndTime) {
    // The aggregate fields are, in order, channel, name, type, state and time.
    Props::VideoInProperties video{3, "NAME", 2, 4, 55};
    Props::SetDefaultVideoInProperties(video);
    EXPECT_EQ(3, video.channel);
    EXPECT_EQ("", video.name);
    EXPECT_EQ(0u, video.type);
    EXPECT_EQ(0u, video.state);
    EXPECT_EQ(55, video.time);
    Props::DeviceProperties device;
    device.name = "D";
    device.videoIns = {NewGuid()};
    device.time = 9;
    // The device defaults empty the name and the member lists but keep the time.
    Props::SetDefaultDeviceProperties(device);
    EXPECT_TRUE(device.name.empty());
    EXPECT_TRUE(device.videoIns.empty());
    EXPECT_EQ(9, device.time);
}

} // namespace
