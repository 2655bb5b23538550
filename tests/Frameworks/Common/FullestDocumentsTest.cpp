// The fullest documents the engine writes, for the largest recorder it serves, read back in every form: as a
// configuration reply through a session's stream parser and as the configuration manager's files. A record is saved,
// and a message marshalled, only when what it writes loads back.

#include "Bases/SerialBuffer.h"
#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlWriter.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Platform/ComService/ComMsgCreator.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/Configuration/CfgMgr.h"
#include "Platform/Configuration/CfgXmlWriter.h"
#include "tests/Bases/HostileXml.h"
#include "tests/Bases/TempDir.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Frameworks/Common/ResourceIds.h"
#include "tests/Frameworks/Common/StreamRecords.h"
#include "tests/Frameworks/Common/Utf8Locale.h"
#include "tests/Platform/ComService/InertComService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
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

// The messages a session's stream parser makes of wire, handed over in pieces of piece bytes.
std::list<std::unique_ptr<Vesk::ComMsg>> Received(const VeskTest::Bytes& wire, Vesk::ComMsgFactory& messages,
                                                  unsigned long piece) {
    Vesk::ComMsgParserProtocol parser;
    parser.SetMsgFactory(&messages);
    VeskTest::InertComService service;
    Vesk::SerialBuffer buffer;
    std::list<Vesk::ComMsg*> made;
    for (unsigned long at = 0; at < wire.size(); at += piece)
        parser.Parse(service, 1, wire.data() + at, std::min(piece, static_cast<unsigned long>(wire.size() - at)),
                     buffer, made);
    std::list<std::unique_ptr<Vesk::ComMsg>> owned;
    for (Vesk::ComMsg* message : made)
        owned.emplace_back(message);
    return owned;
}

// The document a record or a message writes, with the writer that Save or Marshal writes it with.
template <class Writer, class Source> std::string Written(Source& source) {
    Writer writer;
    EXPECT_EQ(1, writer.BeginDocument());
    source.WriteXml(writer);
    writer.EndDocument();
    unsigned long size = 0;
    const char* bytes = writer.GetXmlBuffer(size);
    return std::string(bytes, size);
}

// A log reply of records as a recorder's log search answers them, about 140 bytes of XML each; text gives each
// record's text.
std::unique_ptr<Vesk::ComMsgGetLogMsgReply> LogReply(std::size_t records,
                                                     const std::function<std::string(std::size_t)>& text) {
    auto reply = std::make_unique<Vesk::ComMsgGetLogMsgReply>();
    reply->Count = static_cast<unsigned long>(records);
    for (std::size_t i = 0; i < records; ++i) {
        auto record = std::make_unique<Vesk::MsgBodyLogMsg>();
        record->Time = 1765843200000LL + static_cast<long long>(i) * 1000;
        record->Side = 1;
        record->Address = "192.168.1.20";
        record->Type = 3;
        record->Result = 0;
        record->Parmas = text(i);
        reply->LogMsgs.Append(std::move(record));
    }
    return reply;
}

std::string MotionText(std::size_t i) {
    return "Motion detected on camera " + std::to_string(i % 16 + 1);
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
    const auto made = Received(wire, messages, 65536);
    ASSERT_EQ(1u, made.size());
    auto* read = dynamic_cast<Vesk::ComMsgGetCfgReply*>(made.front().get());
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
        const std::string document = Written<Vesk::CfgXmlWriter>(record);
        Vesk::XmlReader reader;
        EXPECT_FALSE(reader.Load(document.data(), document.size()));
    }

    // Nor is a record with a text that XML cannot carry: its document would lack the text.
    CfgResourceVideoInData titled = plain(1, false);
    titled.VideoIns.begin()->second.Name = "Cam\x01";
    WriteFile(path, "kept");
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    EXPECT_EQ(1, titled.Save(bytes, length));
    EXPECT_EQ(nullptr, bytes);
    EXPECT_EQ(1, titled.Save(path));
    EXPECT_EQ("kept", FileText(path));
}

// What the engine marshals, the receiver's reader takes: a body beyond its bounds, or with a text that XML cannot
// carry, is not marshalled (1, and nothing handed out) where the receiver would drop it without a word; what fits
// comes back equal through a session's stream parser.
TEST(FullestDocuments, MessagesMarshalOnlyWhatTheReceiverReads) {
    const Utf8Locale utf8;
    Vesk::CfgDataFactory records;
    VeskTest::AddEveryRecordCategory(records);
    Vesk::ComMsgFactory messages;
    messages.AddMsgCreator(Vesk::MsgIdGetCfgReply, new CfgReplyCreator(records));
    messages.AddMsgCreator(Vesk::MsgIdGetLogMsgReply, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgGetLogMsgReply>());

    auto inputs = [](std::size_t count) {
        auto reply = std::make_unique<Vesk::ComMsgGetCfgReply>();
        reply->CfgDataList.push_back(new CfgResourceVideoInData(VeskTest::VideoInsWithPrivacyGrids(count)));
        return reply;
    };
    auto logs = [](std::size_t count, std::function<std::string(std::size_t)> text = MotionText) {
        return LogReply(count, text);
    };
    auto oneText = [&](const std::string& text) { return logs(3, [text](std::size_t) { return text; }); };
    // Names of a log reply's body besides its texts: libxml2's three, Vesk, Protocol, Version, GetLogMsgReply, Count,
    // LogMsg, Time, Side, Address, Type, Result and Parmas, and the short values 1, 3 and 0.
    const std::size_t shortTexts = Vesk::XmlReader::MaxNames - 18;
    // 13 nodes a record (141 bytes) besides Vesk, Protocol with its Version, GetLogMsgReply and Count with its text
    const std::size_t recordsAtTheNodeBound = (Vesk::XmlReader::MaxNodes - 7) / 13;

    const struct {
        const char* what;
        std::unique_ptr<Vesk::ComMsgXmlBody> message;
        bool sent;
        bool withinTheBounds;
    } cases[] = {
        {"64 video inputs with privacy grids", inputs(64), true, true},
        {"72 video inputs with privacy grids, 2.06 MB", inputs(72), false, false},
        {"as many log records as the node bound takes", logs(recordsAtTheNodeBound), true, true},
        {"25,000 log records, 3.53 MB", logs(25000), false, false},
        {"texts of three letters of their own to the name bound", logs(shortTexts, VeskTest::ShortText), true, true},
        {"one more", logs(shortTexts + 1, VeskTest::ShortText), false, false},
        {"tab, line feed, carriage return and text beyond ASCII", oneText("Cam\t1\r\n caf\xc3\xa9 \xef\xbf\xbd"), true,
         true},
        {"a camera title with a C0 control", oneText("Cam\x01"), false, true},
        {"U+FFFE", oneText("Cam \xef\xbf\xbe"), false, true},
        {"U+FFFF", oneText("\xef\xbf\xbf"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char* data = nullptr;
        unsigned long length = 0;
        ASSERT_EQ(c.sent ? 0u : 1u, c.message->Marshal(data, length));
        std::unique_ptr<unsigned char[]> owned(data);
        if (!c.sent) {
            EXPECT_EQ(nullptr, data);
            // The body it would have sent: beyond the bounds, one the reader refuses; else one without the text.
            const std::string body = Written<Vesk::ComMsgXmlWriter>(*c.message);
            Vesk::XmlReader reader;
            EXPECT_EQ(c.withinTheBounds, reader.Load(body.data(), body.size()));
            continue;
        }
        // in TCP segments of an Ethernet frame
        const auto made = Received(VeskTest::Bytes(data, data + length), messages, 1460);
        ASSERT_EQ(1u, made.size());
        if (auto* sent = dynamic_cast<Vesk::ComMsgGetCfgReply*>(c.message.get())) {
            auto& got = dynamic_cast<Vesk::ComMsgGetCfgReply&>(*made.front());
            ASSERT_EQ(1u, got.CfgDataList.size());
            EXPECT_NE(0, sent->CfgDataList.front()->Test(*got.CfgDataList.front()));
            continue;
        }
        auto& sent = dynamic_cast<Vesk::ComMsgGetLogMsgReply&>(*c.message);
        auto& got = dynamic_cast<Vesk::ComMsgGetLogMsgReply&>(*made.front());
        EXPECT_EQ(sent.Count, got.Count);
        ASSERT_EQ(sent.LogMsgs.size(), got.LogMsgs.size());
        auto read = got.LogMsgs.begin();
        for (const Vesk::MsgBodyLogMsg* record : sent.LogMsgs) {
            EXPECT_EQ(record->Time, (*read)->Time);
            EXPECT_EQ(record->Side, (*read)->Side);
            EXPECT_EQ(record->Address, (*read)->Address);
            EXPECT_EQ(record->Type, (*read)->Type);
            EXPECT_EQ(record->Result, (*read)->Result);
            ASSERT_EQ(record->Parmas, (*read)->Parmas);
            ++read;
        }
    }
}
