#pragma once

#include "Bases/XmlWriter.h"

#include <string>

namespace Vesk {

// Opens an element for the length of a scope and closes it at the end, when it could be opened; a writer that cannot
// open an element leaves it out with its content. Used on the writer's thread only.
class XmlElementScope {
public:
    XmlElementScope(XmlWriter& writer, const std::string& name) : m_writer(writer), m_open(writer.BeginElement(name)) {}
    ~XmlElementScope() {
        if (m_open)
            m_writer.EndElement();
    }
    XmlElementScope(const XmlElementScope&) = delete;
    XmlElementScope& operator=(const XmlElementScope&) = delete;

    explicit operator bool() const { return m_open; }

private:
    XmlWriter& m_writer;
    const bool m_open;
};

} // namespace Vesk
