#pragma once

#include "Platform/ComService/ComMsgCreator.h"

namespace Vesk {

// The creator every factory is filled with: one per message class, making default-constructed messages of it.
template <class T> class ComMsgTemplateCreator : public ComMsgCreator {
public:
    ~ComMsgTemplateCreator() override {}
    ComMsg* CreateMsg() override { return new T(); }
};

} // namespace Vesk
