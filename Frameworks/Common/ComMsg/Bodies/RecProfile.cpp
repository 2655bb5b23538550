#include "Frameworks/Common/ComMsg/Bodies/RecProfile.h"

namespace Vesk {

RecProfile::RecProfile() = default;

bool RecProfile::AudioRec::operator==(const AudioRec& other) const {
    return CodecId == other.CodecId && BitRateMode == other.BitRateMode && BitRate == other.BitRate;
}

bool RecProfile::MotionRec::operator==(const MotionRec& other) const {
    return MotionZoneList == other.MotionZoneList && PreRecTime == other.PreRecTime &&
           PostRecTime == other.PostRecTime && LinkedVideoIns == other.LinkedVideoIns;
}

bool RecProfile::EventRec::operator==(const EventRec& other) const {
    return PreRecTime == other.PreRecTime && PostRecTime == other.PostRecTime && LinkedVideoIns == other.LinkedVideoIns;
}

bool RecProfile::RecQuality::operator==(const RecQuality& other) const {
    return FrameRate == other.FrameRate && VideoResWidth == other.VideoResWidth &&
           VideoResHeight == other.VideoResHeight && CodecId == other.CodecId && BitRateMode == other.BitRateMode &&
           BitRate == other.BitRate;
}

bool RecProfile::operator==(const RecProfile& other) const {
    return Name == other.Name && Color == other.Color && AudioInRecList == other.AudioInRecList &&
           ContinuousRecList == other.ContinuousRecList && MotionRecList == other.MotionRecList &&
           AlarmInRecList == other.AlarmInRecList && VideoLossRecList == other.VideoLossRecList &&
           NormalRecQualityList == other.NormalRecQualityList && EmgRecQualityList == other.EmgRecQualityList &&
           RecPriority == other.RecPriority;
}

} // namespace Vesk
