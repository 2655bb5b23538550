// scripts/fuzz run on stub programs that act out what a libFuzzer program and its coverage replay can do: every
// target asked gets its line, any target that found something or failed (its replay too) makes the script fail, a
// run that libFuzzer did not end itself is no success, and nothing the programs write lands in the checkout.

#include "tests/Bases/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the arguments as a libFuzzer program gets them: the corpus, the seeds, then options. Without an artifact
// prefix, libFuzzer writes into its working folder, as the stub does with a file of its own.
const char* const kPrelude = R"sh(#!/usr/bin/env bash
corpus=$1 seeds=$2 prefix= time=0
for arg; do
  case $arg in
    -artifact_prefix=*) prefix=${arg#-artifact_prefix=} ;;
    -max_total_time=*) time=${arg#-max_total_time=} ;;
  esac
done
: >"stray-${0##*/}"
# libFuzzer's first line.
started() { echo "INFO: Seed: 1" >&2; }
# Writes an input as libFuzzer writes one that stopped it, and says so.
write_unit() { cp "$1" "$prefix$2"; echo "artifact_prefix='$prefix'; Test unit written to $prefix$2" >&2; }
# A run through the seeds and on.
ran() {
  started
  echo "#2	INITED cov: 12 ft: 12 corp: 1/1b exec/s: 0 rss: 30Mb" >&2
}
# libFuzzer's own end of a run, a second past the time asked, and its final counts.
ended() {
  echo "Done 1000 runs in $((time + 1)) second(s)" >&2
  echo "stat::number_of_executed_units: 1000" >&2
}
# A coverage replay through the seeds and the corpus, which leaves a profile per module.
replayed() {
  ran
  ended
  : >"${LLVM_PROFILE_FILE/\%m/stub}"
}
)sh";

struct Case {
    const char* target;
    const char* body; // after the prelude; no program at all when null
    const char* line; // what the target's line says
    bool fails;
    const char* replay = "replayed\n"; // the coverage program's, as body; none (it did not build) when null
};

// Names the stubs write into their working folder when nothing says where.
const char* const kStrayNames[] = {"crash-1", "crash-2", "crash-3", "crash-4", "slow-unit-1"};

const Case kCases[] = {
    {"clean", "ran\nended\n", "clean: 1000 runs in", false},
    {"replay_crashes", "ran\nended\n",
     "12 edges; reach not measured: its replay crashed on SEEDS/replay_crashes/the-seed (exit 1; log:", true,
     "write_unit \"$seeds/the-seed\" crash-4\nexit 1\n"},
    {"replay_unbuilt", "ran\nended\n", "12 edges; reach not measured: its coverage program did not build; findings: 0",
     true, nullptr},
    // A replay that quits on an input with status 0 writes no profile either: the first of the two is named.
    {"replay_quits", "ran\nended\n",
     "12 edges; reach not measured: its replay ended early (exit 0 without libFuzzer's end of run; log:", true,
     "ran\nexit 0\n"},
    {"replay_no_profile", "ran\nended\n", "12 edges; reach not measured: its replay left no profile (log:", true,
     "ran\nended\n"},
    {"slow", "ran\necho slow > \"$prefix/x\"; write_unit \"$prefix/x\" slow-unit-1\nended\n",
     "findings: 0, slow units: 1", false},
    {"finds", "ran\necho boom > \"$prefix/x\"; write_unit \"$prefix/x\" crash-1\nexit 1\n",
     "findings: 1, run failed (exit 1)", true},
    {"fails", "ran\nexit 1\n", "findings: 0, run failed (exit 1)", true},
    // A program that reaches _exit(0) on some input.
    {"quits_early", "ran\nexit 0\n", "findings: 0, run ended early (exit 0 without libFuzzer's end of run)", true},
    {"ends_short", "ran\ntime=-1 ended\n", "findings: 0, run ended early (libFuzzer's end of run after 0 of 1 s)",
     true},
    // Before the first "cov:" line: nothing tells the runs or the edges.
    {"crashes_on_seed",
     "started; echo 'INFO: seed corpus: files: 2' >&2\nwrite_unit \"$seeds/the-seed\" crash-2\nexit 77\n",
     "crashed on SEEDS/crashes_on_seed/the-seed, an input of its seeds or corpus (exit 77;", true},
    {"crashes_on_corpus", "started; write_unit \"$corpus/kept-input\" crash-3\nkill -KILL $$\n",
     "crashed on BUILD/corpus/crashes_on_corpus/kept-input, an input of its seeds or corpus (exit 137;", true},
    {"cannot_start",
     "echo 'fuzz_cannot_start: error while loading shared libraries: libVesk-Bases.so: cannot open shared object "
     "file' >&2\nexit 127\n",
     "could not start (exit 127: fuzz_cannot_start: error while loading shared libraries", true},
    {"missing", nullptr, "could not start: no program", true},
};

class FuzzScript : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"programs", "reach", "seeds", "build"})
            ASSERT_EQ(0, mkdir((dir / folder).c_str(), 0755));
        for (const Case& c : kCases) {
            const std::string seeds = dir / "seeds/" + c.target;
            ASSERT_EQ(0, mkdir(seeds.c_str(), 0755));
            WriteFile(seeds + "/the-seed", std::string("seed of ") + c.target);
            WriteFile(seeds + "/another-seed", "another");
            for (const auto& [folder, body] :
                 {std::pair{"programs/fuzz_", c.body}, std::pair{"reach/fuzz_", c.replay}}) {
                if (!body)
                    continue;
                const std::string program = dir / folder + c.target;
                WriteFile(program, std::string(kPrelude) + body);
                ASSERT_EQ(0, chmod(program.c_str(), 0755));
            }
        }
        const std::string corpus = dir / "build/corpus/crashes_on_corpus";
        ASSERT_EQ(0, mkdir((dir / "build/corpus").c_str(), 0755));
        ASSERT_EQ(0, mkdir(corpus.c_str(), 0755));
        WriteFile(corpus + "/kept-input", "an input an earlier run kept");
    }

    // The script runs in the checkout, and the programs write where they run: none of it may land there.
    void TearDown() override {
        std::vector<std::string> strays(std::begin(kStrayNames), std::end(kStrayNames));
        for (const Case& c : kCases)
            strays.push_back(std::string("stray-fuzz_") + c.target);
        for (const std::string& name : strays) {
            const std::string inCheckout = std::string(VESK_SOURCE_DIR) + "/" + name;
            EXPECT_NE(0, access(inCheckout.c_str(), F_OK)) << inCheckout;
            unlink(inCheckout.c_str());
        }
    }

    // Runs the script on the stubs; its exit status and its lines. Called from the checkout with the folders in full;
    // given a build folder, from the stubs' folder with every folder relative.
    int Run(const std::vector<const char*>& targets, std::vector<std::string>& lines, const char* build = nullptr) {
        const std::string at = build ? "" : dir.Path() + "/";
        std::string command = (build ? "cd " + dir.Path() : std::string("cd " VESK_SOURCE_DIR)) +
                              " && VESK_FUZZ_PROGRAMS=" + at + "programs VESK_FUZZ_REACH_PROGRAMS=" + at +
                              "reach VESK_FUZZ_SEEDS=" + at + "seeds VESK_FUZZ_BUILD_DIR=" + at +
                              (build ? build : "build") + " bash " VESK_SOURCE_DIR "/scripts/fuzz -t 1 -j 3";
        for (const char* target : targets)
            command += std::string(" ") + target;
        FILE* out = popen(command.c_str(), "r");
        if (!out)
            return -1;
        std::string text;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, out))
            text += buffer;
        const int status = pclose(out);
        std::istringstream split(text);
        for (std::string line; std::getline(split, line);)
            lines.push_back(line);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The lines of a target.
    static std::vector<std::string> LinesOf(const std::vector<std::string>& lines, const std::string& target) {
        std::vector<std::string> of;
        for (const std::string& line : lines)
            if (line.compare(0, target.size() + 2, target + ": ") == 0)
                of.push_back(line);
        return of;
    }

    std::string Expected(const Case& c) const {
        std::string line = c.line;
        for (const auto& [name, path] : {std::pair<std::string, std::string>{"SEEDS", dir / "seeds"},
                                         std::pair<std::string, std::string>{"BUILD", dir / "build"}})
            if (const auto at = line.find(name); at != std::string::npos)
                line.replace(at, name.size(), path);
        return line;
    }

    TempDir dir;
};

TEST_F(FuzzScript, EveryTargetGetsItsLineAndAnyFaultFailsTheRun) {
    std::vector<const char*> targets;
    for (const Case& c : kCases)
        targets.push_back(c.target);
    std::vector<std::string> lines;
    EXPECT_EQ(1, Run(targets, lines));
    EXPECT_EQ(lines.size(), std::size(kCases));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.target);
        const auto of = LinesOf(lines, c.target);
        ASSERT_EQ(1u, of.size());
        EXPECT_NE(std::string::npos, of[0].find(Expected(c))) << of[0];
        EXPECT_EQ(std::string::npos, of[0].find("functions")) << "no reach is claimed without a coverage build";
    }
    EXPECT_EQ(0, access((dir / "build/stray-fuzz_clean").c_str(), F_OK)) << "what a program writes is kept apart";
}

TEST_F(FuzzScript, EachFaultAloneFailsTheRunAndCleanTargetsPass) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.target);
        std::vector<std::string> lines;
        std::vector<const char*> targets{c.target};
        if (std::string(c.target) != "clean")
            targets.push_back("clean");
        EXPECT_EQ(c.fails ? 1 : 0, Run(targets, lines));
        EXPECT_EQ(1u, LinesOf(lines, c.target).size());
    }
}

// Folders named relative to where the script is called: the runs find the stubs there, and their build folder lands
// there too, not in the checkout.
TEST_F(FuzzScript, RelativeFoldersCountFromWhereItIsCalled) {
    const char* const build = "fuzz-script-relative-build";
    const std::string inCheckout = std::string(VESK_SOURCE_DIR) + "/" + build;
    ASSERT_NE(0, access(inCheckout.c_str(), F_OK)) << "left by an earlier run: " << inCheckout;
    std::vector<std::string> lines;
    const int status = Run({"clean", "crashes_on_seed"}, lines, build);
    EXPECT_NE(0, access(inCheckout.c_str(), F_OK)) << inCheckout;
    std::error_code ignored;
    std::filesystem::remove_all(inCheckout, ignored);

    EXPECT_EQ(1, status);
    for (const Case& c : kCases) {
        if (std::string(c.target) != "clean" && std::string(c.target) != "crashes_on_seed")
            continue;
        SCOPED_TRACE(c.target);
        const auto of = LinesOf(lines, c.target);
        ASSERT_EQ(1u, of.size());
        EXPECT_NE(std::string::npos, of[0].find(Expected(c))) << of[0];
    }
    EXPECT_EQ(0, access((dir / build + "/stray-fuzz_clean").c_str(), F_OK));
    EXPECT_EQ(0, access((dir / build + "/findings/crashes_on_seed/crash-2").c_str(), F_OK));
}

} // namespace
