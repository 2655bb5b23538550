#include "Frameworks/Common/ComMsg/Xml/PtzCmdConvertor.h"

#include "Frameworks/Common/ComMsg/Xml/CodeNameTable.h"

namespace Vesk {

namespace {

using Table = CodeNameTable<int>;

// The high byte of the low 16 bits is the group, the low byte the action; in the move group the low byte is a bit
// set (0x01 left, 0x02 right, 0x04 up, 0x08 down, none = stop).
const Table::Pair CodeNames[] = {
    {0x100, "Move Stop"},
    {0x101, "Move Pan Left"},
    {0x102, "Move Pan Right"},
    {0x104, "Move Tilt Up"},
    {0x108, "Move Tilt Down"},
    {0x105, "Move Pan Left Tilt Up"},
    {0x109, "Move Pan Left Tilt Down"},
    {0x106, "Move Pan Right Tilt Up"},
    {0x10A, "Move Pan Right Tilt Down"},
    {0x700, "Auto Pan"},
    {0x701, "Auto Pan Start Pos"},
    {0x702, "Auto Pan End Pos"},
    {0x800, "Auto Tilt"},
    {0x801, "Auto Tilt Start Pos"},
    {0x802, "Auto Tilt End Pos"},
    {0x301, "Zoom In"},
    {0x302, "Zoom Out"},
    {0x401, "Focus Far"},
    {0x402, "Focus Near"},
    {0x403, "Focus Auto"},
    {0x501, "Iris Open"},
    {0x502, "Iris Close"},
    {0x503, "Iris Auto"},
    {0x200, "Speed Up"},
    {0x201, "Speed Down"},
    {0x600, "Preset Set"},
    {0x601, "Preset Clear"},
    {0x602, "Preset Move"},
};

// Made on first use, so no lookup from another library's start-up can find it unconstructed.
Table& GetTable() {
    static Table table;
    return table;
}

} // namespace

void PtzCmdConvertor::Init() {
    GetTable().Init(CodeNames);
}

void PtzCmdConvertor::SetCodeName(int code, const std::string& name) {
    GetTable().SetCodeName(code, name);
}

bool PtzCmdConvertor::CodeToName(int code, std::string& name) {
    return GetTable().CodeToName(CodeNames, code, name);
}

bool PtzCmdConvertor::NameToCode(const std::string& name, int& code) {
    return GetTable().NameToCode(CodeNames, name, code);
}

} // namespace Vesk
