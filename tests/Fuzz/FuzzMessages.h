#pragma once

// What the engine's fuzz targets share: every message class of the framework and every configuration record
// category, in factories made once per process.

#include "tests/Fuzz/FuzzTargets.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Vesk {
class CfgDataFactory;
class ComMsg;
class ComMsgFactory;
} // namespace Vesk

namespace VeskFuzz {

struct MessageClass {
    unsigned int id;
    const char* name;
};

// All 203, in the order of their families.
const std::vector<MessageClass>& EveryMessageClass();
void AddEveryMessageClass(Vesk::ComMsgFactory& factory);

// A factory of every record category, and one of every message class.
Vesk::CfgDataFactory& RecordFactory();
Vesk::ComMsgFactory& MessageFactory();
// A new message of the class, its record factory set where it carries configuration records; null for an unknown
// identifier.
std::unique_ptr<Vesk::ComMsg> MakeMessage(unsigned int msgId);

// A well-formed document that the engine's XML reader refuses only for its bounds: what a record or a message
// writes from a document that read may be larger than that document, and beyond them.
bool BeyondTheReadersBounds(const void* document, std::size_t length);

// Bodies of every class from its own writer, some filled, for message_xml, and a capability tree.
std::vector<Seed> MessageSeeds();

} // namespace VeskFuzz
