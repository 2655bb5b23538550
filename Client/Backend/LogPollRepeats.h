#pragma once

#include <map>
#include <string>
#include <vector>

// Drops the rows of a log poll answer that the previous answer listed already. Successive poll windows share their
// boundary second, and a recorder that reads a window's end as inclusive lists that second's entries in both
// answers; one that reads it as half-open lists them once. Either way every entry reaches the log table once.
// A row is known by a key of all its fields; of equal keys in one answer, as many as the previous answer held are
// repeats, so two equal entries in one second both stay. Used by the back-end adapter's reply thread only.
class LogPollRepeats {
public:
    // For each row of an answer, in order, whether it is a repeat; the answer then becomes the previous one.
    std::vector<bool> Take(const std::vector<std::string>& keys);
    // A new connection starts afresh.
    void Reset();

private:
    std::map<std::string, int> previous; // key -> rows of the previous answer with it
};
