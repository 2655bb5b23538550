#pragma once

// A sound card for tests on machines without one: a Qt Multimedia audio plug-in, linked statically into the test
// program, with one output device that takes 16-bit mono PCM at 8000 Hz only. Its output has room for a buffer at
// every moment (it plays instantly) and keeps every byte written in push mode, for the test to read.
// Threads: the output is used on the thread that made it; the played bytes are read on any thread.

#include <QAudioSystemPlugin>
#include <QByteArray>

class TestSoundCard : public QAudioSystemPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.audiosystemfactory/5.0" FILE "TestSoundCard.json")

public:
    static constexpr int kPeriodBytes = 320; // 20 ms
    static constexpr int kBufferBytes = 10 * kPeriodBytes;

    QList<QByteArray> availableDevices(QAudio::Mode mode) const override;
    QAbstractAudioInput* createInput(const QByteArray& device) override;
    QAbstractAudioOutput* createOutput(const QByteArray& device) override;
    QAbstractAudioDeviceInfo* createDeviceInfo(const QByteArray& device, QAudio::Mode mode) override;

    // Every byte written to the card's outputs since the last clear.
    static QByteArray played();
    static void clearPlayed();
};
