// The audio renderer over an output device: the test sound card, a Qt Multimedia plug-in linked into this program
// (no machine here has a real one).

#include "Client/Audio/AudioRenderer.h"
#include "tests/Client/Audio/RendererProbe.h"
#include "tests/Client/Audio/TestSoundCard.h"

#include <QByteArray>
#include <QtPlugin>

#include <gtest/gtest.h>

Q_IMPORT_PLUGIN(TestSoundCard)

namespace {

constexpr int kPeriod = TestSoundCard::kPeriodBytes;

QByteArray pattern(int bytes, int offset = 0) {
    QByteArray data(bytes, Qt::Uninitialized);
    for (int n = 0; n < bytes; ++n)
        data[n] = static_cast<char>((offset + n) % 251);
    return data;
}

class AudioRendererDevice : public testing::Test {
protected:
    void SetUp() override { TestSoundCard::clearPlayed(); }
};

// A device that takes exactly the stream's format draws no warning, and what is added is played in whole periods
// and in order; less than a period waits for more.
TEST_F(AudioRendererDevice, PlaysWholePeriodsInOrderWithoutWarnings) {
    WarningLog log;
    RendererProbe renderer;
    renderer.start();
    ASSERT_TRUE(waitFor([&] { return renderer.runs() == 1; }));
    const QByteArray first = pattern(10 * kPeriod + kPeriod / 2);
    for (int at = 0; at < first.size(); at += 500)
        renderer.addAudioFrame(first.mid(at, 500));
    ASSERT_TRUE(waitFor([] { return TestSoundCard::played().size() >= 10 * kPeriod; }));
    const QByteArray rest = pattern(kPeriod / 2, first.size());
    renderer.addAudioFrame(rest);
    ASSERT_TRUE(waitFor([] { return TestSoundCard::played().size() >= 11 * kPeriod; }));
    EXPECT_EQ(TestSoundCard::played(), first + rest);
    renderer.stopAudioRender();
    EXPECT_TRUE(renderer.wait(kDeadlineMs));
    EXPECT_EQ(log.lines().join('\n').toStdString(), "");
}

// With room on the device and nothing to play, the loop sleeps until bytes come or it is stopped.
TEST_F(AudioRendererDevice, WaitsForBytesWithoutUsingTheProcessor) {
    RendererProbe renderer;
    renderer.start();
    ASSERT_TRUE(waitFor([&] { return renderer.runs() == 1; }));
    EXPECT_TRUE(renderer.idleWindowFound());
    renderer.addAudioFrame(pattern(3 * kPeriod));
    ASSERT_TRUE(waitFor([] { return TestSoundCard::played().size() == 3 * kPeriod; }));
    EXPECT_TRUE(renderer.idleWindowFound());
    renderer.stopAudioRender();
    EXPECT_TRUE(renderer.wait(kDeadlineMs));
}

// Stopped while it plays, with bytes still waiting, the loop ends within the deadline.
TEST_F(AudioRendererDevice, StopEndsTheLoopWhilePlaying) {
    RendererProbe renderer;
    renderer.start();
    ASSERT_TRUE(waitFor([&] { return renderer.runs() == 1; }));
    renderer.addAudioFrame(pattern(400 * kPeriod));
    ASSERT_TRUE(waitFor([] { return TestSoundCard::played().size() >= kPeriod; }));
    renderer.stopAudioRender();
    EXPECT_TRUE(renderer.wait(kDeadlineMs));
    EXPECT_LT(TestSoundCard::played().size(), 400 * kPeriod);
}

} // namespace
