// Handlers that search the recorder's recordings and its event log. Every recording answer comes from the recorder's
// time-line search: one record-kind digit per slot, channel after channel.

#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include "Frameworks/Common/ComMsg/Bodies/MsgBodyLogMsg.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/EngineTime.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvReplyHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrCamera.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrLog.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTimeline.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlService.h"
#include "tools/time/OrvTimeEx.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Vesk {

namespace {

using namespace ResultCode;

constexpr long long DayMs = 86400000;
constexpr long DaySeconds = 86400;
// The day time line: 144 slots of ten minutes; the record events: 96 slots of fifteen minutes.
constexpr int TimelineSlots = 144;
constexpr long TimelineSlotSeconds = 600;
constexpr int EventSlots = 96;
constexpr long EventSlotSeconds = 900;
constexpr int SplitByChannel = 1;
constexpr unsigned int AllRecTypes = 0xFFFFFFFF;

// A recorder record-kind digit and what it becomes in a time-line span and in a record event.
struct RecKind {
    char digit;
    unsigned int timelineType;
    unsigned int eventType;
};

constexpr RecKind RecKinds[] = {
    {'1', 2, 1}, {'2', 3, 16}, {'3', 4, 32}, {'4', 2, 1}, {'5', 5, 8192}, {'6', 1, 0x100000},
};

// Null for a digit that means no recording ("0" and anything unknown).
const RecKind* FindRecKind(char digit) {
    for (const RecKind& kind : RecKinds)
        if (kind.digit == digit)
            return &kind;
    return nullptr;
}

// The log query: start and end, zone, daylight flag, order, type filter, maximum and mode, comma separated.
constexpr std::size_t LogQueryPieces = 8;
constexpr std::size_t LogTimeDigits = 14;
enum LogQueryPiece { PieceStart, PieceEnd, PieceZone, PieceDaylight, PieceOrder, PieceFilter, PieceMaximum, PieceMode };

// The pieces between commas, empty ones kept.
std::vector<std::string> SplitQuery(const std::string& query) {
    std::vector<std::string> pieces;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type comma = query.find(',', from);
        pieces.push_back(query.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            return pieces;
        from = comma + 1;
    }
}

// A number as atoi reads it (0 for text that is not one), kept within int so that no overflow occurs.
int Decimal(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return 0;
    return static_cast<int>(value);
}

// A recorder-local time of fourteen digits (year, month, day, hour, minute, second) as seconds since 1970 UTC in the
// zone given; false when the text is too short to hold every field.
bool LocalQueryTime(const std::string& text, int zone, int daylight, long& seconds) {
    if (text.size() < LogTimeDigits)
        return false;
    auto field = [&](std::size_t at, std::size_t length) { return Decimal(text.substr(at, length)); };
    seconds = OrvTimeEx(field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2), field(12, 2), zone, daylight)
                  .getTime();
    return true;
}

// Character k equal to "1" sets bit k; characters past the mask's width are ignored.
long FilterMask(const std::string& filter) {
    long mask = 0;
    constexpr std::size_t bits = std::numeric_limits<unsigned long>::digits - 1;
    for (std::size_t k = 0; k < filter.size() && k < bits; ++k)
        if (filter[k] == '1')
            mask |= 1L << k;
    return mask;
}

// Releases an event-log block however the search ended.
struct DvrLogRelease {
    void operator()(DvrLog* log) const { ReleaseDvrLog(log); }
};

// The UTC calendar date of an engine time.
bool EngineDate(long long engineTime, std::tm& date) {
    long long ms = engineTime - Ms1601To1970;
    long long seconds = ms / 1000;
    if (ms % 1000 < 0)
        --seconds;
    const std::time_t time = static_cast<std::time_t>(seconds);
    return gmtime_r(&time, &date) != nullptr;
}

// The recorder's slots of every camera from start on: count slots of resolution seconds per camera. 105 when the
// recorder cannot be read or its text does not hold exactly that many slots for each camera it lists.
Result ReadCameraSlots(NuvH264DvrRtspControlService& facade, long start, long resolution, int count,
                       DvrTimeline& timeline) {
    if (!facade.GetTimeline(start, resolution, count, SplitByChannel, timeline))
        return Failed;
    std::list<DvrCamera> cameras;
    if (!facade.GetCameraInfo(cameras))
        return Failed;
    return timeline.slots.size() == cameras.size() * static_cast<std::size_t>(count) ? Ok : Failed;
}

} // namespace

Result NuvBackendAdapter::ReqGetRecCalendar(const std::set<Guid>& avs, long long start, long long end,
                                            const TimeZone&) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    if (!controlService)
        return CannotCreate;
    const long long days = (end - start) / DayMs;
    // Nothing to ask for a range shorter than a day, nor for more days than the recorder's count can say.
    if (days <= 0 || days > std::numeric_limits<int32_t>::max())
        return Failed;
    DvrTimeline timeline;
    if (!controlService->GetTimeline(static_cast<long>(VeskTimeToNuvTime(start)), DaySeconds, static_cast<long>(days),
                                     SplitByChannel, timeline))
        return Failed;
    const unsigned long long daysPerChannel = static_cast<unsigned long long>(days);
    if (timeline.slots.size() != properties.GetVideoInCount() * daysPerChannel)
        return Failed;

    std::vector<bool> recorded(static_cast<std::size_t>(days), false);
    for (const Guid& id : avs) {
        const int channel = properties.GetVideoInChannel(id);
        if (channel < 0)
            continue;
        const std::size_t from = static_cast<std::size_t>(channel) * static_cast<std::size_t>(days);
        // A channel beyond the recorder's text has nothing recorded in it.
        if (from + recorded.size() > timeline.slots.size())
            continue;
        for (std::size_t day = 0; day < recorded.size(); ++day)
            if (Decimal(std::string(1, timeline.slots[from + day])) != 0)
                recorded[day] = true;
    }

    auto reply = NuvReplyHelper::Create<ComMsgGetRecCalendarReply>(factory, MsgIdGetRecCalendarReply);
    if (!reply)
        return CannotCreate;
    reply->Avs = avs;
    for (std::size_t day = 0; day < recorded.size(); ++day) {
        std::tm date{};
        if (!EngineDate(start + static_cast<long long>(day) * DayMs, date))
            return Failed;
        auto entry = std::make_unique<MsgBodyRecCalendar>();
        entry->Year = static_cast<unsigned long>(date.tm_year + 1900);
        entry->Month = static_cast<unsigned long>(date.tm_mon + 1);
        entry->Day = static_cast<unsigned long>(date.tm_mday);
        entry->Recorded = recorded[day] ? 1 : 0;
        reply->RecCalendars.Append(std::move(entry));
    }
    AddAsyncReplyMsg(reply.release());
    return Ok;
}

Result NuvBackendAdapter::ReqGetRecCalendar(long long start, long long end, const TimeZone& zone) {
    std::set<Guid> avs;
    properties.GetVideoIns(avs);
    if (avs.empty())
        return InvalidArgument;
    return ReqGetRecCalendar(avs, start, end, zone);
}

Result NuvBackendAdapter::ReqGetRecTimeline(const std::set<Guid>& avs, long long start, long long, unsigned int) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    if (!controlService)
        return CannotCreate;
    DvrTimeZone zone{};
    if (!controlService->GetDvrTimezone(CurrentRtspInfo(), zone))
        return Failed;
    // The client names the day by its calendar fields in UTC; the recorder's day starts at its own local midnight.
    const std::time_t asked = static_cast<std::time_t>(start);
    std::tm fields{};
    if (!gmtime_r(&asked, &fields))
        return Failed;
    const long dayStart = OrvTimeEx(&fields, zone.index, zone.dst).getTime();

    DvrTimeline timeline;
    const Result read = ReadCameraSlots(*controlService, dayStart, TimelineSlotSeconds, TimelineSlots, timeline);
    if (read != Ok)
        return read;

    auto reply = NuvReplyHelper::Create<ComMsgGetRecTimelineReply>(factory, MsgIdGetRecTimelineReply);
    if (!reply)
        return CannotCreate;
    const long dayEnd = dayStart + DaySeconds;
    for (const Guid& id : avs) {
        const int channel = properties.GetVideoInChannel(id);
        if (channel < 0)
            return Failed;
        const std::size_t from = static_cast<std::size_t>(channel) * TimelineSlots;
        // A camera the recorder no longer lists (its camera count shrank since the connect) has no time line.
        if (from + TimelineSlots > timeline.slots.size())
            continue;
        auto stream = std::make_unique<MsgBodyTimelineStream>();
        stream->AvId = id;
        stream->FormatId = 0;
        stream->RawTimeline = timeline.slots.substr(from, TimelineSlots);
        for (int slot = 0; slot < TimelineSlots; ++slot) {
            const RecKind* kind = FindRecKind(stream->RawTimeline[static_cast<std::size_t>(slot)]);
            if (!kind)
                continue;
            auto span = std::make_unique<MsgBodyTimeline>();
            span->StartTime = GetTimeStartArea(dayStart, dayEnd, TimelineSlots, slot);
            span->EndTime = GetTimeEndArea(dayStart, dayEnd, TimelineSlots, slot);
            span->RecType = kind->timelineType;
            stream->Timelines.Append(std::move(span));
        }
        reply->Streams.Append(std::move(stream));
    }
    AddAsyncReplyMsg(reply.release());
    return Ok;
}

Result NuvBackendAdapter::ReqGetRecTimeline(long long start, long long end, unsigned int type) {
    std::set<Guid> avs;
    properties.GetVideoIns(avs);
    if (avs.empty())
        return InvalidArgument;
    return ReqGetRecTimeline(avs, start, end, type);
}

Result NuvBackendAdapter::ReqGetRecEvent(const Guid& avId, long long start, long long end, unsigned int type,
                                         unsigned long) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    if (!controlService)
        return CannotCreate;
    DvrTimeline timeline;
    const Result read = ReadCameraSlots(*controlService, static_cast<long>(VeskTimeToNuvTime(start)), EventSlotSeconds,
                                        EventSlots, timeline);
    if (read != Ok)
        return read;

    auto reply = NuvReplyHelper::Create<ComMsgGetRecEventReply>(factory, MsgIdGetRecEventReply);
    if (!reply)
        return CannotCreate;
    const int channel = properties.GetVideoInChannel(avId);
    if (channel < 0)
        return Failed;
    const std::size_t from = static_cast<std::size_t>(channel) * EventSlots;
    // A camera the recorder no longer lists is refused like one it never had.
    if (from + EventSlots > timeline.slots.size())
        return Failed;
    for (int slot = 0; slot < EventSlots; ++slot) {
        const RecKind* kind = FindRecKind(timeline.slots[from + static_cast<std::size_t>(slot)]);
        if (!kind || (type != AllRecTypes && type != kind->eventType))
            continue;
        auto event = std::make_unique<MsgBodyRecEvent>();
        event->AvId = avId;
        event->FormatId = 0;
        // The asked range is cut into as many equal parts as the recorder has slots, whatever its length.
        event->StartTime = GetTimeStartArea(start, end, EventSlots, slot);
        event->EndTime = GetTimeEndArea(start, end, EventSlots, slot);
        event->RecType = kind->eventType;
        reply->Events.Append(std::move(event));
    }
    AddAsyncReplyMsg(reply.release());
    return Ok;
}

Result NuvBackendAdapter::ReqGetLogMsg(int, const std::string& query) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    const std::vector<std::string> pieces = SplitQuery(query);
    if (pieces.size() < LogQueryPieces)
        return Failed;
    const int zone = Decimal(pieces[PieceZone]);
    const int daylight = Decimal(pieces[PieceDaylight]);
    long start = 0;
    long end = 0;
    if (!LocalQueryTime(pieces[PieceStart], zone, daylight, start) ||
        !LocalQueryTime(pieces[PieceEnd], zone, daylight, end))
        return Failed;
    const int order = Decimal(pieces[PieceOrder]);
    const int mode = Decimal(pieces[PieceMode]);
    if (!controlService)
        return CannotCreate;

    DvrLog* found = nullptr;
    const bool searched = controlService->GetEventLog(
        CurrentRtspInfo(), start, end, order, FilterMask(pieces[PieceFilter]), &found, Decimal(pieces[PieceMaximum]));
    // The block is ours as soon as the search handed it over, also when the search then failed.
    const std::unique_ptr<DvrLog, DvrLogRelease> block(found);
    if (!searched)
        return Failed;

    auto reply = NuvReplyHelper::Create<ComMsgGetLogMsgReply>(factory, MsgIdGetLogMsgReply);
    if (!reply)
        return CannotCreate;
    const int count = block && block->count > 0 ? block->count : 0;
    reply->Order = order;
    reply->Mode = mode;
    reply->Count = static_cast<unsigned long>(count);
    const DvrLogUnit* units = block ? DvrLogEntries(block.get()) : nullptr;
    for (int i = 0; i < count; ++i) {
        const DvrLogUnit& unit = units[i];
        auto record = std::make_unique<MsgBodyLogMsg>();
        record->Channel = unit.channel;
        record->Type = static_cast<uint16_t>(unit.type);
        record->DateTime = {unit.time.year,
                            unit.time.month,
                            unit.time.day,
                            unit.time.hour,
                            unit.time.minute,
                            unit.time.second,
                            static_cast<uint16_t>(unit.time.millisecond)};
        record->Parmas.assign(unit.text, strnlen(unit.text, sizeof unit.text));
        record->SubType = static_cast<uint16_t>(unit.subType);
        record->Extra1 = static_cast<uint16_t>(unit.param);
        record->Extra2 = unit.spare;
        reply->LogMsgs.Append(std::move(record));
    }
    AddAsyncReplyMsg(reply.release());
    return Ok;
}

Result NuvBackendAdapter::ReqGetRecDays(const std::set<Guid>&, unsigned int) {
    const Result login = ConfirmLogin();
    if (login != Ok)
        return login;
    return NuvReplyHelper::Post<ComMsgGetRecDaysReply>(*this, factory, MsgIdGetRecDaysReply, [](auto&) {})
               ? Ok
               : CannotCreate;
}

Result NuvBackendAdapter::ReqGetRecDays(unsigned int type) {
    std::set<Guid> avs;
    properties.GetVideoIns(avs);
    if (avs.empty())
        return InvalidArgument;
    return ReqGetRecDays(avs, type);
}

Result NuvBackendAdapter::ReqGetRecPeriod(const std::set<Guid>&, unsigned int) {
    return ConfirmLogin();
}

Result NuvBackendAdapter::ReqGetRecPeriod(unsigned int type) {
    std::set<Guid> avs;
    properties.GetVideoIns(avs);
    if (avs.empty())
        return InvalidArgument;
    return ReqGetRecPeriod(avs, type);
}

} // namespace Vesk
