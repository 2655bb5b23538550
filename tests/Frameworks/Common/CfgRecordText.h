#pragma once

// Configuration documents as text: a record element wrapped in the envelope, and loads and saves through bytes.

#include "Platform/Configuration/CfgData.h"

#include <memory>
#include <string>

namespace VeskTest {

inline std::string CfgDocument(const std::string& inside,
                               const std::string& configurationAttributes = " Version=\"1\"") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Vesk><Configuration" + configurationAttributes + ">" + inside +
           "</Configuration></Vesk>";
}

inline int LoadCfgText(Vesk::CfgData& data, const std::string& text) {
    std::string copy = text;
    return data.Load(reinterpret_cast<unsigned char*>(copy.data()), static_cast<unsigned long>(copy.size()));
}

// Empty when the record cannot be saved.
inline std::string SaveCfgText(Vesk::CfgData& data) {
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (data.Save(bytes, length) != 0)
        return std::string();
    std::unique_ptr<unsigned char[]> owned(bytes);
    return std::string(reinterpret_cast<char*>(bytes), length);
}

} // namespace VeskTest
