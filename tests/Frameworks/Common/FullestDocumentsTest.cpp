// The fullest documents the engine writes, for the largest recorder it serves, read back in every form: as a
// configuration reply through a session's stream parser and as the configuration manager's files. A record is saved
// only when what it saves loads back.

#include "Bases/SerialBuffer.h"
#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Platform/ComService/ComMsgCreator.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/Configuration/CfgMgr.h"
#include "Platform/Configuration/CfgXmlWriter.h"
#include "tests/Bases/TempDir.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Frameworks/Common/ResourceIds.h"
#include "tests/Frameworks/Common/StreamRecords.h"
#include "tests/Platform/ComService/InertComService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <list>
#include <memory>
#include <set>
#include <string>

namespace {

using Vesk::CfgResourceVideoInData;

// Configuration replies whose records the reply makes through a factory of every category.
class CfgReplyCreator : public Vesk::ComMsgCreator {
public:
    explicit CfgReplyCreator(Vesk::CfgDataFactory& records) : m_records(records) {}
    Vesk::ComMsg* CreateMsg() override {
        auto* reply = new Vesk::ComMsgGetCfgReply;
        reply->SetCfgDataFactory(&m_records);
        return reply;
    }

private:
    Vesk::CfgDataFactory& m_records;
};

std::unique_ptr<Vesk::CfgData> Copy(const Vesk::CfgData& record) {
    std::unique_ptr<Vesk::CfgData> copy(record.NewCfgData());
    record.Clone(*copy);
    return copy;
}

// Elements, attributes with their values and element texts, as the reader's bounds count them.
std::size_t NodesOf(Vesk::XmlReader& reader, Vesk::XmlReader::Element* element) {
    std::size_t nodes = 0;
    for (; element; element = reader.NextElement(element, nullptr)) {
        std::string text;
        nodes += 1 + (reader.GetEntity(element, text) ? 1 : 0);
        for (auto* a = reader.GetFirstAttribute(element); a; a = reader.NextAttribute(a))
            nodes += 2;
        nodes += NodesOf(reader, reader.ChildElement(element, nullptr));
    }
    return nodes;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(FullestDocuments, TheLargestRecordersConfigurationReadsInEveryForm) {
    const auto records = VeskTest::FullestConfiguration();
    Vesk::CfgDataFactory factory;
    VeskTest::AddEveryRecordCategory(factory);

    // One configuration reply, through a session's stream parser in the pieces a socket hands over.
    Vesk::ComMsgGetCfgReply reply;
    for (const auto& record : records)
        reply.CfgDataList.push_back(Copy(*record).release());
    const VeskTest::Bytes wire = VeskTest::MarshalToBytes(reply);
    ASSERT_LE(wire.size(), Vesk::ComMsgParserProtocol::MaxBodyLength);
    // A quarter of the reader's node bound at most.
    {
        Vesk::XmlReader body;
        ASSERT_TRUE(body.Load(wire.data() + Vesk::MsgHdrSize, wire.size() - Vesk::MsgHdrSize));
        EXPECT_LT(4 * NodesOf(body, body.GetRootElement()), Vesk::XmlReader::MaxNodes);
    }
    Vesk::ComMsgFactory messages;
    messages.AddMsgCreator(Vesk::MsgIdGetCfgReply, new CfgReplyCreator(factory));
    Vesk::ComMsgParserProtocol parser;
    parser.SetMsgFactory(&messages);
    VeskTest::InertComService service;
    Vesk::SerialBuffer buffer;
    std::list<Vesk::ComMsg*> made;
    constexpr unsigned long Piece = 65536;
    for (unsigned long at = 0; at < wire.size(); at += Piece)
        parser.Parse(service, 1, wire.data() + at, std::min(Piece, static_cast<unsigned long>(wire.size() - at)),
                     buffer, made);
    ASSERT_EQ(1u, made.size());
    std::unique_ptr<Vesk::ComMsg> message(made.front());
    auto* read = dynamic_cast<Vesk::ComMsgGetCfgReply*>(message.get());
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(records.size(), read->CfgDataList.size());
    auto got = read->CfgDataList.begin();
    for (const auto& record : records) {
        EXPECT_NE(0, record->Test(**got)) << record->GetCategory();
        ++got;
    }

    // One file each, saved by one configuration manager and loaded by another.
    TempDir dir;
    {
        Vesk::CfgMgr manager;
        manager.SetDataFactory(&factory);
        ASSERT_EQ(0u, manager.SetDir(dir.Path()));
        std::list<Vesk::CfgDataPtr> toSet;
        for (const auto& record : records)
            toSet.push_back(Vesk::CfgDataPtr(Copy(*record).release()));
        ASSERT_EQ(0u, manager.SetCfgData(toSet));
        EXPECT_TRUE(toSet.empty());
    }
    Vesk::CfgMgr manager;
    manager.SetDataFactory(&factory);
    ASSERT_EQ(0u, manager.SetDir(dir.Path()));
    std::set<unsigned long> failed;
    manager.Load(&failed);
    EXPECT_TRUE(failed.empty());
    for (const auto& record : records) {
        Vesk::CfgDataPtr loaded;
        ASSERT_EQ(0u, manager.GetCfgData(record->GetCategory(), loaded));
        EXPECT_NE(0, record->Test(*loaded)) << record->GetCategory();
    }
}

// What the engine saves loads back: a record whose document the reader would refuse is not saved, to bytes or to
// its file, and the file keeps what it held. The largest recorder's inputs read with a wide margin.
TEST(FullestDocuments, VideoInputRecordsSaveOnlyWhatLoads) {
    // inputs with nothing set, or only a name of three letters of their own
    auto plain = [](std::size_t inputs, bool named) {
        CfgResourceVideoInData data;
        for (std::size_t i = 0; i < inputs; ++i) {
            Vesk::Guid id = VeskTest::MakeId(static_cast<unsigned char>(i));
            id.Bytes[1] = static_cast<unsigned char>(i >> 8);
            CfgResourceVideoInData::VideoIn videoIn;
            if (named)
                videoIn.Name = {static_cast<char>('A' + i % 26), static_cast<char>('a' + i / 26 % 26),
                                static_cast<char>('0' + i / 676 % 10)};
            data.VideoIns[id] = videoIn;
        }
        return data;
    };
    const std::size_t largest = VeskTest::LargestRecorderInputs;
    const struct {
        const char* what;
        CfgResourceVideoInData record;
        bool saves;
    } cases[] = {
        {"the largest recorder's inputs with privacy grids", VeskTest::VideoInsWithPrivacyGrids(largest), true},
        {"four times as many", VeskTest::VideoInsWithPrivacyGrids(4 * largest), true},
        {"5,000 inputs with names of three letters", plain(5000, true), true},
        {"five times as many", VeskTest::VideoInsWithPrivacyGrids(5 * largest), false},
        {"8,192 inputs", plain(8192, false), false},
    };
    TempDir dir;
    const std::string path = dir / CfgResourceVideoInData::FileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CfgResourceVideoInData record = c.record;
        WriteFile(path, "kept");
        unsigned char* bytes = nullptr;
        unsigned long length = 0;
        EXPECT_EQ(c.saves ? 0 : 1, record.Save(bytes, length));
        std::unique_ptr<unsigned char[]> owned(bytes);
        EXPECT_EQ(c.saves ? 0 : 1, record.Save(path));
        if (c.saves) {
            CfgResourceVideoInData fromBytes;
            ASSERT_EQ(0, fromBytes.Load(bytes, length));
            EXPECT_NE(0, record.Test(fromBytes));
            CfgResourceVideoInData fromFile;
            ASSERT_EQ(0, fromFile.Load(path));
            EXPECT_NE(0, record.Test(fromFile));
            continue;
        }
        EXPECT_EQ("kept", FileText(path));
        // The document it would have saved is one the reader refuses.
        Vesk::CfgXmlWriter writer;
        ASSERT_EQ(1, writer.BeginDocument());
        record.WriteXml(writer);
        writer.EndDocument();
        unsigned long size = 0;
        const char* document = writer.GetXmlBuffer(size);
        Vesk::XmlReader reader;
        EXPECT_FALSE(reader.Load(document, size));
    }
}
