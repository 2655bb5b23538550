#pragma once

#include <QAudio>
#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class QAudioOutput;
class QIODevice;

// Plays 16-bit mono PCM at 8000 Hz through Qt Multimedia's audio output, one output period at a time, from a thread
// of its own. Without an audio output it warns once and keeps taking bytes until stopped.
// Threads: addAudioFrame and stopAudioRender on any thread (the owner's, or queued); run on the renderer's own
// thread; getAudioFrameCount and the handler slots on the owner's thread.
class AudioRenderer : public QThread {
    Q_OBJECT

public:
    explicit AudioRenderer(QObject* parent = nullptr);
    // Stops and joins the thread if it still runs.
    ~AudioRenderer() override;

    // The format of the stream, played by run and tested against the default output device at construction.
    static QAudioFormat streamFormat();
    const QAudioFormat& probeFormat() const { return probedFormat; }

    // The thread body: plays the byte buffer until stopAudioRender. A stop asked before the body runs ends it at
    // once; the next start plays again.
    void run() override;
    void stopAudioRender();
    // The size of the frame list, which nothing fills.
    int getAudioFrameCount();

public slots:
    // Appends PCM bytes to the end of the byte buffer.
    void addAudioFrame(QByteArray data);
    // The three handlers act on an output the renderer shares with them; run keeps its output to itself, so they
    // do nothing. Not connected.
    void OnAudioStatusChange(QAudio::State state);
    void OnAudioNotify();
    void OnTimeout();

private:
    // Under the buffer lock: moves one period of `size` bytes from the front of the byte buffer into `period`;
    // false when fewer bytes wait.
    bool takePeriod(QByteArray& period, int size);
    // Blocks, without using the processor, until stopAudioRender.
    void idleUntilStopped();
    // Waits at most `ms` or until stopAudioRender.
    void pause(int ms);
    void warnOnce(const char* text);

    QMutex bufferLock;       // the byte buffer; with the two conditions, the stop flag's changes
    QWaitCondition moreData; // bytes added or stop asked
    QWaitCondition stopped;  // stop asked
    QList<QByteArray> frames;
    QBuffer buffer; // PCM bytes not played yet
    QAudioOutput* sharedOutput = nullptr;
    QIODevice* sharedDevice = nullptr;
    QAudioFormat probedFormat;
    std::atomic<bool> stop{false};
    std::atomic<bool> warned{false};
};
