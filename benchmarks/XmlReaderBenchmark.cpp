// One parse of each kind of document that costs the XML parser the most for its size, made as large as the reader's
// bounds let through, and the same kinds one step beyond (refused). Each document is made and read in a child process
// of its own, so that the figures are that parse's alone: CPU time, and the growth of the peak resident memory over
// what the child held with the document made. Run by hand, with a Release build.
//
//   bench_XmlReader

#include "Bases/XmlReader.h"
#include "Bases/XmlShapeCheck.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Vesk::XmlShapeCheck;

const std::string Head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Vesk>";
const std::string Tail = "</Vesk>";

// count elements (the root among them), their names taken in turn from names distinct ones (the root's among them)
std::string ElementNames(std::size_t names, std::size_t count) {
    std::string doc = Head;
    for (std::size_t i = 1; i < count; ++i)
        doc += "<n" + std::to_string(i % (names - 1)) + "/>";
    return doc + Tail;
}

// count attributes, perTag to an element, their names taken in turn from names - 3 distinct ones (the root's, the
// element's and the empty value are the others)
std::string AttributeNames(std::size_t names, std::size_t count, std::size_t perTag) {
    std::string doc = Head;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % perTag == 0)
            doc += "<e";
        doc += " a" + std::to_string(i % (names - 3)) + "=\"\"";
        if (i % perTag == perTag - 1 || i + 1 == count)
            doc += "/>";
    }
    return doc + Tail;
}

const std::string EightAttributes = "<a b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\"/>";

std::string Repeated(const std::string& unit, std::size_t times) {
    std::string doc = Head;
    doc.reserve(Head.size() + unit.size() * times + Tail.size());
    for (std::size_t i = 0; i < times; ++i)
        doc += unit;
    return doc + Tail;
}

// The largest file the reader takes: elements with a long value each, the last one longer. (Texts that reach beyond
// the parser's first ten million bytes stop it.)
std::string LargestFile() {
    const std::string element = "<e v=\"" + std::string(200, 'x') + "\"/>";
    std::string doc = Head;
    while (doc.size() + 2 * element.size() + Tail.size() < Vesk::XmlReader::LargestFile)
        doc += element;
    return doc + "<e v=\"" + std::string(Vesk::XmlReader::LargestFile - doc.size() - Tail.size() - 9, 'x') + "\"/>" +
           Tail;
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

struct Case {
    const char* what;
    std::function<std::string()> make;
    bool throughFile;
};

// Makes and reads the document in a child; the child prints its line.
void Run(const Case& c, const std::string& folder) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        const std::string doc = c.make();
        const std::string path = folder + "/document.xml";
        if (c.throughFile)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << doc;
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        bool loaded = false;
        {
            Vesk::XmlReader reader;
            loaded = c.throughFile ? reader.Load(path) : reader.Load(doc.data(), doc.size());
            loaded = loaded && reader.GetRootElement() != nullptr;
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const double cpu =
            Seconds(after.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_utime) - Seconds(before.ru_stime);
        const double grown = static_cast<double>(after.ru_maxrss - before.ru_maxrss) * 1024;
        const double size = static_cast<double>(c.throughFile && doc.empty() ? 1 : doc.size());
        std::printf("%-58s %10.1f kB %-7s %8.3f s CPU %9.1f MB peak growth (%5.1f x size)\n", c.what, size / 1024,
                    loaded ? "read" : "refused", cpu, grown / (1024 * 1024), grown / size);
        std::fflush(stdout);
        if (c.throughFile)
            unlink(path.c_str());
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("%-58s child failed\n", c.what);
}

} // namespace

int main() {
    char folder[] = "/tmp/bench-xml-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    const std::size_t names = XmlShapeCheck::MaxDistinctNames;
    const std::size_t elements = XmlShapeCheck::MaxElements;
    const std::size_t attributes = XmlShapeCheck::MaxDocumentAttributes;
    const std::size_t perTag = 200;
    const std::vector<Case> cases = {
        {"distinct element names at the bound, elements at the bound", [=] { return ElementNames(names, elements); },
         false},
        {"one distinct element name more", [=] { return ElementNames(names + 1, elements); }, false},
        {"distinct attribute names at the bound, 200 to a tag, attributes at the bound",
         [=] { return AttributeNames(names, attributes, perTag); }, false},
        {"one distinct attribute name more", [=] { return AttributeNames(names + 1, attributes, perTag); }, false},
        {"<a/> to the element bound", [=] { return Repeated("<a/>", elements - 1); }, false},
        {"<a/> one element beyond", [=] { return Repeated("<a/>", elements); }, false},
        {"<a b=\"\"/> to the element bound", [=] { return Repeated("<a b=\"\"/>", elements - 1); }, false},
        {"<a b=\"\" ... i=\"\"/> to the attribute bound", [=] { return Repeated(EightAttributes, attributes / 8); },
         false},
        {"<a b=\"\" ... i=\"\"/> one attribute beyond",
         [=] { return Repeated(EightAttributes, attributes / 8).insert(Head.size(), "<a b=\"\"/>"); }, false},
        {"16 MiB of <a/> (refused at the element bound)",
         [] { return Repeated("<a/>", Vesk::XmlReader::LargestFile / 4 - 20); }, false},
        {"file: the largest size, elements with long values", [] { return LargestFile(); }, true},
        {"file: 16 MiB of <a/>", [] { return Repeated("<a/>", Vesk::XmlReader::LargestFile / 4 - 20); }, true},
        {"file: 100 MB of <a/> (refused by its size)", [] { return Repeated("<a/>", 25 * 1000 * 1000); }, true},
    };
    for (const Case& c : cases)
        Run(c, folder);
    rmdir(folder);
    return 0;
}
