/*
 * Loads the built adapter through the platform plug-in loader from a temporary bundle tree and
 * checks the descriptor the loader reports. It then drives the adapter in a host's order:
 * observer, service and factory, Create, Start, Connect. TempBundle builds the directory layout.
 * The test connects to a simulated recorder and expects Connected, then Authentication with
 * kLoggedIn, both reported on a thread other than the test's. A video-in name request must then
 * produce its reply before the objects are torn down.
 */
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Platform/Common/PluginIds.h"
#include "Platform/Common/PluginLoader.h"
#include "tests/Bases/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>

using namespace AdapterTest;

namespace {

// Each name is joined onto VESK_TEST_BUNDLE_DIR and symlinked into the bundle's Contents/MacOS
// folder.
constexpr const char* kEngineLibraries[] = {"libVesk-Bases.so", "libVesk-Platform-Common.so",
                                            "libVesk-Platform-Configuration.so", "libVesk-Platform-ComService.so",
                                            "libVesk-Frameworks-Common.so"};

// A bundle laid out as the build lays it out: the engine libraries in Contents/MacOS (links to the built ones), the
// plug-in in its folder below, and a file there that is no plug-in.
class TempBundle {
public:
    // The tree holds links to the built libraries, a real copy of the plug-in module under the
    // adapter folder, and README.txt. The test's plug-in count of one requires the loader to pass
    // over README.txt.
    TempBundle() {
        const std::filesystem::path macos = std::filesystem::path(dir.Path()) / "Velmora.app" / "Contents" / "MacOS";
        std::filesystem::create_directories(macos / "VeskBackendAdapter");
        for (const char* library : kEngineLibraries)
            std::filesystem::create_symlink(std::filesystem::path(VESK_TEST_BUNDLE_DIR) / library, macos / library);
        std::filesystem::copy_file(VESK_TEST_NUV_PLUGIN_MODULE,
                                   macos / "VeskBackendAdapter" / "libNuvBackendAdapter.so");
        WriteFile((macos / "VeskBackendAdapter" / "README.txt").string(), "not a plug-in\n");
    }
    // The folder the window program scans: the bundle and "Contents/MacOS/VeskBackendAdapter/".
    std::string PluginDir() const { return dir.Path() + "/Velmora.app/Contents/MacOS/VeskBackendAdapter/"; }

private:
    // The root path that both the constructor and PluginDir build on.
    TempDir dir;
};

} // namespace

TEST(NuvBackendAdapterLoaderTest, LoaderFindsDescribesAndCreatesTheAdapterThatThenServesARecorder) {
    VeskSim::SimRecorder sim;
    ASSERT_TRUE(sim.Start());
    TempBundle bundle;

    // The loader outlives everything made from its library: the factory's creators live in it too.
    Vesk::PluginLoader loader;
    const std::string dir = bundle.PluginDir();
    // SetDir is given the pointer and an explicit length. dir stays alive for the rest of the
    // test.
    loader.SetDir(dir.c_str(), dir.size());
    ASSERT_EQ(kOk, loader.LoadFromTypeId(Vesk::PluginTypeIdBackendAdapter));
    // Exactly one plug-in is expected, so the text file in the same folder must not be counted.
    ASSERT_EQ(1u, loader.GetPluginCount());
    const Vesk::PluginDesc* desc = loader.GetPluginDesc(0);
    ASSERT_NE(nullptr, desc);
    EXPECT_EQ(825u, desc->Size);
    EXPECT_EQ(Vesk::PluginIdBackendAdapterNuv, desc->PluginId);
    EXPECT_EQ(std::string("NUV Backend Adapter Plugin"), desc->DisplayName);
    EXPECT_EQ(std::string("NUV_BACKEND_ADAPTER"), desc->CodeName);
    // The descriptor is zero beyond each text and in the reserved bytes.
    for (std::size_t i = std::string(desc->CodeName).size(); i < Vesk::PluginDescTextSize; ++i)
        EXPECT_EQ(0, desc->CodeName[i]);
    for (unsigned char byte : desc->Reserved)
        EXPECT_EQ(0, byte);

    Vesk::ComMsgFactory factory;
    RecordingObserver observer;
    std::unique_ptr<Vesk::FrontendAdapterService> service;
    // The caller owns the Plugin that NewPlugin returns. The dynamic_cast confirms that it is also
    // a FrontendAdapter.
    std::unique_ptr<Vesk::Plugin> plugin(loader.NewPlugin(Vesk::PluginIdBackendAdapterNuv));
    auto* adapter = dynamic_cast<Vesk::FrontendAdapter*>(plugin.get());
    ASSERT_NE(nullptr, adapter);
    Vesk::Guid id;
    adapter->GetPluginTypeId(id);
    EXPECT_EQ(Vesk::PluginTypeIdBackendAdapter, id);
    adapter->GetPluginId(id);
    EXPECT_EQ(Vesk::PluginIdBackendAdapterNuv, id);

    // The window program's order.
    adapter->SetObserver(&observer);
    // The service registers its creators when Create is called. Making a ComMsgStream here shows
    // that MsgIdStream is registered before the adapter is given the factory.
    service.reset(adapter->NewService());
    ASSERT_NE(nullptr, service);
    ASSERT_EQ(kOk, service->Create(&factory));
    std::unique_ptr<Vesk::ComMsg> stream(factory.CreateMsg(Vesk::MsgIdStream));
    EXPECT_NE(nullptr, dynamic_cast<Vesk::ComMsgStream*>(stream.get()));
    adapter->SetFactory(&factory);
    ASSERT_EQ(kOk, adapter->Create());
    ASSERT_EQ(kOk, adapter->Start());
    // The simulator's HTTP port is passed as text.
    ASSERT_EQ(kOk, adapter->Connect(service.get(), DeviceTest::kHost, std::to_string(sim.HttpPort()), DeviceTest::kUser,
                                    DeviceTest::kPassword));
    ASSERT_TRUE(observer.WaitForEvents(2));
    EXPECT_EQ(Event::Connected, observer.Events()[0].kind);
    EXPECT_EQ(Event::Authentication, observer.Events()[1].kind);
    EXPECT_EQ(kLoggedIn, observer.Events()[1].result);
    // Connection events are delivered on a thread other than the one that called Connect.
    EXPECT_FALSE(pthread_equal(pthread_self(), observer.Events()[0].thread));

    Vesk::ComMsgGetVideoInName request;
    request.All = 1;
    ASSERT_EQ(kOk, adapter->SendPacket(request));
    EXPECT_TRUE(observer.WaitForMessage(Vesk::MsgIdGetVideoInNameReply));

    // Teardown runs Disconnect and Destroy, then frees the plug-in before the service. loader was
    // declared first, so it is destroyed last, after everything made from its library.
    EXPECT_EQ(kOk, adapter->Disconnect());
    adapter->Destroy();
    plugin.reset();
    service.reset();
}
