/*
 * Tests the video wall on the GUI thread of the test process: how it divides itself into tiles,
 * places each recorder's cameras on pages and reports channel masks, selects and zooms tiles,
 * takes pushed pictures (scaling, titles, time text) and paints them, checked through the grabbed
 * frame buffer. TestWall opens the wall's locks and model to the tests, which go through its
 * accessors so that reads take the same locks as the wall. Picture and Flat build planar YUV
 * buffers and Record builds a frame record; OnPushStream takes both, and a paint consumes what it
 * left pending. Most tests call Show before laying the wall out, since tile rectangles have no
 * area until the wall has a size.
 */
#include "Client/Video/GLWidget.h"
#include "Client/Video/FrameQueueHelper.h"

#include "Frameworks/Common/EngineTime.h"
#include "tests/tools/time/ScopedTz.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The wall with its model open to the tests. The tests run on the GUI thread; where producers run they take the
// wall's locks as it does.
class TestWall : public GLWidget {
public:
    using GLWidget::DecodedStream;
    using GLWidget::frameMapLock;
    using GLWidget::pageStart;
    using GLWidget::pending;
    using GLWidget::ratio;
    using GLWidget::selectedTile;
    using GLWidget::stateLock;
    using GLWidget::tileRects;

    // The pending picture of a tile, or null.
    const DecodedStream* Pending(int tile) {
        // Taken under frameMapLock, the lock that guards the pending pictures. The returned
        // pointer is read at once by the tests, before another push or paint of that tile can
        // change it.
        QMutexLocker lock(&frameMapLock);
        return pending[tile].get();
    }
    // A paint takes every pending picture, so the count drops to 0 after draw; a second push to
    // the same tile replaces its picture and leaves the count at 1.
    int PendingCount() {
        QMutexLocker lock(&frameMapLock);
        int count = 0;
        for (const auto& picture : pending)
            count += picture ? 1 : 0;
        return count;
    }
    // pageStart is written under stateLock because PageStart and Tile read it under that lock.
    // selectedTile is set directly, which is also how the tests read it.
    void SetPage(int pageStart, int selectedTile) {
        {
            QMutexLocker lock(&stateLock);
            this->pageStart = pageStart;
        }
        this->selectedTile = selectedTile;
    }
    int PageStart() {
        QMutexLocker lock(&stateLock);
        return pageStart;
    }
    // The index is not checked: callers pass a tile of the current layout. Before any layout every
    // rectangle is empty.
    QRect Tile(int tile) {
        QMutexLocker lock(&stateLock);
        return tileRects[tile];
    }
    // Used to aim clicks at a tile, well away from its grid lines.
    QPoint Centre(int tile) { return Tile(tile).center(); }
};

// YUV of flat test colours (BT.601, limited range) and the BGRA swscale makes of them.
struct Colour {
    // The three planar sample values, and the colour the wall is expected to paint for them,
    // compared with Near's tolerance.
    int y, u, v;
    QRgb rgb;
};
const Colour kRed{81, 90, 240, qRgb(254, 0, 0)};
const Colour kGreen{145, 54, 34, qRgb(0, 255, 1)};
const Colour kBlue{41, 240, 110, qRgb(0, 0, 255)};
// Expected colours of empty tiles, of grid lines and of the selection frame.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrid = qRgb(56, 56, 56);
const QRgb kSelection = qRgb(255, 0, 0);

// A picture buffer as the frame queues hand it over: width x height x 4 bytes, the upper `split` rows of each plane
// in `top`, the rest in `bottom`.
Bytes Picture(int width, int height, const Colour& top, const Colour& bottom, int split) {
    // Sized at 4 bytes a pixel, although I420 needs only 1.5; the bytes after the V plane stay
    // zero. For 704 x 480 the U plane starts at 337920 and the V plane at 337920 + 84480 = 422400.
    Bytes bytes(static_cast<size_t>(width) * height * 4, 0);
    unsigned char* luma = bytes.data();
    unsigned char* u = luma + width * height;
    unsigned char* v = u + width * height / 4;
    for (int row = 0; row < height; ++row)
        std::fill(luma + row * width, luma + (row + 1) * width, row < split ? top.y : bottom.y);
    // Each chroma row covers two luma rows, so the colour changes at row split / 2. With split 240
    // of 480, chroma rows 0 to 119 get the top colour, and both planes change at the same picture
    // row.
    for (int row = 0; row < height / 2; ++row) {
        const Colour& colour = row < split / 2 ? top : bottom;
        std::fill(u + row * (width / 2), u + (row + 1) * (width / 2), colour.u);
        std::fill(v + row * (width / 2), v + (row + 1) * (width / 2), colour.v);
    }
    return bytes;
}

// split equal to the height puts every row in the top colour.
Bytes Flat(int width, int height, const Colour& colour) {
    return Picture(width, height, colour, colour, height);
}

// Milliseconds since 1601, which is how the records carry time: 1500000000 seconds after 1970 plus
// 42 ms. The time-text cases show this as 2017/07/14 02:40:00:042 in UTC.
constexpr long long kStamp = Vesk::Ms1601To1970 + 1000LL * 1500000000 + 42;

stFrameInfo* Record(int device, int channel, int width = 704, int height = 480) {
    // Allocated with new and handed to OnPushStream; the tests never delete a record themselves.
    auto* record = new stFrameInfo{};
    record->deviceIndex = device;
    record->channel = channel;
    record->frameType = 2;
    record->status = 2;
    record->frameRate = 30;
    record->width = width;
    record->height = height;
    record->timeStamp = kStamp;
    // With -1 the time text follows the host's zone, as the TimeText cases with zone -1 show under
    // UTC0 and JST-9.
    record->timeZone = -1;
    return record;
}

// Gives "Cam 1" to "Cam n", or with a prefix such as "D0", "D0 1" onwards.
QStringList Titles(int count, const QString& prefix = "Cam") {
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QString("%1 %2").arg(prefix).arg(i + 1);
    return titles;
}

::testing::AssertionResult Near(QRgb expected, QRgb actual) {
    // Each component may differ by up to 8, which allows for rounding in the colour conversion and
    // in the GL paint. For example, red 254 accepts anything from 246 to 262.
    auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
    if (close(qRed(expected), qRed(actual)) && close(qGreen(expected), qGreen(actual)) &&
        close(qBlue(expected), qBlue(actual)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected rgb(" << qRed(expected) << "," << qGreen(expected) << ","
                                         << qBlue(expected) << ") got rgb(" << qRed(actual) << "," << qGreen(actual)
                                         << "," << qBlue(actual) << ")";
}

// The BGRA pixel (x, y) of a scaled picture.
QRgb ScaledPixel(const GLWidget::DecodedStream& stream, int x, int y) {
    // stride is the byte length of a scaled row and each pixel takes 4 bytes in B, G, R, A order,
    // so the red byte is p[2].
    const unsigned char* p = stream.picture.get() + static_cast<size_t>(y) * stream.stride + x * 4;
    return qRgb(p[2], p[1], p[0]);
}

// Waits, handling events, until the condition holds or a generous limit passes.
template <typename Condition> bool WaitUntil(Condition condition) {
    // qWait processes events, so queued resizes, timers and paints reach the wall between checks.
    // The 20-second bound keeps a broken condition from hanging the run.
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 20000)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The wall must be exposed, and its size must have arrived, before tile rectangles and grabbed
// pixels mean anything; a resize can land after the show.
void ShowWall(TestWall& wall, int width, int height) {
    wall.resize(width, height);
    wall.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wall));
    ASSERT_TRUE(WaitUntil([&] { return wall.size() == QSize(width, height); }));
}

// Titles for the recorders, each connected, video started and the layout chosen.
void StartWall(TestWall& wall, std::vector<std::pair<int, int>> recorders, int columns, int rows) {
    // Titles come first, so the connect states, start and layout that follow all see every listed
    // camera. The layout comes last and computes its page and masks from that state.
    for (auto [device, count] : recorders)
        wall.SetCamTitle(device, Titles(count, QString("D%1").arg(device)));
    for (auto [device, count] : recorders)
        wall.SetDeviceConnectState(device, true);
    wall.SetStartVideo(true);
    wall.SetRenderLayout(columns, rows, false);
}

// Each test gets a new wall, built as a member when the test is constructed.
class Renderer : public ::testing::Test {
protected:
    void Show(int width, int height) { ShowWall(wall, width, height); }
    void Start(std::vector<std::pair<int, int>> recorders, int columns, int rows) {
        StartWall(wall, std::move(recorders), columns, rows);
    }

    // Clicks like a person: press and release, then for a double click the second press as a double click.
    void Click(QPoint at) { QTest::mouseClick(&wall, Qt::LeftButton, {}, at); }
    // Press and release, then a double-click press and its release: the order in which a real
    // double click reaches the widget.
    void DoubleClick(QPoint at) {
        Click(at);
        QTest::mouseDClick(&wall, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&wall, Qt::LeftButton, {}, at);
    }

    // draw paints the pending pictures and empties them; the grab then reads back what was
    // painted.
    QImage Painted() {
        wall.draw();
        return wall.grabFrameBuffer();
    }

    // Both stay -1 when the selected tile holds no camera, as the last two SelectedTile cases
    // expect.
    std::pair<int, int> Selected() {
        int device = 0, channel = 0;
        wall.SelectDeviceAndChannel(device, channel);
        return {device, channel};
    }

    TestWall wall;
};

// --- Grid -------------------------------------------------------------------------------------------------------

TEST_F(Renderer, TilesShareTheRemainderAmongTheFirstColumnsAndRows) {
    struct Case {
        int width, height, columns;
        std::vector<std::pair<int, int>> columnEdges, rowEdges;
    };
    // The width divides fully and the first columns take the remainder: 1001 / 4 = 250 rest 1, so
    // column 0 spans 0 to 250 and the others 250 pixels each. The height leaves its last row out:
    // 605 gives 604 / 6 = 100 rest 4, so the first four rows are 101 tall, ending at 603.
    const Case cases[] = {
        {1001, 601, 4, {{0, 250}, {251, 500}, {501, 750}, {751, 1000}}, {{0, 149}, {150, 299}, {300, 449}, {450, 599}}},
        {1003, 604, 3, {{0, 334}, {335, 668}, {669, 1002}}, {{0, 200}, {201, 401}, {402, 602}}},
        {1000,
         605,
         6,
         {{0, 166}, {167, 333}, {334, 500}, {501, 667}, {668, 833}, {834, 999}},
         {{0, 100}, {101, 201}, {202, 302}, {303, 403}, {404, 503}, {504, 603}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Show(c.width, c.height);
        // Square layouts only: the column count is used for the rows too.
        wall.SetRenderLayout(c.columns, c.columns, false);
        for (int row = 0; row < c.columns; ++row)
            for (int column = 0; column < c.columns; ++column) {
                const QRect rect = wall.Tile(row * c.columns + column);
                EXPECT_EQ(c.columnEdges[column], std::make_pair(rect.left(), rect.right())) << row << "," << column;
                EXPECT_EQ(c.rowEdges[row], std::make_pair(rect.top(), rect.bottom())) << row << "," << column;
            }
    }
}

TEST_F(Renderer, LayoutsOutsideOneTo64TilesAreIgnored) {
    Show(640, 480);
    Start({{0, 8}}, 2, 2);
    QSignalSpy masks(&wall, &GLWidget::ReqChangeChannelMask);
    // A side of 0 or less, a product above 64 (9 x 8 = 72, 65 x 1), and 65536 x 65536, whose
    // product overflows int, must all leave the 2 x 2 layout in place and report no masks.
    for (auto [columns, rows] : {std::pair{0, 4}, {4, 0}, {-1, -1}, {9, 8}, {65, 1}, {1 << 16, 1 << 16}}) {
        wall.SetRenderLayout(columns, rows, true);
        EXPECT_EQ(4, wall.getDivision());
    }
    EXPECT_EQ(0, masks.count());
}

// --- Wall positions, channel masks and pages --------------------------------------------------------------------

TEST_F(Renderer, WallPositionsFollowTheDeviceIndexAndUnlistedDevicesFallBehind) {
    wall.SetCamTitle(5, Titles(8));
    wall.SetCamTitle(2, Titles(16));
    // 16 cameras of device 2 and 8 of device 5.
    EXPECT_EQ(24, wall.GetCamCount());
    // Devices are placed in index order whatever order their titles came in: device 2 fills
    // positions 0 to 15 and device 5 fills 16 to 23.
    EXPECT_EQ(0, wall.GetChannelPosition(2, 0));
    EXPECT_EQ(16, wall.GetChannelPosition(5, 0));
    EXPECT_EQ(23, wall.GetChannelPosition(5, 7));
    // An unlisted device is placed after all listed cameras: position 24, equal to the count,
    // whatever its channel.
    EXPECT_EQ(24, wall.GetChannelPosition(9, 3));
}

TEST_F(Renderer, ChannelMasksMarkTheChannelsOfThePage) {
    Show(800, 601);
    wall.SetCamTitle(0, Titles(16));
    wall.SetCamTitle(1, Titles(8));
    wall.SetRenderLayout(4, 4, false);

    // Reported for every listed recorder, in device order, with the page they are computed for.
    std::vector<std::pair<int, long>> reported;
    QObject::connect(&wall, &GLWidget::ReqChangeChannelMask,
                     [&](int device, long mask) { reported.emplace_back(device, mask); });
    wall.SetPage(16, 0);
    wall.SetDeviceConnectState(1, true);
    // A page starting at 16 with 16 tiles covers positions 16 to 31. Device 0 has only positions 0
    // to 15 there, so its mask is 0; device 1 holds 16 to 23, so channels 0 to 7 give 0xff.
    EXPECT_EQ((std::vector<std::pair<int, long>>{{0, 0L}, {1, 0xffL}}), reported);
    EXPECT_EQ(0, wall.getChannelMask(0));
    EXPECT_EQ(0xff, wall.getChannelMask(1));
    EXPECT_EQ(0, wall.getChannelMask(7));

    // A layout computes them for its own page: 16 from 0 and then clamped to 24 - 16.
    reported.clear();
    wall.SetPage(0, 0);
    wall.SetRenderLayout(4, 4, true);
    EXPECT_EQ(8, wall.PageStart());
    // From page 8, positions 8 to 23 are device 0's channels 8 to 15 (0xff00) and device 1's
    // channels 0 to 7 (0xff).
    EXPECT_EQ((std::vector<std::pair<int, long>>{{0, 0xff00L}, {1, 0xffL}}), reported);

    // The sentinel -1 shows that an unlisted device gets false and its mask argument is left
    // untouched.
    long mask = -1;
    EXPECT_TRUE(wall.GetDeviceRenderChannelMask(0, mask));
    EXPECT_EQ(0xff00, mask);
    mask = -1;
    EXPECT_FALSE(wall.GetDeviceRenderChannelMask(7, mask));
    EXPECT_EQ(-1, mask);
}

TEST_F(Renderer, PagesMoveByTheSelectedTileOrAWholePage) {
    struct Case {
        const char* what;
        int mode;
        std::vector<int> titles;
        int fromColumns, fromRows, fromPage, selected, toColumns, toRows, page;
    };
    const Case cases[] = {
        {"next page, clamped to the last full page", 0, {16, 8}, 4, 4, 0, 0, 4, 4, 8},
        {"next page past the end wraps to 0", 0, {16, 8}, 4, 4, 8, 0, 4, 4, 0},
        {"next page by the selected tile", 0, {16, 8}, 2, 2, 0, 3, 2, 2, 3},
        {"largest live layout", 0, {16, 8}, 3, 3, 9, 2, 6, 6, 0},
        {"largest search layout", 1, {16, 8}, 2, 2, 8, 1, 4, 4, 0},
        {"fewer columns advance by the selected tile", 0, {16, 8}, 3, 3, 0, 5, 2, 2, 5},
        {"more columns keep the page", 0, {16, 8}, 2, 2, 4, 1, 3, 3, 4},
        {"more columns clamp to the cameras", 0, {16, 8}, 3, 3, 20, 0, 4, 4, 8},
        {"a page start above the largest layout goes back to 0", 0, {16, 16, 16}, 2, 2, 36, 0, 2, 2, 0},
        {"fewer cameras than tiles", 0, {4}, 2, 2, 0, 0, 3, 3, 0},
    };
    Show(900, 601);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ClearInfo drops the previous case's titles, so each case's camera count stands alone.
        wall.ClearInfo();
        for (size_t device = 0; device < c.titles.size(); ++device)
            wall.SetCamTitle(static_cast<int>(device), Titles(c.titles[device]));
        // Per the case names, mode 0 is the live wall and mode 1 the search wall; they differ in
        // the largest layout, 6 x 6 against 4 x 4.
        wall.SetMode(c.mode);
        wall.SetRenderLayout(c.fromColumns, c.fromRows, false);
        wall.SetPage(c.fromPage, c.selected);
        wall.ChangeRenderLayout(c.toColumns, c.toRows);
        // For example, in the first case 24 cameras are on 16 tiles: the next page from 0 would be
        // 16, and it is clamped to 24 - 16 = 8. In the second, from 8 the next page reaches the
        // end and wraps to 0.
        EXPECT_EQ(c.page, wall.PageStart());
        EXPECT_EQ(c.toColumns * c.toRows, wall.getDivision());
    }
}

TEST_F(Renderer, ClicksSelectTheTileUnderThePointer) {
    Show(1001, 601);
    Start({{0, 16}}, 4, 4);
    struct Case {
        QPoint at;
        int tile;
    };
    // With the 1001 x 601 grid, x 250 is column 0's last pixel and x 251 is column 1's first; y
    // 150 starts the second row; (751, 599) is the last tile, 15.
    const Case cases[] = {{{250, 10}, 0}, {{251, 10}, 1}, {{1000, 149}, 3}, {{10, 150}, 4}, {{751, 599}, 15}};
    for (const Case& c : cases) {
        Click(c.at);
        EXPECT_EQ(c.tile, wall.selectedTile) << c.at.x() << "," << c.at.y();
    }
    // The last pixel row lies below the grid: the selection stays.
    Click({10, 600});
    EXPECT_EQ(15, wall.selectedTile);

    // After a shrink, rectangles of a larger layout at the old height are no tiles of the current one.
    wall.SetRenderLayout(2, 2, false);
    wall.resize(1001, 401);
    // With 401 rows, 400 divide into tiles 0 to 199 and 200 to 399, so tile 2 ends at 399 once the
    // resize has been laid out.
    ASSERT_TRUE(WaitUntil([&] { return wall.Tile(2).bottom() == 399; }));
    Click({10, 10});
    // Row 400 lies below the 2 x 2 grid but inside tile 8 of the old 4 x 4 grid at the old height;
    // the selection must stay on tile 0.
    Click({10, 400});
    EXPECT_EQ(0, wall.selectedTile);
}

TEST_F(Renderer, SelectedTileNamesItsRecorderAndChannel) {
    Show(800, 601);
    struct Case {
        std::vector<int> titles;
        int columns, page, selected;
        std::pair<int, int> expected;
    };
    // Position is page plus selected tile. 8 + 2 = 10 is channel 10 of device 0, and 8 + 15 = 23
    // is channel 7 of device 1. With 4 and 8 cameras, position 10 is device 1's channel 10 - 4 =
    // 6, and 10 + 3 = 13 lies beyond all 12 cameras.
    const Case cases[] = {
        {{16, 8}, 4, 8, 2, {0, 10}},  {{16, 8}, 4, 8, 15, {1, 7}}, {{4, 8}, 4, 8, 2, {1, 6}},
        {{4, 8}, 2, 10, 3, {-1, -1}}, {{}, 2, 0, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        wall.ClearInfo();
        for (size_t device = 0; device < c.titles.size(); ++device)
            wall.SetCamTitle(static_cast<int>(device), Titles(c.titles[device]));
        wall.SetRenderLayout(c.columns, c.columns, false);
        wall.SetPage(c.page, c.selected);
        EXPECT_EQ(c.expected, Selected()) << c.page << "+" << c.selected;
    }
}

TEST_F(Renderer, ZoomShowsTheChosenCameraAloneAndReturnsToIt) {
    Show(900, 601);
    Start({{3, 9}}, 3, 3);
    QSignalSpy stops(&wall, &GLWidget::ReqStopAllStreaming);

    // The zoomed layout is one tile, starting on the camera at position 5, so the mask is bit 5,
    // 0x20.
    DoubleClick(wall.Centre(5));
    EXPECT_EQ(1, wall.getDivision());
    EXPECT_EQ(5, wall.PageStart());
    // The camera shown alone is the selected one, so PTZ steers it.
    EXPECT_EQ(std::make_pair(3, 5), Selected());
    EXPECT_EQ(0x20, wall.getChannelMask(3));

    // A click inside the single tile before zooming back changes nothing.
    Click(wall.Centre(0));
    DoubleClick(wall.Centre(0));
    // Back to 3 x 3 at page 0: all nine channels (0x1ff), with the selection still on tile 5. Each
    // layout change emits one stop, hence two.
    EXPECT_EQ(9, wall.getDivision());
    EXPECT_EQ(0, wall.PageStart());
    EXPECT_EQ(5, wall.selectedTile);
    EXPECT_EQ(std::make_pair(3, 5), Selected());
    EXPECT_EQ(0x1ff, wall.getChannelMask(3));
    EXPECT_EQ(2, stops.count());

    // Zooming from a later page comes back to that page.
    wall.SetCamTitle(4, Titles(9));
    Click(wall.Centre(0));
    // The same layout again moves on a page: 18 cameras, clamped to 18 - 9 = 9.
    wall.ChangeRenderLayout(3, 3);
    ASSERT_EQ(9, wall.PageStart());
    DoubleClick(wall.Centre(7));
    // Tile 7 on page 9 is position 16, channel 7 of device 4.
    EXPECT_EQ(16, wall.PageStart());
    EXPECT_EQ(std::make_pair(4, 7), Selected());
    DoubleClick(wall.Centre(0));
    EXPECT_EQ(9, wall.PageStart());
    EXPECT_EQ(std::make_pair(4, 7), Selected());
}

TEST_F(Renderer, RestartStreamingAsksForTheStreamOfOneOrManyTiles) {
    Show(800, 601);
    struct Case {
        int columns, rows, page;
        std::vector<std::tuple<int, long, int>> expected;
    };
    // Device 0 has positions 0 to 5 and device 1 positions 6 to 9. A 2 x 2 page at 5 covers device
    // 0's channel 5 (0x20) and device 1's channels 0 to 2 (0x7). In these cases the last value is
    // 0 where the mask has one bit and 1 where it has several.
    const Case cases[] = {
        {1, 1, 4, {{0, 0x10L, 0}}},
        {2, 1, 4, {{0, 0x30L, 1}}},
        {2, 2, 5, {{0, 0x20L, 0}, {1, 0x7L, 1}}},
        {1, 1, 6, {{1, 0x1L, 0}}},
    };
    wall.SetCamTitle(0, Titles(6));
    wall.SetCamTitle(1, Titles(4));
    for (const Case& c : cases) {
        wall.SetRenderLayout(c.columns, c.rows, false);
        wall.SetPage(c.page, 0);
        wall.SetDeviceConnectState(0, true);
        std::vector<std::tuple<int, long, int>> started;
        auto connection = QObject::connect(&wall, &GLWidget::ReqStartStreaming, [&](int device, long mask, int path) {
            started.emplace_back(device, mask, path);
        });
        wall.RestartStreaming();
        // Disconnected each round, so later cases do not record into an earlier case's vector.
        QObject::disconnect(connection);
        EXPECT_EQ(c.expected, started) << c.columns << "x" << c.rows << " from " << c.page;
    }
}

TEST_F(Renderer, ChangingTheLayoutStopsThenRestartsOnlyStartedVideo) {
    Show(800, 601);
    wall.SetCamTitle(0, Titles(4));
    wall.SetDeviceConnectState(0, true);
    std::vector<std::string> log;
    QObject::connect(&wall, &GLWidget::ReqStopAllStreaming, [&] { log.push_back("stop"); });
    QObject::connect(&wall, &GLWidget::ReqChangeChannelMask, [&](int device, long mask) {
        log.push_back("mask " + std::to_string(device) + " " + std::to_string(mask));
    });
    QObject::connect(&wall, &GLWidget::ReqStartStreaming, [&](int device, long mask, int path) {
        log.push_back("start " + std::to_string(device) + " " + std::to_string(mask) + " " + std::to_string(path));
    });

    wall.ChangeRenderLayout(2, 2);
    // Video is not started yet, so the layout change stops and recomputes the mask (four cameras,
    // 15) but asks for no stream.
    EXPECT_EQ((std::vector<std::string>{"stop", "mask 0 15"}), log);

    log.clear();
    wall.SetStartVideo(true);
    wall.ChangeRenderLayout(1, 1);
    // With video started, the new mask, only channel 0 on a single tile, is also started again.
    EXPECT_EQ((std::vector<std::string>{"stop", "mask 0 1", "start 0 1 0"}), log);
}

TEST_F(Renderer, RemovingATitleListLaysTheWallOutAgain) {
    Show(800, 601);
    Start({{0, 16}, {1, 8}}, 4, 4);
    wall.SetPage(8, 0);
    QSignalSpy masks(&wall, &GLWidget::ReqChangeChannelMask);

    wall.RemoveCamTitle(0);
    EXPECT_EQ(8, wall.GetCamCount());
    // Only 8 cameras remain, so page 8 is past the end and the page returns to 0. The only mask
    // reported is device 1's, because device 0 is no longer listed.
    EXPECT_EQ(0, wall.PageStart());
    ASSERT_EQ(1, masks.count());
    EXPECT_EQ(1, masks[0][0].toInt());
    EXPECT_EQ(0xff, masks[0][1].value<long>());
}

TEST_F(Renderer, AccessorsWithoutCallers) {
    Show(800, 601);
    wall.SetCamTitle(2, {"Gate", "Hall"});
    wall.SetRenderLayout(2, 2, false);
    EXPECT_EQ(2, wall.GetDeviceCamCount(2));
    EXPECT_EQ(-1, wall.GetDeviceCamCount(3));
    EXPECT_EQ((QStringList{"Gate", "Hall"}), wall.GetCamTitleList(2));
    EXPECT_TRUE(wall.GetCamTitleList(3).isEmpty());
    EXPECT_EQ("Hall", wall.GetCamTitle(2, 1));
    // A channel of an unlisted device gives "[]" rather than an empty title.
    EXPECT_EQ("[]", wall.GetCamTitle(3, 0));
    // On an 800 x 601 wall at 2 x 2, the tiles are 400 x 300, so tile 3 starts at (400, 300). Tile
    // 4 is outside the layout and gives an empty rectangle.
    EXPECT_EQ(QRect(400, 300, 400, 300), wall.GetChannelRect(3));
    EXPECT_EQ(QRect(), wall.GetChannelRect(4));
}

// --- Taking pictures --------------------------------------------------------------------------------------------

TEST_F(Renderer, PicturesAreScaledToTheirTileKeepingTheAspectWhenAsked) {
    struct Case {
        const char* what;
        int wallWidth, wallHeight;
        int width, height, field;
        bool ratio;
        int dw, dh;
    };
    // A wall of 352 x 301 gives one 352 x 300 tile. 704 x 480 fits its width: 352 x 480 / 704 =
    // 240 rows, and the test expects one less each way, 351 x 239. Pictures of 240 or 288 rows are
    // fitted as if twice as tall. With ratio off, the picture fills the whole tile.
    const Case cases[] = {
        {"NTSC frame in a wide tile", 352, 301, 704, 480, 0, true, 351, 239},
        {"NTSC field picture of 240 rows, fitted like 480", 352, 301, 704, 240, 0, true, 351, 239},
        {"PAL field picture of 288 rows, fitted like 576", 352, 301, 704, 288, 0, true, 351, 287},
        {"CIF keeps its own aspect", 352, 301, 352, 240, 0, true, 351, 239},
        {"PAL frame", 1000, 301, 704, 576, 0, true, 365, 299},
        {"field-flagged frame keeps the frame's aspect", 352, 301, 704, 480, 1, true, 351, 239},
        {"tall tile", 301, 401, 704, 480, 0, true, 300, 204},
        {"ratio off fills the tile", 352, 301, 704, 480, 0, false, 352, 300},
        {"ratio off, field picture", 301, 401, 704, 288, 0, false, 301, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.wallWidth, c.wallHeight);
        Start({{0, 1}}, 1, 1);
        // OnRaitoClicked flips the setting and the wall lives through every case, so it is
        // switched only when it differs from what the case wants.
        if (c.ratio != wall.ratio)
            wall.OnRaitoClicked();
        Bytes picture = Flat(c.width, c.height, kGreen);
        stFrameInfo* record = Record(0, 0, c.width, c.height);
        record->fieldFlag = c.field;
        wall.OnPushStream(record, picture.data());
        const auto* stream = wall.Pending(0);
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(c.dw, stream->scaledWidth);
        EXPECT_EQ(c.dh, stream->scaledHeight);
        EXPECT_EQ(c.width, stream->sourceWidth);
        EXPECT_EQ(c.height, stream->sourceHeight);
        // The middle of the scaled picture is checked for green, so both the scaling and the
        // colour conversion are covered.
        EXPECT_TRUE(Near(kGreen.rgb, ScaledPixel(*stream, c.dw / 2, c.dh / 2)));
    }
}

TEST_F(Renderer, AFieldPictureScalesOnlyItsUpperRows) {
    Show(352, 301);
    Start({{0, 1}}, 1, 1);
    Bytes picture = Picture(704, 480, kBlue, kRed, 240);
    // The upper 240 rows are blue. With the field flag set, only those rows are scaled, so the
    // bottom is blue as well; with the flag clear the whole frame is scaled and the bottom is red.
    // The source height stays 480 either way.
    for (int field : {1, 0}) {
        stFrameInfo* record = Record(0, 0);
        record->fieldFlag = field;
        wall.OnPushStream(record, picture.data());
        const auto* stream = wall.Pending(0);
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(480, stream->sourceHeight);
        EXPECT_TRUE(Near(kBlue.rgb, ScaledPixel(*stream, 100, 2)));
        EXPECT_TRUE(Near(field ? kBlue.rgb : kRed.rgb, ScaledPixel(*stream, 100, stream->scaledHeight - 3)))
            << "field " << field;
    }
}

TEST_F(Renderer, TilesWithoutAreaTakeNoPicture) {
    Bytes picture = Flat(704, 480, kGreen);
    auto push = [&] {
        wall.OnPushStream(Record(0, 0), picture.data());
        return wall.PendingCount();
    };
    // No layout yet: every tile rectangle is empty.
    wall.SetCamTitle(0, Titles(4));
    wall.SetStartVideo(true);
    EXPECT_EQ(0, push());
    // A wall of no size, as the search view before its first showing.
    wall.resize(0, 0);
    wall.SetRenderLayout(4, 4, false);
    EXPECT_EQ(0, push());
    wall.SetRenderLayout(1, 1, false);
    EXPECT_EQ(0, push());
    // Tiles one pixel wide leave no width once the aspect is kept.
    Show(6, 601);
    wall.SetRenderLayout(6, 6, false);
    EXPECT_EQ(0, push());
}

TEST_F(Renderer, RecordsThatCannotBeShownAreDropped) {
    Show(800, 601);
    Start({{0, 4}, {1, 4}}, 2, 2);
    Bytes picture = Flat(352, 240, kGreen);
    wall.SetDeviceConnectState(1, false);
    struct Case {
        const char* what;
        int device, channel;
        bool endOfStream;
    };
    // At 2 x 2 the page covers positions 0 to 3, so device 0's channel 4 lies off the page.
    const Case cases[] = {
        {"end of stream", 0, 0, true},      {"recorder not connected", 1, 0, false},
        {"recorder unknown", 5, 0, false},  {"channel above 15", 0, 16, false},
        {"negative channel", 0, -1, false}, {"position off the page", 0, 3 + 1, false},
    };
    for (const Case& c : cases) {
        stFrameInfo* record = Record(c.device, c.channel, 352, 240);
        if (c.endOfStream) {
            *record = stFrameInfo{};
            record->status = 3;
        }
        wall.OnPushStream(record, c.endOfStream ? nullptr : picture.data());
        EXPECT_EQ(0, wall.PendingCount()) << c.what;
    }
    wall.SetStartVideo(false);
    wall.OnPushStream(Record(0, 0, 352, 240), picture.data());
    EXPECT_EQ(0, wall.PendingCount()) << "video not started";
    wall.SetStartVideo(true);
    wall.OnPushStream(Record(0, 0, 352, 240), picture.data());
    EXPECT_EQ(1, wall.PendingCount()) << "shown";
}

TEST_F(Renderer, PicturesCarryTheTitleOfTheirCamera) {
    Show(800, 601);
    wall.SetCamTitle(0, {"Gate", "Hall"});
    wall.SetStartVideo(true);
    wall.SetRenderLayout(2, 2, false);
    Bytes picture = Flat(352, 240, kGreen);
    wall.OnPushStream(Record(0, 1, 352, 240), picture.data());
    // No connection state is recorded yet: every recorder is taken. A recorder without a title list shows behind
    // all listed cameras; a channel beyond the list has an empty title.
    wall.OnPushStream(Record(9, 3, 352, 240), picture.data());
    wall.OnPushStream(Record(0, 3, 352, 240), picture.data());
    ASSERT_EQ(3, wall.PendingCount());
    EXPECT_EQ("Hall", wall.Pending(1)->title);
    EXPECT_EQ(2, wall.Pending(2)->position);
    EXPECT_EQ("No Title", wall.Pending(2)->title);
    EXPECT_EQ(3, wall.Pending(3)->position);
    EXPECT_EQ("", wall.Pending(3)->title);
}

TEST_F(Renderer, TimeTextIsTheRecorderLocalTimeOfThePicture) {
    Show(800, 601);
    Start({{0, 1}}, 1, 1);
    Bytes picture = Flat(352, 240, kGreen);
    struct Case {
        const char* hostZone;
        int zone, dst;
        const char* text;
    };
    // With zone -1 the host zone decides: 02:40 under UTC0 and 11:40 under JST-9. With a zone in
    // the record, the last two cases differ by exactly one hour, 19:40 against 18:40, between dst
    // 1 and dst 0.
    const Case cases[] = {
        {"UTC0", -1, 0, "2017/07/14 02:40:00:042"},
        {"JST-9", -1, 0, "2017/07/14 11:40:00:042"},
        {"JST-9", 4, 1, "2017/07/13 19:40:00:042"},
        {"UTC0", 4, 0, "2017/07/13 18:40:00:042"},
    };
    QSignalSpy times(&wall, &GLWidget::CurrentDisplayTime);
    for (const Case& c : cases) {
        // Sets the host's TZ for this case only and restores it when the case ends.
        ScopedTz tz(c.hostZone);
        stFrameInfo* record = Record(0, 0, 352, 240);
        record->timeZone = c.zone;
        record->dstFlag = c.dst;
        wall.OnPushStream(record, picture.data());
        ASSERT_NE(nullptr, wall.Pending(0));
        EXPECT_EQ(c.text, wall.Pending(0)->timeText.toStdString()) << c.hostZone << " zone " << c.zone;
    }
    ASSERT_EQ(4, times.count());
    // The emitted time is whole seconds since 1970: kStamp without the 1601 offset and without its
    // 42 ms.
    EXPECT_EQ(1500000000L, times[3][0].value<long>());
    EXPECT_EQ(1500000000L, wall.GetLastDisplayTime());
}

// The queues' workers finish the pictures of channels paced apart out of order: the displayed time, and the time
// line it drives, move only towards the newest picture in the direction of play. The end of a stream lets the next
// stream's first picture set the time afresh.
TEST_F(Renderer, TheDisplayedTimeNeverMovesBackAcrossChannels) {
    Show(800, 601);
    Start({{0, 2}}, 2, 1);
    Bytes picture = Flat(352, 240, kGreen);
    constexpr long long k1970 = Vesk::Ms1601To1970;
    struct Step {
        int channel;
        long seconds;
        long shown;   // GetLastDisplayTime after the picture
        bool emitted; // CurrentDisplayTime emitted for it
    };
    const std::vector<std::vector<Step>> streams = {
        {{0, 500, 500, true}, {0, 502, 502, true}, {1, 501, 502, false}, {1, 503, 503, true}}, // forward
        {{0, 900, 900, true}, {0, 897, 897, true}, {1, 899, 897, false}, {1, 896, 896, true}}, // reverse
    };
    for (const auto& stream : streams) {
        // Each stream begins after an end of stream, so its first picture sets the time even where
        // it lies behind the previous stream's last.
        wall.OnPushStream(FrameQueueHelper::NewEndOfStream(), nullptr);
        for (const Step& step : stream) {
            QSignalSpy times(&wall, &GLWidget::CurrentDisplayTime);
            stFrameInfo* record = Record(0, step.channel, 352, 240);
            record->timeStamp = k1970 + step.seconds * 1000;
            wall.OnPushStream(record, picture.data());
            ASSERT_NE(nullptr, wall.Pending(step.channel)) << "the picture is taken all the same";
            EXPECT_EQ(step.shown, wall.GetLastDisplayTime())
                << "after channel " << step.channel << " at " << step.seconds;
            ASSERT_EQ(step.emitted ? 1 : 0, times.count()) << "channel " << step.channel << " at " << step.seconds;
            if (step.emitted) {
                EXPECT_EQ(step.seconds, times[0][0].value<long>());
            }
        }
    }
}

// --- Painting ---------------------------------------------------------------------------------------------------

TEST_F(Renderer, APictureIsPaintedCentredInItsTile) {
    Show(1001, 601);
    Start({{0, 16}}, 4, 4);
    // Green above, red below: the picture lands upright.
    Bytes picture = Picture(704, 480, kGreen, kRed, 240);
    // Tile 5 spans 251-500 x 150-299; the picture is 219 x 149 at 266, 150.
    wall.OnPushStream(Record(0, 5), picture.data());
    // Checked just inside and just outside each edge: the picture spans x 266 to 484, so 267 and
    // 484 are picture and 265 and 485 are black. Its last row is 298, so 299 is black.
    QImage image = Painted();
    EXPECT_TRUE(Near(kGreen.rgb, image.pixel(375, 190)));
    EXPECT_TRUE(Near(kGreen.rgb, image.pixel(267, 190)));
    EXPECT_TRUE(Near(kRed.rgb, image.pixel(470, 270)));
    EXPECT_TRUE(Near(kRed.rgb, image.pixel(484, 298)));
    EXPECT_TRUE(Near(kBlack, image.pixel(265, 190)));
    EXPECT_TRUE(Near(kBlack, image.pixel(485, 190)));
    EXPECT_TRUE(Near(kBlack, image.pixel(450, 299)));

    // Ratio off: the picture covers its tile up to the grid lines.
    wall.OnRaitoClicked();
    // With ratio off, tile 6 (501 to 750) is covered from x 502: the grid line takes its first
    // column.
    wall.OnPushStream(Record(0, 6), picture.data());
    image = Painted();
    EXPECT_TRUE(Near(kGreen.rgb, image.pixel(502, 151)));
    EXPECT_TRUE(Near(kRed.rgb, image.pixel(750, 299)));
    // Tile 5 keeps its picture in a picture paint.
    EXPECT_TRUE(Near(kGreen.rgb, image.pixel(375, 190)));
}

TEST_F(Renderer, OnlyTheNewerOfTwoPicturesIsPainted) {
    Show(1001, 601);
    Start({{0, 16}}, 4, 4);
    Bytes red = Flat(704, 480, kRed);
    Bytes blue = Flat(704, 480, kBlue);
    wall.OnPushStream(Record(0, 2), red.data());
    // The second push replaces the first before any paint, so the tile holds one pending picture,
    // the blue one.
    wall.OnPushStream(Record(0, 2), blue.data());
    EXPECT_EQ(1, wall.PendingCount());
    const QImage image = Painted();
    // (625, 75) lies inside tile 2, which spans 501 to 750 by 0 to 149.
    EXPECT_TRUE(Near(kBlue.rgb, image.pixel(625, 75)));
    EXPECT_EQ(0, wall.PendingCount());
}

// Pictures replaced before their paint, round after round: the tile goes on with the few picture arrays it has (one
// scaled, one pending, one painted) where freeing one and allocating another each time fragments the heap.
TEST_F(Renderer, ATileReusesItsPictureArraysWhenPicturesAreReplaced) {
    Show(1001, 601);
    Start({{0, 16}}, 4, 4);
    Bytes red = Flat(704, 480, kRed);
    // Counted, not told apart by address: the allocator may hand a freed array's address out again.
    const quint64 allocated = wall.GetAllocatedPictureArrays();
    for (int round = 0; round < 8; ++round) {
        // Three pushes a round, the last two replacing an unpainted picture, then a paint; 24
        // pushes over 8 rounds.
        for (int push = 0; push < 3; ++push) {
            const quint64 replaced = wall.GetReplacedPictures();
            wall.OnPushStream(Record(0, 2), red.data());
            ASSERT_NE(wall.Pending(2), nullptr);
            if (push > 0) {
                ASSERT_EQ(wall.GetReplacedPictures(), replaced + 1);
            }
        }
        Painted();
    }
    // At most three new arrays over 24 pictures shows the arrays are reused rather than made per
    // picture.
    EXPECT_LE(wall.GetAllocatedPictureArrays() - allocated, 3u) << "for 24 pictures";
    Bytes blue = Flat(704, 480, kBlue);
    wall.OnPushStream(Record(0, 2), blue.data());
    // After all that reuse, the new picture's content still reaches the screen.
    EXPECT_TRUE(Near(kBlue.rgb, Painted().pixel(625, 75)));
}

TEST_F(Renderer, GridAndSelectionFrameAreDrawnOverThePictures) {
    Show(1001, 601);
    Start({{0, 16}}, 4, 4);
    wall.OnRaitoClicked();
    Bytes green = Flat(352, 240, kGreen);
    for (int channel : {4, 5, 6})
        wall.OnPushStream(Record(0, channel, 352, 240), green.data());
    Click(wall.Centre(6));
    const QImage image = Painted();
    // Tile 6 (501-750 x 150-299) is framed in red on its left and top edges and the edges of its neighbours.
    EXPECT_TRUE(Near(kSelection, image.pixel(501, 200)));
    EXPECT_TRUE(Near(kSelection, image.pixel(751, 200)));
    EXPECT_TRUE(Near(kSelection, image.pixel(600, 150)));
    EXPECT_TRUE(Near(kSelection, image.pixel(600, 300)));
    EXPECT_TRUE(Near(kGreen.rgb, image.pixel(600, 200)));
    // The other tiles' edges are grid lines, the first column's one pixel in.
    EXPECT_TRUE(Near(kGrid, image.pixel(251, 200)));
    EXPECT_TRUE(Near(kGrid, image.pixel(375, 150)));
    // Column 0's grid line sits at x 1, not 0, and its picture starts at x 2.
    EXPECT_TRUE(Near(kGrid, image.pixel(1, 200)));
    EXPECT_TRUE(Near(kGreen.rgb, image.pixel(2, 200)));

    // A tile of the first column is framed one pixel in as well.
    Click(wall.Centre(4));
    EXPECT_TRUE(Near(kSelection, Painted().pixel(1, 200)));
}

TEST_F(Renderer, AFullRepaintShowsTheBlankGridAndADisconnectTheBlankWall) {
    Show(1001, 601);
    Start({{0, 16}}, 4, 4);
    Bytes green = Flat(352, 240, kGreen);
    wall.OnRaitoClicked();
    wall.OnPushStream(Record(0, 5, 352, 240), green.data());
    ASSERT_TRUE(Near(kGreen.rgb, Painted().pixel(375, 225)));

    // A new title list asks for one full repaint: black tiles, grid lines at the tiles' edges.
    wall.SetCamTitle(0, Titles(16));
    QImage image = Painted();
    EXPECT_TRUE(Near(kBlack, image.pixel(375, 225)));
    // In the blank grid the lines start at x 0, and row 600, below the tiles, is grid colour.
    EXPECT_TRUE(Near(kGrid, image.pixel(0, 200)));
    EXPECT_TRUE(Near(kGrid, image.pixel(251, 200)));
    EXPECT_TRUE(Near(kGrid, image.pixel(375, 150)));
    EXPECT_TRUE(Near(kGrid, image.pixel(375, 600)));

    wall.OnPushStream(Record(0, 5, 352, 240), green.data());
    ASSERT_TRUE(Near(kGreen.rgb, Painted().pixel(375, 225)));
    wall.SetDeviceConnectState(0, false);
    // Grabbed without calling draw: the disconnect itself must have blanked the wall.
    image = wall.grabFrameBuffer();
    EXPECT_TRUE(Near(kBlack, image.pixel(375, 225)));
    EXPECT_TRUE(Near(kGrid, image.pixel(251, 200)));
}

TEST_F(Renderer, TheRenderTimerPaintsPendingPictures) {
    Show(800, 601);
    Start({{0, 4}}, 2, 2);
    Bytes blue = Flat(352, 240, kBlue);
    wall.OnPushStream(Record(0, 0, 352, 240), blue.data());
    // No draw here: the pending count only drops when the wall's own render timer paints.
    ASSERT_TRUE(WaitUntil([&] { return wall.PendingCount() == 0; }));
    EXPECT_TRUE(Near(kBlue.rgb, wall.grabFrameBuffer().pixel(200, 150)));

    // Stopped video takes and paints nothing.
    wall.SetStartVideo(false);
    wall.OnPushStream(Record(0, 1, 352, 240), blue.data());
    EXPECT_EQ(0, wall.PendingCount());
}

// The menu runs modally, so sendEvent does not return while it is open. A 20 ms timer finds the
// popup, reads its first action and presses Return on it, which closes the menu and switches the
// ratio.
TEST_F(Renderer, TheContextMenuSwitchesTheRatio) {
    Show(800, 601);
    Start({{0, 1}}, 1, 1);
    bool shownChecked = false;
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The popup appears only once the menu runs, and may briefly have no actions; the timer
        // keeps polling until then.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        poll.stop();
        QAction* action = menu->actions().first();
        shownChecked = action->isChecked();
        text = action->text();
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start(20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), wall.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&wall, &event);
    EXPECT_TRUE(shownChecked);
    EXPECT_EQ("&Ratio Render", text);

    Bytes picture = Flat(704, 480, kGreen);
    wall.OnPushStream(Record(0, 0), picture.data());
    ASSERT_NE(nullptr, wall.Pending(0));
    // The ratio was on, so the menu turned it off: a 704 x 480 picture now fills the whole 800 x
    // 600 tile.
    EXPECT_EQ(800, wall.Pending(0)->scaledWidth);
    EXPECT_EQ(600, wall.Pending(0)->scaledHeight);
}

// --- Threads ----------------------------------------------------------------------------------------------------

TEST_F(Renderer, ProducersPushWhileTheWallChanges) {
    // The test passes if all this ends within its bound: no crash or hang while pushes from three
    // threads race layout, title, connection and size changes.
    Show(640, 481);
    Start({{0, 4}, {1, 4}, {2, 4}}, 3, 3);
    std::atomic<bool> stop{false};
    std::atomic<int> pushes{0};
    std::vector<std::thread> producers;
    for (int device = 0; device < 3; ++device)
        producers.emplace_back([&, device] {
            Bytes picture = Flat(352, 240, kGreen);
            while (!stop) {
                for (int channel = 0; channel < 4; ++channel)
                    wall.OnPushStream(Record(device, channel, 352, 240), picture.data());
                ++pushes;
                // Paced a little, as frame queues are, so the GUI thread gets the wall's lock.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    QElapsedTimer elapsed;
    elapsed.start();
    // At least 12 GUI rounds and at least 30 producer rounds, whichever ends later, within 120 s.
    for (int round = 0; round < 12 || pushes < 30; ++round) {
        ASSERT_LT(elapsed.elapsed(), 120000);
        const int device = round % 3;
        wall.RemoveCamTitle(device);
        wall.SetDeviceConnectState(device, round % 2 == 0);
        wall.draw();
        wall.SetCamTitle(device, Titles(4 + round % 3));
        wall.SetDeviceConnectState(device, true);
        wall.ChangeRenderLayout(1 + round % 4, 1 + round % 4);
        wall.SetStartVideo(true);
        wall.draw();
        // Every fourth round narrows the wall by the round number, so tile rectangles change while
        // pictures are being scaled into them.
        if (round % 4 == 0)
            wall.resize(640 - round, 481);
        QApplication::processEvents();
    }
    // The producers hold the wall by reference, so they are stopped and joined before the wall is
    // destroyed at the end of the test.
    stop = true;
    for (auto& producer : producers)
        producer.join();
    wall.draw();
    EXPECT_GT(pushes, 0);
}

} // namespace
