/*
 * Opens the built plug-in module with dlopen and checks its exported GetPluginDesc function
 * directly, without the loader. The fixture resolves the symbol in SetUp and closes the library in
 * TearDown. One test checks every descriptor field and that all unused bytes are zero. The other
 * checks that the descriptor's Create function makes a plug-in that reports the same ids.
 */
#include "Platform/Common/PluginDesc.h"
#include "Platform/Common/PluginIds.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>

using Vesk::PluginDesc;

namespace {

// The built module, opened as the loader opens it.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves every symbol at open, so an unresolved dependency fails here, with
        // dlerror's text in the message.
        library = dlopen(VESK_TEST_NUV_PLUGIN_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        getDesc = reinterpret_cast<Vesk::GetPluginDescFunction>(dlsym(library, "GetPluginDesc"));
        ASSERT_NE(getDesc, nullptr);
    }
    void TearDown() override {
        // SetUp can stop before library is set, so only a non-null handle is closed.
        if (library)
            dlclose(library);
    }

    void* library = nullptr;
    Vesk::GetPluginDescFunction getDesc = nullptr;
};

} // namespace

TEST_F(ModuleTest, DescriptorFillsItsFieldsAndZeroesTheRest) {
    PluginDesc desc;
    // Filling the descriptor with 0xA5 first means any byte GetPluginDesc leaves unwritten stays
    // nonzero, and the zero checks below catch it.
    std::memset(&desc, 0xA5, sizeof(desc));
    ASSERT_EQ(getDesc(&desc), 0);
    EXPECT_EQ(desc.Size, 825u);
    EXPECT_EQ(desc.Version, 1u);
    EXPECT_EQ(desc.TypeId.ToString(1), "592b69f2-6604-e74e-81c8-6f0d1efaa61d");
    EXPECT_EQ(desc.PluginId.ToString(1), "dee4dfdf-c22c-a149-955e-1643b2663072");
    EXPECT_EQ(std::string(desc.DisplayName), "NUV Backend Adapter Plugin");
    EXPECT_EQ(std::string(desc.CodeName), "NUV_BACKEND_ADAPTER");
    EXPECT_NE(desc.Create, nullptr);
    // Every byte outside the fields is zero: the tails of the three texts and the reserved bytes.
    for (const char* text : {desc.DisplayName, desc.CodeName, desc.LegalNotice}) {
        const std::size_t length = std::strlen(text);
        // A text that filled all PluginDescTextSize bytes would have no terminator, so each length
        // must be strictly below the size.
        ASSERT_LT(length, Vesk::PluginDescTextSize);
        for (std::size_t i = length; i < Vesk::PluginDescTextSize; ++i)
            EXPECT_EQ(0, text[i]);
    }
    for (unsigned char byte : desc.Reserved)
        EXPECT_EQ(0, byte);
    EXPECT_NE(0u, std::strlen(desc.LegalNotice));
}

TEST_F(ModuleTest, FactoryMakesTheAdapterOfTheDescriptor) {
    PluginDesc desc;
    ASSERT_EQ(getDesc(&desc), 0);
    std::unique_ptr<Vesk::Plugin> plugin(desc.Create());
    ASSERT_NE(nullptr, plugin);
    Vesk::Guid id;
    plugin->GetPluginId(id);
    EXPECT_EQ(desc.PluginId, id);
    plugin->GetPluginTypeId(id);
    EXPECT_EQ(desc.TypeId, id);
    // Made and destroyed without ever starting: nothing to stop, nothing left behind.
    EXPECT_EQ(0u, plugin->Create());
    plugin->Destroy();
}
