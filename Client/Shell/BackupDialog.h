#pragma once

#include "Client/Backend/BackendAdapter.h"
#include "Client/Video/StreamAdapter.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <memory>

class FrameQueueThread;
class QCheckBox;
class Tessal;
class Ui_BackupDialog;

// Backs up a recorded time range of chosen channels of one recorder into MPEG files, one per channel: while shown it
// is the sink of the recorder's playback frame queue, asks the back-end adapter to play the range and writes the
// pictures of a chosen channel, each repeated or dropped as its frame rate asks, so that each file carries 32
// pictures a second of recording. A backup whose files do not all cover the range says so when it ends: which
// channels are short, how far each got, what the recorder did not send and why the rest is missing where known.
// A backup is judged by its own stream only: after a stop it asked for, the dialog starts no backup until the
// adapter's thread has run that stop, and a closed dialog hands the queue back once the stop has run.
// Threads: OnPushStream on the playback queue's thread, or on the adapter's thread for the end of a stream it stops;
// everything else on the GUI thread.
class BackupDialog : public QDialog, public StreamAdapter {
    Q_OBJECT

public:
    explicit BackupDialog(QWidget* parent = nullptr);
    ~BackupDialog() override;

    void SetBackednAdapterPtr(BackendAdapter* adapter);
    // One check box per video input, four a row, in the recorder's channel order.
    void SetDeviceInfo(BackendAdapter::DeviceInfo info);
    // Shows the time, read in the recorder's zone, as the start and a minute later as the end.
    void SetSelectedTime(long utcTime, int timeZone, int dst);
    // UTC seconds of a time read in the recorder's zone.
    long LocalTimeToUTCTime(const QDate& date, const QTime& time);

    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override;
    void done(int result) override;

    // The file of a channel: "<folder>/<device name>_<start>_<channel + 1>.mpeg", the start as "Mon Jan 2 03:04:05
    // 2006" in English, the device name made safe (SafeFileNamePart).
    static QString BackupFilePath(const QString& folder, const QString& deviceName, const QDateTime& start,
                                  int channel);
    // A name as a part of a file name: path separators and control characters become '_', and so does every "..".
    static QString SafeFileNamePart(const QString& name);
    // Leaves the adapter's playback queue without a sink at once and gives it to `sink` once the adapter's thread has
    // run every call queued to it so far (a closed backup's stop among them), unless it was handed back anew
    // meanwhile. GUI thread.
    static void HandBackAfterStop(BackendAdapter* adapter, StreamAdapter* sink);

public slots:
    void OnClickedFilePath();
    void OnClickedStart();
    void OnClickedCancel();
    void OnBackupTimer();
    void OnBackupComplete();

signals:
    void SetBackupComplete();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The stretches without pictures a message lists; the others are counted.
    static constexpr int kListedStretches = 5;

    // Pictures of a channel that follow each other closely enough, in engine time: from the first picture's time to
    // the end of the last one's showing, and to as late as the next picture may come without a stretch missing
    // between them.
    struct Span {
        int64_t firstSlack = 0; // how late after the range's start the first picture may come
        int64_t shownTo = 0;
        int64_t reach = 0;
    };

    struct ChannelFile {
        std::unique_ptr<Tessal> writer;
        QString path;
        // The rate of the channel's last picture, and what is left over of the pictures owed to the file at it, in
        // 1 / rate of a picture: a rate that does not divide 32 spreads its repetitions (or drops) evenly.
        int rate = 0;
        int owed = 0;
        // Pictures in the file, and the time of the latest that came within the range.
        long long pictures = 0;
        int64_t latestInRange = std::numeric_limits<int64_t>::min();
        // What the pictures cover of the range, merged as they come in whatever order, by the time of their first
        // picture: spans that end before the range are left out, so there are hardly more than the range has
        // seconds. Whether a picture came at or after the range's end.
        std::map<int64_t, Span> spans{};
        bool pastEnd = false;
    };

    // A stretch the recorder sent nothing for, in UTC seconds.
    struct Stretch {
        long from = 0;
        long to = 0;
        bool operator==(const Stretch& other) const { return from == other.from && to == other.to; }
    };
    // A chosen channel whose file does not cover the range.
    struct ShortChannel {
        int channel = 0;
        bool anyPicture = false;
        long reachedUtc = 0;   // the last picture's second
        int64_t coveredMs = 0; // of the range, by the file
        QList<Stretch> stretches;
        int moreStretches = 0; // beyond those listed
        bool shortEnd = false; // the file ends before the range does
    };
    // Why the files end before the range does; None when they all reach its end.
    enum class EndCause { None, Recorder, Cancelled, NoPicture };

    // Labels a channel's box with its title as the recorder gives it, cut short to its quarter of the row with the
    // whole title as the box's tool tip.
    void showTitle(QCheckBox* box, const QString& title);
    // Makes room for every row of channel boxes.
    void fitChannelRows();
    // With the frame lock held. Closes every file; the first file that did not close cleanly, or an empty text.
    QString closeFilesLocked();
    // With the frame lock held. Ends the backup because a file could not be written.
    void failLocked(const QString& path);
    // With the frame lock held, at the end of the stream before the files close: the chosen channels whose files
    // do not cover the range, why the stream ended, and the share of the range written, in percent.
    int judgeEndLocked();
    // With the frame lock held: the channel's picture at that time and rate extends what its file covers of the
    // range [startMs, endMs), engine time.
    static void coverLocked(ChannelFile& file, const stFrameInfo& frame, int64_t startMs, int64_t endMs);
    // What the file holds of the range [startMs, endMs], engine time, as a short channel; false when it covers it.
    // Only the range counts: a stretch without pictures where it overlaps the range, the start by the earliest
    // picture. The seconds it covers are the range less what is missing, so that a picture that came again counts
    // once.
    static bool judgeChannel(const ChannelFile& file, int64_t startMs, int64_t endMs, ShortChannel& result);
    // The message of a backup that ended short, on the GUI thread.
    void showShortfall(const QList<ShortChannel>& channels, EndCause cause, int quietSeconds);
    // With the frame lock held. Writes the picture as often as 32 pictures a second of recording ask at its frame
    // rate (once without a rate): over a second of pictures, 32 writes; false when the file did not take it.
    static bool writePicture(ChannelFile& file, const stFrameInfo& frame, const unsigned char* picture);
    void trace(const stFrameInfo& frame);
    // Asks the adapter to stop and keeps Start disabled until its thread has run the stop.
    void requestStop();
    void onStopRan();
    void updateStartButtons();
    void takeSink();
    void giveBackSink();

    std::unique_ptr<Ui_BackupDialog> ui;
    BackendAdapter* adapter = nullptr;
    QList<QCheckBox*> channelBoxes;
    QStringList channelNames; // the recorder's titles, by channel
    QDir backupFolder;
    int timeZone = -1;
    int dst = -1;
    QTimer progressTimer;
    // The playback queue whose sink the dialog took while shown, and the sink it had before.
    FrameQueueThread* sinkQueue = nullptr;
    StreamAdapter* previousSink = nullptr;
    // Whether a backup runs as the form shows it, and the stops asked for whose run on the adapter's thread is
    // still to come: Start waits for both.
    bool running = false;
    int stopsPending = 0;

    QMutex frameLock; // the members below but the two atomics, which the timer reads without it
    std::map<int, ChannelFile> files;
    QSet<int> selectedChannels;
    long backupStart = 0;
    long backupEnd = 0;
    // What names the files, fixed at the start on the GUI thread.
    QString fileFolder;
    QString fileDevice;
    QDateTime fileStart;
    bool writeFailed = false;
    QString failedFile;
    // Why the backup writer's module could not be loaded, when that failed the backup.
    QString writerError;
    // What the end of the stream found: the channels whose files do not cover the range, and why it ended.
    bool cancelled = false;
    std::chrono::steady_clock::time_point lastPicture;
    QList<ShortChannel> shortChannels;
    EndCause endCause = EndCause::Recorder;
    int quietSeconds = 0;
    std::atomic<int> progressPercent{0};
    std::atomic<bool> completed{false};
};
