/*
 * Checks how ComMsgResourceHelper turns a ResourceMgntServer tree and its child records into XML
 * and back. Written serializes a server through WriteMgntServer inside the InsideVesk wrapper.
 * Each reading case loads text into a VeskXmlReader with LoadInside and hands the returned element
 * to a Read function, together with a record to fill. The ResourceTree fixture builds one
 * populated tree that is both compared with exact expected text and read back, so a change in an
 * element name, attribute order or number conversion shows up in both. The other cases feed
 * hand-written XML to fix how duplicates, unknown elements, cut values and bad identifiers are
 * treated.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgResourceHelper.h"
#include "Frameworks/Common/VeskEncrypt.h"

#include "tests/Frameworks/Common/ResourceIds.h"
#include "tests/Frameworks/Common/XmlFragment.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace Vesk;
using VeskTest::IdText;
using VeskTest::InsideVesk;
using VeskTest::LoadInside;
using VeskTest::MakeId;

// Returns only the text WriteMgntServer produced for the server, as InsideVesk extracts it from
// the writer it supplies.
std::string Written(const ResourceMgntServer& server) {
    return InsideVesk([&](VeskXmlWriter& writer) { ComMsgResourceHelper::WriteMgntServer(writer, server); });
}

// A default server still writes its four attributes as empty strings and writes Devices, AvLink
// and Avs as empty container elements. Record lists without a container of their own, such as
// RecServers, leave nothing behind.
TEST(ComMsgResourceHelper, EmptyManagementServerKeepsItsContainerElements) {
    ResourceMgntServer server;
    EXPECT_EQ(Written(server), "<MgntServer Id=\"\" Name=\"\" Address=\"\" Port=\"\"><Devices/><AvLink/><Avs/>"
                               "</MgntServer>");
}

// One of everything, written with the exact element and attribute names, then read back.
class ResourceTree : public ::testing::Test {
protected:
    // Fills every list of the server once, so that each element kind appears in the written text.
    // Numbers sit at the edges of their types, such as 3000000000 and 4294967295 in 32-bit fields
    // and 0x1FFFFFFFE in a wider one, to expose how the writer and reader convert them. Records
    // are created with new and stored by pointer in the server's lists.
    ResourceTree() {
        server.Id = MakeId(0x10);
        server.Name = "Site";
        server.Address = "10.0.0.1";
        server.Port = "9000";
        auto* device = new ResourceDevice;
        device->Id = MakeId(1);
        device->Type = 130;
        device->State = 1;
        // The ampersand must come out escaped as &amp; and read back as a plain &.
        device->Name = "Lobby & Hall";
        device->Address = "10.0.0.5";
        device->Port = "80";
        // The credentials are set here, but neither the written text nor the record read back may
        // contain them.
        device->UserId = "admin";
        device->UserPassword = "secret";
        auto* videoIn = new ResourceVideoIn;
        videoIn->Id = MakeId(2);
        videoIn->Name = "Door";
        // 3000000000 exceeds the signed 32-bit range, so it is written as 3000000000 - 4294967296
        // = -1294967296, and State 4294967295 is written as -1.
        videoIn->Type = 3000000000u;
        videoIn->State = 4294967295u;
        device->VideoIns.push_back(videoIn);
        device->VideoOuts.push_back(Leaf<ResourceVideoOut>(3, "Spot", 7));
        device->AudioIns.push_back(Leaf<ResourceAudioIn>(4, "Mic", 65535));
        device->AudioOuts.push_back(Leaf<ResourceAudioOut>(5, "Speaker", 1));
        device->AlarmIns.push_back(Leaf<ResourceAlarmIn>(6, "Sensor", 2));
        device->AlarmOuts.push_back(Leaf<ResourceAlarmOut>(7, "Siren", 0));
        server.Devices.push_back(device);
        auto* rec = new ResourceRecServer;
        rec->Id = MakeId(0x20);
        rec->Name = "Rec";
        rec->RecServerType = MakeId(0x21);
        // Inserted as 9 then 1, yet the written text lists Device 1 before Device 9.
        rec->Devices = {MakeId(9), MakeId(1)};
        rec->AudioOuts.push_back(Leaf<ResourceAudioOut>(0x22, "Out", 3));
        server.RecServers.push_back(rec);
        auto* strm = new ResourceStrmServer;
        strm->Id = MakeId(0x30);
        strm->Name = "Strm";
        strm->Address = "10.0.0.2";
        strm->Port = "554";
        strm->VideoOuts.push_back(Leaf<ResourceVideoOut>(0x31, "V", 1));
        server.StrmServers.push_back(strm);
        auto* dev = new ResourceDevServer;
        // Only the low 32 bits, 0xFFFFFFFE, survive writing, as the signed text -2. Reading
        // sign-extends that to 0xFFFFFFFFFFFFFFFE.
        dev->Type = 0x1FFFFFFFEUL;
        dev->Id = MakeId(0x40);
        dev->Name = "Dev";
        server.DevServers.push_back(dev);
        auto* log = new ResourceLogServer;
        log->Id = MakeId(0x50);
        log->Name = "Log";
        server.LogServers.push_back(log);
        // One video input linked to two audio inputs, written as a Video-In element with one
        // Audio-In child per linked identifier.
        server.AvLink[MakeId(2)] = {MakeId(4), MakeId(0x22)};
        auto* av = new ResourceAv;
        av->Id = MakeId(2);
        av->RecType = 5;
        server.Avs.push_back(av);
    }

    // Creates one channel record of type T with the identifier MakeId(n), a name and a state. The
    // static_cast narrows state to whatever type T::State has, so 65535 fits a 16-bit field
    // exactly.
    template <class T> static T* Leaf(unsigned char n, const char* name, unsigned int state) {
        auto* leaf = new T;
        leaf->Id = MakeId(n);
        leaf->Name = name;
        leaf->State = static_cast<decltype(leaf->State)>(state);
        return leaf;
    }

    // Builds the Id attribute text exactly as the writer emits it, from the same IdText the
    // expectations use.
    static std::string Id(unsigned char n) { return "Id=\"" + IdText(n) + "\""; }

    ResourceMgntServer server;
};

TEST_F(ResourceTree, WritesEveryRecordWithItsNames) {
    const std::string expected =
        "<MgntServer " + Id(0x10) + " Name=\"Site\" Address=\"10.0.0.1\" Port=\"9000\">" + "<Devices><Device " + Id(1) +
        " Type=\"130\" State=\"1\" Name=\"Lobby &amp; Hall\" Address=\"10.0.0.5\" Port=\"80\">" + "<VideoIn " + Id(2) +
        " Name=\"Door\" Type=\"-1294967296\" State=\"-1\"/>" + "<VideoOut " + Id(3) + " Name=\"Spot\" State=\"7\"/>" +
        "<AudioIn " + Id(4) + " Name=\"Mic\" State=\"65535\"/>" + "<AudioOut " + Id(5) +
        " Name=\"Speaker\" State=\"1\"/>" + "<AlarmIn " + Id(6) + " Name=\"Sensor\" State=\"2\"/>" + "<AlarmOut " +
        Id(7) + " Name=\"Siren\" State=\"0\"/>" + "</Device></Devices>" + "<RecServer " + Id(0x20) +
        " Name=\"Rec\" RecServerType=\"" + IdText(0x21) + "\"><Device " + Id(1) + "/><Device " + Id(9) + "/>" +
        "<AudioOut " + Id(0x22) + " Name=\"Out\" State=\"3\"/></RecServer>" + "<StrmServer " + Id(0x30) +
        " Name=\"Strm\" Address=\"10.0.0.2\" Port=\"554\"><VideoOut " + Id(0x31) +
        " Name=\"V\" State=\"1\"/></StrmServer>" + "<DevServer Type=\"-2\" " + Id(0x40) + " Name=\"Dev\"/>" +
        "<LogServer " + Id(0x50) + " Name=\"Log\"/>" + "<AvLink><Video-In " + Id(2) + "><Audio-In " + Id(4) +
        "/><Audio-In " + Id(0x22) + "/></Video-In></AvLink>" + "<Avs><Av " + Id(2) + " RecType=\"5\"/></Avs>" +
        "</MgntServer>";
    // The whole document is compared at once, so attribute order inside each element is fixed:
    // DevServer writes Type before Id, unlike the other records.
    EXPECT_EQ(Written(server), expected);
}

TEST_F(ResourceTree, ReadsBackWhatWasWrittenWithoutCredentials) {
    VeskXmlReader reader;
    // LoadInside parses the written text into the reader and returns the root element; the test
    // stops if that is null.
    XmlReader::Element* element = LoadInside(reader, Written(server));
    ASSERT_NE(element, nullptr);
    ResourceMgntServer back;
    ComMsgResourceHelper::ReadMgntServer(reader, element, back);
    EXPECT_EQ(back.Id, MakeId(0x10));
    EXPECT_EQ(back.Port, "9000");
    ASSERT_EQ(back.Devices.size(), 1u);
    const ResourceDevice& device = *back.Devices.front();
    EXPECT_EQ(device.Id, MakeId(1));
    EXPECT_EQ(device.Type, 130u);
    EXPECT_EQ(device.Name, "Lobby & Hall");
    // Empty because WriteMgntServer emitted neither UserId nor UserPassword for the device.
    EXPECT_TRUE(device.UserId.empty());
    EXPECT_TRUE(device.UserPassword.empty());
    ASSERT_EQ(device.VideoIns.size(), 1u);
    // The signed text -1294967296 reads back into the unsigned field as 3000000000.
    EXPECT_EQ(device.VideoIns.front()->Type, 3000000000u);
    EXPECT_EQ(device.VideoIns.front()->State, 4294967295u);
    EXPECT_EQ(device.AudioIns.front()->State, 65535);
    EXPECT_EQ(device.AlarmOuts.front()->Name, "Siren");
    ASSERT_EQ(back.RecServers.size(), 1u);
    EXPECT_EQ(back.RecServers.front()->RecServerType, MakeId(0x21));
    // Devices is a set, so this comparison ignores the 9-then-1 order used when building.
    EXPECT_EQ(back.RecServers.front()->Devices, (std::set<Guid>{MakeId(1), MakeId(9)}));
    EXPECT_EQ(back.RecServers.front()->AudioOuts.size(), 1u);
    ASSERT_EQ(back.StrmServers.size(), 1u);
    EXPECT_EQ(back.StrmServers.front()->Address, "10.0.0.2");
    ASSERT_EQ(back.DevServers.size(), 1u);
    EXPECT_EQ(back.DevServers.front()->Type, 0xFFFFFFFFFFFFFFFEUL) << "low 32 bits, sign-extended";
    ASSERT_EQ(back.LogServers.size(), 1u);
    EXPECT_EQ(back.LogServers.front()->Name, "Log");
    EXPECT_EQ(back.AvLink, server.AvLink);
    ASSERT_EQ(back.Avs.size(), 1u);
    EXPECT_EQ(back.Avs.front()->RecType, 5u);
}

// Builds a Device element by hand with an encrypted password, an unknown attribute and an unknown
// child. ReadDevice must decipher the password and ignore the rest.
TEST(ComMsgResourceHelper, DeviceCredentialsAreReadAndThePasswordDeciphered) {
    std::string cipher;
    // Encrypt fills cipher and must return non-zero for the test to go on.
    ASSERT_NE(VeskEncrypt::Encrypt("s3cret", cipher), 0);
    VeskXmlReader reader;
    XmlReader::Element* element = LoadInside(reader, "<Device Id=\"\" Name=\"\" UserId=\"admin\" UserPassword=\"" +
                                                         cipher + "\" Unknown=\"1\"><Other/></Device>");
    ResourceDevice device;
    ComMsgResourceHelper::ReadDevice(reader, element, device);
    // An empty Id attribute reads as the none identifier instead of failing.
    EXPECT_TRUE(device.Id.None());
    EXPECT_EQ(device.UserId, "admin");
    EXPECT_EQ(device.UserPassword, "s3cret");
}

TEST(ComMsgResourceHelper, ValuesAreCutToTheirFields) {
    VeskXmlReader reader;
    XmlReader::Element* element =
        LoadInside(reader, "<Device><AudioIn State=\"70000\"/><AlarmOut State=\"-1\"/><VideoIn Type=\"3000000000\" "
                           "State=\"x\"/></Device>");
    ResourceDevice device;
    ComMsgResourceHelper::ReadDevice(reader, element, device);
    ASSERT_EQ(device.AudioIns.size(), 1u);
    // 70000 does not fit the 16-bit AudioIn state, so it is cut to 70000 - 65536 = 4464.
    EXPECT_EQ(device.AudioIns.front()->State, 4464);
    // -1 in a 16-bit unsigned state becomes 65535.
    EXPECT_EQ(device.AlarmOuts.front()->State, 65535);
    // The 32-bit VideoIn Type takes 3000000000 unchanged.
    EXPECT_EQ(device.VideoIns.front()->Type, 3000000000u);
    EXPECT_EQ(device.VideoIns.front()->State, 0u) << "not a number";
}

// Only the first Video-In with a given Id counts, so Audio-In 3 from the repeated Video-In 1 is
// dropped. The duplicate Audio-In 2 and the empty Id add nothing. A Video-In with no inputs, or
// with no Id, leaves no entry, which is why exactly one link remains.
TEST(ComMsgResourceHelper, AvLinkKeepsTheFirstEntryAndOneCopyOfEachInput) {
    const std::string inside = "<MgntServer><AvLink>"
                               "<Video-In Id=\"" +
                               IdText(1) + "\"><Audio-In Id=\"" + IdText(2) + "\"/><Audio-In Id=\"" + IdText(2) +
                               "\"/><Audio-In Id=\"\"/></Video-In>"
                               "<Video-In Id=\"" +
                               IdText(1) + "\"><Audio-In Id=\"" + IdText(3) +
                               "\"/></Video-In>"
                               "<Video-In Id=\"" +
                               IdText(4) +
                               "\"/>"
                               "<Video-In><Audio-In Id=\"" +
                               IdText(5) + "\"/></Video-In><Other/></AvLink></MgntServer>";
    VeskXmlReader reader;
    ResourceMgntServer server;
    ComMsgResourceHelper::ReadMgntServer(reader, LoadInside(reader, inside), server);
    ASSERT_EQ(server.AvLink.size(), 1u);
    EXPECT_EQ(server.AvLink[MakeId(1)], (std::set<Guid>{MakeId(2)}));
}

TEST(ComMsgResourceHelper, RecServerDevicesComeOutInIdentifierOrder) {
    // Device 7 appears twice and one Device has an empty Id; both the duplicate and the empty one
    // are dropped.
    const std::string inside = "<RecServer><Device Id=\"" + IdText(7) + "\"/><Device Id=\"" + IdText(2) +
                               "\"/><Device Id=\"\"/><Device Id=\"" + IdText(7) + "\"/></RecServer>";
    VeskXmlReader reader;
    ResourceRecServer server;
    ComMsgResourceHelper::ReadRecServer(reader, LoadInside(reader, inside), server);
    EXPECT_EQ(server.Devices, (std::set<Guid>{MakeId(2), MakeId(7)}));
    const std::string written =
        InsideVesk([&](VeskXmlWriter& writer) { ComMsgResourceHelper::WriteRecServer(writer, server); });
    // Writing walks the set, so Device 2 comes before Device 7 in the text even though 7 was read
    // first.
    EXPECT_LT(written.find(IdText(2)), written.find(IdText(7))) << written;
}

TEST(ComMsgResourceHelper, ReadingAddsToWhatTheRecordHolds) {
    ResourceMgntServer server;
    // The two records already in the list must stay. Reading appends to them and skips the unknown
    // Camera element.
    server.Devices.push_back(new ResourceDevice);
    server.Devices.push_back(new ResourceDevice);
    VeskXmlReader reader;
    ComMsgResourceHelper::ReadMgntServer(
        reader, LoadInside(reader, "<MgntServer><Devices><Device Name=\"third\"/><Camera/></Devices></MgntServer>"),
        server);
    ASSERT_EQ(server.Devices.size(), 3u);
    EXPECT_EQ(server.Devices.back()->Name, "third");
}

TEST(ComMsgResourceHelper, MalformedIdentifierThrowsAndKeepsOnlyTheRecordsBeforeIt) {
    const std::string inside = "<MgntServer><Devices><Device Name=\"first\"/><Device Name=\"second\"><VideoIn Id=\"" +
                               IdText(1) + "\"/><VideoIn Id=\"not-an-id\"/></Device></Devices></MgntServer>";
    VeskXmlReader reader;
    ResourceMgntServer server;
    // The second VideoIn's Id cannot be parsed, so reading throws std::runtime_error while it is
    // inside the second device.
    EXPECT_THROW(ComMsgResourceHelper::ReadMgntServer(reader, LoadInside(reader, inside), server), std::runtime_error);
    // The half-read device and its channels are freed (leak detection checks that); the first one stays.
    ASSERT_EQ(server.Devices.size(), 1u);
    EXPECT_EQ(server.Devices.front()->Name, "first");
}

} // namespace
