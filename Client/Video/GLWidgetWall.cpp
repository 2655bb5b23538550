// The wall model of GLWidget: the grid, the wall positions of the recorders' cameras, the page the grid shows, the
// per-recorder masks of visible channels, selection and zoom, starting and stopping video. Receiving, scaling and
// painting pictures are in GLWidget.cpp.
#include "Client/Video/GLWidget.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QTimer>

namespace {

// Tile counts of each mode's largest layout (6 x 6 and 4 x 4); layOutLocked resets the page to 0
// for a layout of exactly that size and also when a page start would exceed it.
constexpr int kLiveLargestLayout = 36;
constexpr int kSearchLargestLayout = 16;

} // namespace

// --- Wall model ------------------------------------------------------------------------------------------------------

void GLWidget::SetMode(int mode) {
    QMutexLocker lock(&stateLock);
    this->mode = mode;
}

void GLWidget::SetCamTitle(int device, QStringList titles) {
    {
        QMutexLocker lock(&stateLock);
        camTitles[device] = std::move(titles);
    }
    titleRepaint = true;
}

void GLWidget::RemoveCamTitle(int device) {
    int columns, rows;
    {
        QMutexLocker lock(&stateLock);
        camTitles.remove(device);
        columns = gridColumns;
        rows = gridRows;
    }
    // The layout takes the state lock itself; pushes meanwhile place pictures by the titles that are left.
    SetRenderLayout(columns, rows, false);
}

// Channel masks, connection states and the page start keep their values; only titles and selection
// go, so camera counts drop to 0 until SetCamTitle refills them.
void GLWidget::ClearInfo() {
    selectedTile = 0;
    previousSelectedTile = 0;
    gridRepaint = true;
    titleRepaint = true;
    QMutexLocker lock(&stateLock);
    camTitles.clear();
}

void GLWidget::SetDeviceConnectState(int device, bool connected) {
    ChannelMasks masks;
    {
        QMutexLocker lock(&stateLock);
        connectionStates[device] = connected;
        // Masks are recomputed only when a recorder connects; a disconnect blanks the wall at once
        // instead of changing any mask.
        if (connected)
            masks = updateChannelMasksLocked();
    }
    if (connected) {
        emitChannelMasks(masks);
    } else {
        blankRepaint = true;
        renderVideo();
    }
}

void GLWidget::SetRenderLayout(int columns, int rows, bool nextPage) {
    // tileRects, pending and spares have kMaxTiles slots, so any layout beyond 64 tiles is
    // ignored: 8 x 8 passes, 9 x 8 (72) returns.
    if (columns < 1 || rows < 1 || columns > kMaxTiles || rows > kMaxTiles || columns * rows > kMaxTiles)
        return;
    ChannelMasks masks;
    {
        QMutexLocker lock(&stateLock);
        layOutLocked(columns, rows, nextPage);
        masks = updateChannelMasksLocked();
    }
    // The signals go out after the state lock is released, so a directly connected slot can call
    // the locking getters without blocking on it.
    emitChannelMasks(masks);
    titleRepaint = true;
    renderVideo();
}

void GLWidget::layOutLocked(int columns, int rows, bool nextPage) {
    const int wallWidth = width();
    const int wallHeight = height() - 1;
    const int tileWidth = wallWidth / columns;
    const int tileHeight = wallHeight / rows;
    const int widthRemainder = wallWidth % columns;
    const int heightRemainder = wallHeight % rows;

    // The first columns and rows take the remainder a pixel each, so the tiles stay contiguous.
    int top = 0;
    for (int row = 0; row < rows; ++row) {
        const int height = tileHeight + (heightRemainder - row > 0 ? 1 : 0);
        int left = 0;
        for (int column = 0; column < columns; ++column) {
            const int width = tileWidth + (widthRemainder - column > 0 ? 1 : 0);
            tileRects[row * columns + column] = QRect(QPoint(left, top), QPoint(left + width - 1, top + height - 1));
            left += width;
        }
        top += height;
    }

    const int tiles = columns * rows;
    const int largest = mode == 0 ? kLiveLargestLayout : kSearchLargestLayout;
    const int cameras = camCountLocked();
    // Example: 4 x 4 at page 0 with tile 5 selected, changing to 1 x 1 (fewer columns) makes the
    // page start 5, the selected camera. The same column count with nextPage advances by the
    // selected tile, or by a whole page when tile 0 is selected.
    if (tiles == largest)
        pageStart = 0;
    else if (columns == gridColumns && nextPage)
        pageStart += selectedTile != 0 ? selectedTile : tiles;
    else if (columns < gridColumns)
        pageStart += selectedTile;
    // A start past the last camera wraps to 0; otherwise the page is pulled back so it ends at the
    // last camera, e.g. 20 cameras, 3 x 3, start 15 becomes 11; with fewer cameras than tiles the
    // result is negative and becomes 0.
    if (pageStart < cameras) {
        if (pageStart + tiles > cameras)
            pageStart = cameras - tiles;
        if (pageStart < 0 || pageStart > largest)
            pageStart = 0;
    } else {
        pageStart = 0;
    }

    // The previous size changes only on a real change, so a double-click from 1 x 1 returns to the
    // layout used before the zoom.
    if (columns != gridColumns)
        previousGridColumns = gridColumns;
    if (rows != gridRows)
        previousGridRows = gridRows;
    gridColumns = columns;
    gridRows = rows;
    gridRepaint = true;
    titleRepaint = true;
    selectedTile = 0;
}

// Wall positions run through camTitles in ascending device key. Example: device 1 with 4 cameras,
// device 2 with 8, a 3 x 3 page at 6: positions 6..14, so device 1 gets 0 and device 2 channels
// 2..7, mask 0xFC. Zero masks are stored and reported too.
GLWidget::ChannelMasks GLWidget::updateChannelMasksLocked() {
    ChannelMasks masks;
    const int first = pageStart;
    const int end = pageStart + gridColumns * gridRows;
    int before = 0;
    for (auto it = camTitles.constBegin(); it != camTitles.constEnd(); ++it) {
        const int count = it.value().size();
        long mask = 0;
        for (int channel = 0; channel < count && channel < 64; ++channel) {
            const int position = before + channel;
            if (position >= first && position < end)
                mask |= 1L << channel;
        }
        channelMasks[it.key()] = mask;
        masks.emplace_back(it.key(), mask);
        before += count;
    }
    return masks;
}

void GLWidget::emitChannelMasks(const ChannelMasks& masks) {
    for (const auto& [device, mask] : masks)
        emit ReqChangeChannelMask(device, mask);
}

void GLWidget::ChangeRenderLayout(int columns, int rows) {
    // Streaming stops first and the started flag is saved because ClearView clears it; the layout
    // then advances the page (nextPage), and streaming restarts with the masks that layout
    // computed.
    emit ReqStopAllStreaming();
    bool wasStarted;
    {
        QMutexLocker lock(&stateLock);
        wasStarted = started;
    }
    ClearView();
    SetRenderLayout(columns, rows, true);
    if (wasStarted) {
        {
            QMutexLocker lock(&stateLock);
            started = true;
        }
        if (!renderTimer->isActive())
            renderTimer->start();
        RestartStreaming();
    }
    titleRepaint = true;
    renderVideo();
}

void GLWidget::ClearView() {
    renderTimer->stop();
    // Pending pictures are taken out under the frame map lock, so pushes from then on find empty
    // slots, and their arrays are released after the lock is gone.
    Pictures taken;
    Pictures takenSpares;
    {
        QMutexLocker lock(&frameMapLock);
        taken.swap(pending);
        takenSpares.swap(spares);
    }
    gridRepaint = true;
    titleRepaint = true;
    {
        QMutexLocker lock(&stateLock);
        started = false;
    }
    for (auto& picture : taken)
        picture.reset();
    renderVideo();
}

void GLWidget::SetStartVideo(bool start) {
    bool changed;
    {
        QMutexLocker lock(&stateLock);
        // The timer is started or stopped only when the flag actually changes.
        changed = started != start;
        started = start;
    }
    if (!changed)
        return;
    if (start)
        renderTimer->start();
    else
        renderTimer->stop();
}

void GLWidget::RestartStreaming() {
    QMap<int, long> masks;
    {
        QMutexLocker lock(&stateLock);
        masks = channelMasks;
    }
    for (auto it = masks.constBegin(); it != masks.constEnd(); ++it) {
        // Only channels 0 to 15 decide whether a recorder restarts and on which path, yet the full
        // mask is sent. x & (x - 1) is 0 for a single set bit: 0x4 gives path 0, 0x6 gives 0x4 and
        // path 1.
        const long shown = it.value() & 0xffff;
        if (shown == 0)
            continue;
        // A single channel asks the recorder for the stream meant for one big tile.
        const int path = (shown & (shown - 1)) == 0 ? 0 : 1;
        emit ReqStartStreaming(it.key(), it.value(), path);
    }
}

long GLWidget::getChannelMask(int device) {
    QMutexLocker lock(&stateLock);
    return channelMasks.value(device, 0);
}

int GLWidget::getDivision() {
    QMutexLocker lock(&stateLock);
    return gridColumns * gridRows;
}

int GLWidget::GetCamCount() {
    QMutexLocker lock(&stateLock);
    return camCountLocked();
}

int GLWidget::camCountLocked() const {
    int count = 0;
    for (const QStringList& titles : camTitles)
        count += titles.size();
    return count;
}

int GLWidget::GetChannelPosition(int device, int channel) {
    QMutexLocker lock(&stateLock);
    return channelPositionLocked(device, channel);
}

int GLWidget::channelPositionLocked(int device, int channel) const {
    // A recorder without titles gets the camera count, one past the last wall position.
    if (!camTitles.contains(device))
        return camCountLocked();
    int before = 0;
    // Relies on QMap's ascending keys; the channel is not checked against that recorder's camera
    // count.
    for (auto it = camTitles.constBegin(); it != camTitles.constEnd() && it.key() < device; ++it)
        before += it.value().size();
    return before + channel;
}

void GLWidget::SelectDeviceAndChannel(int& device, int& channel) {
    device = -1;
    channel = -1;
    QMutexLocker lock(&stateLock);
    // The selected tile's wall position is the page start plus the tile index; positions past the
    // last camera map to no camera.
    const int position = pageStart + selectedTile;
    if (position < 0 || position >= camCountLocked())
        return;
    int before = 0;
    for (auto it = camTitles.constBegin(); it != camTitles.constEnd(); ++it) {
        const int count = it.value().size();
        if (position < before + count) {
            device = it.key();
            channel = position - before;
            return;
        }
        before += count;
    }
}

int GLWidget::GetDeviceCamCount(int device) {
    QMutexLocker lock(&stateLock);
    auto it = camTitles.constFind(device);
    return it == camTitles.constEnd() ? -1 : it.value().size();
}

QStringList GLWidget::GetCamTitleList(int device) {
    QMutexLocker lock(&stateLock);
    return camTitles.value(device);
}

QString GLWidget::GetCamTitle(int device, int index) {
    QMutexLocker lock(&stateLock);
    auto it = camTitles.constFind(device);
    // An unknown recorder gives "[]", an index outside its list an empty string.
    return it == camTitles.constEnd() ? QStringLiteral("[]") : it.value().value(index);
}

bool GLWidget::GetDeviceRenderChannelMask(int device, long& mask) {
    QMutexLocker lock(&stateLock);
    // A zero mask counts as no mask; on false the caller's mask is left unchanged.
    const long recorded = channelMasks.value(device, 0);
    if (recorded == 0)
        return false;
    mask = recorded;
    return true;
}

QRect GLWidget::GetChannelRect(int position) {
    int columns, rows, tile;
    {
        QMutexLocker lock(&stateLock);
        columns = gridColumns;
        rows = gridRows;
        tile = position - pageStart;
    }
    if (tile < 0 || tile >= columns * rows)
        return QRect();
    const int row = tile / columns;
    if (row > 7)
        return QRect();
    // Even division over the full height, unlike layOutLocked, which gives the first columns and
    // rows a remainder pixel and uses one row less.
    const int tileWidth = width() / columns;
    const int tileHeight = height() / rows;
    return QRect((tile % columns) * tileWidth, row * tileHeight, tileWidth, tileHeight);
}

void GLWidget::StartRenderTimer() {
    renderTimer->start();
}

void GLWidget::StopRenderTimer() {
    renderTimer->stop();
}

void GLWidget::ClearScreen() {
    blankRepaint = true;
    renderVideo();
}

// --- Selection, zoom and resize --------------------------------------------------------------------------------------

void GLWidget::mousePressEvent(QMouseEvent* event) {
    // The rectangles are copied under the lock and tested after it is released.
    const QPoint point = event->localPos().toPoint();
    int tiles;
    std::array<QRect, kMaxTiles> rects;
    {
        QMutexLocker lock(&stateLock);
        tiles = gridColumns * gridRows;
        rects = tileRects;
    }
    // Only the tiles of the current layout: the rectangles behind them are left from larger layouts.
    for (int tile = 0; tile < tiles; ++tile) {
        if (rects[tile].contains(point)) {
            previousSelectedTile = selectedTile;
            selectedTile = tile;
            return;
        }
    }
}

void GLWidget::mouseDoubleClickEvent(QMouseEvent*) {
    int columns, rows;
    {
        QMutexLocker lock(&stateLock);
        columns = gridColumns;
        rows = gridRows;
    }
    // Double-click toggles between the current grid and a single tile.
    if (columns == 1 && rows == 1) {
        int shown, previousColumns, previousRows;
        {
            QMutexLocker lock(&stateLock);
            shown = pageStart;
            // The page shown before zooming is restored before the layout change; the previous
            // grid is wider than 1, so layOutLocked only clamps it. Example: saved page 9 in 3 x 3
            // and camera 13 zoomed gives tile 4.
            pageStart = savedPageStart;
            previousColumns = previousGridColumns;
            previousRows = previousGridRows;
        }
        ChangeRenderLayout(previousColumns, previousRows);
        // Select the tile of the camera that was shown alone, so that PTZ keeps steering that camera.
        int tile, tiles;
        {
            QMutexLocker lock(&stateLock);
            tile = shown - pageStart;
            tiles = gridColumns * gridRows;
        }
        selectedTile = tile >= 0 && tile < tiles ? tile : 0;
    } else {
        {
            QMutexLocker lock(&stateLock);
            // Kept so that a double-click on the single tile brings the grid back at this page.
            savedPageStart = pageStart;
        }
        // The page start advances by the selected tile, so the single tile shows the chosen camera; the selection
        // stays on that tile.
        ChangeRenderLayout(1, 1);
    }
}

void GLWidget::resizeGL(int, int) {
    gridRepaint = true;
    titleRepaint = true;
    int columns, rows;
    {
        QMutexLocker lock(&stateLock);
        columns = gridColumns;
        rows = gridRows;
    }
    // Same columns and nextPage false, so the page start stays (only clamped) while the tile
    // rectangles are recomputed for the new size.
    SetRenderLayout(columns, rows, false);
}
