#include "Client/Audio/AudioRenderer.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QMutexLocker>
#include <QtGlobal>

namespace {

constexpr int kSampleRate = 8000;
constexpr int kChannels = 1;
constexpr int kSampleBits = 16;
// Feeding the output one period at a time: the pause after each period written, or while it has no room.
constexpr int kFeedPauseMs = 20;
// The timer handler moves at most this many bytes per period.
constexpr int kScratchBytes = 32768;

const char* const kFormatNotSupported = "raw audio format not supported by backend, cannot play audio.";
const char* const kNoOutput = "no audio output could be opened, cannot play audio.";

} // namespace

AudioRenderer::AudioRenderer(QObject* parent) : QThread(parent), probedFormat(streamFormat()) {
    if (!QAudioDeviceInfo::defaultOutputDevice().isFormatSupported(probedFormat))
        warnOnce(kFormatNotSupported);
    buffer.open(QIODevice::ReadWrite);
}

AudioRenderer::~AudioRenderer() {
    stopAudioRender();
    wait();
}

QAudioFormat AudioRenderer::streamFormat() {
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(kChannels);
    format.setSampleSize(kSampleBits);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

void AudioRenderer::run() {
    if (QAudioDeviceInfo::defaultOutputDevice().isNull()) {
        warnOnce(kNoOutput);
        idleUntilStopped();
    } else {
        // No Qt parent: the renderer object belongs to the thread that made it, the output to this one.
        QAudioOutput output(streamFormat());
        QIODevice* device = output.start();
        while (!stop) {
            if (device == nullptr || output.state() == QAudio::StoppedState) {
                // Never opened, or gone: nothing will play until the next start.
                warnOnce(kNoOutput);
                idleUntilStopped();
                break;
            }
            const int period = output.periodSize();
            if (period <= 0 || output.bytesFree() < period) {
                pause(kFeedPauseMs);
                continue;
            }
            QByteArray chunk;
            {
                QMutexLocker lock(&bufferLock);
                if (!takePeriod(chunk, period)) {
                    // Less than a period waits: sleep until more comes.
                    if (!stop)
                        moreData.wait(&bufferLock);
                    continue;
                }
            }
            device->write(chunk);
            pause(kFeedPauseMs);
        }
        output.stop();
    }
    // Cleared on the way out, not on the way in, so that a stop asked before the body ran is not lost.
    QMutexLocker lock(&bufferLock);
    stop = false;
}

void AudioRenderer::stopAudioRender() {
    QMutexLocker lock(&bufferLock);
    stop = true;
    moreData.wakeAll();
    stopped.wakeAll();
}

int AudioRenderer::getAudioFrameCount() {
    return frames.size();
}

void AudioRenderer::addAudioFrame(QByteArray data) {
    QMutexLocker lock(&bufferLock);
    buffer.buffer().append(data);
    moreData.wakeAll();
}

void AudioRenderer::OnAudioStatusChange(QAudio::State) {
    if (sharedOutput == nullptr)
        return;
    switch (sharedOutput->state()) {
    case QAudio::SuspendedState:
        qWarning("status: Suspended, resume()");
        sharedOutput->resume();
        break;
    case QAudio::ActiveState:
        qWarning("status: Active, suspend()");
        sharedOutput->suspend();
        break;
    case QAudio::StoppedState:
        qWarning("status: Stopped, resume()");
        sharedOutput->resume();
        break;
    case QAudio::IdleState:
        qWarning("status: IdleState");
        break;
    default:
        break;
    }
}

void AudioRenderer::OnAudioNotify() {
    if (sharedOutput == nullptr)
        return;
    qWarning("bytesFree = %d, elapsedUSecs = %lld, processedUSecs = %lld", sharedOutput->bytesFree(),
             static_cast<long long>(sharedOutput->elapsedUSecs()),
             static_cast<long long>(sharedOutput->processedUSecs()));
}

void AudioRenderer::OnTimeout() {
    // Feeds the output only while the renderer plays.
    if (stop || sharedOutput == nullptr || sharedDevice == nullptr)
        return;
    const int period = sharedOutput->periodSize();
    if (period <= 0 || period > kScratchBytes)
        return;
    const int periods = sharedOutput->bytesFree() / period;
    for (int n = 0; n < periods; ++n) {
        QByteArray chunk;
        {
            QMutexLocker lock(&bufferLock);
            if (!takePeriod(chunk, period))
                return;
        }
        sharedDevice->write(chunk);
    }
}

bool AudioRenderer::takePeriod(QByteArray& period, int size) {
    QByteArray& bytes = buffer.buffer();
    if (bytes.size() < size)
        return false;
    period = bytes.left(size);
    bytes.remove(0, size);
    buffer.seek(0);
    return true;
}

void AudioRenderer::idleUntilStopped() {
    QMutexLocker lock(&bufferLock);
    while (!stop)
        stopped.wait(&bufferLock);
}

void AudioRenderer::pause(int ms) {
    QMutexLocker lock(&bufferLock);
    if (!stop)
        stopped.wait(&bufferLock, static_cast<unsigned long>(ms));
}

void AudioRenderer::warnOnce(const char* text) {
    if (!warned.exchange(true))
        qWarning("%s", text);
}

// Its meta-object code with it, not in the library's shared moc file: a program that does not use the renderer then
// links neither it nor Qt Multimedia and the sound libraries that come with it.
#include "moc_AudioRenderer.cpp"
