#include "Client/Video/GLWidget.h"

#include "Client/Time/RecorderTime.h"
#include "Client/Video/FrameQueueHelper.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Frameworks/Common/EngineTime.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QTimer>
#include <QWindow>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <ctime>

namespace {

constexpr int kRenderIntervalMs = 30;
const QColor kGridColour(56, 56, 56);
// A 704-pixel-wide picture of 240 or 288 rows carries every other line of a 480- or 576-line frame.
constexpr int kHalfHeightWidth = 704;
constexpr int kTitleMargin = 2;
constexpr int kTitleBox = 100;
constexpr int kLabelHeight = 26;

} // namespace

// No sample buffers: nothing on the wall is drawn antialiased, and under software OpenGL multisampling multiplies the
// cost of every paint.
GLWidget::GLWidget(QWidget* parent)
    : QGLWidget(QGLFormat(), parent), ratioAction(new QAction(tr("&Ratio Render"), this)),
      renderTimer(new QTimer(this)), titleFont("Arial") {
    setAutoFillBackground(false);
    ratioAction->setCheckable(true);
    ratioAction->setChecked(ratio);
    connect(ratioAction, &QAction::triggered, this, &GLWidget::OnRaitoClicked);
    renderTimer->setInterval(kRenderIntervalMs);
    connect(renderTimer, &QTimer::timeout, this, &GLWidget::OnRenderTimer);
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Bold);
}

GLWidget::~GLWidget() {
    renderTimer->stop();
    delete renderTimer;
    renderTimer = nullptr;
    {
        QMutexLocker lock(&frameMapLock);
        for (auto& picture : pending)
            picture.reset();
        for (auto& kept : spares)
            kept.clear();
    }
    for (SwsContext*& scaler : scalers) {
        sws_freeContext(scaler);
        scaler = nullptr;
    }
    if (canvasTexture != 0) {
        makeCurrent();
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            context->functions()->glDeleteTextures(1, &canvasTexture);
        doneCurrent();
    }
}

// --- Menu and exposes ------------------------------------------------------------------------------------------------

void GLWidget::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    ratioAction->setChecked(ratio);
    menu.addAction(ratioAction);
    menu.exec(event->globalPos());
}

void GLWidget::OnRaitoClicked() {
    ratio = !ratio;
    ratioAction->setChecked(ratio);
}

void GLWidget::showEvent(QShowEvent*) {
    // Under X a paint made before the wall's own window is mapped is lost, and the window's first expose brings no
    // paint of its own: a wall whose video is stopped would stay black. So the wall paints again on each expose.
    QWindow* window = windowHandle();
    if (window && window != exposeWatched) {
        window->installEventFilter(this);
        exposeWatched = window;
    }
}

bool GLWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == exposeWatched && event->type() == QEvent::Expose && exposeWatched->isExposed())
        QMetaObject::invokeMethod(
            this, [this] { renderVideo(); }, Qt::QueuedConnection);
    return QGLWidget::eventFilter(watched, event);
}

// --- Pictures --------------------------------------------------------------------------------------------------------

bool GLWidget::scaledSize(int tw, int th, int width, int height, int& dw, int& dh) const {
    if (tw <= 0 || th <= 0)
        return false;
    if (!ratio) {
        dw = tw;
        dh = th;
        return true;
    }
    const int aspectHeight = width == kHalfHeightWidth && (height == 240 || height == 288) ? height * 2 : height;
    if (tw < th) {
        dw = tw;
        dh = tw * aspectHeight / width;
    } else {
        dw = th * width / aspectHeight;
        dh = th;
    }
    dw -= 1;
    if (dw > tw) {
        dw = tw - 1;
        dh = tw * aspectHeight / width;
    }
    dh -= 1;
    if (dh > th) {
        dh = th - 1;
        dw = th * width / aspectHeight - 1;
    }
    return dw > 0 && dh > 0;
}

void GLWidget::OnPushStream(stFrameInfo* frame, unsigned char* picture) {
    std::unique_ptr<stFrameInfo> record(frame);
    if (record && record->status == Vesk::StreamStateEnd) {
        // The next stream's first picture sets the displayed time, in whichever direction that stream plays.
        QMutexLocker lock(&stateLock);
        displayPosition.Restart();
        return;
    }
    if (!record || !picture)
        return;
    const int width = record->width;
    const int height = record->height;
    const int sourceHeight = record->fieldFlag ? height / 2 : height;
    if (width <= 0 || height <= 0 || sourceHeight <= 0)
        return;

    int position, tile, dw = 0, dh = 0;
    quint64 model;
    QString title;
    {
        QMutexLocker lock(&stateLock);
        if (!connectionStates.isEmpty() && !connectionStates.value(record->deviceIndex, false))
            return;
        if (record->channel < 0 || record->channel >= FrameQueueHelper::kChannels || !started)
            return;
        position = channelPositionLocked(record->deviceIndex, record->channel);
        tile = position - pageStart;
        if (tile < 0 || tile >= gridColumns * gridRows)
            return;
        const QRect& rect = tileRects[tile];
        // A tile of no area (no layout yet, or a wall too small for its grid) has nothing to show.
        if (!scaledSize(rect.right() + 1 - rect.left(), rect.bottom() + 1 - rect.top(), width, height, dw, dh))
            return;
        auto titles = camTitles.constFind(record->deviceIndex);
        if (titles == camTitles.constEnd())
            title = QStringLiteral("No Title");
        else
            title = titles.value().value(record->channel);
        model = modelChanges;
    }

    // Scaling is most of a push: it runs outside the state lock, so that the frame queues' workers scale their
    // channels side by side. A tile's scaler has a lock of its own.
    // swscale writes packed RGB of an odd width about three times slower than of an even one: an odd picture is
    // scaled one column wider, and that column is not painted.
    const int scaledWidth = dw + (dw & 1);
    const int stride = scaledWidth * 4;
    std::unique_ptr<DecodedStream> stream = takeSpare(tile, static_cast<size_t>(stride) * dh);
    {
        QMutexLocker lock(&scalerLocks[tile]);
        SwsContext*& scaler = scalers[tile];
        scaler = sws_getCachedContext(scaler, width, sourceHeight, AV_PIX_FMT_YUV420P, scaledWidth, dh, AV_PIX_FMT_BGRA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return;
        const size_t lumaBytes = static_cast<size_t>(width) * height;
        const uint8_t* const planes[3] = {picture, picture + lumaBytes, picture + lumaBytes + lumaBytes / 4};
        const int strides[3] = {width, width / 2, width / 2};
        uint8_t* const target[1] = {stream->picture.get()};
        const int targetStrides[1] = {stride};
        if (sws_scale(scaler, planes, strides, 0, sourceHeight, target, targetStrides) <= 0)
            return;
    }

    const int64_t stamp = record->timeStamp;
    const long long channelKey =
        static_cast<long long>(record->deviceIndex) * FrameQueueHelper::kChannels + record->channel;
    const long seconds = static_cast<long>((stamp - Vesk::Ms1601To1970) / 1000);
    const tm local = RecorderTime::ToLocalFields(seconds, record->timeZone, record->dstFlag);
    stream->timeText =
        QString::asprintf("%d/%02d/%02d %02d:%02d:%02d:%03d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(std::llabs(stamp % 1000)));
    stream->deviceIndex = record->deviceIndex;
    stream->channel = record->channel;
    stream->position = position;
    stream->scaledWidth = dw;
    stream->stride = stride;
    stream->scaledHeight = dh;
    stream->sourceWidth = width;
    stream->sourceHeight = height;
    stream->title = std::move(title);
    record.reset();
    bool newest = false;
    {
        QMutexLocker lock(&stateLock);
        // The wall stopped, or its layout, titles or connections changed while the picture was scaled: it was made
        // for a tile that may show something else now.
        if (!started || model != modelChanges)
            return;
        // The queues' workers finish pictures out of order: the displayed time moves only towards the newest.
        newest = displayPosition.Offer(channelKey, stamp);
        if (newest)
            lastDisplayTime = seconds;
        storePending(tile, std::move(stream));
        gridRepaint = false;
    }
    if (newest)
        emit CurrentDisplayTime(seconds);
}

std::unique_ptr<GLWidget::DecodedStream> GLWidget::takeSpare(int tile, size_t bytes) {
    std::unique_ptr<DecodedStream> stream;
    {
        QMutexLocker lock(&frameMapLock);
        if (!spares[tile].empty()) {
            stream = std::move(spares[tile].back());
            spares[tile].pop_back();
        }
    }
    if (!stream)
        stream = std::make_unique<DecodedStream>();
    if (stream->capacity < bytes) {
        stream->picture.reset(new unsigned char[bytes]);
        stream->capacity = bytes;
        ++allocatedArrays;
    }
    return stream;
}

void GLWidget::storePending(int tile, std::unique_ptr<DecodedStream> picture) {
    std::unique_ptr<DecodedStream> older;
    QMutexLocker lock(&frameMapLock);
    older = std::exchange(pending[tile], std::move(picture));
    // The replaced picture is never painted; its array serves the tile's next picture.
    if (older) {
        ++replacedPictures;
        keepSpareLocked(tile, older);
    }
}

void GLWidget::recycle(Pictures& painted) {
    QMutexLocker lock(&frameMapLock);
    for (int tile = 0; tile < kMaxTiles; ++tile)
        if (painted[tile])
            keepSpareLocked(tile, painted[tile]);
}

void GLWidget::keepSpareLocked(int tile, std::unique_ptr<DecodedStream>& picture) {
    std::vector<std::unique_ptr<DecodedStream>>& kept = spares[tile];
    if (kept.capacity() < kSparesPerTile)
        kept.reserve(kSparesPerTile);
    if (kept.size() < kSparesPerTile)
        kept.push_back(std::move(picture));
}

// --- Painting --------------------------------------------------------------------------------------------------------

void GLWidget::renderVideo() {
    repaint();
}

void GLWidget::draw() {
    renderVideo();
}

void GLWidget::OnRenderTimer() {
    if (!renderTimer->isActive())
        return;
    // A wall with nothing new already shows its canvas: painting it again every tick only costs the GUI thread.
    if (!titleRepaint && !blankRepaint && canvas.size() == size() && !hasPendingPicture())
        return;
    renderVideo();
}

bool GLWidget::hasPendingPicture() {
    QMutexLocker lock(&frameMapLock);
    for (const auto& picture : pending)
        if (picture)
            return true;
    return false;
}

void GLWidget::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    // The wall is painted into a canvas that keeps it between paints: a picture paint touches only the tiles with a
    // new picture, and a swapped back buffer does not keep what was drawn into it.
    bool fresh = false;
    if (canvas.size() != size()) {
        canvas = QImage(size(), QImage::Format_RGB32);
        fresh = true;
    }
    {
        QPainter painter(&canvas);
        if (blankRepaint.exchange(false))
            paintBlank(painter);
        else if (fresh || gridRepaint || titleRepaint)
            paintFull(painter);
        else
            paintPictures(painter);
    }
    QPainter screen(this);
    screen.setCompositionMode(QPainter::CompositionMode_Source);
    // The canvas goes to the screen through one texture kept for the wall's size: drawing the image itself would make
    // the driver allocate and free a texture of the whole wall on every paint, which splits up the heap until the
    // program's memory grows without end.
    screen.beginNativePainting();
    const bool uploaded = uploadCanvas();
    screen.endNativePainting();
    if (uploaded) {
        // The engine draws a texture's first row at the bottom; the canvas's first row is its top.
        screen.translate(0, canvas.height());
        screen.scale(1, -1);
        drawTexture(QRectF(0, 0, canvas.width(), canvas.height()), canvasTexture);
    } else {
        screen.drawImage(0, 0, canvas);
    }
}

bool GLWidget::uploadCanvas() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    QOpenGLFunctions* gl = context->functions();
    if (canvasTexture == 0)
        gl->glGenTextures(1, &canvasTexture);
    if (canvasTexture == 0)
        return false;
    gl->glBindTexture(GL_TEXTURE_2D, canvasTexture);
    const uchar* rows = canvas.constBits();
    if (textureSize != canvas.size()) {
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, canvas.width(), canvas.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         rows);
        textureSize = canvas.size();
    } else {
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, canvas.width(), canvas.height(), GL_BGRA, GL_UNSIGNED_BYTE, rows);
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void GLWidget::paintBlank(QPainter& painter) {
    int tiles;
    std::array<QRect, kMaxTiles> rects;
    {
        QMutexLocker lock(&stateLock);
        tiles = gridColumns * gridRows;
        rects = tileRects;
    }
    painter.fillRect(rect(), QBrush(Qt::black, Qt::SolidPattern));
    painter.setPen(kGridColour);
    for (int tile = 0; tile < tiles; ++tile)
        painter.drawRect(rects[tile]);
}

void GLWidget::paintFull(QPainter& painter) {
    paintBlank(painter);
    int tiles, firstPosition;
    std::array<QRect, kMaxTiles> rects;
    QMap<int, QStringList> titles;
    {
        QMutexLocker lock(&stateLock);
        tiles = gridColumns * gridRows;
        firstPosition = pageStart;
        rects = tileRects;
        titles = camTitles;
    }
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    int before = 0;
    for (const QStringList& list : titles) {
        for (int i = 0; i < list.size(); ++i) {
            const int tile = before + i - firstPosition;
            if (tile < 0 || tile >= tiles)
                continue;
            const QRect& rect = rects[tile];
            painter.drawText(QRect(rect.left() + kTitleMargin, rect.top() + kTitleMargin, kTitleBox, kTitleBox), 0,
                             list[i]);
        }
        before += list.size();
    }
    titleRepaint = false;
}

void GLWidget::paintPictures(QPainter& painter) {
    Pictures taken;
    {
        QMutexLocker lock(&frameMapLock);
        taken.swap(pending);
    }
    int columns, tiles, firstPosition;
    std::array<QRect, kMaxTiles> rects;
    {
        QMutexLocker lock(&stateLock);
        columns = gridColumns;
        tiles = gridColumns * gridRows;
        firstPosition = pageStart;
        rects = tileRects;
    }
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    for (int tile = 0; tile < kMaxTiles; ++tile) {
        const DecodedStream* stream = taken[tile].get();
        if (!stream)
            continue;
        const int position = stream->position;
        if (!stream->picture || tile >= tiles || position < firstPosition || position >= firstPosition + tiles)
            continue;
        if (tiles == 1 && position != firstPosition)
            continue;
        const QRect& rect = rects[tile];
        const int dw = stream->scaledWidth;
        const int dh = stream->scaledHeight;
        painter.fillRect(rect, Qt::black);
        const QImage image(stream->picture.get(), dw, dh, stream->stride, QImage::Format_ARGB32_Premultiplied);
        // The pictures are opaque: copied, not blended.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage((rect.right() - rect.left() - dw + 1) / 2 + rect.left(),
                          (rect.bottom() - rect.top() - dh + 1) / 2 + rect.top(), image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawText(QRect(rect.left() + kTitleMargin, rect.top() + kTitleMargin, kTitleBox, kTitleBox), 0,
                         stream->title);
        painter.drawText(
            QRect(rect.left() + kTitleMargin, rect.bottom() - kLabelHeight, rect.right() - rect.left() + 1,
                  kLabelHeight),
            0, QStringLiteral("(%1x%2)\n%3").arg(stream->sourceWidth).arg(stream->sourceHeight).arg(stream->timeText));
    }
    painter.setPen(kGridColour);
    for (int tile = 0; tile < tiles; ++tile) {
        QRect rect = rects[tile];
        if (tile % columns == 0)
            rect.setLeft(rect.left() + 1);
        painter.drawRect(rect);
    }
    const int selected = selectedTile;
    if (tiles != 1 && selected >= 0 && selected < tiles) {
        QRect rect = rects[selected];
        if (selected % columns == 0)
            rect.setLeft(rect.left() + 1);
        painter.setPen(Qt::red);
        painter.drawRect(rect);
    }
    recycle(taken);
}
