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
    {"http_answer", VeskFuzz::HttpAnswer},  {"rtsp_answer", VeskFuzz::RtspAnswer},
    {"interleaved", VeskFuzz::Interleaved}, {"stream_parser", VeskFuzz::StreamParser},
    {"message_xml", VeskFuzz::MessageXml},  {"config_xml", VeskFuzz::ConfigXml},
    {"decoder", VeskFuzz::Decoder},
};

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                files.push_back(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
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

INSTANTIATE_TEST_SUITE_P(Targets, KeptInputs, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

} // namespace
