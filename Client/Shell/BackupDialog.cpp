#include "Client/Shell/BackupDialog.h"

#include "Client/Shell/Ui_BackupDialog.h"
#include "Client/Time/RecorderTime.h"
#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/Tessal.h"
#include "Frameworks/Common/EngineTime.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDebug>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLocale>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

const char* const kDefaultFolder = "Velmora_BackupFiles";
// Pictures a second in every file, whatever the camera's rate.
constexpr int kPicturesPerSecond = 32;
constexpr int kProgressIntervalMs = 1000;
constexpr int kBoxesPerRow = 4;
constexpr int kEndOfStream = 3;
constexpr int kKeyFrame = 2;
constexpr int kMaskChannels = 16;
constexpr int kForward = 1;
constexpr int kNormalSpeed = 1;
constexpr int kSingleTilePath = 0;
// A stretch without pictures longer than this, or than two pictures' length, is missing from a file: at the start of
// the range, between two pictures or at its end.
constexpr int64_t kGapSlackMs = 1000;
// An end of the stream this long after the last picture is put down to the pictures that stopped coming.
constexpr std::chrono::seconds kQuietEnd{5};
const char* const kTimeShown = "yyyy-MM-dd hh:mm:ss";

// The time stamp of the previous trace line, of whichever channel.
std::atomic<int64_t> beforeTime{0};

QDateTime RecorderLocal(long utcTime, int timeZone, int dst) {
    const RecorderTime::Local local = RecorderTime::ToLocal(utcTime, timeZone, dst);
    // Held as UTC so that the host's zone never shifts what the edits show.
    return QDateTime(local.date, local.time, Qt::UTC);
}

int64_t PictureMs(int rate) {
    return rate > 0 ? 1000 / rate : 0;
}

// The longest stretch without pictures that a file still covers, after a picture of that rate.
int64_t GapSlackMs(int rate) {
    return std::max<int64_t>(kGapSlackMs, 2 * PictureMs(rate));
}

long UtcSecond(int64_t engineMs) {
    return static_cast<long>((engineMs - Vesk::Ms1601To1970) / 1000);
}

int64_t EngineMs(long utcSecond) {
    return static_cast<int64_t>(utcSecond) * 1000 + Vesk::Ms1601To1970;
}

// Calls queued to the adapter run on its thread in the order they were queued: `then` runs on the GUI thread once
// every call queued before it has run there, unless the adapter is gone by then.
void AfterAdapterTurn(BackendAdapter* adapter, std::function<void()> then) {
    const QPointer<BackendAdapter> alive(adapter);
    QMetaObject::invokeMethod(
        adapter,
        [alive, then] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, then] {
                    if (alive)
                        then();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// The latest hand-back of each playback queue still to run, GUI thread only: an earlier one that runs later gives
// nothing back.
struct HandBack {
    quint64 ticket = 0;
    StreamAdapter* sink = nullptr;
    // Null once the adapter is gone, and with it the queue: its hand-back never runs.
    QPointer<BackendAdapter> adapter;
};
std::map<const FrameQueueThread*, HandBack>& HandBacks() {
    static std::map<const FrameQueueThread*, HandBack> latest;
    return latest;
}

} // namespace

BackupDialog::BackupDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui_BackupDialog>()) {
    ui->setupUi(this);
    setFixedSize(size());
    for (QDateTimeEdit* edit : {ui->dateTimeEditStart, ui->dateTimeEditEnd}) {
        edit->setTimeSpec(Qt::UTC);
        edit->setDisplayFormat(kTimeShown);
    }

    backupFolder = QDir::home();
    backupFolder.mkdir(kDefaultFolder);
    backupFolder.cd(kDefaultFolder);
    ui->textEditFilePath->setText(backupFolder.dirName());
    ui->textEditFilePath->setEnabled(false);

    ui->progressBar->hide();
    ui->progressBar->setRange(0, 100);
    ui->pushButtonCancel->setText(tr("Close"));

    connect(ui->pushButtonFilePath, &QPushButton::clicked, this, &BackupDialog::OnClickedFilePath);
    connect(ui->pushButtonCancel, &QPushButton::clicked, this, &BackupDialog::OnClickedCancel);
    connect(ui->pushButtonStart, &QPushButton::clicked, this, &BackupDialog::OnClickedStart);
    connect(&progressTimer, &QTimer::timeout, this, &BackupDialog::OnBackupTimer);
    // Emitted under the frame lock, on whichever thread pushes, and handled later on the GUI thread, which takes
    // that lock.
    connect(this, &BackupDialog::SetBackupComplete, this, &BackupDialog::OnBackupComplete, Qt::QueuedConnection);
}

BackupDialog::~BackupDialog() {
    giveBackSink();
    QMutexLocker lock(&frameLock);
    closeFilesLocked();
}

void BackupDialog::SetBackednAdapterPtr(BackendAdapter* adapter) {
    this->adapter = adapter;
}

void BackupDialog::SetDeviceInfo(BackendAdapter::DeviceInfo info) {
    int i = static_cast<int>(channelBoxes.size());
    for (const Vesk::ResourceVideoIn& input : info.videoIns) {
        auto* box = new QCheckBox(ui->gridLayoutWidget);
        const QString title = QString::fromStdString(input.Name);
        showTitle(box, title);
        ui->layoutChannelList->addWidget(box, i / kBoxesPerRow, i % kBoxesPerRow);
        channelBoxes.append(box);
        channelNames.append(title);
        ++i;
    }
    fitChannelRows();
}

void BackupDialog::fitChannelRows() {
    if (channelBoxes.isEmpty())
        return;
    // The given room holds the boxes of a few cameras at the program's font; a recorder of more gets the rows it
    // needs, the dialog growing below them.
    const int rows = (static_cast<int>(channelBoxes.size()) + kBoxesPerRow - 1) / kBoxesPerRow;
    const int needed = rows * channelBoxes.front()->sizeHint().height() +
                       (rows - 1) * std::max(0, ui->layoutChannelList->verticalSpacing());
    const int extra = needed - ui->gridLayoutWidget->height();
    if (extra <= 0)
        return;
    ui->gridLayoutWidget->resize(ui->gridLayoutWidget->width(), needed);
    ui->groupBoxSelectChannel->resize(ui->groupBoxSelectChannel->width(), ui->groupBoxSelectChannel->height() + extra);
    for (QWidget* below : {static_cast<QWidget*>(ui->progressBar), ui->layoutWidget2})
        below->move(below->x(), below->y() + extra);
    setFixedSize(width(), height() + extra);
}

void BackupDialog::showTitle(QCheckBox* box, const QString& title) {
    // The title as the recorder gives it: '&' is a character of it, not a shortcut mark.
    auto asGiven = [](QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); };
    box->setText(asGiven(title));
    const int column =
        (ui->gridLayoutWidget->width() - (kBoxesPerRow - 1) * std::max(0, ui->layoutChannelList->horizontalSpacing())) /
        kBoxesPerRow;
    if (box->sizeHint().width() <= column)
        return;
    // Cut short to the quarter of the row, less what the box itself and its margins take.
    const QFontMetrics metrics = box->fontMetrics();
    const int room = column - (box->sizeHint().width() - metrics.horizontalAdvance(title));
    box->setText(asGiven(metrics.elidedText(title, Qt::ElideRight, std::max(room, 0))));
    box->setToolTip(Qt::convertFromPlainText(title, Qt::WhiteSpaceNoWrap));
}

void BackupDialog::SetSelectedTime(long utcTime, int timeZone, int dst) {
    ui->dateTimeEditStart->setDateTime(RecorderLocal(utcTime, timeZone, dst));
    ui->dateTimeEditEnd->setDateTime(RecorderLocal(utcTime + 60, timeZone, dst));
    this->timeZone = timeZone;
    this->dst = dst;
}

long BackupDialog::LocalTimeToUTCTime(const QDate& date, const QTime& time) {
    return RecorderTime::ToUtc(date, time, timeZone, dst);
}

QString BackupDialog::SafeFileNamePart(const QString& name) {
    QString safe = name;
    for (QChar& c : safe)
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control)
            c = '_';
    // No dot is left beside the '_' that replaced a "..", so none forms anew.
    safe.replace(QStringLiteral(".."), QStringLiteral("_"));
    return safe;
}

QString BackupDialog::BackupFilePath(const QString& folder, const QString& deviceName, const QDateTime& start,
                                     int channel) {
    const QString startText = QLocale::c().toString(start, QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
    // All parts in one pass: a '%' and digit in the folder or the name stays text, never a place for a later part.
    return QStringLiteral("%1/%2_%3_%4.mpeg")
        .arg(folder, SafeFileNamePart(deviceName), startText, QString::number(channel + 1));
}

void BackupDialog::OnClickedFilePath() {
    const QString path = QFileDialog::getExistingDirectory(this, tr("Save File Path"), backupFolder.absolutePath(),
                                                           QFileDialog::ShowDirsOnly);
    if (path.isEmpty())
        return;
    backupFolder = QDir(path);
    ui->textEditFilePath->setText(backupFolder.dirName());
}

void BackupDialog::OnClickedStart() {
    // A backup starts only once the stops asked for have run: until then the stream of the one before may still
    // push its pictures and its end.
    if (!adapter || running || stopsPending > 0)
        return;
    const QDateTime startShown = ui->dateTimeEditStart->dateTime();
    const QDateTime endShown = ui->dateTimeEditEnd->dateTime();
    const long start = LocalTimeToUTCTime(startShown.date(), startShown.time());
    const long end = LocalTimeToUTCTime(endShown.date(), endShown.time());
    if (end <= start)
        return;

    long mask = 0;
    QSet<int> selected;
    for (int i = 0; i < channelBoxes.size(); ++i) {
        if (!channelBoxes[i]->isChecked())
            continue;
        selected.insert(i);
        if (i < kMaskChannels)
            mask |= 1L << i;
    }
    {
        QMutexLocker lock(&frameLock);
        closeFilesLocked();
        selectedChannels = selected;
        if (selectedChannels.isEmpty())
            return;
        backupStart = start;
        backupEnd = end;
        fileFolder = backupFolder.absolutePath();
        fileDevice = adapter->deviceName;
        fileStart = startShown;
        writeFailed = false;
        failedFile.clear();
        writerError.clear();
        cancelled = false;
        lastPicture = std::chrono::steady_clock::now();
        shortChannels.clear();
        endCause = EndCause::Recorder;
        quietSeconds = 0;
        progressPercent = 0;
        completed = false;
    }

    QMetaObject::invokeMethod(adapter, "PlaySearchStream", Qt::QueuedConnection, Q_ARG(long, mask), Q_ARG(long, start),
                              Q_ARG(long, end), Q_ARG(int, kForward), Q_ARG(int, kNormalSpeed),
                              Q_ARG(int, kSingleTilePath));

    running = true;
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    updateStartButtons();
    ui->pushButtonCancel->setText(tr("Cancel"));
    progressTimer.start(kProgressIntervalMs);
}

void BackupDialog::OnPushStream(stFrameInfo* frame, unsigned char* picture) {
    std::unique_ptr<stFrameInfo> owned(frame);
    QMutexLocker lock(&frameLock);
    if (completed)
        return;
    if (frame->status == kEndOfStream) {
        const int written = judgeEndLocked();
        const QString unclosed = closeFilesLocked();
        if (!unclosed.isEmpty()) {
            writeFailed = true;
            failedFile = unclosed;
        } else {
            progressPercent = written;
        }
        completed = true;
        emit SetBackupComplete();
        return;
    }
    const int channel = frame->channel;
    if (!selectedChannels.contains(channel) || !picture)
        return;
    lastPicture = std::chrono::steady_clock::now();

    auto found = files.find(channel);
    const bool first = found == files.end();
    if (first) {
        ChannelFile file{std::make_unique<Tessal>(), BackupFilePath(fileFolder, fileDevice, fileStart, channel)};
        if (!file.writer->CreateMpegFile(file.path.toUtf8().constData(), channel, frame->width, frame->height,
                                         kPicturesPerSecond)) {
            writerError = Tessal::ModuleError();
            failLocked(file.path);
            return;
        }
        found = files.emplace(channel, std::move(file)).first;
    }

    ChannelFile& file = found->second;
    trace(*frame);
    if (!writePicture(file, *frame, picture)) {
        failLocked(file.path);
        return;
    }
    coverLocked(file, *frame, EngineMs(backupStart), EngineMs(backupEnd));
    // The first picture does not move the bar.
    if (first)
        return;
    const auto frameSeconds = static_cast<int32_t>((frame->timeStamp - Vesk::Ms1601To1970) / 1000);
    const auto span = static_cast<int32_t>(backupEnd - backupStart);
    if (span != 0)
        progressPercent = static_cast<int>((static_cast<int64_t>(frameSeconds) - backupStart) * 100 / span);
}

bool BackupDialog::writePicture(ChannelFile& file, const stFrameInfo& frame, const unsigned char* picture) {
    // Without a rate the picture's length is unknown: it is written once.
    int times = 1;
    if (frame.frameRate > 0) {
        // Each picture owes the file 32 / rate pictures; whole ones are written, the rest carried to the next. Half a
        // picture to start with rounds the count of a short range to the nearest.
        if (file.rate != frame.frameRate) {
            file.rate = frame.frameRate;
            file.owed = file.rate / 2;
        }
        file.owed += kPicturesPerSecond;
        times = file.owed / file.rate;
        file.owed %= file.rate;
    }
    for (int i = 0; i < times; ++i)
        if (!file.writer->PushVideoStream(picture))
            return false;
    file.pictures += times;
    return true;
}

void BackupDialog::coverLocked(ChannelFile& file, const stFrameInfo& frame, int64_t startMs, int64_t endMs) {
    const int64_t stamp = frame.timeStamp;
    if (stamp >= endMs) {
        file.pastEnd = true;
        return;
    }
    const int64_t slack = GapSlackMs(frame.frameRate);
    const int64_t shownTo = stamp + PictureMs(frame.frameRate);
    const int64_t reach = stamp + slack;
    if (reach < startMs)
        return;
    if (stamp >= startMs)
        file.latestInRange = std::max(file.latestInRange, stamp);
    // The span before the picture takes it when it reaches that far; otherwise the picture starts one. In order,
    // pictures extend the last span where it lies.
    auto next = file.spans.upper_bound(stamp);
    auto into = file.spans.end();
    if (next != file.spans.begin() && std::prev(next)->second.reach >= stamp)
        into = std::prev(next);
    if (into == file.spans.end()) {
        into = file.spans.emplace_hint(next, stamp, Span{slack, shownTo, reach});
    } else {
        into->second.shownTo = std::max(into->second.shownTo, shownTo);
        into->second.reach = std::max(into->second.reach, reach);
    }
    // A picture that came late may close the stretch to the spans after it.
    for (auto after = std::next(into); after != file.spans.end() && after->first <= into->second.reach;) {
        into->second.shownTo = std::max(into->second.shownTo, after->second.shownTo);
        into->second.reach = std::max(into->second.reach, after->second.reach);
        after = file.spans.erase(after);
    }
}

bool BackupDialog::judgeChannel(const ChannelFile& file, int64_t startMs, int64_t endMs, ShortChannel& result) {
    result.anyPicture = true;
    result.reachedUtc = UtcSecond(file.latestInRange);
    // What the recorder did not send within the range.
    int64_t missingMs = 0;
    auto missing = [&](int64_t from, int64_t to) {
        from = std::max(from, startMs);
        to = std::min(to, endMs);
        if (to <= from)
            return;
        missingMs += to - from;
        if (result.stretches.size() < kListedStretches)
            result.stretches.append(Stretch{UtcSecond(from), UtcSecond(to)});
        else
            ++result.moreStretches;
    };
    // A picture of the range made a span.
    const auto first = file.spans.begin();
    if (first->first - startMs > first->second.firstSlack)
        missing(startMs, first->first);
    for (auto span = first, next = std::next(first); next != file.spans.end(); span = next++)
        missing(span->second.shownTo, next->first);
    const Span& last = std::prev(file.spans.end())->second;
    if (last.reach < endMs) {
        // Pictures after the range's end leave a stretch of it missing, not a file that ends short.
        if (file.pastEnd) {
            missing(last.shownTo, endMs);
        } else {
            result.shortEnd = true;
            missingMs += endMs - std::max(last.shownTo, startMs);
        }
    }
    result.coveredMs = endMs - startMs - missingMs;
    return result.shortEnd || !result.stretches.isEmpty() || result.moreStretches > 0;
}

int BackupDialog::judgeEndLocked() {
    shortChannels.clear();
    const int64_t startMs = EngineMs(backupStart);
    const int64_t endMs = EngineMs(backupEnd);
    // In whole milliseconds, so that the share is exact before it is rounded down.
    const int64_t spanMs = endMs - startMs;
    int64_t writtenMs = 0;
    bool shortEnd = false;
    QList<int> chosen = selectedChannels.values();
    std::sort(chosen.begin(), chosen.end());
    for (int channel : chosen) {
        ShortChannel result;
        result.channel = channel;
        const auto found = files.find(channel);
        if (found != files.end() && found->second.latestInRange >= startMs) {
            const bool isShort = judgeChannel(found->second, startMs, endMs, result);
            writtenMs += std::min(result.coveredMs, spanMs);
            if (!isShort)
                continue;
        } else {
            result.shortEnd = true;
        }
        shortEnd = shortEnd || result.shortEnd;
        shortChannels.append(result);
    }
    if (shortChannels.isEmpty())
        return 100;

    const auto quiet = std::chrono::steady_clock::now() - lastPicture;
    quietSeconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(quiet).count());
    if (!shortEnd)
        endCause = EndCause::None;
    else if (cancelled)
        endCause = EndCause::Cancelled;
    else if (quiet >= kQuietEnd)
        endCause = EndCause::NoPicture;
    else
        endCause = EndCause::Recorder;
    // The share of the range the files cover; a short backup never shows a whole one.
    const int64_t share = chosen.isEmpty() || spanMs <= 0 ? 0 : writtenMs * 100 / (spanMs * chosen.size());
    return static_cast<int>(std::min<int64_t>(99, share));
}

void BackupDialog::trace(const stFrameInfo& frame) {
    const int64_t before = beforeTime.exchange(frame.timeStamp);
    qDebug() << (frame.frameType == kKeyFrame ? "EncTypeI" : "EncTypeP") << frame.timeStamp << before - frame.timeStamp;
}

QString BackupDialog::closeFilesLocked() {
    QString unclosed;
    for (auto& [channel, file] : files)
        if (!file.writer->CloseFile() && unclosed.isEmpty())
            unclosed = file.path;
    files.clear();
    return unclosed;
}

void BackupDialog::failLocked(const QString& path) {
    writeFailed = true;
    failedFile = path;
    closeFilesLocked();
    completed = true;
    // The completion asks for the stop, on the GUI thread, so that Start waits for it.
    emit SetBackupComplete();
}

void BackupDialog::requestStop() {
    if (!adapter)
        return;
    ++stopsPending;
    QMetaObject::invokeMethod(adapter, "StopStreaming", Qt::QueuedConnection);
    const QPointer<BackupDialog> self(this);
    AfterAdapterTurn(adapter, [self] {
        if (self)
            self->onStopRan();
    });
}

void BackupDialog::onStopRan() {
    --stopsPending;
    updateStartButtons();
}

void BackupDialog::updateStartButtons() {
    const bool ready = !running && stopsPending == 0;
    ui->pushButtonStart->setEnabled(ready);
    ui->pushButtonFilePath->setEnabled(ready);
}

void BackupDialog::OnBackupTimer() {
    const int progress = progressPercent;
    if (progress < 0 || progress > 100)
        return;
    if (completed)
        progressTimer.stop();
    else
        ui->progressBar->setValue(progress);
}

void BackupDialog::OnBackupComplete() {
    bool failed;
    QString failedPath;
    QString whyFailed;
    QList<ShortChannel> shortfall;
    EndCause cause;
    int quiet;
    {
        QMutexLocker lock(&frameLock);
        failed = writeFailed;
        failedPath = failedFile;
        whyFailed = writerError;
        shortfall = shortChannels;
        cause = endCause;
        quiet = quietSeconds;
    }
    if (!failed)
        ui->progressBar->setValue(progressPercent);
    running = false;
    if (failed)
        requestStop();
    updateStartButtons();
    if (ui->pushButtonCancel->text() == tr("Cancel"))
        ui->pushButtonCancel->setText(tr("Close"));
    progressTimer.stop();
    if (failed) {
        auto* box =
            new QMessageBox(QMessageBox::Warning, tr("Backup"), tr("The backup failed."), QMessageBox::Ok, this);
        if (whyFailed.isEmpty())
            box->setInformativeText(tr("%1 could not be written.").arg(QDir::toNativeSeparators(failedPath)));
        else
            box->setInformativeText(tr("The backup writer could not be loaded: %1").arg(whyFailed));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    } else if (!shortfall.isEmpty()) {
        showShortfall(shortfall, cause, quiet);
    }
}

void BackupDialog::showShortfall(const QList<ShortChannel>& channels, EndCause cause, int quietSeconds) {
    QStringList lines;
    long span = 0;
    {
        QMutexLocker lock(&frameLock);
        span = backupEnd - backupStart;
    }
    auto shown = [&](long utc) { return RecorderLocal(utc, timeZone, dst).toString(kTimeShown); };
    // Rounded down as the bar is, so that the seconds never say more than was written.
    auto tenthsDown = [](int64_t ms) {
        const int64_t tenths = std::max<int64_t>(0, ms) / 100;
        return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
    };
    // Channels that miss the same stretches are listed together, the stretches after them.
    for (int first = 0; first < channels.size();) {
        int next = first;
        for (; next < channels.size(); ++next) {
            const ShortChannel& channel = channels[next];
            if (channel.stretches != channels[first].stretches ||
                channel.moreStretches != channels[first].moreStretches)
                break;
            const QString name = channel.channel < channelNames.size() ? channelNames[channel.channel]
                                                                       : tr("Channel %1").arg(channel.channel + 1);
            if (!channel.anyPicture)
                lines << tr("%1 got no picture.").arg(name);
            else
                lines << tr("%1 reaches %2: %3 s of %4 s written.")
                             .arg(name, shown(channel.reachedUtc), tenthsDown(channel.coveredMs),
                                  QString::number(span));
        }
        for (const Stretch& stretch : channels[first].stretches)
            lines << tr("The recorder sent nothing for %1-%2.").arg(shown(stretch.from), shown(stretch.to));
        const int more = channels[first].moreStretches;
        if (more == 1)
            lines << tr("The recorder sent nothing for 1 more stretch.");
        else if (more > 1)
            lines << tr("The recorder sent nothing for %1 more stretches.").arg(more);
        first = next;
    }
    switch (cause) {
    case EndCause::None:
        break;
    case EndCause::Cancelled:
        lines << tr("Cancelled by the user.");
        break;
    case EndCause::NoPicture:
        lines << tr("No picture came for %1 s.").arg(quietSeconds);
        break;
    case EndCause::Recorder:
        lines << tr("The recorder ended the playback.");
        break;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, tr("Backup"), tr("The backup is incomplete."), QMessageBox::Ok, this);
    box->setInformativeText(lines.join(QLatin1Char('\n')));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void BackupDialog::OnClickedCancel() {
    if (ui->pushButtonCancel->text() != tr("Cancel")) {
        // Closing stops the stream (done).
        close();
        return;
    }
    {
        QMutexLocker lock(&frameLock);
        // A stop the user asked for, while the backup runs.
        if (!completed)
            cancelled = true;
    }
    running = false;
    requestStop();
    updateStartButtons();
    ui->pushButtonCancel->setText(tr("Close"));
    progressTimer.stop();
}

void BackupDialog::done(int result) {
    requestStop();
    {
        QMutexLocker lock(&frameLock);
        closeFilesLocked();
        // Frames still on their way would otherwise make the closed files anew, empty.
        completed = true;
        // Nor is a closed dialog's backup reported when an end that came just before is handled.
        shortChannels.clear();
    }
    // After the stop: the pictures of the range still on their way reach nobody.
    giveBackSink();
    running = false;
    updateStartButtons();
    progressTimer.stop();
    QDialog::done(result);
}

void BackupDialog::showEvent(QShowEvent* event) {
    takeSink();
    QDialog::showEvent(event);
}

void BackupDialog::takeSink() {
    if (!adapter || sinkQueue)
        return;
    FrameQueueThread* queue = adapter->getPlaybackQueue();
    if (!queue || queue->sink() == this)
        return;
    previousSink = queue->sink();
    // Taken from a closed dialog whose hand-back is still to run: the queue goes back where that one would give it.
    const auto pending = HandBacks().find(queue);
    if (!previousSink && pending != HandBacks().end() && pending->second.adapter == adapter)
        previousSink = pending->second.sink;
    sinkQueue = queue;
    queue->setSink(this);
}

void BackupDialog::giveBackSink() {
    if (!sinkQueue)
        return;
    if (sinkQueue->sink() == this)
        HandBackAfterStop(adapter, previousSink);
    sinkQueue = nullptr;
    previousSink = nullptr;
}

void BackupDialog::HandBackAfterStop(BackendAdapter* adapter, StreamAdapter* sink) {
    FrameQueueThread* queue = adapter ? adapter->getPlaybackQueue() : nullptr;
    if (!queue)
        return;
    // Returns once the queue has finished any call into the sink it had.
    queue->setSink(nullptr);
    static quint64 handBacks = 0;
    const quint64 ticket = ++handBacks;
    HandBacks()[queue] = HandBack{ticket, sink, adapter};
    AfterAdapterTurn(adapter, [queue, sink, ticket] {
        auto latest = HandBacks().find(queue);
        if (latest == HandBacks().end() || latest->second.ticket != ticket)
            return;
        HandBacks().erase(latest);
        // Unless another sink took the queue meanwhile.
        if (!queue->sink())
            queue->setSink(sink);
    });
}
