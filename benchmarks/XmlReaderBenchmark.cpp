// The documents that cost the XML reader the most for their kind, made as large as its bounds let through, one step
// beyond them (refused), the hostile shapes an attacker would send, and the fullest document the engine writes. Each
// is read from memory, from a file and, where marked, as a message body through a session's stream parser (handed
// pieces of 64 KiB, 1,460 and 100 bytes), each time in a child process of its own made for that one read: the figures
// are the read's alone, CPU time (user + system) and the growth of the peak resident memory over what the child held
// with the document made. Run by hand, with a Release build; the line above the table gives the machine's load.
//
//   bench_XmlReader [filter]     (only the rows whose text holds filter)

#include "Bases/SerialBuffer.h"
#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Platform/ComService/ComMsgCreator.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/Configuration/CfgDataFactory.h"
#include "tests/Bases/HostileXml.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Platform/ComService/InertComService.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vesk::XmlReader;
using namespace VeskTest;

// The node bound, less the nodes a message body adds (Protocol with its Version, and the reply's element), so that
// a document is at the bound on every path.
constexpr std::size_t MessageNodes = 4;
constexpr std::size_t Nodes = XmlReader::MaxNodes - MessageNodes;
constexpr std::size_t Names = XmlReader::MaxNames;
constexpr std::size_t Largest = XmlReader::LargestDocument;

// Names libxml2's name table holds before any of a document's.
constexpr std::size_t ParserOwnNames = 3;

// What a message body adds around a document's content.
constexpr std::size_t MessageWrapping = 64;

// unit over and over, to as near bytes as whole units go, leaving room for the message's wrapping.
std::string Filled(const std::string& unit, std::size_t bytes) {
    return Utf8Document(RepeatedBody(unit, (bytes - MessageWrapping - Utf8Document("").size()) / unit.size()));
}

// count elements named in turn from names distinct ones (the root's among them).
std::string CyclingElementNames(std::size_t names, std::size_t count) {
    std::string body;
    for (std::size_t i = 1; i < count; ++i)
        body += "<n" + std::to_string(i % (names - ParserOwnNames - 1)) + "/>";
    return Utf8Document(body);
}

// Elements with a short value each, of names distinct ones in turn, to the node bound.
std::string CyclingShortValues(std::size_t names) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string body;
    const std::size_t distinct = names - ParserOwnNames - 3;
    for (std::size_t i = 0; i < (Nodes - 1) / 3; ++i) {
        const std::size_t k = i % distinct;
        body += std::string("<e v=\"") + digits[k % 62] + digits[k / 62 % 62] + digits[k / 3844 % 62] + "\"/>";
    }
    return Utf8Document(body);
}

// Start tags of perTag attributes with values of valueLength bytes, to the node bound or to bytes.
std::string AttributeTags(std::size_t perTag, std::size_t valueLength, std::size_t bytes) {
    std::string tag = "<e";
    for (std::size_t i = 0; i < perTag; ++i)
        tag += " a" + std::to_string(i) + "=\"" + std::string(valueLength, 'v') + "\"";
    tag += "/>";
    const std::size_t tags = std::min((Nodes - 1) / (1 + 2 * perTag), bytes / tag.size());
    return Utf8Document(RepeatedBody(tag, tags));
}

// Elements with texts of textLength bytes made of pieces the parser joins, to bytes.
std::string LongTexts(std::size_t textLength, std::size_t bytes) {
    const std::string text = RepeatedBody("xxxxxxxxxx&amp;x", textLength / 16);
    return Filled("<t>" + text + "</t>", bytes);
}

// units elements <a/>, each followed by a text that the parser is handed in three pieces and grows as they come.
std::string TextsInPieces(std::size_t units) {
    return Utf8Document(RepeatedBody("<a/>" + std::string(46, 'x') + "&#65;" + std::string(49, 'y'), units));
}

// Start tags of perTag attributes, with values as long as fill the largest document at the node bound.
std::string AttributeTagsFilled(std::size_t perTag) {
    const std::size_t tags = (Nodes - 1) / (1 + 2 * perTag);
    // an attribute's name, '=' and quotes take up to 9 bytes
    const std::size_t valueLength = (Largest - MessageWrapping - 64) / tags / perTag - 9;
    return AttributeTags(perTag, valueLength, Largest - MessageWrapping);
}

// Elements nested to levels, the root's among them.
std::string Nested(std::size_t levels) {
    return Utf8Document(RepeatedBody("<d>", levels - 1) + RepeatedBody("</d>", levels - 1));
}

// The configuration of the largest recorder, as the engine writes it into a configuration reply.
std::string FullestConfigurationBody() {
    Vesk::ComMsgGetCfgReply reply;
    for (auto& record : FullestConfiguration())
        reply.CfgDataList.push_back(record.release());
    unsigned char* wire = nullptr;
    unsigned long length = 0;
    if (reply.Marshal(wire, length) != 0)
        return std::string();
    std::unique_ptr<unsigned char[]> owned(wire);
    return std::string(reinterpret_cast<char*>(wire) + Vesk::MsgHdrSize, length - Vesk::MsgHdrSize);
}

// The same content as the body of a configuration reply, whose reader passes over what it does not know.
std::string AsMessageBody(const std::string& document) {
    const std::string open = "<Vesk>";
    const std::size_t at = document.find(open);
    if (at == std::string::npos || document.find("<Protocol") != std::string::npos)
        return document;
    std::string body = document;
    body.insert(at + open.size(), "<Protocol Version=\"1\"><" + std::string(Vesk::CfgXml::GetCfgReply) + ">");
    body.insert(body.rfind("</Vesk>"), "</" + std::string(Vesk::CfgXml::GetCfgReply) + "></Protocol>");
    return body;
}

enum class Path { Memory, File, Stream };

// What a socket hands over at a time: a large read, a TCP segment of an Ethernet frame, and a trickle.
constexpr std::size_t StreamPieces[] = {65536, 1460, 100};

struct Case {
    std::string what;
    std::function<std::string()> make;
    bool stream = false; // also as a message through a session's stream parser
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// VmRSS or VmHWM of this process in bytes.
double StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) * 1024;
    return 0;
}

// From here on the peak resident memory is counted anew.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A configuration reply, as a session hands it over: a header, then the body in pieces of piece bytes.
bool ThroughStreamParser(const std::string& body, std::size_t piece) {
    Vesk::CfgDataFactory records;
    AddEveryRecordCategory(records);
    struct Creator : Vesk::ComMsgCreator {
        explicit Creator(Vesk::CfgDataFactory& factory) : records(factory) {}
        Vesk::ComMsg* CreateMsg() override {
            auto* reply = new Vesk::ComMsgGetCfgReply;
            reply->SetCfgDataFactory(&records);
            return reply;
        }
        Vesk::CfgDataFactory& records;
    };
    Vesk::ComMsgFactory messages;
    messages.AddMsgCreator(Vesk::MsgIdGetCfgReply, new Creator(records));
    Vesk::ComMsgParserProtocol parser;
    parser.SetMsgFactory(&messages);
    InertComService service;
    Vesk::SerialBuffer buffer;
    std::list<Vesk::ComMsg*> made;
    // The header of an empty reply, with the body's length (big-endian, at byte 16).
    unsigned char header[Vesk::MsgHdrSize];
    {
        unsigned char* wire = nullptr;
        unsigned long length = 0;
        if (Vesk::ComMsgGetCfgReply().Marshal(wire, length) != 0)
            return false;
        std::memcpy(header, wire, Vesk::MsgHdrSize);
        delete[] wire;
    }
    const auto length = static_cast<unsigned int>(body.size());
    for (int i = 0; i < 4; ++i)
        header[16 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    parser.Parse(service, 1, header, Vesk::MsgHdrSize, buffer, made);
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    for (std::size_t at = 0; at < body.size(); at += piece)
        parser.Parse(service, 1, bytes + at, std::min(piece, body.size() - at), buffer, made);
    const bool read = made.size() == 1;
    for (Vesk::ComMsg* message : made)
        delete message;
    return read;
}

// Makes and reads the document in a child; the child prints its line. Through the stream parser, the body comes in
// pieces of piece bytes.
void Run(const Case& c, Path path, const std::string& folder, std::size_t piece = 0) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        const std::string doc = path == Path::Stream ? AsMessageBody(c.make()) : c.make();
        const std::string file = folder + "/document.xml";
        if (path == Path::File)
            std::ofstream(file, std::ios::binary | std::ios::trunc) << doc;
        ResetPeak();
        const double rss = StatusBytes("VmRSS:");
        const double start = CpuSeconds();
        bool read = false;
        if (path == Path::Stream) {
            read = ThroughStreamParser(doc, piece);
        } else {
            XmlReader reader;
            read = path == Path::File ? reader.Load(file) : reader.Load(doc.data(), doc.size());
            read = read && reader.GetRootElement() != nullptr;
        }
        const double cpu = CpuSeconds() - start;
        const double grown = StatusBytes("VmHWM:") - rss;
        static const char* const paths[] = {"memory", "file", "stream"};
        const std::string from =
            path == Path::Stream ? "stream/" + std::to_string(piece) : paths[static_cast<int>(path)];
        std::printf("%-66s %-12s %9.1f kB %-7s %7.3f s %7.1f MB\n", c.what.c_str(), from.c_str(),
                    static_cast<double>(doc.size()) / 1024, read ? "read" : "refused", cpu, grown / (1024 * 1024));
        std::fflush(stdout);
        if (path == Path::File)
            unlink(file.c_str());
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("%-66s child failed\n", c.what.c_str());
}

std::vector<Case> Cases() {
    const std::string n = std::to_string(XmlReader::MaxNodes);
    const std::string tag64 = NamesInTags(CollidingNames(64), 64, 1);
    return {
        // Within the bounds: the costliest of each kind.
        {"fullest engine document: configuration of a 16-input recorder", FullestConfigurationBody, true},
        {"<a/> to the node bound (" + n + ")", [] { return Utf8Document(RepeatedBody("<a/>", Nodes - 1)); }, true},
        {"x<!----> to the node bound", [] { return Utf8Document(RepeatedBody("x<!---->", (Nodes - 1) / 2)); }, true},
        {"<?p?> to the node bound", [] { return Utf8Document(RepeatedBody("<?p?>", Nodes - 1)); }},
        {"<![CDATA[x]]>x to the node bound",
         [] { return Utf8Document(RepeatedBody("<![CDATA[x]]>x", (Nodes - 1) / 2)); }},
        {"<e a=\"xxxx\" b=\"xxxx\">yyyy</e>zzzz to the node bound",
         [] { return Utf8Document(RepeatedBody("<e a=\"xxxx\" b=\"xxxx\">yyyy</e>zzzz", (Nodes - 1) / 7)); }, true},
        {"256 attributes a tag to the node bound", [] { return AttributeTags(256, 1, Largest); }, true},
        {"256 attributes a tag, values filling 16 MiB, to the node bound", [] { return AttributeTagsFilled(256); },
         true},
        {"255 attributes a tag, values filling 16 MiB, to the node bound", [] { return AttributeTagsFilled(255); },
         true},
        {"<a/> and a text in 3 pieces (46, &#65;, 49) to the node bound", [] { return TextsInPieces((Nodes - 1) / 2); },
         true},
        {"elements nested 256 levels", [] { return Nested(XmlReader::MaxDepth); }},
        {"names to the name bound, elements to the node bound", [] { return CyclingElementNames(Names, Nodes); }},
        {"short values to the name bound, elements to the node bound", [] { return CyclingShortValues(Names); }},
        {"colliding names, 64 a tag, to the node bound",
         [tag64] { return Utf8Document(RepeatedBody(tag64, (Nodes - 1) / 129)); }},
        {"xml:id values to the node bound", [] { return Utf8Document(XmlIds((Nodes - 1) / 3)); }},
        {"names of 49,000 bytes in start and end tags, 16 MiB",
         [] {
             const std::string name(49000, 'n');
             return Filled("<" + name + ">x</" + name + ">", Largest);
         }},
        {"texts of 8.3 MB in pieces, 16 MiB", [] { return LongTexts(8300000, Largest); }, true},
        {"texts of 64 kB in pieces, 16 MiB", [] { return LongTexts(65536, Largest); }, true},
        // libxml2 stops by itself where it holds ten million bytes of input at once: start tags of long values back
        // to back go only that far.
        {"values of 64 kB, 16 a tag, 9.5 MB", [] { return AttributeTags(16, 65536, 9500000); }, true},
        {"character sections of 64 kB in elements, 16 MiB",
         [] { return Filled("<c><![CDATA[" + std::string(65536, 'c') + "]]></c>", Largest); }},
        // One step beyond.
        {"<a/> one node beyond", [] { return Utf8Document(RepeatedBody("<a/>", XmlReader::MaxNodes)); }},
        {"names one beyond", [] { return CyclingElementNames(Names + 1, Nodes); }},
        {"257 attributes on one tag", [] { return Utf8Document(AttributesOnOneTag(257)); }},
        {"<a/> and a text in 3 pieces, one node beyond", [] { return TextsInPieces(XmlReader::MaxNodes / 2); }, true},
        {"elements nested 257 levels", [] { return Nested(XmlReader::MaxDepth + 1); }},
        {"16 MiB and one byte",
         [] {
             std::string doc = Filled("<a/>", Largest / 2);
             return doc.append(Largest + 1 - doc.size(), ' ');
         }},
        // Hostile.
        {"100,000 attributes on one tag", [] { return Utf8Document(AttributesOnOneTag(100000)); }},
        {"100,000 attributes on one tag in ISIRI-3342", [] { return InIsiri3342(AttributesOnOneTag(100000)); }},
        {"250,000 prefixed attributes of 1,000 names on one tag",
         [] { return Utf8Document(PrefixedAttributesOnOneTag(500, 500)); }},
        {"300,000 namespaces declared on one tag", [] { return Utf8Document(NamespacesOnOneTag(300000)); }},
        {"4,000,000 <a/> after an ARMSCII-8 comment",
         [] { return AfterArmsciiComment(RepeatedBody("<a/>", 4000000)); }},
        {"300,000 distinct names", [] { return Utf8Document(DistinctElementNames(300000)); }},
        {"undefined prefixes on names of 49,000 bytes, 9.6 MB",
         [] { return Utf8Document(UndefinedPrefixes(49000, 9600000)); }, true},
        {"4,094 colliding names in start tags, 16 MB",
         [] { return Utf8Document(NamesInTags(CollidingNames(4094), 256, Largest / 5200)); }},
        {"xml:id values, 16 MB", [] { return Utf8Document(XmlIds(Largest / 24)); }},
        {"16 MiB of <a/>", [] { return Filled("<a/>", Largest); }, true},
        {"16 MiB of <a/> in ISIRI-3342",
         [] { return InIsiri3342(RepeatedBody("<a/>", (Largest - MessageWrapping) / 4 - 20)); }, true},
        {"99,000 elements with two attributes and text, 14.8 MB",
         [] {
             return Utf8Document(RepeatedBody("<e a=\"" + std::string(50, 'a') + "\" b=\"" + std::string(50, 'b') +
                                                  "\">" + std::string(30, 't') + "</e>",
                                              99000));
         },
         true},
    };
}

} // namespace

int main(int argc, char** argv) {
    const std::string filter = argc > 1 ? argv[1] : "";
    char folder[] = "/tmp/bench-xml-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("%-66s %-12s %12s %-7s %9s %10s\n", "document", "from", "size", "result", "CPU", "peak growth");
    for (const Case& c : Cases()) {
        if (c.what.find(filter) == std::string::npos)
            continue;
        Run(c, Path::Memory, folder);
        Run(c, Path::File, folder);
        if (c.stream)
            for (const std::size_t piece : StreamPieces)
                Run(c, Path::Stream, folder, piece);
    }
    rmdir(folder);
    return 0;
}
