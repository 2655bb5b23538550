/*
 * Marks which rows of each log poll answer the previous answer already listed. Equal keys are
 * counted, so duplicates within one second survive. Each answer's counts are then kept as the
 * previous answer for the next call.
 */
#include "Client/Backend/LogPollRepeats.h"

#include <utility>

std::vector<bool> LogPollRepeats::Take(const std::vector<std::string>& keys) {
    std::vector<bool> repeats;
    repeats.reserve(keys.size());
    std::map<std::string, int> answer;
    for (const std::string& key : keys) {
        const auto found = previous.find(key);
        const bool repeat = found != previous.end() && found->second > 0;
        if (repeat)
            --found->second;
        repeats.push_back(repeat);
        ++answer[key];
    }
    previous = std::move(answer);
    return repeats;
}

void LogPollRepeats::Reset() {
    previous.clear();
}
