// The audio renderer on a machine without an audio output (as here and in CI): it warns once, keeps taking bytes,
// sleeps without using the processor and ends on stop.

#include "Client/Audio/AudioRenderer.h"
#include "tests/Client/Audio/RendererProbe.h"

#include <QAudioFormat>
#include <QByteArray>

#include <gtest/gtest.h>

namespace {

TEST(AudioRenderer, StreamFormatIsWhatTheDeviceIsAskedFor) {
    const QAudioFormat format = AudioRenderer::streamFormat();
    EXPECT_EQ(format.sampleRate(), 8000);
    EXPECT_EQ(format.channelCount(), 1);
    EXPECT_EQ(format.sampleSize(), 16);
    EXPECT_EQ(format.codec(), QStringLiteral("audio/pcm"));
    EXPECT_EQ(format.byteOrder(), QAudioFormat::LittleEndian);
    EXPECT_EQ(format.sampleType(), QAudioFormat::SignedInt);
    AudioRenderer renderer;
    EXPECT_EQ(renderer.probeFormat(), format);
}

TEST(AudioRenderer, WithoutAnOutputItWarnsOnceAndGoesOn) {
    WarningLog log;
    {
        RendererProbe renderer;
        renderer.start();
        ASSERT_TRUE(waitFor([&] { return renderer.runs() == 1; }));
        for (int n = 0; n < 10; ++n)
            renderer.addAudioFrame(QByteArray(640, char(n)));
        EXPECT_TRUE(renderer.idleWindowFound());
        EXPECT_TRUE(renderer.isRunning());
        EXPECT_EQ(renderer.getAudioFrameCount(), 0);
        renderer.stopAudioRender();
        EXPECT_TRUE(renderer.wait(kDeadlineMs));

        // A second run warns no more.
        renderer.start();
        ASSERT_TRUE(waitFor([&] { return renderer.runs() == 2; }));
        renderer.stopAudioRender();
        EXPECT_TRUE(renderer.wait(kDeadlineMs));
    }
    EXPECT_EQ(log.lines().join('\n').toStdString(), "raw audio format not supported by backend, cannot play audio.");
}

TEST(AudioRenderer, StopEndsTheLoopWithinTheDeadline) {
    RendererProbe renderer;
    // A stop asked while the thread is starting is not lost.
    for (int n = 0; n < 20; ++n) {
        renderer.start();
        renderer.stopAudioRender();
        ASSERT_TRUE(renderer.wait(kDeadlineMs)) << "round " << n;
    }
    // A stop asked while it idles; then it plays again on the next start.
    const int before = renderer.runs();
    renderer.start();
    ASSERT_TRUE(waitFor([&] { return renderer.runs() == before + 1; }));
    EXPECT_TRUE(renderer.idleWindowFound());
    renderer.stopAudioRender();
    EXPECT_TRUE(renderer.wait(kDeadlineMs));
    renderer.start();
    ASSERT_TRUE(waitFor([&] { return renderer.runs() == before + 2; }));
    EXPECT_TRUE(renderer.idleWindowFound());
    EXPECT_TRUE(renderer.isRunning());
    // The destructor stops and joins it.
}

// The handlers have no output to act on: they do nothing, whether the renderer plays or was stopped.
TEST(AudioRenderer, HandlersWithoutAnOutputDoNothing) {
    AudioRenderer renderer;
    WarningLog log;
    renderer.addAudioFrame(QByteArray(4000, 'x'));
    for (QAudio::State state : {QAudio::ActiveState, QAudio::SuspendedState, QAudio::StoppedState, QAudio::IdleState})
        renderer.OnAudioStatusChange(state);
    renderer.OnAudioNotify();
    renderer.OnTimeout();
    renderer.stopAudioRender();
    renderer.OnTimeout();
    EXPECT_EQ(log.lines().join('\n').toStdString(), "");
}

} // namespace
