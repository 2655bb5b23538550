// Every kept input of every fuzz target through the target's entry point: the seeds and the inputs that once broke
// a parser. Runs in the normal build, so CI covers them without clang.

#include "tests/Fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using VeskFuzz::Target;

const Target kTargets[] = {
    {"http_answer", VeskFuzz::HttpAnswer},     {"rtsp_answer", VeskFuzz::RtspAnswer},
    {"interleaved", VeskFuzz::Interleaved},    {"stream_parser", VeskFuzz::StreamParser},
    {"message_xml", VeskFuzz::MessageXml},     {"capability_tree", VeskFuzz::CapabilityTree},
    {"config_xml", VeskFuzz::ConfigXml},       {"shm_ring", VeskFuzz::ShmRing},
    {"time_zone", VeskFuzz::TimeZone},         {"decoder", VeskFuzz::Decoder},
    {"recorder_page", VeskFuzz::RecorderPage}, {"log_text", VeskFuzz::LogText},
    {"audio_decode", VeskFuzz::AudioDecode},   {"backup_writer", VeskFuzz::BackupWriter},
};

// The entries of a folder, by name.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& name : Names(folder))
        files.push_back(folder + "/" + name);
    return files;
}

class KeptInputs : public ::testing::TestWithParam<Target> {};

TEST_P(KeptInputs, PassThroughTheirEntryPoint) {
    const Target& target = GetParam();
    std::size_t count = 0;
    for (const char* kind : {"seeds", "regressions"}) {
        for (const std::string& file : Files(std::string(VESK_FUZZ_DATA_DIR) + "/" + kind + "/" + target.name)) {
            SCOPED_TRACE(file);
            std::ifstream in(file, std::ios::binary);
            ASSERT_TRUE(in) << file;
            const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()};
            // An invariant that breaks aborts the program with the file named above it.
            std::fprintf(stderr, "%s\n", file.c_str());
            EXPECT_EQ(0, target.entry(bytes.data(), bytes.size()));
            ++count;
        }
    }
    EXPECT_GT(count, 0u) << "no seeds for " << target.name;
}

// Kept inputs of a target the test does not know would never run.
TEST(KeptInputs, BelongToAKnownTarget) {
    for (const char* kind : {"seeds", "regressions"}) {
        for (const std::string& folder : Names(std::string(VESK_FUZZ_DATA_DIR) + "/" + kind)) {
            const bool known = std::any_of(std::begin(kTargets), std::end(kTargets),
                                           [&](const Target& target) { return folder == target.name; });
            EXPECT_TRUE(known) << kind << "/" << folder;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, KeptInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

} // namespace
