#pragma once

#include "Client/Video/PlayPosition.h"
#include "Client/Video/StreamAdapter.h"

#include <QFont>
#include <QGLWidget>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QPainter;
class QTimer;
class QWindow;
struct SwsContext;

// The video wall: the cameras of all connected recorders laid out on one long wall in ascending device index, each
// recorder's cameras in channel order, of which a grid of up to 64 tiles shows one page. It is the frame sink of the
// frame queues: pictures are scaled to their tile on the producer's thread and painted on a 30 ms timer.
// Threads: OnPushStream on the frame queues' threads, several at once; everything else on the GUI thread.
// The wall model (grid, positions, pages, masks, selection, zoom) is in GLWidgetWall.cpp; receiving, scaling and
// painting pictures in GLWidget.cpp.
class GLWidget : public QGLWidget, public StreamAdapter {
    Q_OBJECT

public:
    static constexpr int kMaxTiles = 64;

    // One scaled picture waiting for the paint.
    struct DecodedStream {
        std::unique_ptr<unsigned char[]> picture; // BGRA, scaledHeight rows of `stride` bytes
        size_t capacity = 0;                      // bytes the picture array holds; it is reused for smaller ones
        int stride = 0; // bytes per row: an even number of pixels, one more than scaledWidth when that is odd
        int deviceIndex = -1;
        int channel = -1;
        int position = 0; // the wall position it was taken for
        int scaledWidth = 0;
        int scaledHeight = 0;
        int sourceWidth = 0;
        int sourceHeight = 0; // the full height, also for a field picture
        QString timeText;     // recorder-local time
        QString title;
    };

    explicit GLWidget(QWidget* parent = nullptr);
    ~GLWidget() override;

    // The frame sink: takes a picture on the producer's thread and always deletes the record.
    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override;

    // 0 live view (largest layout 6 x 6), 1 search view (4 x 4).
    void SetMode(int mode);
    void SetCamTitle(int device, QStringList titles);
    void RemoveCamTitle(int device);
    void ClearInfo();
    void SetDeviceConnectState(int device, bool connected);
    void SetRenderLayout(int columns, int rows, bool nextPage);
    void ChangeRenderLayout(int columns, int rows);
    void ClearView();
    void SetStartVideo(bool start);
    void RestartStreaming();

    long getChannelMask(int device);
    int getDivision();
    int GetCamCount();
    int GetChannelPosition(int device, int channel);
    // The recorder and channel shown in the selected tile, (-1, -1) when it shows no camera.
    void SelectDeviceAndChannel(int& device, int& channel);
    // UTC seconds since 1970 of the newest picture taken, 0 before any.
    long GetLastDisplayTime() const { return lastDisplayTime; }
    // Pictures replaced by a newer one of their tile before a paint showed them.
    quint64 GetReplacedPictures() const { return replacedPictures; }
    // Picture arrays allocated so far; a tile reuses its arrays, so this grows with the tiles and sizes in use only.
    quint64 GetAllocatedPictureArrays() const { return allocatedArrays; }

    int GetDeviceCamCount(int device);
    QStringList GetCamTitleList(int device);
    QString GetCamTitle(int device, int index);
    bool GetDeviceRenderChannelMask(int device, long& mask);
    QRect GetChannelRect(int position);
    void StartRenderTimer();
    void StopRenderTimer();
    // Paints the wall blank (black with the grid) at once.
    void ClearScreen();

    // Paints the wall now: a full repaint (blank grid with titles) when one is asked for, else the pending pictures.
    void renderVideo();

    QSize sizeHint() const override { return QSize(2048, 2048); }

signals:
    void ReqStopAllStreaming();
    void ReqChangeChannelMask(int deviceIdx, long channelMask);
    void ReqStartStreaming(int deviceNum, long channelMask, int path);
    void CurrentDisplayTime(long time);
    void PushStreamStop(bool isStop);

public slots:
    void draw();
    void OnRaitoClicked();
    void OnRenderTimer();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeGL(int width, int height) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    using ChannelMasks = std::vector<std::pair<int, long>>;
    // One slot per grid tile.
    using Pictures = std::array<std::unique_ptr<DecodedStream>, kMaxTiles>;
    // A tile holds at most three arrays at once (one being scaled, one pending, one painted); keeping as many spare
    // means none is freed and allocated again when pictures are replaced before their paint.
    static constexpr size_t kSparesPerTile = 3;
    using Spares = std::array<std::vector<std::unique_ptr<DecodedStream>>, kMaxTiles>;

    // The callers hold the state lock.
    int camCountLocked() const;
    int channelPositionLocked(int device, int channel) const;
    // Computes and stores the channel mask of every recorder with a title list; what to report, in device order.
    ChannelMasks updateChannelMasksLocked();
    // The tile geometry and page start of a new layout.
    void layOutLocked(int columns, int rows, bool nextPage);
    // Target size of a picture in a tile of tw x th; false when nothing can be drawn there.
    bool scaledSize(int tw, int th, int width, int height, int& dw, int& dh) const;

    void emitChannelMasks(const ChannelMasks& masks);
    // A picture array for the tile of at least `bytes`, reusing a painted one where it is large enough.
    std::unique_ptr<DecodedStream> takeSpare(int tile, size_t bytes);
    void storePending(int tile, std::unique_ptr<DecodedStream> picture);
    void recycle(Pictures& painted);
    // Keeps a picture's array for its tile's next picture if the tile has room; the caller holds the frame map lock.
    void keepSpareLocked(int tile, std::unique_ptr<DecodedStream>& picture);
    void paintFull(QPainter& painter);
    void paintBlank(QPainter& painter);
    void paintPictures(QPainter& painter);
    bool hasPendingPicture();
    // Copies the canvas into the wall's texture, with the context current; false when there is no context.
    bool uploadCanvas();

    std::atomic<long> lastDisplayTime{0};
    PlayPosition displayPosition; // of the pictures taken, under the state lock; lastDisplayTime mirrors it
    QMutex stateLock;    // titles, connection states, started flag, masks, page and grid geometry, model changes
    QMutex frameMapLock; // pending and spare pictures
    QAction* ratioAction;
    QTimer* renderTimer;
    int selectedTile = 0;         // GUI thread only
    int previousSelectedTile = 0; // GUI thread only
    QFont titleFont;
    int pageStart = 0;
    int savedPageStart = 0; // GUI thread only
    int mode = 0;
    std::atomic<bool> gridRepaint{true};
    std::atomic<bool> titleRepaint{true};
    std::atomic<bool> blankRepaint{false};
    bool started = false;
    int gridColumns = 6;
    int gridRows = 6;
    int previousGridColumns = 6;
    int previousGridRows = 6;
    quint64 modelChanges = 0; // counts changes of what the tiles show: layout, titles, connections, stop
    std::array<SwsContext*, kMaxTiles> scalers{}; // each under its lock
    std::array<QMutex, kMaxTiles> scalerLocks;
    std::atomic<quint64> replacedPictures{0};
    std::atomic<quint64> allocatedArrays{0};
    QMap<int, long> channelMasks;
    QMap<int, bool> connectionStates;
    QMap<int, QStringList> camTitles;
    std::array<QRect, kMaxTiles> tileRects; // all empty until the first layout
    Pictures pending;                       // the newest picture of each tile
    Spares spares; // arrays of painted or replaced pictures, reused by the next pictures of their tile
    std::atomic<bool> ratio{true};
    QImage canvas;                    // the wall as last painted; GUI thread only
    unsigned int canvasTexture = 0;   // the canvas on the screen's side; GUI thread only
    QSize textureSize;                // its size
    QWindow* exposeWatched = nullptr; // the wall's own window, whose exposes repaint it
};
