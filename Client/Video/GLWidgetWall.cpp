// The wall model of GLWidget: the grid, the wall positions of the recorders' cameras, the page the grid shows, the
// per-recorder masks of visible channels, selection and zoom, starting and stopping video. Receiving, scaling and
// painting pictures are in GLWidget.cpp.
#include "Client/Video/GLWidget.h"

#include <QMouseEvent>
#include <QMutexLocker>
#include <QTimer>

namespace {

constexpr int kLiveLargestLayout = 36;
constexpr int kSearchLargestLayout = 16;

} // namespace

// --- Wall model ------------------------------------------------------------------------------------------------------

void GLWidget::SetMode(int mode) {
    QMutexLocker lock(&m_stateLock);
    m_mode = mode;
}

void GLWidget::SetCamTitle(int device, QStringList titles) {
    {
        QMutexLocker lock(&m_stateLock);
        m_camTitles[device] = std::move(titles);
    }
    m_titleRepaint = true;
}

void GLWidget::RemoveCamTitle(int device) {
    int columns, rows;
    {
        QMutexLocker lock(&m_stateLock);
        m_camTitles.remove(device);
        columns = m_columns;
        rows = m_rows;
    }
    // The layout takes the state lock itself; pushes meanwhile place pictures by the titles that are left.
    SetRenderLayout(columns, rows, false);
}

void GLWidget::ClearInfo() {
    m_selectedTile = 0;
    m_previousSelectedTile = 0;
    m_gridRepaint = true;
    m_titleRepaint = true;
    QMutexLocker lock(&m_stateLock);
    m_camTitles.clear();
}

void GLWidget::SetDeviceConnectState(int device, bool connected) {
    ChannelMasks masks;
    {
        QMutexLocker lock(&m_stateLock);
        m_connectionStates[device] = connected;
        if (connected)
            masks = updateChannelMasksLocked();
    }
    if (connected) {
        emitChannelMasks(masks);
    } else {
        m_blankRepaint = true;
        renderVideo();
    }
}

void GLWidget::SetRenderLayout(int columns, int rows, bool nextPage) {
    if (columns < 1 || rows < 1 || columns > kMaxTiles || rows > kMaxTiles || columns * rows > kMaxTiles)
        return;
    ChannelMasks masks;
    {
        QMutexLocker lock(&m_stateLock);
        layOutLocked(columns, rows, nextPage);
        masks = updateChannelMasksLocked();
    }
    emitChannelMasks(masks);
    m_titleRepaint = true;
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
            m_tileRects[row * columns + column] = QRect(QPoint(left, top), QPoint(left + width - 1, top + height - 1));
            left += width;
        }
        top += height;
    }

    const int tiles = columns * rows;
    const int largest = m_mode == 0 ? kLiveLargestLayout : kSearchLargestLayout;
    const int cameras = camCountLocked();
    if (tiles == largest)
        m_pageStart = 0;
    else if (columns == m_columns && nextPage)
        m_pageStart += m_selectedTile != 0 ? m_selectedTile : tiles;
    else if (columns < m_columns)
        m_pageStart += m_selectedTile;
    if (m_pageStart < cameras) {
        if (m_pageStart + tiles > cameras)
            m_pageStart = cameras - tiles;
        if (m_pageStart < 0 || m_pageStart > largest)
            m_pageStart = 0;
    } else {
        m_pageStart = 0;
    }

    if (columns != m_columns)
        m_previousColumns = m_columns;
    if (rows != m_rows)
        m_previousRows = m_rows;
    m_columns = columns;
    m_rows = rows;
    m_gridRepaint = true;
    m_titleRepaint = true;
    m_selectedTile = 0;
}

GLWidget::ChannelMasks GLWidget::updateChannelMasksLocked() {
    ChannelMasks masks;
    const int first = m_pageStart;
    const int end = m_pageStart + m_columns * m_rows;
    int before = 0;
    for (auto it = m_camTitles.constBegin(); it != m_camTitles.constEnd(); ++it) {
        const int count = it.value().size();
        long mask = 0;
        for (int channel = 0; channel < count && channel < 64; ++channel) {
            const int position = before + channel;
            if (position >= first && position < end)
                mask |= 1L << channel;
        }
        m_channelMasks[it.key()] = mask;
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
    emit ReqStopAllStreaming();
    bool wasStarted;
    {
        QMutexLocker lock(&m_stateLock);
        wasStarted = m_started;
    }
    ClearView();
    SetRenderLayout(columns, rows, true);
    if (wasStarted) {
        {
            QMutexLocker lock(&m_stateLock);
            m_started = true;
        }
        if (!m_renderTimer->isActive())
            m_renderTimer->start();
        RestartStreaming();
    }
    m_titleRepaint = true;
    renderVideo();
}

void GLWidget::ClearView() {
    m_renderTimer->stop();
    Pictures taken;
    Pictures spares;
    {
        QMutexLocker lock(&m_frameMapLock);
        taken.swap(m_pending);
        spares.swap(m_spares);
    }
    m_gridRepaint = true;
    m_titleRepaint = true;
    {
        QMutexLocker lock(&m_stateLock);
        m_started = false;
    }
    for (auto& picture : taken)
        picture.reset();
    renderVideo();
}

void GLWidget::SetStartVideo(bool start) {
    bool changed;
    {
        QMutexLocker lock(&m_stateLock);
        changed = m_started != start;
        m_started = start;
    }
    if (!changed)
        return;
    if (start)
        m_renderTimer->start();
    else
        m_renderTimer->stop();
}

void GLWidget::RestartStreaming() {
    QMap<int, long> masks;
    {
        QMutexLocker lock(&m_stateLock);
        masks = m_channelMasks;
    }
    for (auto it = masks.constBegin(); it != masks.constEnd(); ++it) {
        const long shown = it.value() & 0xffff;
        if (shown == 0)
            continue;
        // A single channel asks the recorder for the stream meant for one big tile.
        const int path = (shown & (shown - 1)) == 0 ? 0 : 1;
        emit ReqStartStreaming(it.key(), it.value(), path);
    }
}

long GLWidget::getChannelMask(int device) {
    QMutexLocker lock(&m_stateLock);
    return m_channelMasks.value(device, 0);
}

int GLWidget::getDivision() {
    QMutexLocker lock(&m_stateLock);
    return m_columns * m_rows;
}

int GLWidget::GetCamCount() {
    QMutexLocker lock(&m_stateLock);
    return camCountLocked();
}

int GLWidget::camCountLocked() const {
    int count = 0;
    for (const QStringList& titles : m_camTitles)
        count += titles.size();
    return count;
}

int GLWidget::GetChannelPosition(int device, int channel) {
    QMutexLocker lock(&m_stateLock);
    return channelPositionLocked(device, channel);
}

int GLWidget::channelPositionLocked(int device, int channel) const {
    if (!m_camTitles.contains(device))
        return camCountLocked();
    int before = 0;
    for (auto it = m_camTitles.constBegin(); it != m_camTitles.constEnd() && it.key() < device; ++it)
        before += it.value().size();
    return before + channel;
}

void GLWidget::SelectDeviceAndChannel(int& device, int& channel) {
    device = -1;
    channel = -1;
    QMutexLocker lock(&m_stateLock);
    const int position = m_pageStart + m_selectedTile;
    if (position < 0 || position >= camCountLocked())
        return;
    int before = 0;
    for (auto it = m_camTitles.constBegin(); it != m_camTitles.constEnd(); ++it) {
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
    QMutexLocker lock(&m_stateLock);
    auto it = m_camTitles.constFind(device);
    return it == m_camTitles.constEnd() ? -1 : it.value().size();
}

QStringList GLWidget::GetCamTitleList(int device) {
    QMutexLocker lock(&m_stateLock);
    return m_camTitles.value(device);
}

QString GLWidget::GetCamTitle(int device, int index) {
    QMutexLocker lock(&m_stateLock);
    auto it = m_camTitles.constFind(device);
    return it == m_camTitles.constEnd() ? QStringLiteral("[]") : it.value().value(index);
}

bool GLWidget::GetDeviceRenderChannelMask(int device, long& mask) {
    QMutexLocker lock(&m_stateLock);
    const long recorded = m_channelMasks.value(device, 0);
    if (recorded == 0)
        return false;
    mask = recorded;
    return true;
}

QRect GLWidget::GetChannelRect(int position) {
    int columns, rows, tile;
    {
        QMutexLocker lock(&m_stateLock);
        columns = m_columns;
        rows = m_rows;
        tile = position - m_pageStart;
    }
    if (tile < 0 || tile >= columns * rows)
        return QRect();
    const int row = tile / columns;
    if (row > 7)
        return QRect();
    const int tileWidth = width() / columns;
    const int tileHeight = height() / rows;
    return QRect((tile % columns) * tileWidth, row * tileHeight, tileWidth, tileHeight);
}

void GLWidget::StartRenderTimer() {
    m_renderTimer->start();
}

void GLWidget::StopRenderTimer() {
    m_renderTimer->stop();
}

void GLWidget::ClearScreen() {
    m_blankRepaint = true;
    renderVideo();
}

// --- Selection, zoom and resize --------------------------------------------------------------------------------------

void GLWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->localPos().toPoint();
    int tiles;
    std::array<QRect, kMaxTiles> rects;
    {
        QMutexLocker lock(&m_stateLock);
        tiles = m_columns * m_rows;
        rects = m_tileRects;
    }
    // Only the tiles of the current layout: the rectangles behind them are left from larger layouts.
    for (int tile = 0; tile < tiles; ++tile) {
        if (rects[tile].contains(point)) {
            m_previousSelectedTile = m_selectedTile;
            m_selectedTile = tile;
            return;
        }
    }
}

void GLWidget::mouseDoubleClickEvent(QMouseEvent*) {
    int columns, rows;
    {
        QMutexLocker lock(&m_stateLock);
        columns = m_columns;
        rows = m_rows;
    }
    if (columns == 1 && rows == 1) {
        int shown, previousColumns, previousRows;
        {
            QMutexLocker lock(&m_stateLock);
            shown = m_pageStart;
            m_pageStart = m_savedPageStart;
            previousColumns = m_previousColumns;
            previousRows = m_previousRows;
        }
        ChangeRenderLayout(previousColumns, previousRows);
        // Select the tile of the camera that was shown alone, so that PTZ keeps steering that camera.
        int tile, tiles;
        {
            QMutexLocker lock(&m_stateLock);
            tile = shown - m_pageStart;
            tiles = m_columns * m_rows;
        }
        m_selectedTile = tile >= 0 && tile < tiles ? tile : 0;
    } else {
        {
            QMutexLocker lock(&m_stateLock);
            m_savedPageStart = m_pageStart;
        }
        // The page start advances by the selected tile, so the single tile shows the chosen camera; the selection
        // stays on that tile.
        ChangeRenderLayout(1, 1);
    }
}

void GLWidget::resizeGL(int, int) {
    m_gridRepaint = true;
    m_titleRepaint = true;
    int columns, rows;
    {
        QMutexLocker lock(&m_stateLock);
        columns = m_columns;
        rows = m_rows;
    }
    SetRenderLayout(columns, rows, false);
}
