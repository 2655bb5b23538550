#pragma once

namespace Vesk {

// Engine time counts milliseconds since 1601-01-01 00:00 UTC (stream frames, the record calendar, recorded events,
// a recorder's current time); the base library and the client count from 1970. This is 1970-01-01 in engine time.
constexpr long long Ms1601To1970 = 11644473600000LL;

} // namespace Vesk
