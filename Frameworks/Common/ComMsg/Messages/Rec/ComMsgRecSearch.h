/*
 * Declares the request and reply pairs of the recording search family. Each message gets an
 * identifier, in most cases a root string, a plain body record and a Read/Write pair of XML
 * functions. A ComMsgXmlCatalog alias then binds identifier, body and root into one message type.
 * Bodies built on RecAvSelection, RecTimeRange or RecServerSelection reuse those selections, and
 * aliased bodies share one function pair. Time fields mix three units, so each struct states its
 * own. The storage-setting reply alone is header-only.
 */
#pragma once

// The search half of the recording family (family 0x008, codes 1 to 11): recording types, calendar, time line,
// recorded events, volumes, sizes, days, period, mode and a recorded-data check. Bodies are public records of the
// messages; records held by pointer belong to the message that holds them.

#include "Bases/Guid.h"
#include "Bases/TimeZone.h"
#include "Frameworks/Common/ComMsg/Bodies/RecSelection.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>
#include <map>
#include <set>
#include <string>

namespace Vesk {

// Requests have 0x1 in the top hex digit and replies 0x2; the next three digits hold the family
// 0x008 and the low four the code, so 0x1008000b is request code 11 and 0x2008000b its reply.
inline constexpr unsigned int MsgIdGetRecType = 0x10080001;
inline constexpr unsigned int MsgIdGetRecTypeReply = 0x20080001;
inline constexpr unsigned int MsgIdGetRecCalendar = 0x10080002;
inline constexpr unsigned int MsgIdGetRecCalendarReply = 0x20080002;
inline constexpr unsigned int MsgIdGetRecTimeline = 0x10080003;
inline constexpr unsigned int MsgIdGetRecTimelineReply = 0x20080003;
inline constexpr unsigned int MsgIdGetRecEvent = 0x10080004;
inline constexpr unsigned int MsgIdGetRecEventReply = 0x20080004;
inline constexpr unsigned int MsgIdGetRecStorage = 0x10080005;
inline constexpr unsigned int MsgIdGetRecStorageReply = 0x20080005;
inline constexpr unsigned int MsgIdGetRecSize = 0x10080006;
inline constexpr unsigned int MsgIdGetRecSizeReply = 0x20080006;
inline constexpr unsigned int MsgIdGetRecDays = 0x10080007;
inline constexpr unsigned int MsgIdGetRecDaysReply = 0x20080007;
inline constexpr unsigned int MsgIdGetRecPeriod = 0x10080008;
inline constexpr unsigned int MsgIdGetRecPeriodReply = 0x20080008;
inline constexpr unsigned int MsgIdGetRecMode = 0x10080009;
inline constexpr unsigned int MsgIdGetRecModeReply = 0x20080009;
// Code 10 is the one setter in the family, and its reply carries no XML body.
inline constexpr unsigned int MsgIdSetRecStorage = 0x1008000a;
inline constexpr unsigned int MsgIdSetRecStorageReply = 0x2008000a;
// The confirm request names a selection and a time range in milliseconds since 1970, and its reply
// holds a single int, Existed.
inline constexpr unsigned int MsgIdConfirmRecData = 0x1008000b;
inline constexpr unsigned int MsgIdConfirmRecDataReply = 0x2008000b;

// These strings are the third argument of the ComMsgXmlCatalog aliases below; the storage-setting
// reply is a ComMsgHdrCatalog and takes none, and the mode request borrows the volume request's
// root.
inline constexpr char RootGetRecType[] = "GetRecType";
inline constexpr char RootGetRecTypeReply[] = "GetRecTypeReply";
inline constexpr char RootGetRecCalendar[] = "GetRecCalendar";
inline constexpr char RootGetRecCalendarReply[] = "GetRecCalendarReply";
inline constexpr char RootGetRecTimeline[] = "GetRecTimeline";
inline constexpr char RootGetRecTimelineReply[] = "GetRecTimelineReply";
inline constexpr char RootGetRecEvent[] = "GetRecEvent";
inline constexpr char RootGetRecEventReply[] = "GetRecEventReply";
// Also the root of the recording-mode request: the identifier in the header tells the two apart.
inline constexpr char RootGetRecStorage[] = "GetRecStorage";
// The volume reply has a root of its own even though the volume and mode requests share one.
inline constexpr char RootGetRecStorageReply[] = "GetRecStorageReply";
inline constexpr char RootGetRecSize[] = "GetRecSize";
inline constexpr char RootGetRecSizeReply[] = "GetRecSizeReply";
inline constexpr char RootGetRecDays[] = "GetRecDays";
inline constexpr char RootGetRecDaysReply[] = "GetRecDaysReply";
inline constexpr char RootGetRecPeriod[] = "GetRecPeriod";
inline constexpr char RootGetRecPeriodReply[] = "GetRecPeriodReply";
inline constexpr char RootGetRecModeReply[] = "GetRecModeReply";
inline constexpr char RootSetRecStorage[] = "SetRecStorage";
inline constexpr char RootConfirmRecData[] = "ConfirmRecData";
inline constexpr char RootConfirmRecDataReply[] = "ConfirmRecDataReply";

// One recorded span of a time line, in seconds since 1970 UTC.
struct MsgBodyTimeline {
    // Seconds, not milliseconds as in other bodies here: one hour is 3600 in this field but
    // 3600000 in MsgBodyGetRecPeriodReply, and t seconds since 1970 is t * 1000 + 11644473600000
    // as engine time.
    long long StartTime = 0;
    long long EndTime = 0;
    unsigned int RecType = 0;
};

// The time line of one input.
struct MsgBodyTimelineStream {
    Guid AvId = GuidNone;
    unsigned char FormatId = 0;
    // In time order; owned.
    OwnedRecords<std::list<MsgBodyTimeline*>> Timelines;
    // One digit per time slot of the range, the kind of recording in it, "0" for none. Not carried in XML.
    std::string RawTimeline;
};

// One day of a recording calendar.
struct MsgBodyRecCalendar {
    unsigned long Year = 0;
    unsigned long Month = 0;
    unsigned long Day = 0;
    int Recorded = 0;
};

// One recorded event; times are engine times (milliseconds since 1601-01-01 UTC).
struct MsgBodyRecEvent {
    Guid AvId = GuidNone;
    unsigned char FormatId = 0;
    // Engine times here, unlike the seconds of MsgBodyTimeline, so the same span gives two
    // different numbers in the timeline and event replies.
    long long StartTime = 0;
    long long EndTime = 0;
    unsigned int RecType = 0;
    // Further inputs that recorded with the event.
    std::set<Guid> LinkedAvs;
};

// One recording volume and the inputs that record onto it.
struct MsgBodyRecVolume {
    // Each volume record carries its server's Guid and its own; Avs is a std::set, so an input
    // appears at most once in a volume.
    Guid RecServerId = GuidNone;
    Guid VolumeId = GuidNone;
    unsigned int RecType = 0;
    unsigned long long VolumeSize = 0;
    int AllAvs = 0;
    std::set<Guid> Avs;
    std::string VolumePath;
};

// A type of its own rather than an alias, so overload resolution picks the MsgBodyGetRecType pair
// declared below for it.
struct MsgBodyGetRecType : RecAvSelection {};

// The inputs come from RecAvSelection and the span from RecTimeRange.
struct MsgBodyGetRecCalendar : RecAvSelection, RecTimeRange {
    // The zone the calendar is asked in. Times are engine times.
    ::Vesk::TimeZone TimeZone = {};
};

// Times in seconds since 1970 UTC.
struct MsgBodyGetRecTimeline : RecAvSelection, RecTimeRange {
    // Seconds since 1970 through the inherited range, matching the spans of MsgBodyTimeline rather
    // than the milliseconds of MsgBodyGetRecSize.
    unsigned int RecType = 0;
};

struct MsgBodyGetRecEvent {
    // One input per request, unlike the selection-based bodies around it; the reply carries an
    // AvId beside its events.
    Guid AvId = GuidNone;
    // Engine times.
    long long StartTime = 0;
    long long EndTime = 0;
    unsigned int RecType = 0;
    unsigned long RequiredCount = 0;
};

using MsgBodyGetRecStorage = RecServerSelection;
using MsgBodyGetRecMode = RecServerSelection;

// Times in milliseconds since 1970 UTC.
struct MsgBodyGetRecSize : RecAvSelection, RecTimeRange {
    unsigned int RecType = 0;
};

// The inputs asked about and the kind of recording.
struct MsgBodyRecAvsOfType : RecAvSelection {
    // Shared through the aliases below by the days and period requests, which are therefore one
    // type and go through the single MsgBodyRecAvsOfType overload pair.
    unsigned int RecType = 0;
};
using MsgBodyGetRecDays = MsgBodyRecAvsOfType;
using MsgBodyGetRecPeriod = MsgBodyRecAvsOfType;

struct MsgBodyRecVolumeList {
    // One type serves the setting request and the volume reply, so both go through the
    // MsgBodyRecVolumeList pair and hold their volumes by pointer.
    OwnedRecords<std::list<MsgBodyRecVolume*>> Volumes;
};
using MsgBodySetRecStorage = MsgBodyRecVolumeList;
using MsgBodyGetRecStorageReply = MsgBodyRecVolumeList;

// Times in milliseconds since 1970 UTC.
struct MsgBodyConfirmRecData : RecAvSelection, RecTimeRange {};

// A std::map keyed by input Guid, so each input has one recording type and the entries sit in Guid
// order whatever order they arrive in.
struct MsgBodyGetRecTypeReply {
    // Recording type of each input.
    std::map<Guid, unsigned int> RecTypes;
};

// Avs is a std::set, so the covered inputs are unique and in Guid order; the calendar days are
// held in a separate list.
struct MsgBodyGetRecCalendarReply {
    // The inputs the calendar covers.
    std::set<Guid> Avs;
    // One day each, in date order.
    OwnedRecords<std::list<MsgBodyRecCalendar*>> RecCalendars;
};

// RawTimeline is left out of XML, so a stream read from a message keeps it at its default empty
// string.
struct MsgBodyGetRecTimelineReply {
    OwnedRecords<std::list<MsgBodyTimelineStream*>> Streams;
};

struct MsgBodyGetRecEventReply {
    Guid AvId = GuidNone;
    OwnedRecords<std::list<MsgBodyRecEvent*>> Events;
};

struct MsgBodyGetRecSizeReply {
    long long NormalSize = 0;
    long long EventSize = 0;
};

struct MsgBodyGetRecDaysReply {
    unsigned long Days = 0;
};

// The first and the last recorded time, in milliseconds since 1970 UTC.
struct MsgBodyGetRecPeriodReply {
    // Milliseconds, so a one-day period spans 86400000, against 86400 for the same span in
    // MsgBodyTimeline.
    long long StartTime = 0;
    long long EndTime = 0;
};

struct MsgBodyGetRecModeReply {
    unsigned short Mode = 0;
    unsigned short State = 0;
};

// Empty and bound through ComMsgHdrCatalog, so this reply has no root and no XML pair.
struct MsgBodySetRecStorageReply {};

struct MsgBodyConfirmRecDataReply {
    int Existed = 0;
};

// Each pair reads a body from the XML under root and writes it back; aliased bodies have no pair
// of their own and resolve to the pair of the type they name.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecType& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecType& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecCalendar& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecCalendar& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecTimeline& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecTimeline& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecEvent& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecEvent& body);
// The server selection under the root: the bodies of the volume and mode requests.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, RecServerSelection& body);
// MsgBodyGetStorage of the storage family is also an alias of RecServerSelection and goes through
// this pair.
void WriteBodyXml(VeskXmlWriter& writer, const RecServerSelection& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecSize& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecSize& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyRecAvsOfType& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyRecAvsOfType& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyRecVolumeList& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyRecVolumeList& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyConfirmRecData& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyConfirmRecData& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecTypeReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecTypeReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecCalendarReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecCalendarReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecTimelineReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecTimelineReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecEventReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecEventReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecSizeReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecSizeReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecDaysReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecDaysReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecPeriodReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecPeriodReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetRecModeReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecModeReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyConfirmRecDataReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyConfirmRecDataReply& body);

using ComMsgGetRecType = ComMsgXmlCatalog<MsgIdGetRecType, MsgBodyGetRecType, RootGetRecType>;
using ComMsgGetRecTypeReply = ComMsgXmlCatalog<MsgIdGetRecTypeReply, MsgBodyGetRecTypeReply, RootGetRecTypeReply>;
using ComMsgGetRecCalendar = ComMsgXmlCatalog<MsgIdGetRecCalendar, MsgBodyGetRecCalendar, RootGetRecCalendar>;
using ComMsgGetRecCalendarReply =
    ComMsgXmlCatalog<MsgIdGetRecCalendarReply, MsgBodyGetRecCalendarReply, RootGetRecCalendarReply>;
using ComMsgGetRecTimeline = ComMsgXmlCatalog<MsgIdGetRecTimeline, MsgBodyGetRecTimeline, RootGetRecTimeline>;
using ComMsgGetRecTimelineReply =
    ComMsgXmlCatalog<MsgIdGetRecTimelineReply, MsgBodyGetRecTimelineReply, RootGetRecTimelineReply>;
using ComMsgGetRecEvent = ComMsgXmlCatalog<MsgIdGetRecEvent, MsgBodyGetRecEvent, RootGetRecEvent>;
using ComMsgGetRecEventReply = ComMsgXmlCatalog<MsgIdGetRecEventReply, MsgBodyGetRecEventReply, RootGetRecEventReply>;
using ComMsgGetRecStorage = ComMsgXmlCatalog<MsgIdGetRecStorage, MsgBodyGetRecStorage, RootGetRecStorage>;
using ComMsgGetRecStorageReply =
    ComMsgXmlCatalog<MsgIdGetRecStorageReply, MsgBodyGetRecStorageReply, RootGetRecStorageReply>;
using ComMsgGetRecSize = ComMsgXmlCatalog<MsgIdGetRecSize, MsgBodyGetRecSize, RootGetRecSize>;
using ComMsgGetRecSizeReply = ComMsgXmlCatalog<MsgIdGetRecSizeReply, MsgBodyGetRecSizeReply, RootGetRecSizeReply>;
using ComMsgGetRecDays = ComMsgXmlCatalog<MsgIdGetRecDays, MsgBodyGetRecDays, RootGetRecDays>;
using ComMsgGetRecDaysReply = ComMsgXmlCatalog<MsgIdGetRecDaysReply, MsgBodyGetRecDaysReply, RootGetRecDaysReply>;
using ComMsgGetRecPeriod = ComMsgXmlCatalog<MsgIdGetRecPeriod, MsgBodyGetRecPeriod, RootGetRecPeriod>;
using ComMsgGetRecPeriodReply =
    ComMsgXmlCatalog<MsgIdGetRecPeriodReply, MsgBodyGetRecPeriodReply, RootGetRecPeriodReply>;
using ComMsgGetRecMode = ComMsgXmlCatalog<MsgIdGetRecMode, MsgBodyGetRecMode, RootGetRecStorage>;
using ComMsgGetRecModeReply = ComMsgXmlCatalog<MsgIdGetRecModeReply, MsgBodyGetRecModeReply, RootGetRecModeReply>;
using ComMsgSetRecStorage = ComMsgXmlCatalog<MsgIdSetRecStorage, MsgBodySetRecStorage, RootSetRecStorage>;
using ComMsgSetRecStorageReply = ComMsgHdrCatalog<MsgIdSetRecStorageReply, MsgBodySetRecStorageReply>;
using ComMsgConfirmRecData = ComMsgXmlCatalog<MsgIdConfirmRecData, MsgBodyConfirmRecData, RootConfirmRecData>;
using ComMsgConfirmRecDataReply =
    ComMsgXmlCatalog<MsgIdConfirmRecDataReply, MsgBodyConfirmRecDataReply, RootConfirmRecDataReply>;

} // namespace Vesk
