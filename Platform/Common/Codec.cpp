#include "Platform/Common/Codec.h"

#include "Platform/Common/PluginIds.h"

#include <cstring>

namespace Vesk {

Codec::Codec() = default;

Codec::~Codec() {
    RemoveAllOptions();
}

void Codec::Destroy() {
    RemoveAllOptions();
}

void Codec::GetPluginTypeId(Guid& id) {
    id = PluginTypeIdCodec;
}

void Codec::SetOption(unsigned int id, unsigned char* data, unsigned long length) {
    if (!data || length == 0)
        return;
    std::unique_ptr<unsigned char[]> copy(new unsigned char[length]);
    std::memcpy(copy.get(), data, length);
    m_options[id] = std::make_pair(std::move(copy), length);
}

unsigned char* Codec::GetOption(unsigned int id, unsigned long* length) {
    const auto found = m_options.find(id);
    if (found == m_options.end())
        return nullptr;
    if (length)
        *length = found->second.second;
    return found->second.first.get();
}

void Codec::RemoveOption(unsigned int id) {
    m_options.erase(id);
}

void Codec::RemoveAllOptions() {
    m_options.clear();
}

} // namespace Vesk
