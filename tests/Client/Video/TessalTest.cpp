// The backup's MPEG file writer, its encoder loaded from its module in the bundle folder as in the program, its files
// read back with stock libavformat and libavcodec.

#include "Client/Video/Tessal.h"

#include "Client/Video/BundleModule.h"

#include "tests/Client/Video/MpegFileReader.h"
#include "tests/Media/H264Clip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using VeskTest::H264Clip;

// The frame rate passed to every CreateMpegFile in this file. Files are expected to read back at
// exactly kRate/1.
constexpr int kRate = 32;

// This runs at static initialisation, before any test, so each writer finds its encoder module in
// the bundle folder. WithoutItsModuleMakesNoFile points the folder elsewhere and then sets it back
// to this one.
const bool kEncoderFromTheBundle = [] {
    BundleModule::SetFolder(QStringLiteral(VESK_TEST_BUNDLE_DIR));
    return true;
}();

// The mean absolute difference of two pictures' bytes in [begin, end).
double MeanDifference(const MpegFileReader::Picture& a, const MpegFileReader::Picture& b, size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    // The sum is divided by the byte count. Over the luma of a 352x240 picture that count is
    // 84480.
    return sum / static_cast<double>(end - begin);
}

// One parameter set: picture size and how many pictures to write. PrintTo names each case in the
// form "353x241 x5".
struct SizeCase {
    int width;
    int height;
    int pictures;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << " x" << c.pictures;
}

class TessalSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TessalSizes, FileHoldsEveryPictureAtItsSizeAndRate) {
    const SizeCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file name contains a space and a non-ASCII letter. It reaches the writer as the UTF-8
    // bytes from toStdString.
    const std::string path = folder.filePath("a b_ü.mpeg").toStdString();
    std::vector<MpegFileReader::Picture> pushed;
    {
        // The writer lives in its own scope, so it is destroyed after CloseFile and before the
        // file is read back.
        Tessal writer;
        ASSERT_TRUE(writer.CreateMpegFile(path.c_str(), 3, c.width, c.height, kRate));
        for (int i = 0; i < c.pictures; ++i) {
            pushed.push_back(H264Clip::Picture(c.width, c.height, i));
            ASSERT_TRUE(writer.PushVideoStream(pushed.back().data())) << "picture " << i;
        }
        ASSERT_TRUE(writer.CloseFile());
    }

    const MpegFileReader file = MpegFileReader::Read(path, true);
    ASSERT_TRUE(file.opened);
    EXPECT_EQ("mpeg", file.format);
    EXPECT_EQ("mpeg2video", file.codec);
    EXPECT_EQ(c.width, file.width);
    EXPECT_EQ(c.height, file.height);
    EXPECT_EQ(kRate, file.rateNum);
    EXPECT_EQ(1, file.rateDen);
    EXPECT_EQ(c.pictures, file.pictures);
    // Times in 90 kHz ticks.
    EXPECT_NEAR(static_cast<double>(c.pictures) / kRate, file.seconds, 1e-3);
    EXPECT_TRUE(file.evenlySpaced);
    EXPECT_TRUE(file.endCode);

    // Each picture where it was pushed, its planes in their places (U varies along rows, V down columns).
    ASSERT_EQ(pushed.size(), file.kept.size());
    // These are byte offsets into the packed picture. For 352x240, luma is 84480 bytes, each
    // chroma plane is 176*120 = 21120, U spans [84480, 105600) and V spans [105600, 126720).
    const size_t luma = static_cast<size_t>(c.width) * c.height;
    const size_t chroma = static_cast<size_t>(c.width / 2) * (c.height / 2);
    for (size_t i = 0; i < pushed.size(); ++i) {
        ASSERT_EQ(pushed[i].size(), file.kept[i].size());
        // A mean difference below 4 allows for lossy MPEG-2 coding, yet still catches planes that
        // are swapped or shifted.
        EXPECT_LT(MeanDifference(pushed[i], file.kept[i], 0, luma), 4.0) << "luma of picture " << i;
        EXPECT_LT(MeanDifference(pushed[i], file.kept[i], luma, luma + chroma), 4.0) << "U of picture " << i;
        EXPECT_LT(MeanDifference(pushed[i], file.kept[i], luma + chroma, luma + 2 * chroma), 4.0)
            << "V of picture " << i;
    }
}

// The cases are a standard size with enough pictures to span several seconds' worth of frames, a
// larger size, and an odd size whose chroma is halved by integer division.
INSTANTIATE_TEST_SUITE_P(Sizes, TessalSizes,
                         ::testing::Values(SizeCase{352, 240, 40}, SizeCase{704, 480, 3}, SizeCase{353, 241, 5}));

// The calls run in a fixed order. A push with no file open fails, while a close with nothing open
// succeeds. A path in a missing folder fails and leaves no file behind. A null path, zero width,
// zero rate and width 20000 are each refused.
TEST(Tessal, RefusesWhatItCannotWrite) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string good = folder.filePath("good.mpeg").toStdString();
    const std::string missing = folder.filePath("missing/file.mpeg").toStdString();
    const auto picture = H264Clip::Picture(352, 240, 0);

    Tessal writer;
    EXPECT_FALSE(writer.PushVideoStream(picture.data())) << "no file open";
    EXPECT_TRUE(writer.CloseFile()) << "nothing to close";
    EXPECT_FALSE(writer.CreateMpegFile(missing.c_str(), 0, 352, 240, kRate));
    EXPECT_FALSE(writer.PushVideoStream(picture.data()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
    EXPECT_FALSE(writer.CreateMpegFile(nullptr, 0, 352, 240, kRate));
    EXPECT_FALSE(writer.CreateMpegFile(good.c_str(), 0, 0, 240, kRate));
    EXPECT_FALSE(writer.CreateMpegFile(good.c_str(), 0, 352, 240, 0));
    EXPECT_FALSE(writer.CreateMpegFile(good.c_str(), 0, 20000, 240, kRate));

    // Still usable after refusals; a closed writer takes no picture.
    ASSERT_TRUE(writer.CreateMpegFile(good.c_str(), 0, 352, 240, kRate));
    // A null picture is refused even while a file is open. After CloseFile, pushes fail again.
    // Exactly one picture reaches the file.
    EXPECT_FALSE(writer.PushVideoStream(nullptr));
    EXPECT_TRUE(writer.PushVideoStream(picture.data()));
    EXPECT_TRUE(writer.CloseFile());
    EXPECT_FALSE(writer.PushVideoStream(picture.data()));
    EXPECT_EQ(1, MpegFileReader::Read(good).pictures);
}

// Without its module the writer makes no file and says why; once the module is there it writes.
TEST(Tessal, WithoutItsModuleMakesNoFile) {
    QTemporaryDir folder;
    QTemporaryDir empty;
    ASSERT_TRUE(folder.isValid() && empty.isValid());
    const std::string path = folder.filePath("backup.mpeg").toStdString();
    const auto picture = H264Clip::Picture(352, 240, 0);

    // With an empty folder the module cannot load. ModuleError then explains why, and the writer
    // refuses to create the file.
    BundleModule::SetFolder(empty.path());
    Tessal writer;
    EXPECT_FALSE(Tessal::ModuleError().isEmpty());
    EXPECT_FALSE(writer.CreateMpegFile(path.c_str(), 0, 352, 240, kRate));
    EXPECT_FALSE(writer.PushVideoStream(picture.data()));
    EXPECT_TRUE(writer.CloseFile()) << "nothing to close";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));

    // Restoring the bundle folder lets the same writer object succeed without being rebuilt. It
    // also leaves the folder right for the tests that follow.
    BundleModule::SetFolder(QStringLiteral(VESK_TEST_BUNDLE_DIR));
    EXPECT_EQ(QString(), Tessal::ModuleError());
    ASSERT_TRUE(writer.CreateMpegFile(path.c_str(), 0, 352, 240, kRate));
    EXPECT_TRUE(writer.PushVideoStream(picture.data()));
    EXPECT_TRUE(writer.CloseFile());
    EXPECT_EQ(1, MpegFileReader::Read(path).pictures);
}

TEST(Tessal, AFullDiskIsReported) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Every write to this file fails as on a full disk.
    const QString path = folder.filePath("full.mpeg");
    // /dev/full accepts opening but fails every write with "no space". The symlink therefore makes
    // the target path behave like a full disk.
    ASSERT_TRUE(QFile::link("/dev/full", path));
    const auto picture = H264Clip::Picture(352, 240, 0);

    Tessal writer;
    bool everything = writer.CreateMpegFile(path.toUtf8().constData(), 0, 352, 240, kRate);
    bool failed = false;
    // Up to 64 pushes are made because the encoder may buffer several pictures before anything
    // reaches the file. The loop stops at the first refused push.
    for (int i = 0; i < 64 && everything; ++i) {
        if (!writer.PushVideoStream(picture.data())) {
            failed = true;
            // A failed file takes nothing more.
            EXPECT_FALSE(writer.PushVideoStream(picture.data()));
            break;
        }
    }
    everything = everything && !failed;
    // CloseFile is called first in the expression, so it runs even after a failure. The test
    // passes if the create, any push or the close reported the failure.
    everything = writer.CloseFile() && everything;
    EXPECT_FALSE(everything) << "the writer reported a full disk as written";
}

} // namespace
