#include "Platform/Configuration/CfgData.h"

#include "Platform/Configuration/CfgXmlReader.h"
#include "Platform/Configuration/CfgXmlWriter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vesk {

namespace {

constexpr int Success = 0;
constexpr int Failure = 1;

bool WriteAll(int fd, const char* bytes, unsigned long length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<unsigned long>(written);
    }
    return true;
}

// Writes the document beside the target and renames it over the target only once it is complete on disk, so a write
// that fails part way (disk full, a size limit) leaves the previous file whole.
bool WriteReplacing(const std::string& path, const char* bytes, unsigned long length) {
    if (path.empty())
        return false;
    static std::atomic<unsigned long> counter{0};
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // A replaced file keeps its mode, as it did when it was rewritten in place.
    struct stat existing;
    bool written = ::stat(path.c_str(), &existing) != 0 || ::fchmod(fd, existing.st_mode & 07777) == 0;
    written = written && WriteAll(fd, bytes, length) && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (written && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

// Texts from the file reach the identifier parser and the character-set converter, which throw on malformed input: a
// bad file is a failed load, never an exception for the caller.
int ReadRecord(CfgData& record, CfgXmlReader& reader, XmlReader::Element* element) {
    try {
        return record.ReadXml(reader, element);
    } catch (const std::exception&) {
        return Failure;
    }
}

} // namespace

CfgData::CfgData(unsigned long category) : m_category(category) {}

CfgData::~CfgData() = default;

unsigned long CfgData::GetCategory() const {
    return m_category;
}

int CfgData::Load(const std::string& path) {
    CfgXmlReader reader;
    if (!reader.Load(path)) {
        Clear();
        return Failure;
    }
    return ReadDocument(reader);
}

int CfgData::Load(unsigned char* data, unsigned long length) {
    CfgXmlReader reader;
    if (!reader.Load(data, length)) {
        Clear();
        return Failure;
    }
    return ReadDocument(reader);
}

int CfgData::Save(const std::string& path) {
    CfgXmlWriter writer;
    if (!WriteDocument(writer))
        return Failure;
    unsigned long size = 0;
    const char* bytes = writer.GetXmlBuffer(size);
    if (!bytes)
        return Failure;
    return WriteReplacing(path, bytes, size) ? Success : Failure;
}

int CfgData::Save(unsigned char*& data, unsigned long& length) {
    CfgXmlWriter writer;
    if (!WriteDocument(writer))
        return Failure;
    unsigned long size = 0;
    const char* bytes = writer.GetXmlBuffer(size);
    if (!bytes || size == 0)
        return Failure;
    data = new unsigned char[size];
    std::memcpy(data, bytes, size);
    length = size;
    return Success;
}

int CfgData::ReadDocument(CfgXmlReader& reader) {
    XmlReader::Element* element = reader.GetRootElement();
    if (reader.ConversionFailed())
        return Failure;
    if (!element) {
        Clear();
        return Failure;
    }
    // A text the locale cannot hold would be passed over where it stands and the record taken without it, which a
    // later Save would write back: such a document leaves the record as it was. Only a read into an empty record of
    // the same class can tell before this one is touched.
    std::unique_ptr<CfgData> trial(NewCfgData());
    if (trial) {
        ReadRecord(*trial, reader, element);
        if (reader.ConversionFailed())
            return Failure;
    }
    Clear();
    const int read = ReadRecord(*this, reader, element);
    return reader.ConversionFailed() ? Failure : read;
}

bool CfgData::WriteDocument(CfgXmlWriter& writer) {
    if (!writer.BeginDocument())
        return false;
    const int written = WriteXml(writer);
    writer.EndDocument();
    // A record that could not write itself would leave a document missing its content; every document saved loads
    // back whole: one that the reader would refuse, or that lacks a text the writer could not carry, is not saved.
    return written == Success && writer.LoadsBack();
}

} // namespace Vesk
