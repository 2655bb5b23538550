#pragma once

#include <list>

namespace Vesk {

class CfgData;
class CfgDataFactory;

// Body of a message that carries configuration records.
struct MsgBodyCfgList {
    // In arrival order, never null; the message owns every record from the moment it is in the list.
    std::list<CfgData*> CfgDataList;
    // Makes the records when reading; borrowed, null until set.
    CfgDataFactory* Factory = nullptr;
};

} // namespace Vesk
