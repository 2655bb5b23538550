#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrOnly.h"

namespace Vesk {

// The shape of a catalogue message that carries nothing but the header and its result code, with its empty body
// record as a public base: the framework's header-only template, identifier first.
template <unsigned int MsgIdentifier, class Body> using ComMsgHdrCatalog = ComMsgHdrOnly<Body, MsgIdentifier>;

} // namespace Vesk
