/*
 * Converts between the recorder's and the engine's conventions: model-number checks against fixed
 * tables and ranges, times in recorder seconds since 1970 against engine milliseconds counted from
 * 1601, splitting a time span into equal parts, and table lookups for PTZ commands and record-type
 * letters. The functions are independent and keep no state. Every model check goes through
 * check_model over a table, or through closed ranges. The long long overloads convert to seconds,
 * split the span there and convert back.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"

#include "Frameworks/Common/EngineTime.h"

#include <iterator>

namespace Vesk {

namespace {

// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr long long kMsPerSecond = 1000;

// The engine's PTZ command codes that a recorder command answers (the engine's PTZ command table).
constexpr int kVeskPtzMoveStop = 0x100;
constexpr int kVeskPtzMovePanLeft = 0x101;
constexpr int kVeskPtzMovePanRight = 0x102;
constexpr int kVeskPtzMoveTiltUp = 0x104;
constexpr int kVeskPtzMoveTiltDown = 0x108;
constexpr int kVeskPtzMovePanLeftTiltUp = 0x105;
constexpr int kVeskPtzMovePanLeftTiltDown = 0x109;
constexpr int kVeskPtzMovePanRightTiltUp = 0x106;
constexpr int kVeskPtzMovePanRightTiltDown = 0x10a;
constexpr int kVeskPtzZoomIn = 0x301;
constexpr int kVeskPtzZoomOut = 0x302;
constexpr int kVeskPtzFocusFar = 0x401;
constexpr int kVeskPtzFocusNear = 0x402;
constexpr int kVeskPtzIrisOpen = 0x501;
constexpr int kVeskPtzIrisClose = 0x502;
constexpr int kVeskPtzPresetSet = 0x600;
constexpr int kVeskPtzPresetClear = 0x601;
constexpr int kVeskPtzPresetMove = 0x602;

struct PtzMapping {
    int engineCode;
    DvrPtzCmd cmd;
};

// Looked up linearly by engine code. A code that is not listed has no recorder command.
constexpr PtzMapping kPtzMap[] = {
    {kVeskPtzMoveStop, DvrPtzStop},
    {kVeskPtzMovePanLeft, DvrPtzPanLeft},
    {kVeskPtzMovePanRight, DvrPtzPanRight},
    {kVeskPtzMoveTiltUp, DvrPtzTiltUp},
    {kVeskPtzMoveTiltDown, DvrPtzTiltDown},
    {kVeskPtzMovePanLeftTiltUp, DvrPtzPanLeftTiltUp},
    {kVeskPtzMovePanLeftTiltDown, DvrPtzPanLeftTiltDown},
    {kVeskPtzMovePanRightTiltUp, DvrPtzPanRightTiltUp},
    {kVeskPtzMovePanRightTiltDown, DvrPtzPanRightTiltDown},
    {kVeskPtzZoomIn, DvrPtzZoomIn},
    {kVeskPtzZoomOut, DvrPtzZoomOut},
    {kVeskPtzFocusFar, DvrPtzFocusFar},
    {kVeskPtzFocusNear, DvrPtzFocusNear},
    {kVeskPtzIrisOpen, DvrPtzIrisOpen},
    {kVeskPtzIrisClose, DvrPtzIrisClose},
    {kVeskPtzPresetSet, DvrPtzPresetSet},
    {kVeskPtzPresetClear, DvrPtzPresetClear},
    {kVeskPtzPresetMove, DvrPtzPresetMove},
};

// Engine record types of the recorder's record-type letters.
constexpr unsigned int kRecTypeTimer = 1;
constexpr unsigned int kRecTypeAlarm = 16;
constexpr unsigned int kRecTypeMotion = 32;
constexpr unsigned int kRecTypePanic = 0x100000;

struct RecTypeLetter {
    const char* letter;
    unsigned int type;
};

// Both "T" and "p" give the timer type. Matching is case-sensitive, so "P" and "p" differ.
constexpr RecTypeLetter kRecTypeLetters[] = {
    {"T", kRecTypeTimer}, {"A", kRecTypeAlarm}, {"M", kRecTypeMotion}, {"p", kRecTypeTimer}, {"P", kRecTypePanic},
};

template <std::size_t N> bool InTable(const int (&table)[N], int model) {
    // N is taken from the array, so the count can never differ from the table's length.
    return check_model(table, static_cast<int>(N), model);
}

bool InRange(int model, int first, int last) {
    return model >= first && model <= last;
}

int PartsOrOne(int parts) {
    // A parts count of zero or less is treated as one part, which also avoids division by zero.
    return parts < 1 ? 1 : parts;
}

} // namespace

const int h264_model[39] = {141, 142, 143, 321, 322, 323, 151, 152, 153, 154, 155, 156, 251,
                            252, 253, 311, 312, 313, 162, 163, 171, 172, 173, 271, 291, 292,
                            293, 182, 183, 191, 451, 452, 453, 461, 462, 463, 471, 472, 473};
const int krv_model[15] = {201, 202, 222, 223, 351, 352, 361, 362, 391, 392, 393, 432, 433, 442, 443};
const int hdsdi_model[5] = {211, 262, 263, 302, 303};
// Every number here is also in h264_model, so each AHD model also passes isH264DvrModel.
const int ahd_model[9] = {451, 452, 453, 461, 462, 463, 471, 472, 473};

bool check_model(const int* table, int count, int model) {
    // A null table or a count of zero or less finds nothing.
    for (int i = 0; table && i < count; ++i)
        if (table[i] == model)
            return true;
    return false;
}

bool isH264DvrModel(int model) {
    return InTable(h264_model, model);
}

bool isKRVModel(int model) {
    return InTable(krv_model, model);
}

bool isHDSDIModel(int model) {
    return InTable(hdsdi_model, model);
}

bool isAHDDvrModel(int model) {
    return InTable(ahd_model, model);
}

bool isTZLModel(int model) {
    return model == 262 || model == 263;
}

bool is960HModel(int model) {
    return InRange(model, 291, 293) || InRange(model, 311, 313) || InRange(model, 321, 323);
}

bool isAudioCodecG723Model(int model) {
    return model == 162 || model == 163 || model == 182 || model == 183;
}

bool checkGopNumberModel(int model) {
    return isKRVModel(model) || isAudioCodecG723Model(model) || model == 191;
}

bool isContinuousPTZSupportModel(int model) {
    return InRange(model, 151, 156) || InRange(model, 291, 293) || InRange(model, 311, 313) ||
           InRange(model, 321, 323) || isAHDDvrModel(model) || isKRVModel(model);
}

long long NuvTimeToVeskTime(int seconds) {
    // Example: 5 seconds gives Ms1601To1970 + 5000 milliseconds.
    return static_cast<long long>(seconds) * kMsPerSecond + Ms1601To1970;
}

unsigned int VeskTimeToNuvTime(long long engineTime) {
    // Division truncates, so sub-second parts are dropped: Ms1601To1970 + 5999 gives 5. The result
    // is cast to unsigned int.
    return static_cast<unsigned int>((engineTime - Ms1601To1970) / kMsPerSecond);
}

long GetTimeStartArea(long start, long end, int parts, int index) {
    // Integer division of the span: start 0, end 100 and parts 3 give slices of 33, so index 2
    // starts at 66. The result is clamped to end when index is past the last part.
    long at = start + ((end - start) / PartsOrOne(parts)) * index;
    return at > end ? end : at;
}

long GetTimeEndArea(long start, long end, int parts, int index) {
    // With the same numbers, index 2 ends at 99. No clamp is applied here.
    return start + ((end - start) / PartsOrOne(parts)) * (index + 1);
}

long long GetTimeStartArea(long long start, long long end, int parts, int index) {
    // The span is split in whole seconds, so both bounds come back on whole-second engine times.
    long seconds = GetTimeStartArea(static_cast<long>(VeskTimeToNuvTime(start)),
                                    static_cast<long>(VeskTimeToNuvTime(end)), parts, index);
    return NuvTimeToVeskTime(static_cast<int>(seconds));
}

long long GetTimeEndArea(long long start, long long end, int parts, int index) {
    long seconds = GetTimeEndArea(static_cast<long>(VeskTimeToNuvTime(start)),
                                  static_cast<long>(VeskTimeToNuvTime(end)), parts, index);
    return NuvTimeToVeskTime(static_cast<int>(seconds));
}

bool ConvertVeskPtzToNuvDvr(int code, DvrPtzCmd& cmd, int& param1, int& param2) {
    // Both parameters are always zeroed, whether or not the code is found.
    param1 = 0;
    param2 = 0;
    for (const auto& mapping : kPtzMap) {
        if (mapping.engineCode == code) {
            cmd = mapping.cmd;
            return true;
        }
    }
    // An unknown code yields the stop command together with false.
    cmd = DvrPtzStop;
    return false;
}

bool NuvRecTypeToVeskRecType(std::string letter, unsigned int& type) {
    // An unknown letter leaves the type at 0, and true is returned in every case. If several
    // entries matched, the last one would win.
    type = 0;
    for (const auto& entry : kRecTypeLetters)
        if (letter == entry.letter)
            type = entry.type;
    return true;
}

} // namespace Vesk
