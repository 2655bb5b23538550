/*
 * Tests that SetupWidget loads a recorder's set-up page with its credentials sent as an HTTP Basic
 * authentication answer rather than placed in the address. A local BasicAuthServer records every
 * request's target and Authorization header. It answers 200 only to the expected header and 401
 * with a Basic challenge to anything else. Each test drives the widget through SetUrl, waits for
 * loadFinished on its single child QWebView, then checks the recorded requests and the view. The
 * helpers expect the widget to hold at most one QWebView.
 */
#include "Client/Shell/SetupWidget.h"

#include "Client/Video/BundleModule.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Upper bound for one page load in LoadAndWait; QSignalSpy::wait returns as soon as the signal
// arrives, so the large value costs nothing when loads are quick.
const int kWaitMs = 60000; // loaded machines and sanitizers: generous

// The web view comes from the module in the bundle folder, as in the program.
const bool kViewFromTheBundle = [] {
    // Runs during static initialization, so the bundle folder is set before any test builds a
    // SetupWidget; the constant exists only to run this lambda once.
    BundleModule::SetFolder(QStringLiteral(VESK_TEST_BUNDLE_DIR));
    return true;
}();

// A tiny HTTP server on 127.0.0.1 that asks for Basic authentication and serves one page to the right credentials.
// It answers each request on its own connection and closes it.
class BasicAuthServer : public QObject {
public:
    struct Request {
        QByteArray target;
        QByteArray authorization;
    };

    // Precomputes the exact header a correct client sends, e.g. admin and pa55 give "Basic
    // YWRtaW46cGE1NQ==".
    BasicAuthServer(QByteArray user, QByteArray password, QByteArray body)
        : expected("Basic " + (user + ":" + password).toBase64()), body(std::move(body)) {
        // Port 0 lets the system pick a free port, which Port() and Url() read back later.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection on each signal, since one newConnection may stand for
            // several; parenting each socket to this object ties its lifetime to the server.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRead(socket); });
            }
        });
    }

    quint16 Port() const { return server.serverPort(); }
    QString Url(const char* path) const { return QString("http://127.0.0.1:%1%2").arg(Port()).arg(path); }

    std::vector<Request> requests;

private:
    // Bytes are gathered per socket until the blank line ending the headers arrives, so a request
    // split over several readyRead signals is parsed once; anything after the headers is ignored.
    void OnRead(QTcpSocket* socket) {
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting on '\n' leaves a trailing '\r' on each line; the request line and each header
        // value are trimmed, so the '\r' never reaches the stored fields.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        // The request line is "METHOD target VERSION"; value(1) yields an empty target instead of
        // failing when the line has fewer words.
        const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
        request.target = words.value(1);
        // The header name is matched case-insensitively; if several Authorization lines appear,
        // the last one wins.
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("authorization:"))
                request.authorization = line.mid(line.indexOf(':') + 1).trimmed();
        // Every request is recorded before it is judged, so tests also see an unauthenticated
        // first try.
        requests.push_back(request);
        pending.remove(socket);

        QByteArray answer;
        // Exact byte comparison: a wrong password, another scheme or a missing header all get the
        // 401 with a Basic challenge, which is what makes a client retry with credentials.
        if (request.authorization == expected) {
            answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
        } else {
            const QByteArray refusal = "<html><body>refused</body></html>";
            answer = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"recorder\"\r\n"
                     "Content-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(refusal.size()) + "\r\nConnection: close\r\n\r\n" + refusal;
        }
        socket->write(answer);
        // With Connection: close and the disconnect, a client must open a new connection for each
        // retry.
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QByteArray expected;
    QByteArray body;
    QHash<QTcpSocket*, QByteArray> pending;
};

// Returns null unless exactly one QWebView exists, so a widget that piles up views fails its
// callers' checks.
QWebView* ViewOf(SetupWidget& widget) {
    const QList<QWebView*> views = widget.findChildren<QWebView*>();
    return views.size() == 1 ? views.front() : nullptr;
}

// Loads through SetUrl and waits for the page to finish.
bool LoadAndWait(SetupWidget& widget, const std::function<void()>& setUrl) {
    // SetUrl runs before the view is looked up because that call may create the view; the spy
    // attached afterwards only catches a loadFinished emitted once control is back in the event
    // loop.
    setUrl();
    QWebView* view = ViewOf(widget);
    if (view == nullptr)
        return false;
    QSignalSpy finished(view, &QWebView::loadFinished);
    return finished.wait(kWaitMs);
}

// Checks both sides: no credential text in any path the server received, and no user info left in
// the URL each view holds.
void ExpectNoCredentialsInAddresses(const BasicAuthServer& server, const SetupWidget& widget) {
    for (const auto& request : server.requests) {
        EXPECT_FALSE(request.target.contains("admin")) << request.target.toStdString();
        EXPECT_FALSE(request.target.contains("pa55")) << request.target.toStdString();
    }
    for (QWebView* view : widget.findChildren<QWebView*>())
        EXPECT_TRUE(view->url().userInfo().isEmpty());
}

TEST(SetupWidgetTest, CredentialsAnswerTheAuthenticationRequestNotTheAddress) {
    BasicAuthServer server("admin", "pa55", "<html><body>camera set-up</body></html>");
    SetupWidget widget(nullptr);
    widget.resize(640, 480);
    widget.show();
    ASSERT_TRUE(LoadAndWait(
        widget, [&] { widget.SetUrl(QUrl(server.Url("/html/setup_cam_cam.htm?no_frame")), "admin", "pa55"); }));
    QWebView* view = ViewOf(widget);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->page()->mainFrame()->toPlainText().contains("camera set-up"));
    EXPECT_EQ(view->size(), QSize(640, 480));

    // At least two requests prove a challenge round trip: the first carries no Authorization, and
    // the last carries the correct one, so credentials answered the 401 instead of being sent up
    // front.
    ASSERT_GE(server.requests.size(), 2u);
    EXPECT_TRUE(server.requests.front().authorization.isEmpty());
    EXPECT_EQ(server.requests.front().target, "/html/setup_cam_cam.htm?no_frame");
    EXPECT_EQ(server.requests.back().authorization, "Basic " + QByteArray("admin:pa55").toBase64());
    ExpectNoCredentialsInAddresses(server, widget);

    // Plug-ins and local files stay out of reach.
    QWebSettings* settings = view->settings();
    EXPECT_FALSE(settings->testAttribute(QWebSettings::PluginsEnabled));
    EXPECT_FALSE(settings->testAttribute(QWebSettings::LocalContentCanAccessFileUrls));
    EXPECT_FALSE(settings->testAttribute(QWebSettings::LocalContentCanAccessRemoteUrls));

    // Resizing after the load checks that the view keeps following the widget's size, not only at
    // first layout.
    widget.resize(800, 600);
    EXPECT_EQ(view->size(), QSize(800, 600));
}

// An address that still carries user information loses it before loading; it answers the request instead.
TEST(SetupWidgetTest, UserInformationInTheAddressIsTakenOut) {
    BasicAuthServer server("admin", "pa55", "<html><body>camera set-up</body></html>");
    SetupWidget widget(nullptr);
    QUrl url(server.Url("/html/setup_cam_title.htm?no_frame"));
    url.setUserName("admin");
    url.setPassword("pa55");
    ASSERT_TRUE(LoadAndWait(widget, [&] { widget.SetUrl(url); }));
    EXPECT_TRUE(ViewOf(widget)->page()->mainFrame()->toPlainText().contains("camera set-up"));
    EXPECT_EQ(server.requests.back().authorization, "Basic " + QByteArray("admin:pa55").toBase64());
    ExpectNoCredentialsInAddresses(server, widget);
}

// Refused credentials are offered once, not again and again; the view shows the refusal.
TEST(SetupWidgetTest, RefusedCredentialsAreNotRepeated) {
    BasicAuthServer server("admin", "pa55", "<html><body>camera set-up</body></html>");
    SetupWidget widget(nullptr);
    ASSERT_TRUE(LoadAndWait(
        widget, [&] { widget.SetUrl(QUrl(server.Url("/html/setup_cam_cam.htm?no_frame")), "admin", "wrong"); }));
    // One unauthenticated request plus one try with the wrong password makes two; three leaves
    // room for one more, while a client that kept repeating the refused credentials would go past
    // it.
    EXPECT_LE(server.requests.size(), 3u);
    EXPECT_FALSE(ViewOf(widget)->page()->mainFrame()->toPlainText().contains("camera set-up"));
}

// A page that pulls something from another server does not hand that server the recorder's credentials.
TEST(SetupWidgetTest, OtherHostsDoNotGetTheCredentials) {
    // other accepts the same credentials, so only an empty Authorization on each of its requests
    // shows that they were withheld.
    BasicAuthServer other("admin", "pa55", "x");
    BasicAuthServer recorder("admin", "pa55",
                             "<html><body>page<img src=\"" + other.Url("/pixel.png").toUtf8() + "\"></body></html>");
    SetupWidget widget(nullptr);
    ASSERT_TRUE(LoadAndWait(
        widget, [&] { widget.SetUrl(QUrl(recorder.Url("/html/setup_cam_cam.htm?no_frame")), "admin", "pa55"); }));
    EXPECT_EQ(recorder.requests.back().authorization, "Basic " + QByteArray("admin:pa55").toBase64());
    for (const auto& request : other.requests)
        EXPECT_TRUE(request.authorization.isEmpty());
}

TEST(SetupWidgetTest, OneViewAfterTwoPagesAndCloseRemovesIt) {
    BasicAuthServer server("admin", "pa55", "<html><body>camera set-up</body></html>");
    SetupWidget widget(nullptr);
    widget.Close(); // nothing to remove
    EXPECT_EQ(widget.findChildren<QWebView*>().size(), 0);
    // 2048 by 2048 is the expected size hint even before any page is set.
    EXPECT_EQ(widget.sizeHint(), QSize(2048, 2048));

    // This first load is not waited for; the second SetUrl replaces it, and exactly one view must
    // remain, showing the second path.
    widget.SetUrl(QUrl(server.Url("/html/setup_cam_cam.htm?no_frame")), "admin", "pa55");
    ASSERT_TRUE(LoadAndWait(
        widget, [&] { widget.SetUrl(QUrl(server.Url("/html/setup_cam_title.htm?no_frame")), "admin", "pa55"); }));
    EXPECT_EQ(widget.findChildren<QWebView*>().size(), 1);
    EXPECT_EQ(ViewOf(widget)->url().path(), "/html/setup_cam_title.htm");

    widget.Close();
    EXPECT_EQ(widget.findChildren<QWebView*>().size(), 0);
}

} // namespace
