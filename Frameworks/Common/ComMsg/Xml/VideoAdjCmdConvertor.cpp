#include "Frameworks/Common/ComMsg/Xml/VideoAdjCmdConvertor.h"

#include "Frameworks/Common/ComMsg/Xml/CodeNameTable.h"

namespace Vesk {

namespace {

using Table = CodeNameTable<unsigned short>;

// There is no code 5.
const Table::Pair CodeNames[] = {
    {1, "Brightness"}, {2, "Contrast"}, {3, "Saturation"}, {4, "Hue"}, {6, "AGC"},
};

// Made on first use, so no lookup from another library's start-up can find it unconstructed.
Table& GetTable() {
    static Table table;
    return table;
}

} // namespace

void VideoAdjCmdConvertor::Init() {
    GetTable().Init(CodeNames);
}

void VideoAdjCmdConvertor::SetCodeName(unsigned short code, const std::string& name) {
    GetTable().SetCodeName(code, name);
}

bool VideoAdjCmdConvertor::CodeToName(unsigned short code, std::string& name) {
    return GetTable().CodeToName(CodeNames, code, name);
}

bool VideoAdjCmdConvertor::NameToCode(const std::string& name, unsigned short& code) {
    return GetTable().NameToCode(CodeNames, name, code);
}

} // namespace Vesk
