/*
 * Serves as a Qt Multimedia audio plug-in with one output device, "test", that takes only 8 kHz
 * mono 16-bit little-endian signed PCM and only push mode. CardInfo answers format queries, and
 * CardOutput hands out a CardInput when started. Every byte written to that input is appended to
 * one process-wide buffer under a mutex, which tests read with played() and empty with
 * clearPlayed() before each case.
 */
#include "tests/Client/Audio/TestSoundCard.h"

#include <QAbstractAudioDeviceInfo>
#include <QAbstractAudioOutput>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>

namespace {

// Guards g_played, which the renderer's thread writes and the test thread reads.
QMutex g_playedLock;
QByteArray g_played;

QAudioFormat cardFormat() {
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

class CardInfo : public QAbstractAudioDeviceInfo {
public:
    QAudioFormat preferredFormat() const override { return cardFormat(); }
    // Only an exact match of every field is supported; a format differing in any one, such as
    // 44100 Hz, is refused.
    bool isFormatSupported(const QAudioFormat& format) const override { return format == cardFormat(); }
    QString deviceName() const override { return QStringLiteral("test"); }
    QStringList supportedCodecs() override { return {QStringLiteral("audio/pcm")}; }
    QList<int> supportedSampleRates() override { return {8000}; }
    QList<int> supportedChannelCounts() override { return {1}; }
    QList<int> supportedSampleSizes() override { return {16}; }
    QList<QAudioFormat::Endian> supportedByteOrders() override { return {QAudioFormat::LittleEndian}; }
    QList<QAudioFormat::SampleType> supportedSampleTypes() override { return {QAudioFormat::SignedInt}; }
};

// What push mode writes to.
class CardInput : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Takes the whole write and reports all of it accepted, so the writer never has a remainder to
    // retry.
    qint64 writeData(const char* data, qint64 size) override {
        QMutexLocker lock(&g_playedLock);
        g_played.append(data, static_cast<int>(size));
        return size;
    }
};

class CardOutput : public QAbstractAudioOutput {
public:
    // Pull mode is refused: the output stops with an open error.
    void start(QIODevice*) override { setState(QAudio::StoppedState, QAudio::OpenError); } // no pull mode
    QIODevice* start() override {
        // Opened unbuffered, so each write reaches writeData and the played buffer at once.
        m_input.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        setState(QAudio::IdleState, QAudio::NoError);
        return &m_input;
    }
    void stop() override {
        m_input.close();
        setState(QAudio::StoppedState, QAudio::NoError);
    }
    void reset() override {}
    void suspend() override { setState(QAudio::SuspendedState, QAudio::NoError); }
    void resume() override { setState(QAudio::IdleState, QAudio::NoError); }
    // While started, the whole buffer is always free, so a full card never holds a writer back;
    // stopped, nothing can be written.
    int bytesFree() const override { return m_state == QAudio::StoppedState ? 0 : TestSoundCard::kBufferBytes; }
    int periodSize() const override { return TestSoundCard::kPeriodBytes; }
    void setBufferSize(int) override {}
    int bufferSize() const override { return TestSoundCard::kBufferBytes; }
    void setNotifyInterval(int) override {}
    int notifyInterval() const override { return 0; }
    qint64 processedUSecs() const override { return 0; }
    qint64 elapsedUSecs() const override { return 0; }
    QAudio::Error error() const override { return m_error; }
    QAudio::State state() const override { return m_state; }
    void setFormat(const QAudioFormat& format) override { m_format = format; }
    QAudioFormat format() const override { return m_format; }

private:
    // Records state and error only; no state-change signal is emitted.
    void setState(QAudio::State state, QAudio::Error error) {
        m_state = state;
        m_error = error;
    }

    CardInput m_input;
    QAudioFormat m_format;
    QAudio::State m_state = QAudio::StoppedState;
    QAudio::Error m_error = QAudio::NoError;
};

} // namespace

QList<QByteArray> TestSoundCard::availableDevices(QAudio::Mode mode) const {
    // Only output mode lists the device; input mode gets none, matching createInput's null.
    if (mode == QAudio::AudioOutput)
        return {QByteArrayLiteral("test")};
    return {};
}

QAbstractAudioInput* TestSoundCard::createInput(const QByteArray&) {
    return nullptr;
}

QAbstractAudioOutput* TestSoundCard::createOutput(const QByteArray&) {
    return new CardOutput;
}

QAbstractAudioDeviceInfo* TestSoundCard::createDeviceInfo(const QByteArray&, QAudio::Mode) {
    return new CardInfo;
}

// Returns a copy taken under the lock, so a test can compare it while the renderer keeps writing.
QByteArray TestSoundCard::played() {
    QMutexLocker lock(&g_playedLock);
    return g_played;
}

void TestSoundCard::clearPlayed() {
    QMutexLocker lock(&g_playedLock);
    g_played.clear();
}
