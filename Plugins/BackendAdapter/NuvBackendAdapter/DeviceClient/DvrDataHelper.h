#pragma once

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrPtzCmd.h"

#include <string>

// Translations between the recorder's vocabulary and the engine's: model families, recorder time against engine
// time, equal time areas, PTZ command codes and record-type letters. No state; any thread.
namespace Vesk {

// Model numbers (the first three digits of the firmware version) of the recorder families.
extern const int h264_model[39];
extern const int krv_model[15];
extern const int hdsdi_model[5];
extern const int ahd_model[9];

bool check_model(const int* table, int count, int model);
bool isH264DvrModel(int model);
bool isKRVModel(int model);
bool isHDSDIModel(int model);
bool isAHDDvrModel(int model);
bool isTZLModel(int model);
bool is960HModel(int model);
// Their audio frames are G.723; all others are G.711.
bool isAudioCodecG723Model(int model);
// Their video frames get the GOP sequence check.
bool checkGopNumberModel(int model);
bool isContinuousPTZSupportModel(int model);

// Recorder seconds since 1970 to engine milliseconds since 1601, and back (low 32 bits of the seconds).
long long NuvTimeToVeskTime(int seconds);
unsigned int VeskTimeToNuvTime(long long engineTime);

// Area index of the range start-end cut into parts equal areas. The start is capped at end; the end is not. A
// parts value below 1 counts as one area.
long GetTimeStartArea(long start, long end, int parts, int index);
long GetTimeEndArea(long start, long end, int parts, int index);
// The same on engine times, computed in whole recorder seconds.
long long GetTimeStartArea(long long start, long long end, int parts, int index);
long long GetTimeEndArea(long long start, long long end, int parts, int index);

// The recorder command of an engine PTZ code; param1 and param2 are always 0. False, with cmd DvrPtzStop, for an
// engine code that has no recorder command.
bool ConvertVeskPtzToNuvDvr(int code, DvrPtzCmd& cmd, int& param1, int& param2);

// The engine record type of a recorder record-type letter; 0 for an unknown one. Always true.
bool NuvRecTypeToVeskRecType(std::string letter, unsigned int& type);

} // namespace Vesk
