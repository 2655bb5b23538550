#include "Platform/Common/Codec.h"
#include "Platform/Common/DeintFilter.h"
#include "Platform/Common/PluginIds.h"

#include <gtest/gtest.h>

namespace {

class SampleCodec : public Vesk::Codec {
public:
    Vesk::Result Create() override { return 0; }
    void GetPluginId(Vesk::Guid& id) override { id.Clear(); }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
};

class SampleFilter : public Vesk::DeintFilter {
public:
    Vesk::Result Create() override { return 0; }
    void GetPluginId(Vesk::Guid& id) override { id.Clear(); }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
};

TEST(CodecTest, OptionsAreCopiedReplacedAndRemoved) {
    SampleCodec codec;
    unsigned char first[] = {1, 2, 3};
    unsigned char second[] = {9, 8, 7, 6, 5};
    unsigned long length = 77;

    codec.SetOption(7, first, 0);
    codec.SetOption(7, nullptr, 3);
    EXPECT_EQ(codec.GetOption(7, &length), nullptr);
    EXPECT_EQ(length, 77u);

    codec.SetOption(7, first, sizeof first);
    first[0] = 100; // the store holds a copy
    codec.SetOption(7, second, sizeof second);
    codec.SetOption(8, first, sizeof first);
    const unsigned char* stored = codec.GetOption(7, &length);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(length, sizeof second);
    EXPECT_EQ(stored[4], 5);
    EXPECT_EQ(codec.GetOption(8, nullptr)[0], 100);

    codec.RemoveOption(8);
    codec.RemoveOption(99);
    EXPECT_EQ(codec.GetOption(8, nullptr), nullptr);
    EXPECT_NE(codec.GetOption(7, nullptr), nullptr);

    codec.Destroy();
    EXPECT_EQ(codec.GetOption(7, nullptr), nullptr);
    codec.SetOption(3, second, 2); // still usable
    EXPECT_NE(codec.GetOption(3, &length), nullptr);
    EXPECT_EQ(length, 2u);
}

TEST(CodecTest, PluginTypesOfTheBases) {
    SampleCodec codec;
    SampleFilter filter;
    Vesk::Guid type;
    codec.GetPluginTypeId(type);
    EXPECT_EQ(type, Vesk::PluginTypeIdCodec);
    filter.GetPluginTypeId(type);
    EXPECT_EQ(type, Vesk::PluginTypeIdDeintFilter);
}

} // namespace
