// The window program's readers of recorder bytes: the recorder's pages, its log entries' texts, and the backup
// writer's inputs (pictures of the size the recorder gives, the device name in the file's path).

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzInput.h"
#include "tests/Fuzz/FuzzTargets.h"

#include "Client/Backend/RecorderLogText.h"
#include "Client/Backend/RecorderPageReader.h"
#include "Client/Shell/BackupDialog.h"
#include "Client/Video/TessalEncoder.h"
#include "tests/Bases/TempDir.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QTime>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace VeskFuzz {

namespace {

// The first byte of a page input.
enum class Page : std::uint8_t { InfoScript, DateTime, Count };

// A value the reader found lies in the answer's text (up to its first zero byte) and holds no end mark.
void CheckValue(const std::string& answer, const char* key, const char* end) {
    std::string value;
    if (!RecorderPageReader::Value(answer, key, end, value))
        return;
    const std::string text = answer.substr(0, answer.find('\0'));
    VESK_FUZZ_CHECK(text.find(std::string(key) + value + end) != std::string::npos);
    VESK_FUZZ_CHECK(value.find(end) == std::string::npos);
}

constexpr std::size_t kLogParamBytes = 300;
constexpr std::size_t kLogOutBytes = 600;
constexpr unsigned char kUntouched = 0xA5;

// The first byte of a backup input.
constexpr std::uint8_t kPictures = 1;
// Sides the fuzzer may ask for: beyond them a picture takes too long to encode to be worth it, and what the writer
// refuses is reached all the same.
constexpr int kLargestFuzzedSide = 1100;
constexpr int kLargestPictures = 4;

// Folder and device name are user text: the file's path stays in the folder, its name holds no line break or control
// character and no path step, and each channel has a file of its own.
void BackupPath(FuzzInput& in) {
    const int channel = in.Byte();
    const std::string folderText = in.Line(200);
    const std::string nameText = in.Line(200);
    const QString folder = QString::fromUtf8(folderText.data(), static_cast<int>(folderText.size()));
    const QString name = QString::fromUtf8(nameText.data(), static_cast<int>(nameText.size()));
    const QDateTime start(QDate(2014, 3, 7), QTime(8, 50, 0), Qt::UTC);
    QSet<QString> paths;
    for (int n : {channel, channel + 1}) {
        const QString path = BackupDialog::BackupFilePath(folder, name, start, n);
        VESK_FUZZ_CHECK(path.startsWith(folder + "/"));
        const QString file = path.mid(folder.size() + 1);
        VESK_FUZZ_CHECK(!file.contains('/') && !file.contains('\\'));
        VESK_FUZZ_CHECK(file.endsWith("_" + QString::number(n + 1) + ".mpeg"));
        for (const QChar c : file)
            VESK_FUZZ_CHECK(c.category() != QChar::Other_Control);
        paths.insert(path);
    }
    VESK_FUZZ_CHECK(paths.size() == 2);
}

// A picture of the size the recorder gives, written as often as the input says: a size the writer takes gives a file
// that starts as a program stream once a picture is in it, and no picture is read beyond its bytes.
void BackupPictures(FuzzInput& in) {
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    // The folder the backup's files go to, one for the process.
    static TempDir folder;
    const int width = in.Number<std::uint16_t>() % (kLargestFuzzedSide + 1);
    const int height = in.Number<std::uint16_t>() % (kLargestFuzzedSide + 1);
    const int frameRate = in.Byte() % 61;
    const int pictures = in.Byte() % (kLargestPictures + 1);
    const std::string path = folder / "backup.mpeg";
    TessalEncoder writer;
    if (!writer.CreateMpegFile(path.c_str(), 0, width, height, frameRate))
        return;
    VESK_FUZZ_CHECK(width > 0 && height > 0 && frameRate > 0);
    // Luma rows, then the two chroma planes of width / 2 x height / 2.
    const std::size_t bytes = static_cast<std::size_t>(width) * height + 2 * (width / 2) * (height / 2);
    const std::vector<std::uint8_t> content = in.Rest();
    bool pushed = true;
    for (int i = 0; i < pictures; ++i) {
        std::vector<unsigned char> picture(bytes, 0x80);
        for (std::size_t at = 0; at < bytes && !content.empty(); ++at)
            picture[at] = content[(at + static_cast<std::size_t>(i)) % content.size()];
        pushed = writer.PushVideoStream(picture.data()) && pushed;
    }
    VESK_FUZZ_CHECK(pushed);
    VESK_FUZZ_CHECK(writer.CloseFile());
    // The muxer writes its first pack with the first picture; the backup never makes a file without one.
    if (pictures == 0)
        return;
    unsigned char start[4] = {};
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        VESK_FUZZ_CHECK(std::fread(start, 1, sizeof start, file) == sizeof start);
        std::fclose(file);
    }
    VESK_FUZZ_CHECK(start[0] == 0 && start[1] == 0 && start[2] == 1 && start[3] == 0xBA);
}

} // namespace

int RecorderPage(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // As the pass-through hands it back: the answer's text, then zero bytes.
    std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
    answer.append(64, '\0');
    switch (static_cast<Page>(data[0] % static_cast<std::uint8_t>(Page::Count))) {
    case Page::InfoScript: {
        RecorderPageReader::Info info;
        info.timeZone = -7;
        if (!RecorderPageReader::ReadInfoScript(answer, info))
            VESK_FUZZ_CHECK(info.timeZone == -7 && info.model.isEmpty());
        for (const char* key : {"INFO_MODEL='", "INFO_TIMEZONE='", "INFO_DST='"})
            CheckValue(answer, key, "';\n");
        break;
    }
    case Page::DateTime: {
        RecorderPageReader::DateTime values;
        const int read = RecorderPageReader::ReadDateTime(answer, values);
        VESK_FUZZ_CHECK(read >= 0 && read <= 3);
        std::string text;
        if (read >= 1 && RecorderPageReader::Value(answer, "curr_gmttime=", "\r\n", text))
            VESK_FUZZ_CHECK(values.currentTime == RecorderPageReader::Number(text));
        for (const char* key : {"curr_gmttime=", "timezone=", "dst="})
            CheckValue(answer, key, "\r\n");
        break;
    }
    case Page::Count:
        break;
    }
    return 0;
}

int LogText(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const int type = in.Number<std::int16_t>();
    const int number = in.Number<std::int32_t>();
    const int subtype = in.Number<std::int16_t>();
    const std::size_t outSize = in.Number<std::uint16_t>() % kLogOutBytes;
    const std::string param = in.Line(kLogParamBytes);
    // Exactly outSize bytes: a byte written beyond them is caught.
    std::vector<char> out(outSize, static_cast<char>(kUntouched));
    GetLogMessage(type, number, subtype, 0, param.c_str(), out.empty() ? nullptr : out.data(), outSize);
    bool touched = false;
    for (char c : out)
        touched = touched || static_cast<unsigned char>(c) != kUntouched;
    if (touched) {
        const void* end = std::memchr(out.data(), '\0', out.size());
        VESK_FUZZ_CHECK(end != nullptr);
        // No text needs more than the room the client gives (the catalogue's room and the parameter text): with
        // more than that, none is cut.
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - out.data());
        const std::size_t room = kLogMessageRoom + std::strlen(param.c_str()) + 1;
        if (outSize > room)
            VESK_FUZZ_CHECK(length + 1 < outSize);
    }
    return 0;
}

int BackupWriter(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    if (in.Byte() & kPictures)
        BackupPictures(in);
    else
        BackupPath(in);
    return 0;
}

std::vector<Seed> ClientSeeds() {
    std::vector<Seed> seeds;
    // Entries of the catalogue's kinds, with parameter texts, for buffers of the size the client gives and smaller.
    const struct {
        std::int16_t type;
        std::int16_t subtype;
        const char* param;
    } entries[] = {{0, 0, ""},          {4, 0, "2014-03-07"}, {8, 2, "admin"},  {12, 0, "%s%n%x"},
                   {13, 4, "admin"},    {14, 1, ""},          {16, 0, ""},      {21, 0, "HDD1"},
                   {28, 9, "10.0.0.7"}, {29, 3, ""},          {99, 99, "other"}};
    for (const auto& entry : entries) {
        for (std::uint16_t room : {std::uint16_t{64 + 20}, std::uint16_t{8}}) {
            SeedBytes seed;
            seed.Number(entry.type).Number<std::int32_t>(3).Number(entry.subtype).Number(room).Line(entry.param);
            seeds.push_back(Seed{"log_text",
                                 "type" + std::to_string(entry.type) + "_" + std::to_string(entry.subtype) + "_room" +
                                     std::to_string(room),
                                 seed.bytes});
        }
    }
    // Folders and names a user or a recorder may give, '%' and path steps among them.
    const std::pair<const char*, const char*> paths[] = {{"/home/user/Velmora_BackupFiles", "Front door"},
                                                         {"/backup/pct%1dir", "cam%1x"},
                                                         {"/b/%2%4", "../../etc/passwd"},
                                                         {"C:\\backup", "a\\b/c\r\nd"}};
    for (const auto& [folder, name] : paths) {
        SeedBytes seed;
        seed.Byte(0).Byte(5).Line(folder).Line(name);
        seeds.push_back(Seed{"backup_writer", std::string("path_") + std::to_string(seeds.size()), seed.bytes});
    }
    // Pictures of the sizes recorders send, an odd one and a refused one.
    const struct {
        std::uint16_t width;
        std::uint16_t height;
        std::uint8_t rate;
    } sizes[] = {{352, 240, 30}, {176, 120, 32}, {17, 9, 5}, {1, 1, 1}, {0, 240, 30}};
    for (const auto& picture : sizes) {
        SeedBytes seed;
        seed.Byte(kPictures).Number(picture.width).Number(picture.height).Byte(picture.rate).Byte(2);
        for (int n = 0; n < 256; ++n)
            seed.Byte(static_cast<std::uint8_t>(n * 7));
        seeds.push_back(Seed{"backup_writer",
                             "picture_" + std::to_string(picture.width) + "x" + std::to_string(picture.height),
                             seed.bytes});
    }
    return seeds;
}

} // namespace VeskFuzz
