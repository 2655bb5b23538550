/*
 * Builds one XML document at a time in a libxml2 memory buffer through libxml2's text writer. Each
 * name and text is converted from the locale's character set to UTF-8 and checked with
 * XmlDocumentTally::Carries before libxml2 sees it, and each write libxml2 accepts is also
 * reported to the tally. BeginDocument must come first: it creates the buffer, probes the
 * encoding, writes the declaration and opens the converter. EndDocument frees the text writer but
 * keeps the buffer, so GetXmlBuffer, Save and LoadsBack can still read it. Close frees everything.
 * Numbers become text through helpers that ignore the locale.
 */
#include "Bases/XmlWriter.h"

#include "Bases/Bases.h"
#include "Bases/CharsetConverter.h"
#include "Bases/Tchar.h"
#include "Bases/XmlDocumentTally.h"
#include "Bases/XmlReader.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <charconv>
#include <cstdio>

namespace Vesk {

namespace {

constexpr const char* XmlVersion = "1.0";
// libxml2's text writer takes UTF-8 and encodes it to the declared encoding.
constexpr const char* WriterInputCodeset = "UTF-8";
constexpr int Decimal = 10;
// Six fixed decimals, as "%lf" prints by default: 1.5 becomes "1.500000".
constexpr int DoubleDecimals = 6;
// The largest double in fixed notation: 309 digits, a sign, a point, the
// decimals and the NUL.
constexpr size_t ValueAreaSize = 309 + 2 + DoubleDecimals + 1;

// The pointer is valid only while the string it came from lives, so callers pass named locals,
// never temporaries kept past the call.
const xmlChar* Xml(const std::string& text) {
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// The text is copied into the returned string before the area goes out of scope: -5 gives "-5".
std::string IntText(int value) {
    char area[ValueAreaSize];
    return _itoa(value, area, Decimal);
}

std::string LongLongText(long long value) {
    char area[ValueAreaSize];
    return _i64toa(value, area, Decimal);
}

std::string UnsignedLongLongText(unsigned long long value) {
    char area[ValueAreaSize];
    // At most 20 digits, so the area is far larger than needed.
    return _ui64toa(value, area, Decimal);
}

// "%lf" without the locale's decimal point.
std::string DoubleText(double value) {
    char area[ValueAreaSize];
    // One byte is kept spare for the NUL counted in ValueAreaSize. If to_chars fails, the text is
    // empty, and an element or attribute is then written with no value.
    const std::to_chars_result r =
        std::to_chars(area, area + sizeof(area) - 1, value, std::chars_format::fixed, DoubleDecimals);
    if (r.ec != std::errc())
        return std::string();
    return std::string(area, r.ptr);
}

// The signed reading of the low 32 bits, which the readers' atoi restores.
int Low32(unsigned long long value) {
    // Only the low 32 bits survive: 4294967295 becomes -1, and 3000000000 becomes -1294967296.
    return static_cast<int>(static_cast<unsigned int>(value));
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An encoding name as XML allows it: an ASCII letter, then letters, digits, '.', '_' and '-'.
bool IsEncodingName(const std::string& name) {
    // "utf-8" and "ISO-8859-1" pass; "8bit", "" and "utf 8" fail.
    if (name.empty() || !IsAsciiLetter(name[0]))
        return false;
    for (const char c : name) {
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

// libxml2 declares its own name of the encoding ("UTF-8" for "utf-8");
// documents carry the caller's text. The buffer holds only the declaration.
void DeclareCallersEncodingName(xmlBuffer* buffer, const std::string& encoding) {
    const std::string written(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                              static_cast<size_t>(xmlBufferLength(buffer)));
    const std::string head = std::string("<?xml version=\"") + XmlVersion + "\" encoding=\"";
    const std::string tail = "\"?>\n";
    // The rewrite happens only when both names are plain encoding names and the buffer is exactly
    // head, name and tail. Otherwise libxml2's declaration stays as written. For caller "utf-8",
    // `<?xml version="1.0" encoding="UTF-8"?>\n` becomes `<?xml version="1.0"
    // encoding="utf-8"?>\n`.
    if (!IsEncodingName(encoding) || written.size() < head.size() + tail.size() ||
        written.compare(0, head.size(), head) != 0 ||
        written.compare(written.size() - tail.size(), tail.size(), tail) != 0 ||
        !IsEncodingName(written.substr(head.size(), written.size() - head.size() - tail.size())))
        return;
    const std::string declaration = head + encoding + tail;
    // Emptying the buffer is safe only because BeginDocument calls this right after flushing the
    // declaration and before any element is written.
    xmlBufferEmpty(buffer);
    xmlBufferAdd(buffer, Xml(declaration), static_cast<int>(declaration.size()));
}

} // namespace

// The buffer outlives the writer: FreeWriter leaves it, so the ended document's bytes stay
// readable.
struct XmlWriter::PrivateData {
    xmlBuffer* buffer = nullptr;
    xmlTextWriter* writer = nullptr;
    CharsetConverter encoder;
    // Open elements, so that an unmatched end never reaches libxml2.
    int depth = 0;
    XmlDocumentTally tally;

    // Both parts are closed by EndDocument and Close, so every write fails between documents.
    bool IsOpen() const { return writer != nullptr && encoder.IsOpen(); }

    // A text that cannot be converted whole, or that holds a character XML cannot carry (a NUL among them), is not
    // written: the document then lacks it.
    bool Encode(const std::string& text, std::string& out) {
        if (encoder.Convert(text.data(), text.size(), out) && XmlDocumentTally::Carries(out.data(), out.size()))
            return true;
        tally.Lost();
        return false;
    }

    // A write that libxml2 failed may have left part of itself in the document.
    bool Written(int result) {
        // libxml2 reports failure as a negative result.
        if (result >= 0)
            return true;
        tally.Unknown();
        return false;
    }

    void FreeWriter() {
        if (writer)
            xmlFreeTextWriter(writer);
        writer = nullptr;
        // A writer freed with elements still open starts its next document at depth zero.
        depth = 0;
    }
};

XmlWriter::XmlWriter() : m_private(new PrivateData) {
    XmlLibraryReady();
}

XmlWriter::~XmlWriter() {
    Close();
}

bool XmlWriter::BeginDocument(const std::string& encoding) {
    // After EndDocument both parts are closed, so a new document may start; it replaces the
    // previous buffer below.
    if (m_private->writer || m_private->encoder.IsOpen())
        return false;
    if (m_private->buffer)
        xmlBufferFree(m_private->buffer);
    m_private->buffer = xmlBufferCreate();
    if (!m_private->buffer)
        return false;
    // The text writer adds to the buffer a few kilobytes at a time; grown to the exact size each time, a large
    // document would be copied over and over.
    xmlBufferSetAllocationScheme(m_private->buffer, XML_BUFFER_ALLOC_DOUBLEIT);
    // Checked first: the text writer would print its own error.
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(encoding.c_str());
    if (!handler) {
        Close();
        return false;
    }
    // The handler was only a probe; it is released before the text writer looks the encoding up
    // itself.
    xmlCharEncCloseFunc(handler);
    // The second argument 0 asks for no compression.
    m_private->writer = xmlNewTextWriterMemory(m_private->buffer, 0);
    // The flush puts the declaration into the buffer, where DeclareCallersEncodingName reads it.
    // The converter turns the locale's character set into the UTF-8 the text writer takes.
    if (!m_private->writer ||
        xmlTextWriterStartDocument(m_private->writer, XmlVersion, encoding.c_str(), nullptr) < 0 ||
        xmlTextWriterFlush(m_private->writer) < 0 ||
        !m_private->encoder.Open(WriterInputCodeset, CharsetConverter::LocaleCodeset())) {
        // Any failure frees the buffer too, so the writer stays idle and GetXmlBuffer returns
        // null.
        Close();
        return false;
    }
    DeclareCallersEncodingName(m_private->buffer, encoding);
    m_private->tally.Begin(encoding);
    return true;
}

bool XmlWriter::EndDocument() {
    if (!m_private->writer)
        return false;
    // The tally is ended and the writer freed even when libxml2 fails, and the result still
    // reports that failure.
    const bool ended = m_private->Written(xmlTextWriterEndDocument(m_private->writer));
    m_private->tally.End();
    m_private->FreeWriter();
    m_private->encoder.Close();
    return ended;
}

void XmlWriter::Close() {
    m_private->FreeWriter();
    m_private->encoder.Close();
    if (m_private->buffer)
        xmlBufferFree(m_private->buffer);
    m_private->buffer = nullptr;
}

bool XmlWriter::BeginElement(const std::string& name) {
    std::string encoded;
    // A refused name writes nothing and leaves depth unchanged, so the caller's matching
    // EndElement may close the parent instead.
    if (!m_private->IsOpen() || !m_private->Encode(name, encoded))
        return false;
    if (!m_private->Written(xmlTextWriterStartElement(m_private->writer, Xml(encoded))))
        return false;
    // Depth counts only elements libxml2 accepted, so EndElement never asks it to close one it
    // lacks.
    ++m_private->depth;
    m_private->tally.StartElement(encoded);
    return true;
}

bool XmlWriter::EndElement() {
    // An end with no open element is refused here, before libxml2 sees it.
    if (!m_private->IsOpen() || m_private->depth == 0)
        return false;
    if (!m_private->Written(xmlTextWriterEndElement(m_private->writer)))
        return false;
    --m_private->depth;
    m_private->tally.EndElement();
    return true;
}

bool XmlWriter::WriteElement(const std::string& name, const std::string& text) {
    std::string encodedName;
    std::string encodedText;
    // Both name and text are converted before anything is written, so a refused text leaves no
    // partial element.
    if (!m_private->IsOpen() || !m_private->Encode(name, encodedName) || !m_private->Encode(text, encodedText))
        return false;
    if (!m_private->Written(xmlTextWriterWriteElement(m_private->writer, Xml(encodedName), Xml(encodedText))))
        return false;
    // libxml2 opened and closed the element in one call, so depth is untouched while the tally
    // still sees start, text and end.
    m_private->tally.StartElement(encodedName);
    m_private->tally.Text(encodedText);
    m_private->tally.EndElement();
    return true;
}

bool XmlWriter::WriteComment(const std::string& text) {
    std::string encoded;
    if (!m_private->IsOpen() || !m_private->Encode(text, encoded))
        return false;
    if (!m_private->Written(xmlTextWriterWriteComment(m_private->writer, Xml(encoded))))
        return false;
    m_private->tally.Comment();
    return true;
}

bool XmlWriter::WriteElementEntity(const std::string& name, const std::string& text) {
    // The element is closed even when its text fails, keeping the document balanced. The result
    // reflects only the text.
    if (!BeginElement(name))
        return false;
    const bool written = WriteEntity(text);
    EndElement();
    return written;
}

bool XmlWriter::WriteEntity(const std::string& text) {
    std::string encoded;
    if (!m_private->IsOpen() || !m_private->Encode(text, encoded))
        return false;
    // libxml2 escapes markup characters such as '<' and '&' in the text.
    if (!m_private->Written(xmlTextWriterWriteString(m_private->writer, Xml(encoded))))
        return false;
    m_private->tally.Text(encoded);
    return true;
}

bool XmlWriter::WriteAttribute(const std::string& name, const std::string& text) {
    std::string encodedName;
    std::string encodedText;
    if (!m_private->IsOpen() || !m_private->Encode(name, encodedName) || !m_private->Encode(text, encodedText))
        return false;
    if (!m_private->Written(xmlTextWriterWriteAttribute(m_private->writer, Xml(encodedName), Xml(encodedText))))
        return false;
    m_private->tally.Attribute(encodedName, encodedText);
    return true;
}

bool XmlWriter::WriteElementEntity(const std::string& name, int value) {
    return WriteElementEntity(name, IntText(value));
}

bool XmlWriter::WriteElementEntity(const std::string& name, unsigned int value) {
    // Through Low32, 4294967295u is written as "-1".
    return WriteElementEntity(name, IntText(Low32(value)));
}

bool XmlWriter::WriteElementEntity(const std::string& name, long long value) {
    return WriteElementEntity(name, LongLongText(value));
}

bool XmlWriter::WriteElementEntity(const std::string& name, unsigned long long value) {
    // All 64 bits are written unsigned: 18446744073709551615 stays as it is.
    return WriteElementEntity(name, UnsignedLongLongText(value));
}

bool XmlWriter::WriteElementEntity(const std::string& name, double value) {
    return WriteElementEntity(name, DoubleText(value));
}

bool XmlWriter::WriteElementEntity(const std::string& name, unsigned long value) {
    // Only the low 32 bits are kept, whatever the width of unsigned long.
    return WriteElementEntity(name, IntText(Low32(value)));
}

bool XmlWriter::WriteElementEntity(const std::string& name, const Guid& value, int form) {
    return WriteElementEntity(name, value.ToString(form));
}

bool XmlWriter::WriteEntity(int value) {
    return WriteEntity(IntText(value));
}

bool XmlWriter::WriteEntity(unsigned int value) {
    return WriteEntity(IntText(Low32(value)));
}

bool XmlWriter::WriteEntity(long long value) {
    return WriteEntity(LongLongText(value));
}

bool XmlWriter::WriteEntity(unsigned long long value) {
    return WriteEntity(UnsignedLongLongText(value));
}

bool XmlWriter::WriteEntity(double value) {
    return WriteEntity(DoubleText(value));
}

bool XmlWriter::WriteEntity(unsigned long value) {
    return WriteEntity(IntText(Low32(value)));
}

bool XmlWriter::WriteEntity(const Guid& value, int form) {
    return WriteEntity(value.ToString(form));
}

bool XmlWriter::WriteAttribute(const std::string& name, int value) {
    return WriteAttribute(name, IntText(value));
}

bool XmlWriter::WriteAttribute(const std::string& name, unsigned int value) {
    return WriteAttribute(name, IntText(Low32(value)));
}

bool XmlWriter::WriteAttribute(const std::string& name, long long value) {
    return WriteAttribute(name, LongLongText(value));
}

bool XmlWriter::WriteAttribute(const std::string& name, unsigned long long value) {
    return WriteAttribute(name, UnsignedLongLongText(value));
}

bool XmlWriter::WriteAttribute(const std::string& name, double value) {
    return WriteAttribute(name, DoubleText(value));
}

bool XmlWriter::WriteAttribute(const std::string& name, unsigned long value) {
    return WriteAttribute(name, IntText(Low32(value)));
}

bool XmlWriter::WriteAttribute(const std::string& name, const Guid& value, int form) {
    return WriteAttribute(name, value.ToString(form));
}

bool XmlWriter::Save(const std::string& path) {
    // Only a buffer is required, so this also writes after EndDocument. With no buffer, no file is
    // created.
    if (!m_private->buffer)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const size_t length = static_cast<size_t>(xmlBufferLength(m_private->buffer));
    const bool written = std::fwrite(xmlBufferContent(m_private->buffer), 1, length, file) == length;
    // The close is checked too, because a write error may surface only when the file is closed.
    // Either failure returns false and leaves the file as far as it got.
    return (std::fclose(file) == 0) && written;
}

bool XmlWriter::LoadsBack() {
    unsigned long size = 0;
    const char* bytes = GetXmlBuffer(size);
    // A document that is still open, or no buffer at all, is judged not to load.
    if (m_private->writer || !bytes)
        return false;
    // The tally decides from its counts; only ReadToKnow pays for a full parse by XmlReader.
    switch (m_private->tally.Judge(size)) {
    case XmlDocumentTally::Verdict::Loads:
        return true;
    case XmlDocumentTally::Verdict::Refused:
        return false;
    case XmlDocumentTally::Verdict::ReadToKnow:
        break;
    }
    XmlReader reader;
    return reader.Load(bytes, size);
}

const char* XmlWriter::GetXmlBuffer(unsigned long& len) {
    // With no buffer, the length is set to 0 so callers never read a stale size.
    if (!m_private->buffer) {
        len = 0;
        return nullptr;
    }
    len = static_cast<unsigned long>(xmlBufferLength(m_private->buffer));
    return reinterpret_cast<const char*>(xmlBufferContent(m_private->buffer));
}

} // namespace Vesk
