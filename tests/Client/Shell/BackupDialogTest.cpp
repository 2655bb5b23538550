// The backup dialog: its frame rules with records pushed as the playback queue pushes them, and whole backups of the
// simulated recorder's recordings through the real adapter and plug-in, the files read back with libavformat.

#include "Client/Shell/BackupDialog.h"

#include "Client/Video/BundleModule.h"
#include "Client/Video/FrameQueueThread.h"
#include "Frameworks/Common/EngineTime.h"
#include "tests/Client/Backend/AdapterTestSupport.h"
#include "tests/Client/Video/MpegFileReader.h"
#include "tests/Media/H264Clip.h"
#include "tests/tools/time/ScopedTz.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using BackendTest::kNow;
using BackendTest::WaitUntil;

constexpr int kWidth = 352;
constexpr int kHeight = 240;
// 2014-03-07 08:50:00 UTC, ten minutes before the simulated recorder's time.
constexpr long kStart = kNow - 600;
constexpr int kGmtZone = 13;

// The backup writer's encoder comes from its module in the bundle folder, as in the program.
const bool kEncoderFromTheBundle = [] {
    BundleModule::SetFolder(QStringLiteral(VESK_TEST_BUNDLE_DIR));
    return true;
}();

// HOME in a temporary folder while it lives: the dialog makes its default folder there.
class ScopedHome {
public:
    ScopedHome() : m_old(qgetenv("HOME")) { qputenv("HOME", m_dir.path().toUtf8()); }
    ~ScopedHome() { qputenv("HOME", m_old); }
    QString Path() const { return m_dir.path(); }
    QString BackupFolder() const { return m_dir.filePath("Velmora_BackupFiles"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Every MPEG file below a folder, by path.
QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, {"*.mpeg"}, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

template <class T> T* Child(QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(nullptr, child) << name;
    return child;
}

// Picks the folder in the folder chooser that opens next and accepts it.
void ChooseInNextFolderChooser(const QString& folder) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, folder] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        EXPECT_EQ("Save File Path", chooser->windowTitle());
        chooser->setDirectory(folder);
        QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
    });
    poll->start(10);
}

// The dialog's widgets by their form names.
struct Form {
    explicit Form(BackupDialog& dialog)
        : start(Child<QPushButton>(dialog, "pushButtonStart")), cancel(Child<QPushButton>(dialog, "pushButtonCancel")),
          path(Child<QPushButton>(dialog, "pushButtonFilePath")), bar(Child<QProgressBar>(dialog, "progressBar")),
          folder(Child<QTextEdit>(dialog, "textEditFilePath")),
          startTime(Child<QDateTimeEdit>(dialog, "dateTimeEditStart")),
          endTime(Child<QDateTimeEdit>(dialog, "dateTimeEditEnd")) {}
    QPushButton* start;
    QPushButton* cancel;
    QPushButton* path;
    QProgressBar* bar;
    QTextEdit* folder;
    QDateTimeEdit* startTime;
    QDateTimeEdit* endTime;
};

BackendAdapter::DeviceInfo Inputs(int count) {
    BackendAdapter::DeviceInfo info;
    for (int i = 0; i < count; ++i) {
        Vesk::ResourceVideoIn input;
        input.Name = "CAM " + std::to_string(i + 1);
        info.videoIns.push_back(input);
    }
    return info;
}

// ---- Names and times --------------------------------------------------------------------------------------------

TEST(BackupDialogNames, TheDeviceNameNeverLeadsOutOfTheFolder) {
    const struct {
        const char* name;
        const char* part;
    } cases[] = {
        {"Front door", "Front door"},
        {"Tür 1 v1.2", "Tür 1 v1.2"},
        {"../../etc/x", "____etc_x"},
        {"..", "_"},
        {"...", "_."},
        {"....", "__"},
        {"a\\b/c", "a_b_c"},
        {"new\nline\ttab", "new_line_tab"},
        {"bell\x07\x7f", "bell__"},
        {"", ""},
    };
    const QDateTime start(QDate(2014, 3, 7), QTime(8, 50, 0), Qt::UTC);
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(QString::fromUtf8(c.part), BackupDialog::SafeFileNamePart(name)) << c.name;
        const QString path = BackupDialog::BackupFilePath("/backup/here", name, start, 1);
        EXPECT_EQ(QString("/backup/here/%1_Fri Mar 7 08:50:00 2014_2.mpeg").arg(QString::fromUtf8(c.part)), path);
        EXPECT_EQ("/backup/here", QFileInfo(QDir::cleanPath(path)).path()) << c.name;
    }
    // A name with a NUL inside.
    EXPECT_EQ(QString("a_b"), BackupDialog::SafeFileNamePart(QString::fromUtf8("a\0b", 3)));
}

// Folder and name are user text: a '%' with a digit in either stays as it is, and every channel has a file of its
// own in the chosen folder.
TEST(BackupDialogNames, PercentSignsInTheFolderAndNameStayText) {
    const struct {
        const char* folder;
        const char* name;
    } cases[] = {
        {"/backup/pct%1dir", "Front"}, {"/backup/pct%2dir", "Front"},
        {"/backup/pct%4dir", "Front"}, {"/backup/here", "cam%1x"},
        {"/backup/here", "cam%2x"},    {"/backup/here", "cam%4x%3"},
        {"/b/%1%2%4", "%4%1"},         {"/b/%%1", "%L1"},
        {"/b/%99", "%1%1%1"},
    };
    const QDateTime start(QDate(2014, 3, 7), QTime(8, 50, 0), Qt::UTC);
    for (const auto& c : cases) {
        const QString folder = QString::fromUtf8(c.folder);
        const QString name = QString::fromUtf8(c.name);
        QSet<QString> paths;
        for (int channel = 0; channel < 16; ++channel) {
            const QString path = BackupDialog::BackupFilePath(folder, name, start, channel);
            EXPECT_EQ(folder + "/" + name + "_Fri Mar 7 08:50:00 2014_" + QString::number(channel + 1) + ".mpeg", path)
                << c.folder << " " << c.name;
            EXPECT_EQ(folder, QFileInfo(path).path()) << c.folder << " " << c.name;
            paths.insert(path);
        }
        EXPECT_EQ(16, paths.size()) << c.folder << " " << c.name;
    }
}

// The edits show and read recorder-local time, whatever the host's zone: here the host skips the hour that the
// recorder, without daylight time, still has.
TEST(BackupDialogTimes, EditsHoldRecorderLocalTime) {
    ScopedHome home;
    ScopedTz hostZone("America/Los_Angeles");
    constexpr int kLosAngeles = 4;
    BackupDialog dialog;
    Form form(dialog);
    const struct {
        int dst;
        long utc;
        const char* start;
        const char* end;
    } cases[] = {
        {0, 1362911400, "2013-03-10 02:30:00", "2013-03-10 02:31:00"},
        {1, 1362911400, "2013-03-10 03:30:00", "2013-03-10 03:31:00"},
        {1, 1362909570, "2013-03-10 01:59:30", "2013-03-10 03:00:30"},
    };
    for (const auto& c : cases) {
        dialog.SetSelectedTime(c.utc, kLosAngeles, c.dst);
        EXPECT_EQ(c.start, form.startTime->dateTime().toString("yyyy-MM-dd hh:mm:ss")) << c.utc;
        EXPECT_EQ(c.end, form.endTime->dateTime().toString("yyyy-MM-dd hh:mm:ss")) << c.utc;
        const QDateTime shown = form.startTime->dateTime();
        EXPECT_EQ(c.utc, dialog.LocalTimeToUTCTime(shown.date(), shown.time()));
        const QDateTime end = form.endTime->dateTime();
        EXPECT_EQ(c.utc + 60, dialog.LocalTimeToUTCTime(end.date(), end.time()));
    }
}

// ---- Frame rules, with records pushed directly ----------------------------------------------------------------

// A dialog driving an adapter bound to the real plug-in but never connected, so that its requests go nowhere; the
// test pushes the records a playback queue would push.
class BackupFrames : public ::testing::Test {
protected:
    void SetUp() override {
        adapter = std::make_unique<BackendAdapter>(VESK_TEST_PLUGIN_DIR);
        adapter->deviceName = "Gate";
        dialog = std::make_unique<BackupDialog>();
        form = std::make_unique<Form>(*dialog);
        dialog->SetBackednAdapterPtr(adapter.get());
        dialog->SetDeviceInfo(Inputs(2));
        dialog->SetSelectedTime(kStart, kGmtZone, 0);
    }
    void TearDown() override {
        form.reset();
        dialog.reset();
        adapter.reset();
    }

    void Start(std::initializer_list<int> channels) {
        const auto boxes = dialog->findChildren<QCheckBox*>();
        for (int channel : channels)
            boxes.at(channel)->setChecked(true);
        form->start->click();
    }
    void Push(int channel, int rate, long second, int index = 0, int ms = 0) {
        auto* frame = new stFrameInfo{};
        frame->channel = channel;
        frame->frameType = index == 0 ? 2 : 3;
        frame->status = 2;
        frame->frameRate = rate;
        frame->width = kWidth;
        frame->height = kHeight;
        frame->timeStamp = static_cast<int64_t>(second) * 1000 + ms + Vesk::Ms1601To1970;
        auto picture = VeskTest::H264Clip::Picture(kWidth, kHeight, index);
        dialog->OnPushStream(frame, picture.data());
    }
    void End() {
        auto* end = new stFrameInfo{};
        end->status = 3;
        dialog->OnPushStream(end, nullptr);
    }
    // Waits for the completion to reach the form.
    bool Completed() {
        return WaitUntil([&] { return form->start->isEnabled(); });
    }
    QString File(int channel) const {
        return home.BackupFolder() + QString("/Gate_Fri Mar 7 08:50:00 2014_%1.mpeg").arg(channel + 1);
    }
    QMessageBox* Message() const { return dialog->findChild<QMessageBox*>(); }

    ScopedHome home;
    std::unique_ptr<BackendAdapter> adapter;
    std::unique_ptr<BackupDialog> dialog;
    std::unique_ptr<Form> form;
};

TEST_F(BackupFrames, StartsIdleWithTheDefaultFolder) {
    EXPECT_EQ("Backup", dialog->windowTitle());
    EXPECT_EQ(QSize(331, 355), dialog->size());
    EXPECT_TRUE(QFileInfo(home.BackupFolder()).isDir());
    EXPECT_EQ("Velmora_BackupFiles", form->folder->toPlainText());
    EXPECT_FALSE(form->folder->isEnabled());
    EXPECT_TRUE(form->bar->isHidden());
    EXPECT_EQ("Close", form->cancel->text());
    const auto boxes = dialog->findChildren<QCheckBox*>();
    ASSERT_EQ(2, boxes.size());
    EXPECT_EQ("CAM 2", boxes[1]->text());
    EXPECT_FALSE(boxes[0]->isChecked());
}

TEST_F(BackupFrames, StartNeedsALaterEndAndAChannel) {
    form->endTime->setDateTime(form->startTime->dateTime());
    Start({0});
    EXPECT_TRUE(form->start->isEnabled());
    EXPECT_TRUE(form->bar->isHidden());

    form->endTime->setDateTime(form->startTime->dateTime().addSecs(60));
    dialog->findChildren<QCheckBox*>().at(0)->setChecked(false);
    Start({});
    EXPECT_TRUE(form->start->isEnabled());
    EXPECT_EQ("Close", form->cancel->text());

    Start({0});
    EXPECT_FALSE(form->start->isEnabled());
    EXPECT_FALSE(form->path->isEnabled());
    EXPECT_FALSE(form->bar->isHidden());
    EXPECT_EQ("Cancel", form->cancel->text());
}

struct RateCase {
    const char* name;
    int rate;
    int written; // pictures in the file for three pictures pushed
};

void PrintTo(const RateCase& c, std::ostream* out) {
    *out << c.name;
}

class BackupRates : public BackupFrames, public ::testing::WithParamInterface<RateCase> {};

// Each picture is repeated, or pictures are left out, evenly, to 32 a second: three pictures give 96 / rate,
// rounded; over a whole second of pictures, 32.
TEST_P(BackupRates, PicturesAreRepeatedOrDroppedToThirtyTwoASecond) {
    const RateCase& c = GetParam();
    Start({0, 1});
    for (int i = 0; i < 3; ++i)
        Push(0, c.rate, kStart + i, i);
    for (int i = 0; i < std::max(1, c.rate); ++i)
        Push(1, c.rate, kStart, i % 3);
    End();
    ASSERT_TRUE(Completed());
    ASSERT_TRUE(QFile::exists(File(0))) << "the first frame makes the file";
    const MpegFileReader file = MpegFileReader::Read(File(0).toStdString());
    EXPECT_EQ(c.written, file.pictures);
    EXPECT_TRUE(file.endCode);
    if (c.rate > 0) {
        EXPECT_EQ(32, MpegFileReader::Read(File(1).toStdString()).pictures) << "a second's pictures";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, BackupRates,
                         ::testing::Values(RateCase{"Eight", 8, 12}, RateCase{"One", 1, 96},
                                           RateCase{"Seventeen", 17, 6}, RateCase{"Thirty", 30, 3},
                                           RateCase{"ThirtyTwo", 32, 3}, RateCase{"Forty", 40, 2},
                                           RateCase{"Sixty", 60, 2}, RateCase{"NoRate", 0, 3}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST_F(BackupFrames, ProgressFollowsTheFramesTimeAndEndsAtTheEndOfStream) {
    form->endTime->setDateTime(form->startTime->dateTime().addSecs(4));
    Start({0});
    // One picture a second: one every two seconds still covers the range.
    Push(0, 1, kStart, 0);
    Push(0, 1, kStart + 2, 1);
    // The timer shows the progress within a second or so.
    EXPECT_TRUE(WaitUntil([&] { return form->bar->value() == 50; }));
    // A channel not chosen makes no file.
    Push(1, 1, kStart + 3, 2);
    // The last picture within a second of the range's end: the file reaches it.
    Push(0, 1, kStart + 3, 3);
    End();
    ASSERT_TRUE(Completed());
    EXPECT_EQ(100, form->bar->value());
    EXPECT_EQ(nullptr, Message()) << "a backup that covers the range says nothing more";
    EXPECT_EQ("Close", form->cancel->text());
    EXPECT_TRUE(form->path->isEnabled());
    EXPECT_FALSE(QFile::exists(File(1)));
    EXPECT_EQ(96, MpegFileReader::Read(File(0).toStdString()).pictures);

    // Frames after the end are dropped: the file is not made anew.
    Push(0, 1, kStart + 1, 3);
    EXPECT_EQ(96, MpegFileReader::Read(File(0).toStdString()).pictures);
}

TEST_F(BackupFrames, AnEndOfStreamBeforeAnyFrameNamesTheChannelsWithoutFiles) {
    Start({0, 1});
    End();
    ASSERT_TRUE(Completed());
    EXPECT_EQ(0, form->bar->value());
    EXPECT_TRUE(FilesBelow(home.Path()).isEmpty());
    QMessageBox* box = Message();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("The backup is incomplete.", box->text());
    EXPECT_EQ("CAM 1 got no picture.\nCAM 2 got no picture.\nThe recorder ended the playback.", box->informativeText());
}

// Where the files end against the range's end: within a second of it, or of one picture's length, is whole.
TEST_F(BackupFrames, AShortBackupSaysHowFarEachChannelGotAndWhy) {
    struct Case {
        const char* name;
        int seconds;  // the range
        int rate;     // pictures a second
        int pictures; // pushed, one a second from the start for rate 1, else all within the first second
        bool cancel;
        int bar;
        const char* message; // empty: none
    };
    const Case cases[] = {
        {"a second short of the end", 3, 1, 3, false, 100, ""},
        {"two seconds short", 3, 1, 1, false, 33,
         "CAM 1 reaches 2014-03-07 08:50:00: 1.0 s of 3 s written.\nThe recorder ended the playback."},
        {"cancelled", 60, 1, 5, true, 8,
         "CAM 1 reaches 2014-03-07 08:50:04: 5.0 s of 60 s written.\nCancelled by the user."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->endTime->setDateTime(form->startTime->dateTime().addSecs(c.seconds));
        Start({0});
        for (int i = 0; i < c.pictures; ++i)
            Push(0, c.rate, kStart + i, i % 3);
        if (c.cancel) {
            form->cancel->click();
            EXPECT_EQ("Close", form->cancel->text());
        }
        End();
        // After Cancel, Start waits for the adapter's thread to have run the stop.
        ASSERT_TRUE(WaitUntil([&] { return form->start->isEnabled() && (*c.message == '\0' || Message()); }));
        EXPECT_EQ(c.bar, form->bar->value());
        QMessageBox* box = Message();
        if (*c.message == '\0') {
            EXPECT_EQ(nullptr, box);
        } else {
            ASSERT_NE(nullptr, box);
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ("Backup", box->windowTitle());
            EXPECT_EQ("The backup is incomplete.", box->text());
            EXPECT_EQ(c.message, box->informativeText());
            // The file stays, under its name, closed.
            EXPECT_TRUE(MpegFileReader::Read(File(0).toStdString()).endCode);
            delete box;
        }
        dialog->findChildren<QCheckBox*>().at(0)->setChecked(false);
    }
}

// A file is judged by what it covers of the range: a range whose start, or a stretch of which, the recorder did not
// send is short as one whose end it did not reach, and the message says from when to when nothing came. Pictures
// before or after the range are written but count for nothing, and the start is judged by the earliest picture,
// whatever order the pictures came in.
TEST_F(BackupFrames, AFileMissingPartOfItsRangeSaysWhatTheRecorderDidNotSend) {
    struct Case {
        const char* name;
        int seconds;                  // the range
        int rate;                     // pictures a second
        std::vector<int> pictures[2]; // the seconds (from the range's start) of each channel's pictures, as they come
        std::vector<int> extraMs;     // channel 0: the milliseconds each picture lies after its second, if any
        bool cancel;
        int bar;
        const char* message; // empty: none
    };
    const char* const day = "2014-03-07 08:50:";
    // Six stretches within a range of 20 s, whatever came before it.
    const char* const manyStretches =
        "CAM 1 reaches $19: 8.0 s of 20 s written.\nThe recorder sent nothing for $01-$03.\n"
        "The recorder sent nothing for $04-$06.\nThe recorder sent nothing for $07-$09.\n"
        "The recorder sent nothing for $10-$12.\nThe recorder sent nothing for $13-$15.\n"
        "The recorder sent nothing for 1 more stretch.";
    const Case cases[] = {
        {"the start missing",
         10,
         1,
         {{6, 7, 8, 9}, {}},
         {},
         false,
         40,
         "CAM 1 reaches $09: 4.0 s of 10 s written.\nThe recorder sent nothing for $00-$06."},
        {"a stretch missing",
         10,
         1,
         {{0, 1, 2, 7, 8, 9}, {}},
         {},
         false,
         60,
         "CAM 1 reaches $09: 6.0 s of 10 s written.\nThe recorder sent nothing for $03-$07."},
        {"both channels missing the same start",
         10,
         1,
         {{6, 7, 8, 9}, {6, 7, 8, 9}},
         {},
         false,
         40,
         "CAM 1 reaches $09: 4.0 s of 10 s written.\nCAM 2 reaches $09: 4.0 s of 10 s written.\n"
         "The recorder sent nothing for $00-$06."},
        {"one channel missing its start, the other its end",
         10,
         1,
         {{6, 7, 8, 9}, {0, 1, 2, 3}},
         {},
         false,
         40,
         "CAM 1 reaches $09: 4.0 s of 10 s written.\nThe recorder sent nothing for $00-$06.\n"
         "CAM 2 reaches $03: 4.0 s of 10 s written.\nThe recorder ended the playback."},
        {"a picture every two at one a second covers the range", 10, 1, {{0, 2, 4, 6, 8}, {}}, {}, false, 100, ""},
        {"just over a second between pictures at eight a second",
         3,
         8,
         {{0, 1, 2, 2}, {}},
         {0, 0, 125, 875},
         false,
         66,
         "CAM 1 reaches $02: 2.0 s of 3 s written.\nThe recorder sent nothing for $01-$02."},
        {"many stretches", 20, 1, {{0, 3, 6, 9, 12, 15, 18, 19}, {}}, {}, false, 40, manyStretches},
        {"a stretch, then cancelled",
         10,
         1,
         {{0, 1, 5, 6}, {}},
         {},
         true,
         40,
         "CAM 1 reaches $06: 4.0 s of 10 s written.\nThe recorder sent nothing for $02-$05.\n"
         "Cancelled by the user."},
        {"stretches before the range, then all of it",
         10,
         1,
         {{-21, -18, -15, -12, -9, -6, -3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
         {},
         false,
         100,
         ""},
        {"stretches after the range",
         10,
         1,
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 16, 19, 22, 25, 28, 31}, {}},
         {},
         false,
         100,
         ""},
        {"the last picture before the end reaching it, then one after",
         10,
         1,
         {{0, 2, 4, 6, 8, 12}, {}},
         {},
         false,
         100,
         ""},
        {"a stretch across the start",
         10,
         1,
         {{-1, 3, 4, 5, 6, 7, 8, 9}, {}},
         {},
         false,
         70,
         "CAM 1 reaches $09: 7.0 s of 10 s written.\nThe recorder sent nothing for $00-$03."},
        {"a stretch across the end",
         10,
         1,
         {{0, 1, 2, 3, 4, 5, 6, 7, 12}, {}},
         {},
         false,
         80,
         "CAM 1 reaches $07: 8.0 s of 10 s written.\nThe recorder sent nothing for $08-$10."},
        {"the first pictures out of order", 10, 1, {{5, 0, 1, 2, 3, 4, 6, 7, 8, 9}, {}}, {}, false, 100, ""},
        {"out of order, a stretch left",
         10,
         1,
         {{9, 0, 1, 2}, {}},
         {},
         false,
         40,
         "CAM 1 reaches $09: 4.0 s of 10 s written.\nThe recorder sent nothing for $03-$09."},
        {"many stretches, some before the range",
         20,
         1,
         {{-12, -9, -6, -3, 0, 3, 6, 9, 12, 15, 18, 19}, {}},
         {},
         false,
         40,
         manyStretches},
        // The late picture joins the spans on both sides of it: nothing is missing.
        {"a late picture closing a stretch", 10, 1, {{0, 1, 2, 5, 6, 7, 8, 9, 3}, {}}, {}, false, 100, ""},
        // A picture long before the range starts no span that the range's first pictures would leave a stretch after.
        {"a picture long before the range, then all of it off the second",
         10,
         1,
         {{-5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
         {0, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500},
         false,
         100,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->endTime->setDateTime(form->startTime->dateTime().addSecs(c.seconds));
        const auto boxes = dialog->findChildren<QCheckBox*>();
        boxes.at(0)->setChecked(true);
        boxes.at(1)->setChecked(!c.pictures[1].empty());
        form->start->click();
        for (int channel = 0; channel < 2; ++channel) {
            const std::vector<int>& seconds = c.pictures[channel];
            for (std::size_t i = 0; i < seconds.size(); ++i)
                Push(channel, c.rate, kStart + seconds[i], static_cast<int>(i % 3),
                     channel == 0 && i < c.extraMs.size() ? c.extraMs[i] : 0);
        }
        if (c.cancel)
            form->cancel->click();
        End();
        ASSERT_TRUE(WaitUntil([&] { return form->start->isEnabled() && (*c.message == '\0' || Message()); }));
        EXPECT_EQ(c.bar, form->bar->value());
        QMessageBox* box = Message();
        if (*c.message == '\0') {
            EXPECT_EQ(nullptr, box) << box->informativeText().toStdString();
        } else {
            ASSERT_NE(nullptr, box);
            EXPECT_EQ("The backup is incomplete.", box->text());
            EXPECT_EQ(QString(c.message).replace("$", day), box->informativeText());
        }
        // The next case finds its own message only.
        delete box;
        // The file stays, under its name, closed, with every picture pushed.
        const MpegFileReader file = MpegFileReader::Read(File(0).toStdString());
        EXPECT_TRUE(file.endCode);
        EXPECT_EQ(static_cast<int>(c.pictures[0].size()) * 32 / c.rate, file.pictures);
    }
}

// The share on the bar and the seconds in the message are the time a file's pictures cover of the range, as its
// stretches are judged, not how many pictures were written: a picture that comes again counts once, and a channel
// that covers the range counts whole beside a short one. Both come from whole milliseconds: the bar is the exact
// share rounded down and agrees with the seconds in the message.
TEST_F(BackupFrames, TheShareWrittenIsTheTimeThePicturesCover) {
    struct Case {
        const char* name;
        int range;      // seconds
        int rate;       // pictures a second
        int stepMs;     // between a channel's pictures, from the range's start
        int repeats;    // each of them pushed this many times
        int coverMs[2]; // how far each channel's pictures go; 0: channel 2 not chosen, -1: the whole range with a
                        // picture every two seconds
        int bar;
        const char* lines; // of the message, before its cause
    };
    const Case cases[] = {
        {"each picture once", 10, 1, 1000, 1, {5000, 0}, 50, "CAM 1 reaches $04: 5.0 s of 10 s written."},
        {"each picture twice", 10, 1, 1000, 2, {5000, 0}, 50, "CAM 1 reaches $04: 5.0 s of 10 s written."},
        {"each picture once every 30 ms", 10, 33, 30, 1, {5000, 0}, 50, "CAM 1 reaches $04: 5.0 s of 10 s written."},
        {"thrice every 30 ms", 10, 33, 30, 3, {5000, 0}, 50, "CAM 1 reaches $04: 5.0 s of 10 s written."},
        // Beside a channel that covers the range with few pictures.
        {"beside a whole channel", 10, 1, 1000, 1, {5000, -1}, 75, "CAM 1 reaches $04: 5.0 s of 10 s written."},
        // Shares that seconds as a fraction put one percent low.
        {"2.3 s of 10 s", 10, 10, 100, 1, {2300, 0}, 23, "CAM 1 reaches $02: 2.3 s of 10 s written."},
        {"5.1 s of 10 s", 10, 10, 100, 1, {5100, 0}, 51, "CAM 1 reaches $05: 5.1 s of 10 s written."},
        // The seconds are rounded down as the bar is.
        {"2.35 s of 10 s", 10, 20, 50, 1, {2350, 0}, 23, "CAM 1 reaches $02: 2.3 s of 10 s written."},
        {"4.1 s and 6.1 s of 10 s",
         10,
         10,
         100,
         1,
         {4100, 6100},
         51,
         "CAM 1 reaches $04: 4.1 s of 10 s written.\nCAM 2 reaches $06: 6.1 s of 10 s written."},
        {"8.7 s of 30 s", 30, 10, 100, 1, {8700, 0}, 29, "CAM 1 reaches $08: 8.7 s of 30 s written."},
        {"17.4 s of 60 s", 60, 10, 100, 1, {17400, 0}, 29, "CAM 1 reaches $17: 17.4 s of 60 s written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->endTime->setDateTime(form->startTime->dateTime().addSecs(c.range));
        const auto boxes = dialog->findChildren<QCheckBox*>();
        boxes.at(0)->setChecked(true);
        boxes.at(1)->setChecked(c.coverMs[1] != 0);
        form->start->click();
        for (int channel = 0; channel < 2; ++channel) {
            if (c.coverMs[channel] < 0) {
                for (int second = 0; second < c.range; second += 2)
                    Push(channel, 1, kStart + second, second % 3);
                continue;
            }
            int index = 0;
            for (int ms = 0; ms < c.coverMs[channel]; ms += c.stepMs, ++index)
                for (int i = 0; i < c.repeats; ++i)
                    Push(channel, c.rate, kStart + ms / 1000, index % 3, ms % 1000);
        }
        End();
        ASSERT_TRUE(WaitUntil([&] { return form->start->isEnabled() && Message(); }));
        EXPECT_EQ(c.bar, form->bar->value());
        QMessageBox* box = Message();
        EXPECT_EQ(QString(c.lines).replace("$", "2014-03-07 08:50:") + "\nThe recorder ended the playback.",
                  box->informativeText());
        delete box;
        EXPECT_TRUE(MpegFileReader::Read(File(0).toStdString()).endCode);
    }
}

// ---- Backups of the simulated recorder's recordings -------------------------------------------------------------

class BackupRecorder : public BackendTest::AdapterFixture {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        state.rtsp.fps = 8;
        state.rtsp.recordedFrom = kNow - 3600;
        state.rtsp.recordedUntil = kNow;
    }
    void TearDown() override {
        form.reset();
        dialog.reset();
        AdapterFixture::TearDown();
    }

    // Connects and opens the dialog as the main window does, with the Search view's channels on display.
    void Open() {
        ASSERT_NO_FATAL_FAILURE(Connect());
        Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0xF));
        dialog = std::make_unique<BackupDialog>();
        form = std::make_unique<Form>(*dialog);
        dialog->SetBackednAdapterPtr(adapter.get());
        BackendAdapter::DeviceInfo info;
        adapter->getDeviceInfo(info);
        dialog->SetDeviceInfo(info);
        dialog->SetSelectedTime(kStart, adapter->getTimeZone(), adapter->getDstFlag());
        dialog->show();
    }
    void Start(std::initializer_list<int> channels, int seconds) {
        form->endTime->setDateTime(form->startTime->dateTime().addSecs(seconds));
        const auto boxes = dialog->findChildren<QCheckBox*>();
        for (int channel : channels)
            boxes.at(channel)->setChecked(true);
        form->start->click();
        ASSERT_FALSE(form->start->isEnabled());
    }
    // The backup's end reaches the form.
    bool Ended() {
        return WaitUntil([&] { return form->start->isEnabled(); }, BackendTest::kStreamWait);
    }
    QString File(int channel, const QString& device = BackendTest::kDeviceName) const {
        return home.BackupFolder() + QString("/%1_Fri Mar 7 08:50:00 2014_%2.mpeg").arg(device).arg(channel + 1);
    }
    QMessageBox* FailureBox() const { return dialog->findChild<QMessageBox*>(); }

    ScopedHome home;
    std::unique_ptr<BackupDialog> dialog;
    std::unique_ptr<Form> form;
};

// Pictures written at 32 a second from the recorder's 8, for the whole range: the frames still waiting in the
// playback queue at the recorder's end of stream reach the file too.
void ExpectBackupFile(const QString& path, int seconds) {
    SCOPED_TRACE(path.toStdString());
    const MpegFileReader file = MpegFileReader::Read(path.toStdString());
    ASSERT_TRUE(file.opened);
    EXPECT_EQ("mpeg2video", file.codec);
    EXPECT_EQ(kWidth, file.width);
    EXPECT_EQ(kHeight, file.height);
    EXPECT_EQ(32, file.rateNum);
    EXPECT_EQ(1, file.rateDen);
    EXPECT_EQ(32 * seconds, file.pictures);
    EXPECT_NEAR(file.pictures / 32.0, file.seconds, 1e-3);
    EXPECT_TRUE(file.evenlySpaced);
    EXPECT_TRUE(file.endCode) << "not closed";
}

TEST_F(BackupRecorder, TenSecondsOfTwoChannelsMakeTwoFiles) {
    ASSERT_NO_FATAL_FAILURE(Open());
    FrameQueueThread* queue = adapter->getPlaybackQueue();
    EXPECT_EQ(dialog.get(), queue->sink());
    ASSERT_NO_FATAL_FAILURE(Start({0, 2}, 10));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(nullptr, FailureBox());
    EXPECT_EQ(100, form->bar->value());
    EXPECT_EQ("Close", form->cancel->text());

    // The recorder was asked for the range in UTC, forward at speed 1, for the two channels.
    const auto plays = RtspRequests("PLAY");
    ASSERT_EQ(1u, plays.size());
    EXPECT_EQ("Forward", plays[0].Param("Pb_direction"));
    EXPECT_EQ("1", plays[0].Param("Pb_speed"));
    EXPECT_EQ(std::to_string(kStart), plays[0].Param("Pb_start_time"));
    EXPECT_EQ(std::to_string(kStart + 10), plays[0].Param("Pb_end_time"));

    EXPECT_EQ((QStringList{File(0), File(2)}), FilesBelow(home.Path()));
    ExpectBackupFile(File(0), 10);
    ExpectBackupFile(File(2), 10);
    EXPECT_TRUE(playbackSink.Frames().empty()) << "the Search view's sink got frames during the backup";

    // Close gives the queue its sink back, once the adapter's thread has run the stop.
    form->cancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(nullptr, queue->sink());
    EXPECT_TRUE(WaitUntil([&] { return queue->sink() == &playbackSink; }));
}

// What ffprobe reads from a file: its pictures and the seconds they last.
struct Probed {
    int pictures = -1;
    double seconds = -1;
};

Probed Probe(const QString& path) {
    Probed probed;
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    EXPECT_FALSE(ffprobe.isEmpty()) << "ffprobe (Debian's ffmpeg) is not installed";
    if (ffprobe.isEmpty())
        return probed;
    QProcess process;
    process.start(ffprobe, {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=nb_read_frames:format=duration", "-of", "default=noprint_wrappers=1", path});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("nb_read_frames="))
            probed.pictures = line.mid(15).toInt();
        else if (line.startsWith("duration="))
            probed.seconds = line.mid(9).toDouble();
    }
    return probed;
}

// Every picture of the range that the recorder sends reaches the file, at 32 a second whatever the camera's rate.
class BackupLength : public BackupRecorder, public ::testing::WithParamInterface<int> {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        BackupRecorder::Adjust(state);
        state.rtsp.fps = GetParam();
    }
};

TEST_P(BackupLength, TenSecondsMakeTenSecondsOfFile) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Start({0}, 10));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(nullptr, FailureBox());
    EXPECT_EQ(100, form->bar->value());
    const Probed probed = Probe(File(0));
    EXPECT_NEAR(10.0, probed.seconds, 0.1) << probed.pictures << " pictures";
    EXPECT_NEAR(10.0, probed.pictures / 32.0, 0.1);
    const MpegFileReader file = MpegFileReader::Read(File(0).toStdString());
    EXPECT_EQ(32, file.rateNum);
    EXPECT_TRUE(file.evenlySpaced);
    EXPECT_TRUE(file.endCode) << "not closed";
}

INSTANTIATE_TEST_SUITE_P(Rates, BackupLength, ::testing::Values(30, 60, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "PerSecond";
                         });

// Cancel, then Close; or Close at once: the stream stops and the files are closed where they got to.
class BackupStopped : public BackupRecorder, public ::testing::WithParamInterface<bool> {};

TEST_P(BackupStopped, StopsTheStreamAndLeavesClosedFiles) {
    const bool closeAtOnce = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Start({1}, 60));
    ASSERT_TRUE(WaitUntil([&] { return form->bar->value() >= 3; }, BackendTest::kStreamWait));

    if (closeAtOnce) {
        dialog->close();
        EXPECT_EQ(nullptr, FailureBox()) << "a closed dialog has nothing more to say";
    } else {
        form->cancel->click();
        EXPECT_EQ("Close", form->cancel->text());
        EXPECT_FALSE(form->start->isEnabled()) << "Start before the stop has run";
        EXPECT_TRUE(WaitUntil([&] { return form->start->isEnabled(); }));
        // The end of the stream closes the files and says how far they got: the bar shows the share written.
        ASSERT_TRUE(WaitUntil([&] { return FailureBox() != nullptr; }, BackendTest::kStreamWait));
        QMessageBox* box = FailureBox();
        EXPECT_EQ("The backup is incomplete.", box->text());
        const QStringList lines = box->informativeText().split('\n');
        ASSERT_EQ(2, lines.size()) << box->informativeText().toStdString();
        EXPECT_TRUE(lines[0].startsWith("CAM 2 reaches 2014-03-07 08:50:")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(" s of 60 s written.")) << lines[0].toStdString();
        EXPECT_EQ("Cancelled by the user.", lines[1]);
        EXPECT_GE(form->bar->value(), 3);
        EXPECT_LT(form->bar->value(), 100);
        EXPECT_TRUE(dialog->isVisible());
        box->close();
        form->cancel->click();
    }
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QDialog::Rejected, dialog->result());
    EXPECT_TRUE(WaitUntil([&] { return adapter->getPlaybackQueue()->sink() == &playbackSink; }));
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; }));

    const MpegFileReader file = MpegFileReader::Read(File(1).toStdString());
    ASSERT_TRUE(file.opened);
    EXPECT_TRUE(file.endCode) << "not closed";
    EXPECT_GT(file.pictures, 0);
    EXPECT_EQ(0, file.pictures % 4);
    EXPECT_LT(file.pictures, 32 * 60);
    EXPECT_EQ((QStringList{File(1)}), FilesBelow(home.Path()));
    // It decodes to its last picture.
    const Probed probed = Probe(File(1));
    EXPECT_EQ(file.pictures, probed.pictures);
    EXPECT_NEAR(file.pictures / 32.0, probed.seconds, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Ways, BackupStopped, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "CloseAtOnce" : "CancelThenClose";
                         });

// ---- Each backup judged by its own stream -----------------------------------------------------------------------

// The picture of the simulated recorder's clip that a picture read from a file is nearest to, by their luma.
int NearestClipPicture(const MpegFileReader::Picture& picture, int clipFrames) {
    int nearest = -1;
    long long nearestDistance = 0;
    for (int index = 0; index < clipFrames; ++index) {
        const std::vector<unsigned char> source = VeskTest::H264Clip::Picture(kWidth, kHeight, index);
        long long distance = 0;
        for (int i = 0; i < kWidth * kHeight; ++i)
            distance += std::abs(static_cast<int>(picture[i]) - static_cast<int>(source[i]));
        if (nearest < 0 || distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// A recorder slow to answer its pages, as the main window's log poll meets it: the adapter's thread reads the
// date-time page for a while, then the plug-in the log, while the backup's stream runs on.
class BackupSlowPages : public BackupRecorder {
protected:
    void TearDown() override {
        sim.ClearHttpFault();
        BackupRecorder::TearDown();
    }
    // Polls the log as the main window does, once the recorder is slow, and returns when the adapter's thread is in
    // the page read.
    void PollTheLogSlowly() {
        VeskSim::SimHttpFault slow;
        slow.mode = VeskSim::SimHttpFaultMode::SplitAtBlankLine;
        slow.splitPause = std::chrono::milliseconds(2000);
        sim.SetHttpFault(slow);
        const std::size_t before = CgiRequests(kDateTimeApi).size();
        Invoke("GetLogSlot", Q_ARG(long, -1L), Q_ARG(long, -1L), Q_ARG(int, 1), Q_ARG(int, 0),
               Q_ARG(QString, QStringLiteral("111111111")));
        ASSERT_TRUE(WaitUntil([&] { return CgiRequests(kDateTimeApi).size() > before; }));
    }

    static constexpr const char* kDateTimeApi = "get_setup.system.datetime";
};

// Cancel while the adapter's thread reads a page, then Start as soon as it can be pressed: the plug-in still reads the
// log then, so the cancelled stream runs on for a while. The new file holds the new range from its first picture and
// the new backup ends with its own stream.
TEST_F(BackupSlowPages, CancelThenStartAtOnceWritesTheNewRangeOnly) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Start({1}, 60));
    ASSERT_TRUE(WaitUntil([&] { return form->bar->value() >= 3; }, BackendTest::kStreamWait));
    ASSERT_NO_FATAL_FAILURE(PollTheLogSlowly());

    form->cancel->click();
    EXPECT_FALSE(form->start->isEnabled()) << "Start before the stop has run";
    ASSERT_TRUE(WaitUntil([&] { return form->start->isEnabled(); }, BackendTest::kStreamWait));
    // The cancelled backup has ended by then, with its own message.
    QMessageBox* cancelled = FailureBox();
    ASSERT_NE(nullptr, cancelled);
    EXPECT_TRUE(cancelled->informativeText().endsWith("\nCancelled by the user."))
        << cancelled->informativeText().toStdString();
    delete cancelled;
    form->startTime->setDateTime(form->startTime->dateTime().addSecs(20));
    ASSERT_NO_FATAL_FAILURE(Start({1}, 6));

    ASSERT_TRUE(Ended());
    RecordProperty("stale_frames", std::to_string(adapter->getStalePlaybackFrames()));
    QMessageBox* box = FailureBox();
    EXPECT_EQ(nullptr, box) << box->informativeText().toStdString();
    EXPECT_EQ(100, form->bar->value());
    const auto plays = RtspRequests("PLAY");
    ASSERT_EQ(2u, plays.size());
    EXPECT_EQ(std::to_string(kStart + 20), plays[1].Param("Pb_start_time"));
    EXPECT_EQ(std::to_string(kStart + 26), plays[1].Param("Pb_end_time"));

    const QString newFile = home.BackupFolder() + "/Front door_Fri Mar 7 08:50:20 2014_2.mpeg";
    const Probed probed = Probe(newFile);
    EXPECT_EQ(6 * 32, probed.pictures);
    EXPECT_NEAR(6.0, probed.seconds, 0.1);
    const MpegFileReader file = MpegFileReader::Read(newFile.toStdString(), true);
    ASSERT_FALSE(file.kept.empty());
    EXPECT_EQ(0, NearestClipPicture(file.kept.front(), sim.State().rtsp.clipFrames))
        << "the new file does not start with the new range's first picture";
    EXPECT_TRUE(file.endCode);
    // The cancelled backup's file, closed where it got to.
    const MpegFileReader old = MpegFileReader::Read(File(1).toStdString());
    EXPECT_TRUE(old.endCode);
    EXPECT_GT(old.pictures, 0);
    EXPECT_LT(old.pictures, 32 * 60);
    EXPECT_EQ((QStringList{File(1), newFile}), FilesBelow(home.Path()));
}

// Closed while the adapter's thread reads a page: the queue hands its pictures to no one until the stop has run,
// then goes back to the wall, which never gets a picture of the backup's range.
TEST_F(BackupSlowPages, ClosedMidBackupTheWallGetsTheQueueBackOnlyAfterTheStop) {
    ASSERT_NO_FATAL_FAILURE(Open());
    FrameQueueThread* queue = adapter->getPlaybackQueue();
    ASSERT_NO_FATAL_FAILURE(Start({0, 1}, 60));
    ASSERT_TRUE(WaitUntil([&] { return form->bar->value() >= 3; }, BackendTest::kStreamWait));
    ASSERT_NO_FATAL_FAILURE(PollTheLogSlowly());

    const std::size_t sent = sim.SentFrameCount();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(nullptr, queue->sink());
    EXPECT_TRUE(adapter->isStreaming()) << "the adapter's thread was not busy";
    // The recorder goes on sending while the stop waits.
    EXPECT_TRUE(WaitUntil([&] { return sim.SentFrameCount() >= sent + 8; }, BackendTest::kStreamWait));
    ASSERT_TRUE(WaitUntil([&] { return queue->sink() == &playbackSink; }, BackendTest::kStreamWait));
    EXPECT_FALSE(adapter->isStreaming());
    // Nor does anything of the stopped stream come after.
    WaitUntil([] { return false; }, std::chrono::seconds(1));
    EXPECT_TRUE(playbackSink.Frames().empty()) << playbackSink.Frames().size() << " records reached the wall";
    EXPECT_TRUE(MpegFileReader::Read(File(0).toStdString()).endCode);
}

// Holds the adapter's thread in a call of the test's, as a recorder slow to answer holds it, until released.
class AdapterThreadHold {
public:
    explicit AdapterThreadHold(BackendAdapter* adapter) {
        // The call may run after the hold is gone: it keeps the semaphores.
        QMetaObject::invokeMethod(
            adapter,
            [entered = entered, leave = leave] {
                entered->release();
                leave->acquire();
            },
            Qt::QueuedConnection);
    }
    ~AdapterThreadHold() { Release(); }
    // Waits, processing the test thread's events, until the adapter's thread is in the call.
    bool Entered() {
        return WaitUntil([&] { return entered->tryAcquire(); });
    }
    void Release() {
        if (!released)
            leave->release();
        released = true;
    }

private:
    std::shared_ptr<QSemaphore> entered = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> leave = std::make_shared<QSemaphore>();
    bool released = false;
};

// How a dialog takes the playback queue from the wall and gives it back: as the main window's relay does, or by
// itself as it shows and closes.
struct HandBackCase {
    const char* name;
    bool byRelay;
};

void PrintTo(const HandBackCase& c, std::ostream* out) {
    *out << c.name;
}

class BackupHandBack : public BackupRecorder, public ::testing::WithParamInterface<HandBackCase> {
protected:
    std::unique_ptr<BackupDialog> Show() {
        auto shown = std::make_unique<BackupDialog>();
        if (GetParam().byRelay)
            adapter->getPlaybackQueue()->setSink(shown.get());
        shown->SetBackednAdapterPtr(adapter.get());
        BackendAdapter::DeviceInfo info;
        adapter->getDeviceInfo(info);
        shown->SetDeviceInfo(info);
        shown->SetSelectedTime(kStart, adapter->getTimeZone(), adapter->getDstFlag());
        shown->show();
        return shown;
    }
    void Close(BackupDialog& shown) {
        shown.close();
        if (GetParam().byRelay)
            BackupDialog::HandBackAfterStop(adapter.get(), &playbackSink);
    }
};

// A second backup's dialog closed before the first's hand-back has run on the adapter's thread: the first hand-back
// gives nothing back, and no picture of the second backup's stream reaches the wall, which gets the queue back once
// that stream's stop has run.
TEST_P(BackupHandBack, ASecondDialogClosedFirstKeepsItsPicturesOffTheWall) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0xF));
    FrameQueueThread* queue = adapter->getPlaybackQueue();
    ASSERT_EQ(&playbackSink, queue->sink());

    // The first dialog closes while the adapter's thread is busy: its stop and hand-back wait.
    AdapterThreadHold busy(adapter.get());
    ASSERT_TRUE(busy.Entered());
    Close(*Show());
    EXPECT_EQ(nullptr, queue->sink());

    // The second starts a backup and closes, the adapter's thread busy again after the start: its stop waits.
    const std::unique_ptr<BackupDialog> second = Show();
    Form secondForm(*second);
    secondForm.endTime->setDateTime(secondForm.startTime->dateTime().addSecs(60));
    second->findChildren<QCheckBox*>().at(0)->setChecked(true);
    secondForm.start->click();
    ASSERT_FALSE(secondForm.start->isEnabled());
    AdapterThreadHold busyAgain(adapter.get());
    Close(*second);

    busy.Release();
    ASSERT_TRUE(busyAgain.Entered());
    // The first hand-back reached the test thread before the adapter's thread went on: it has run once a call queued
    // to the test thread now has.
    bool after = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&after] { after = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitUntil([&] { return after; }));
    EXPECT_EQ(nullptr, queue->sink()) << "the first hand-back gave the wall the queue before the second stop ran";

    // The second backup's stream plays on meanwhile, its pictures passing through the queue.
    EXPECT_TRUE(adapter->isStreaming());
    EXPECT_TRUE(WaitUntil([&] { return queue->getLastFrameTime() >= kStart + 2; }, BackendTest::kStreamWait));
    busyAgain.Release();
    ASSERT_TRUE(WaitUntil([&] { return queue->sink() == &playbackSink; }, BackendTest::kStreamWait));
    EXPECT_FALSE(adapter->isStreaming());
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; }));
    EXPECT_TRUE(playbackSink.Frames().empty()) << playbackSink.Frames().size() << " records reached the wall";
}

INSTANTIATE_TEST_SUITE_P(Ways, BackupHandBack,
                         ::testing::Values(HandBackCase{"ByTheRelay", true}, HandBackCase{"ByTheDialog", false}),
                         [](const ::testing::TestParamInfo<HandBackCase>& info) { return info.param.name; });

// A recorder that answers every page slowly (the parameter: milliseconds an answer) while the main window's log poll
// runs, every three seconds, with a recorder clock that runs so that every poll searches the log.
class BackupDuringSlowPolls : public BackupRecorder, public ::testing::WithParamInterface<int> {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        BackupRecorder::Adjust(state);
        state.currentTime.reset();
    }
    void TearDown() override {
        poll.stop();
        sim.ClearHttpFault();
        BackupRecorder::TearDown();
    }
    void PollTheLog() {
        QObject::connect(&poll, &QTimer::timeout, [this] { adapter->queueLogPoll(); });
        poll.start(3000);
    }
    // How long from `since` until done held, as seen from here; milliseconds::max() when it took over `limit`.
    static std::chrono::milliseconds Until(const std::function<bool()>& done, BackendTest::Clock::time_point since,
                                           std::chrono::milliseconds limit) {
        if (!WaitUntil(done, limit))
            return std::chrono::milliseconds::max();
        return std::chrono::duration_cast<std::chrono::milliseconds>(BackendTest::Clock::now() - since);
    }

    QTimer poll;
};

// Start and Cancel reach the recorder after at most the request in hand and one poll, and Start can be pressed again
// as soon as the stop has run.
TEST_P(BackupDuringSlowPolls, StartAndCancelWaitForOnePollAtMost) {
    using namespace std::chrono_literals;
    ASSERT_NO_FATAL_FAILURE(Open());
    PollTheLog();
    const std::chrono::milliseconds answer(GetParam());
    sim.SetHttpFault(VeskSim::SlowAnswers(answer));
    WaitUntil([] { return false; }, 20s);
    // The request in hand (a page read) and one poll (the page read, the zone read and the log search), with a
    // margin for a loaded machine.
    const std::chrono::milliseconds bound = 5 * answer + 10s;

    const std::size_t plays = RtspRequests("PLAY").size();
    const auto started = BackendTest::Clock::now();
    ASSERT_NO_FATAL_FAILURE(Start({1}, 60));
    const auto played = Until([&] { return RtspRequests("PLAY").size() > plays; }, started, 2 * bound);
    RecordProperty("start_ms", std::to_string(played.count()));
    EXPECT_LT(played.count(), bound.count()) << "Start waited behind queued polls";
    ASSERT_TRUE(WaitUntil([&] { return form->bar->value() >= 1; }, BackendTest::kStreamWait));

    // The stop ends the recorder's stream by closing its connection.
    const auto cancelled = BackendTest::Clock::now();
    form->cancel->click();
    const auto stopped = Until([&] { return sim.OpenRtspConnections() == 0; }, cancelled, 2 * bound);
    RecordProperty("cancel_ms", std::to_string(stopped.count()));
    EXPECT_LT(stopped.count(), bound.count()) << "Cancel waited behind queued polls";
    const auto enabled = Until([&] { return form->start->isEnabled(); }, cancelled, 2 * bound);
    EXPECT_LT(enabled.count(), bound.count()) << "Start stayed disabled";
}

INSTANTIATE_TEST_SUITE_P(AnswerTimes, BackupDuringSlowPolls, ::testing::Values(1500, 3000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "msAnAnswer";
                         });

// A recorder whose recordings start inside the range: the files hold what there was, and the dialog says what the
// recorder sent nothing for.
class BackupLateRecording : public BackupRecorder {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        BackupRecorder::Adjust(state);
        state.rtsp.recordedFrom = kStart + 15;
    }
};

TEST_F(BackupLateRecording, TheStartTheRecorderDidNotSendIsShown) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Start({0, 2}, 20));
    ASSERT_TRUE(Ended());
    ASSERT_TRUE(WaitUntil([&] { return FailureBox() != nullptr; }));
    QMessageBox* box = FailureBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ("The backup is incomplete.", box->text());
    EXPECT_EQ("CAM 1 reaches 2014-03-07 08:50:19: 5.0 s of 20 s written.\n"
              "CAM 3 reaches 2014-03-07 08:50:19: 5.0 s of 20 s written.\n"
              "The recorder sent nothing for 2014-03-07 08:50:00-2014-03-07 08:50:15.",
              box->informativeText());
    EXPECT_EQ(25, form->bar->value());
    for (int channel : {0, 2}) {
        const Probed probed = Probe(File(channel));
        EXPECT_NEAR(5.0, probed.seconds, 0.1) << channel;
        EXPECT_EQ(5 * 32, probed.pictures) << channel;
    }
}

// A recorder whose recordings end inside the range: the files hold what there was, and the dialog says how far each
// got and that the recorder ended the playback.
class BackupCutShort : public BackupRecorder {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        BackupRecorder::Adjust(state);
        state.rtsp.recordedUntil = kStart + 4;
    }
};

TEST_F(BackupCutShort, TheRecorderEndingThePlaybackEarlyIsShown) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Start({0, 2}, 10));
    ASSERT_TRUE(Ended());
    ASSERT_TRUE(WaitUntil([&] { return FailureBox() != nullptr; }));
    QMessageBox* box = FailureBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ("The backup is incomplete.", box->text());
    EXPECT_EQ("CAM 1 reaches 2014-03-07 08:50:03: 4.0 s of 10 s written.\n"
              "CAM 3 reaches 2014-03-07 08:50:03: 4.0 s of 10 s written.\n"
              "The recorder ended the playback.",
              box->informativeText());
    EXPECT_EQ(40, form->bar->value());
    EXPECT_EQ("Close", form->cancel->text());
    for (int channel : {0, 2}) {
        const Probed probed = Probe(File(channel));
        EXPECT_NEAR(4.0, probed.seconds, 0.1) << channel;
        EXPECT_EQ(4 * 32, probed.pictures) << channel;
    }
}

// A recorder that stops answering part way: the stream ends when the device client gives up on it, and the dialog
// says for how long no picture came.
TEST_F(BackupRecorder, ARecorderThatStopsAnsweringIsShown) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Start({1}, 30));
    ASSERT_TRUE(WaitUntil([&] { return form->bar->value() >= 7; }, BackendTest::kStreamWait));
    sim.SetStalled(true);
    const bool ended = Ended();
    sim.SetStalled(false);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WaitUntil([&] { return FailureBox() != nullptr; }));
    QMessageBox* box = FailureBox();
    RecordProperty("message", box->informativeText().toStdString());
    EXPECT_EQ("The backup is incomplete.", box->text());
    const QStringList lines = box->informativeText().split('\n');
    ASSERT_EQ(2, lines.size()) << box->informativeText().toStdString();
    EXPECT_TRUE(lines[0].startsWith("CAM 2 reaches 2014-03-07 08:50:")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" s of 30 s written.")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("No picture came for ")) << lines[1].toStdString();
    EXPECT_GE(lines[1].mid(20).section(' ', 0, 0).toInt(), 5) << lines[1].toStdString();
    EXPECT_GE(form->bar->value(), 6);
    EXPECT_LT(form->bar->value(), 100);
    const Probed probed = Probe(File(1));
    RecordProperty("file_seconds", std::to_string(probed.seconds));
    EXPECT_GT(probed.seconds, 1.5);
    EXPECT_LT(probed.seconds, 29.0);
    EXPECT_TRUE(MpegFileReader::Read(File(1).toStdString()).endCode);
}

TEST_F(BackupRecorder, AnUnsafeDeviceNameStaysInsideTheFolder) {
    const QString unsafe = QString::fromUtf8("../../x/..\\y\x01z");
    adapter->deviceName = unsafe;
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Start({0}, 2));
    ASSERT_TRUE(Ended());
    EXPECT_EQ(nullptr, FailureBox());
    const QString expected = File(0, BackupDialog::SafeFileNamePart(unsafe));
    EXPECT_EQ(home.BackupFolder() + "/____x___y_z_Fri Mar 7 08:50:00 2014_1.mpeg", expected);
    EXPECT_EQ((QStringList{expected}), FilesBelow(home.Path()));
    EXPECT_GT(MpegFileReader::Read(expected.toStdString()).pictures, 0);
}

// A file that cannot be made or written, or a writer that cannot be loaded, shows a failure, not a finished backup,
// and stops the stream.
enum class Cause { UnwritableFolder, FullDisk, WriterMissing };

struct FailureCase {
    const char* name;
    Cause cause;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class BackupFailure : public BackupRecorder, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BackupFailure, IsShownAndStopsTheBackup) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const Cause cause = GetParam().cause;
    QString failing = File(0);
    QTemporaryDir locked;
    QTemporaryDir noModules;
    if (cause == Cause::FullDisk) {
        // Every write to the channel's file fails as on a full disk.
        ASSERT_TRUE(QFile::link("/dev/full", failing));
    } else if (cause == Cause::UnwritableFolder) {
        // Permissions bind no root, whom sysfs refuses new files all the same.
        QString folder = "/sys";
        if (geteuid() != 0) {
            folder = locked.path();
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        ChooseInNextFolderChooser(folder);
        form->path->click();
        EXPECT_EQ(QDir(folder).dirName(), form->folder->toPlainText());
        failing = QDir(folder).filePath("Front door_Fri Mar 7 08:50:00 2014_1.mpeg");
    } else {
        // A bundle without the writer's module.
        BundleModule::SetFolder(noModules.path());
    }
    ASSERT_NO_FATAL_FAILURE(Start({0}, 5));
    const bool ended = Ended();
    BundleModule::SetFolder(QStringLiteral(VESK_TEST_BUNDLE_DIR));
    ASSERT_TRUE(ended);

    QMessageBox* box = FailureBox();
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ("The backup failed.", box->text());
    if (cause == Cause::WriterMissing) {
        EXPECT_TRUE(box->informativeText().startsWith("The backup writer could not be loaded: "))
            << box->informativeText().toStdString();
    } else {
        EXPECT_EQ(QDir::toNativeSeparators(failing) + " could not be written.", box->informativeText());
    }
    EXPECT_NE(100, form->bar->value());
    EXPECT_EQ("Close", form->cancel->text());
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; })) << "the stream runs on";
    box->close();
    if (cause != Cause::FullDisk) {
        EXPECT_FALSE(QFile::exists(failing));
    }
    if (cause == Cause::UnwritableFolder)
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

INSTANTIATE_TEST_SUITE_P(Causes, BackupFailure,
                         ::testing::Values(FailureCase{"UnwritableFolder", Cause::UnwritableFolder},
                                           FailureCase{"FullDisk", Cause::FullDisk},
                                           FailureCase{"WriterMissing", Cause::WriterMissing}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

} // namespace
