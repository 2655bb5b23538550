// demo-book: writes the device book of `scripts/run --demo`: one group holding the simulated recorder, its password
// in the credential store (the Secret Service of the demo's private session), never in the book itself.
// Usage: demo-book BOOK PORT USER PASSWORD (the recorder's HTTP on 127.0.0.1:PORT, RTSP on PORT + 1).

#include "Client/Book/BookRecords.h"
#include "Client/Book/DataBaseManager.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

template <size_t N> bool Fill(char (&field)[N], const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (static_cast<size_t>(bytes.size()) >= N)
        return false;
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

int Fail(const char* what) {
    std::fprintf(stderr, "demo-book: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s BOOK PORT USER PASSWORD\n", argv[0]);
        return 2;
    }
    bool numeric = false;
    const int port = QString::fromLocal8Bit(argv[2]).toInt(&numeric);
    if (!numeric || port < 1 || port > 65534)
        return Fail("not a port");

    DataBaseManager book;
    if (!book.open(QString::fromLocal8Bit(argv[1])))
        return Fail("the book cannot be opened");
    _QGroupInfo group{};
    _QDeviceInfo device{};
    if (!Fill(group.name, QStringLiteral("Demo")) || !Fill(device.name, QStringLiteral("Simulated recorder")) ||
        !Fill(device.host, QStringLiteral("127.0.0.1")) || !Fill(device.httpport, QString::number(port)) ||
        !Fill(device.rtspport, QString::number(port + 1)) || !Fill(device.userid, QString::fromLocal8Bit(argv[3])) ||
        !Fill(device.userpass, QString::fromLocal8Bit(argv[4])))
        return Fail("a text is too long");
    const int groupIdx = book.addGroupInfo(group);
    if (groupIdx < 0)
        return Fail("the group cannot be written");
    const int deviceIdx = book.addDeviceInfo(device);
    if (deviceIdx < 0)
        return Fail("the recorder cannot be written (is the credential store there?)");
    if (!book.addDeviceInGroup(groupIdx, deviceIdx))
        return Fail("the recorder cannot join the group");
    return 0;
}
