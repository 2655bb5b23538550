// The Velmora program from the bundle, as a person starts and ends it: a book that cannot be opened is reported and
// the program still ends with 0; a window closed by the user ends the process with 0, promptly and without a
// sanitizer report.

#include "Client/Book/DataBaseManager.h"
#include "tests/Client/Book/BookTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {

constexpr int kStartMs = 120000; // a sanitizer build on a loaded machine starts slowly
#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' shut-down (the leak check of the whole heap) alone takes seconds on a loaded machine.
constexpr int kEndMs = 30000;
#else
constexpr int kEndMs = 10000;
#endif

QString Program() {
    return QStringLiteral(VESK_TEST_BUNDLE_DIR "/Velmora");
}

// A home of its own, no credential store (the book here keeps no password), the test's display.
QProcessEnvironment Environment(const QString& home, const char* platform) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("QT_FONT_DPI"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
    return environment;
}

bool HasSanitizerReport(const QByteArray& output) {
    return output.contains("AddressSanitizer") || output.contains("LeakSanitizer") || output.contains("runtime error:");
}

// The X client side of a person closing a window: finds the top-level window with that title and asks it to close as
// a window manager does (WM_DELETE_WINDOW).
class XDisplay {
public:
    // The test's display, or the one named.
    explicit XDisplay(const char* name = nullptr) : connection(xcb_connect(name, nullptr)) {}
    ~XDisplay() { xcb_disconnect(connection); }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ok() const { return xcb_connection_has_error(connection) == 0; }

    xcb_window_t FindViewable(const std::string& title) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (!tree)
            return XCB_WINDOW_NONE;
        xcb_window_t found = XCB_WINDOW_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i)
            if (Viewable(children[i]) && Title(children[i]) == title)
                found = children[i];
        std::free(tree);
        return found;
    }

    void RequestClose(xcb_window_t window) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("WM_PROTOCOLS");
        event.data.data32[0] = Atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }

private:
    bool Viewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    std::string Title(xcb_window_t window) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr);
        std::string title;
        if (property)
            title.assign(static_cast<const char*>(xcb_get_property_value(property)),
                         static_cast<std::size_t>(xcb_get_property_value_length(property)));
        std::free(property);
        return title;
    }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection;
};

TEST(Program, ABookThatCannotBeOpenedIsReportedAndTheProgramStillEndsWithZero) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A folder where the book's file should be: SQLite cannot open it.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Velmora.db")));

    QProcess velmora;
    velmora.setProcessEnvironment(Environment(home.path(), "offscreen"));
    velmora.start(Program(), QStringList());
    ASSERT_TRUE(velmora.waitForFinished(kStartMs)) << "the program did not end";
    const QByteArray errors = velmora.readAllStandardError();
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0) << errors.constData();
    EXPECT_TRUE(errors.contains("Velmora cannot start: The device book")) << "nothing said why: " << errors.constData();
    EXPECT_TRUE(errors.contains(QDir(home.path()).filePath(QStringLiteral("Velmora.db")).toUtf8()));
    EXPECT_FALSE(HasSanitizerReport(errors)) << errors.constData();
}

TEST(Program, ClosingTheWindowEndsTheProcessWithZeroPromptly) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << "no X display";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        // A book with one group and one recorder that is never connected here.
        ScopedMemoryStore credentials;
        DataBaseManager book;
        ASSERT_TRUE(book.open(QDir(home.path()).filePath(QStringLiteral("Velmora.db"))));
        _QGroupInfo group = MakeGroup(QStringLiteral("Site"));
        const int groupIdx = book.addGroupInfo(group);
        _QDeviceInfo device = MakeDevice(QStringLiteral("Front door"), QStringLiteral("127.0.0.1"), QStringLiteral("1"),
                                         QStringLiteral("2"), QStringLiteral("admin"), QString());
        const int deviceIdx = book.addDeviceInfo(device);
        ASSERT_TRUE(book.addDeviceInGroup(groupIdx, deviceIdx));
    }

    QProcess velmora;
    velmora.setProcessEnvironment(Environment(home.path(), "xcb"));
    velmora.start(Program(), QStringList());
    ASSERT_TRUE(velmora.waitForStarted(kStartMs));

    xcb_window_t window = XCB_WINDOW_NONE;
    QElapsedTimer started;
    started.start();
    while (window == XCB_WINDOW_NONE && velmora.state() == QProcess::Running && started.elapsed() < kStartMs) {
        QThread::msleep(50);
        window = display.FindViewable("Sarn-QEX");
    }
    if (window == XCB_WINDOW_NONE) {
        velmora.kill();
        velmora.waitForFinished(kEndMs);
        FAIL() << "no window titled Sarn-QEX: " << velmora.readAllStandardError().constData();
    }

    // Asked again every second, as a person clicks again, while the program may still be finishing its start.
    QElapsedTimer closing;
    closing.start();
    bool ended = false;
    while (!ended && closing.elapsed() < kEndMs) {
        display.RequestClose(window);
        ended = velmora.waitForFinished(1000);
    }
    if (!ended) {
        velmora.kill();
        velmora.waitForFinished(kEndMs);
    }
    const QByteArray errors = velmora.readAllStandardError();
    ASSERT_TRUE(ended) << "still running " << kEndMs / 1000 << " s after the window was closed: " << errors.constData();
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velmora.exitCode(), 0) << errors.constData();
    EXPECT_FALSE(HasSanitizerReport(errors)) << errors.constData();
    // Every image the widgets name is there: Qt warns of each one missing.
    EXPECT_FALSE(errors.contains("Could not create pixmap")) << errors.constData();
}

// A display number that no X server holds now, as seen from its socket and lock files.
int FreeDisplayNumber() {
    for (int number = 400 + static_cast<int>(QCoreApplication::applicationPid() % 300);; ++number)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return number;
}

// An X server refuses connections while it starts, and for a moment each time it resets as its last client leaves;
// Qt ends a program whose connection is refused with SIGABRT. Velmora waits for its display a while: one that comes
// late shows the window, one that never comes is reported and the program ends with a failure.
struct DisplayCase {
    const char* name;
    bool comes; // the X server starts two seconds after the program
};

void PrintTo(const DisplayCase& c, std::ostream* out) {
    *out << c.name;
}

class LateDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(LateDisplay, StartsOnceTheDisplayAnswersOrSaysWhyNot) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const int number = FreeDisplayNumber();
    const QString display = QStringLiteral(":%1").arg(number);
    QProcessEnvironment environment = Environment(home.path(), "xcb");
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess velmora;
    velmora.setProcessEnvironment(environment);
    velmora.start(Program(), QStringList());
    ASSERT_TRUE(velmora.waitForStarted(kStartMs));

    if (!GetParam().comes) {
        ASSERT_TRUE(velmora.waitForFinished(kStartMs)) << "still waiting for a display that never comes";
        const QByteArray errors = velmora.readAllStandardError();
        EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit) << errors.constData();
        EXPECT_NE(velmora.exitCode(), 0) << "a start that failed ends as one: " << errors.constData();
        EXPECT_TRUE(errors.contains("Velmora cannot start: the X display " + display.toUtf8() + " cannot be reached"))
            << errors.constData();
        EXPECT_FALSE(HasSanitizerReport(errors)) << errors.constData();
        return;
    }

    EXPECT_FALSE(velmora.waitForFinished(2000)) << "ended before its display came: " << velmora.exitStatus() << " "
                                                << velmora.readAllStandardError().constData();
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1400x900x24"),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(kStartMs)) << "no Xvfb";
    xcb_window_t window = XCB_WINDOW_NONE;
    QElapsedTimer started;
    started.start();
    while (window == XCB_WINDOW_NONE && velmora.state() == QProcess::Running && started.elapsed() < kStartMs) {
        QThread::msleep(50);
        XDisplay x(display.toUtf8().constData());
        if (x.ok())
            window = x.FindViewable("Sarn-QEX");
    }
    bool ended = false;
    if (window != XCB_WINDOW_NONE) {
        XDisplay x(display.toUtf8().constData());
        QElapsedTimer closing;
        closing.start();
        while (!ended && closing.elapsed() < kEndMs) {
            x.RequestClose(window);
            ended = velmora.waitForFinished(1000);
        }
    }
    if (!ended) {
        velmora.kill();
        velmora.waitForFinished(kEndMs);
    }
    server.terminate();
    server.waitForFinished(kEndMs);
    const QByteArray errors = velmora.readAllStandardError();
    ASSERT_NE(window, XCB_WINDOW_NONE) << "no window on the display that came: " << errors.constData();
    ASSERT_TRUE(ended) << errors.constData();
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit) << errors.constData();
    EXPECT_EQ(velmora.exitCode(), 0) << errors.constData();
    EXPECT_FALSE(HasSanitizerReport(errors)) << errors.constData();
}

INSTANTIATE_TEST_SUITE_P(Displays, LateDisplay,
                         ::testing::Values(DisplayCase{"ComesLate", true}, DisplayCase{"NeverComes", false}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

} // namespace