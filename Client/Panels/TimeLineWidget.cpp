/*
 * Draws a day of recordings as 16 channel rows of 144 ten-minute slots under a colour legend. A
 * cursor, a date edit and a time edit follow either playback through OnTimeLineBarUpdate or mouse
 * picks on the bars. Slot strings arrive as an owned QStringList and replace the previous day. The
 * button left of the bars re-requests the shown date. Every position comes from GeometryFor on the
 * current size, so painting, mouse handling and resizing agree. While streaming, mouse input is
 * skipped, and OnPlayBtnClicked sends the edits' time as UTC.
 */
#include "Client/Panels/TimeLineWidget.h"

#include "Client/Panels/PanelStyles.h"
#include "Client/Time/RecorderTime.h"
#include "Client/Widgets/SkinResources.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QTimeEdit>

#include <algorithm>
#include <memory>

namespace {

// 144 ten-minute slots make up a day, while the cursor moves in 96 quarter hours, that is, in
// steps of one and a half slots.
constexpr int kSlotsPerDay = 144;
constexpr int kQuartersPerDay = 96;
constexpr int kTopStrip = 50; // legend and edits above the bars
constexpr int kHourTextTop = 65;
constexpr int kAlpha = 160; // cells let the grid show through

const QColor kBackground(230, 230, 230);
const QColor kPanel(243, 243, 243);
const QColor kGridLine(193, 193, 193);
const QColor kRowLine(230, 230, 230);
const QColor kCursor(20, 0, 211);

struct RecordKind {
    char digit;
    const char* word; // null: no legend entry
    QColor colour;
    int legendX;
    int legendWidth;
};

// Slot characters with a cell; '0', '4' and anything else draw none.
const RecordKind kKinds[] = {
    {'6', "PRE", QColor(51, 243, 71), 27, 50},      {'1', "Continuous", QColor(255, 176, 101), 77, 90},
    {'2', "Alarm", QColor(206, 118, 247), 167, 60}, {'3', "Motion", QColor(134, 148, 231), 227, 70},
    {'5', "Panic", QColor(244, 111, 111), 297, 50},
};

// Returns the kKinds entry whose digit matches, or null.
const RecordKind* KindOf(QChar c) {
    for (const RecordKind& kind : kKinds)
        if (c == QLatin1Char(kind.digit))
            return &kind;
    return nullptr;
}

// Arial Regular at 12 points of the original platform's 72-dpi scale: 12 pixels, which the legend's and hour
// numbers' text boxes are measured for.
QFont PanelFont() {
    QFont font("Arial");
    font.setStyleName("Regular");
    font.setPixelSize(12);
    return font;
}

} // namespace

TimeLineWidget::TimeLineWidget(QWidget* parent) : QWidget(parent) {
    SkinResources::Load();
    setMouseTracking(true);
    setMinimumWidth(MinimumWidth);

    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addItem(new QSpacerItem(449, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

    dateEdit = new QDateEdit(this);
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat("yyyy/MM/dd");
    dateEdit->setAlignment(Qt::AlignTop);
    dateEdit->setDateRange(QDate(1970, 1, 1), QDate(3000, 12, 31));
    dateEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    dateEdit->setStyleSheet(PanelStyles::DropDown);
    layout->addWidget(dateEdit);
    connect(dateEdit, &QDateEdit::dateChanged, this, &TimeLineWidget::OnDateWidgetChanged);

    timeEdit = new QTimeEdit(this);
    timeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    timeEdit->setStyleSheet(PanelStyles::SpinBox);
    layout->addWidget(timeEdit);

    buttonBackground = QImage(":/images/common/cotrol_btn_n.png");
    buttonIcon = QImage(":/images/common/refresh_icon_n.png");
}

// The bars take whole slot widths ending at the right edge, and the leftover width goes to the
// label column on the left. For example, a widget of 964 by 250 gives q = 40, rowHeight 10,
// slotWidth 6, x1 = 100 and y1 = 50 + 40 + 0 = 90. That puts the bars at (100,90) to (963,249),
// the button at (0,50) to (99,89), and quarterWidth at 864 / 96 = 9.
TimeLineWidget::Geometry TimeLineWidget::GeometryFor(const QSize& size) {
    const int w = size.width(), h = size.height();
    const int q = (h - kTopStrip) / 5;
    Geometry g;
    g.rowHeight = (h - kTopStrip) / 20;
    g.slotWidth = (w - 100) / kSlotsPerDay;
    const int x1 = w - kSlotsPerDay * g.slotWidth;
    const int y1 = kTopStrip + q + (4 * q) % 16;
    g.bar = QRect(QPoint(x1, y1), QPoint(w - 1, h - 1));
    g.button = QRect(QPoint(0, kTopStrip), QPoint(x1 - 1, y1 - 1));
    g.quarterWidth = (w - x1) / kQuartersPerDay;
    return g;
}

void TimeLineWidget::SetCurrentTime(int deviceIdx, long currentTime, int zone, int dst) {
    // These values are only stored here; resetTime, ShowLocal and GetSelectUTCTime read them.
    this->deviceIdx = deviceIdx;
    this->currentTime = currentTime;
    zoneIndex = zone;
    daylightFlag = dst;
}

void TimeLineWidget::ClearSlots() {
    slotStrings.clear();
}

long TimeLineWidget::GetSelectUTCTime() const {
    // The edits are read as recorder-local time and converted with the stored zone and daylight
    // flag.
    return RecorderTime::ToUtc(dateEdit->date(), timeEdit->time(), zoneIndex, daylightFlag);
}

void TimeLineWidget::resetTime() {
    // Repaints even when ShowLocal reports no cursor change.
    ShowLocal(currentTime);
    update();
}

void TimeLineWidget::SetCalDate(int, int year, int month, int day) {
    // setDate emits dateChanged only when the date differs, and OnDateWidgetChanged then requests
    // that day's time line.
    dateEdit->setDate(QDate(year, month, day));
}

void TimeLineWidget::OnTimeLineUpdate(QStringList* strList) {
    const std::unique_ptr<QStringList> list(strList);
    if (!list)
        return;
    // The strings are copied and the unique_ptr deletes the list on return; an empty list clears
    // the bars.
    slotStrings = *list;
    update();
}

void TimeLineWidget::OnDateWidgetChanged(QDate date) {
    // Every date change sends a request, including changes made by SetCalDate and by ShowLocal
    // when playback crosses midnight.
    emit OnRequestTimeLine(deviceIdx, date.year(), date.month(), date.day());
}

void TimeLineWidget::OnTimeLineBarUpdate(long time) {
    // Repaints only when the cursor moved, so playback times within the same quarter hour repaint
    // nothing beyond the edits.
    if (ShowLocal(time))
        update();
}

void TimeLineWidget::OnPlayBtnClicked() {
    emit PlaySearchStream(deviceIdx, 0xffff, GetSelectUTCTime(), 0, 1, 1);
    // streaming is set at once, without waiting for OnStartStream, so mouse input stops right
    // away.
    streaming = true;
}

void TimeLineWidget::OnStopStream() {
    streaming = false;
}

void TimeLineWidget::OnStartStream() {
    streaming = true;
}

// The edits are updated whenever the time converts. The method returns true only when the cursor's
// quarter-hour position or the bar top changed.
bool TimeLineWidget::ShowLocal(long utc) {
    const RecorderTime::Local local = RecorderTime::ToLocal(utc, zoneIndex, daylightFlag);
    if (!local.date.isValid())
        return false;
    dateEdit->setDate(local.date);
    timeEdit->setTime(local.time);
    const Geometry g = GeometryFor(size());
    const int x = CursorXFor(local.time, g);
    if (x == cursorX && cursorY == g.bar.top())
        return false;
    cursorX = x;
    cursorY = g.bar.top();
    return true;
}

int TimeLineWidget::CursorXFor(const QTime& time, const Geometry& g) {
    // Minutes round down to the quarter hour. For example, 13:47 with quarterWidth 9 and bar left
    // 100 gives 100 + (52 + 3) * 9 = 595.
    return g.bar.left() + (4 * time.hour() + time.minute() / 15) * g.quarterWidth;
}

bool TimeLineWidget::InBars(const QPoint& pos, const Geometry& g) {
    // There is no right or bottom bound here; PickAt clamps positions past the right edge.
    return pos.x() >= g.bar.left() && pos.y() >= g.bar.top();
}

void TimeLineWidget::PickAt(const QPoint& pos, const Geometry& g) {
    // Maps pixels to time at minute resolution, finer than the quarter-hour steps of CursorXFor.
    // For example, quarterWidth 9 gives hourWidth 36, and offset 500 gives 13:53 (500 / 36 = 13,
    // 32 * 60 / 36 = 53).
    const int hourWidth = 4 * g.quarterWidth;
    // hourWidth is zero when the widget is too narrow for one quarter, and the divisions below
    // would then fail.
    if (hourWidth <= 0)
        return;
    // A drag keeps reporting positions past the right edge; the day ends at 23:59.
    const int offset = std::min(pos.x() - g.bar.left(), 24 * hourWidth - 1);
    cursorX = g.bar.left() + offset;
    cursorY = g.bar.top();
    // Only the time edit changes; no request is sent, and playback starts from this time only
    // through OnPlayBtnClicked.
    timeEdit->setTime(QTime(offset / hourWidth, (offset % hourWidth) * 60 / hourWidth, 0));
}

void TimeLineWidget::SetButtonState(ButtonState state) {
    static const char* const suffix[] = {"n", "o", "p"};
    buttonState = state;
    // The state's integer value picks the suffix that names the image pair loaded for it.
    const char* s = suffix[static_cast<int>(state)];
    buttonBackground = QImage(QString(":/images/common/cotrol_btn_%1.png").arg(s));
    buttonIcon = QImage(QString(":/images/common/refresh_icon_%1.png").arg(s));
}

void TimeLineWidget::mousePressEvent(QMouseEvent* e) {
    // While streaming, the press is dropped before pressed is set, so neither the cursor nor the
    // button reacts.
    if (streaming)
        return;
    pressed = true;
    const QPoint pos = e->localPos().toPoint();
    const Geometry g = GeometryFor(size());
    if (InBars(pos, g)) {
        PickAt(pos, g);
        update();
    }
    // The button lies left of and above the bars and does not overlap them, so a press hits at
    // most one of the two.
    if (g.button.contains(pos)) {
        SetButtonState(ButtonState::Pressed);
        update(g.button);
    }
}

void TimeLineWidget::mouseMoveEvent(QMouseEvent* e) {
    if (streaming)
        return;
    const QPoint pos = e->localPos().toPoint();
    const Geometry g = GeometryFor(size());
    if (pressed && InBars(pos, g)) {
        PickAt(pos, g);
        update();
    }
    if (g.button.contains(pos)) {
        // Hover shows only while no press is held, so during a drag the pressed image stays.
        if (!pressed && buttonState != ButtonState::Hover) {
            SetButtonState(ButtonState::Hover);
            update(g.button);
        }
    } else if (!pressed && buttonState != ButtonState::Normal) {
        SetButtonState(ButtonState::Normal);
        update(g.button);
    }
}

void TimeLineWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (streaming)
        return;
    pressed = false;
    const QPoint pos = e->localPos().toPoint();
    const Geometry g = GeometryFor(size());
    // A release over the button requests the date in the edit again.
    if (g.button.contains(pos)) {
        SetButtonState(ButtonState::Hover);
        update(g.button);
        const QDate date = dateEdit->date();
        emit OnRequestTimeLine(deviceIdx, date.year(), date.month(), date.day());
    } else if (buttonState != ButtonState::Normal) {
        SetButtonState(ButtonState::Normal);
        update(g.button);
    }
}

void TimeLineWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const Geometry g = GeometryFor(size());
    // The cursor is recomputed from the time edit at quarter-hour precision, so a minute-level
    // pick snaps to its quarter after a resize.
    cursorX = CursorXFor(timeEdit->time(), g);
    cursorY = g.bar.top();
    update();
}

void TimeLineWidget::paintIcon(QPainter& painter) {
    painter.setFont(PanelFont());
    for (const RecordKind& kind : kKinds) {
        // Legend boxes sit in the top strip at the fixed x positions given in kKinds.
        painter.drawRect(kind.legendX, 13, 12, 12);
        painter.fillRect(kind.legendX + 1, 14, 11, 11, kind.colour);
        painter.drawText(QRectF(kind.legendX + 16, 14, kind.legendWidth, 14), kind.word, QTextOption());
    }
}

void TimeLineWidget::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    const Geometry g = GeometryFor(size());
    const int x1 = g.bar.left(), y1 = g.bar.top();
    const int s = g.slotWidth, r = g.rowHeight;

    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    paintIcon(painter);
    painter.fillRect(QRect(QPoint(0, kTopStrip), QPoint(w - 1, h - 1)), kPanel);
    painter.fillRect(g.bar, Qt::white);

    for (int k = 1; k <= 24; ++k) {
        const int x = x1 + 6 * s * k;
        painter.setPen(kGridLine);
        painter.drawLine(x, kHourTextTop, x, h - 1);
        painter.setPen(Qt::black);
        painter.drawText(QRect(x + 3, kHourTextTop, 15, 14), 0, QString::number(k));
    }
    for (int j = 1; j < 16; ++j) {
        const int y = y1 + j * r;
        const bool group = j % 4 == 0;
        painter.setPen(group ? kGridLine : kRowLine);
        // Every fourth row line also crosses the label column, marking each group of four
        // channels.
        painter.drawLine(group ? 0 : x1, y, w, y);
    }
    // String i fills row i, and character k fills slot k as an s-by-r cell drawn with alpha
    // kAlpha.
    for (int i = 0; i < slotStrings.size(); ++i) {
        const QString& day = slotStrings.at(i);
        for (int k = 0; k < day.size(); ++k) {
            if (const RecordKind* kind = KindOf(day.at(k))) {
                QColor cell = kind->colour;
                cell.setAlpha(kAlpha);
                painter.fillRect(x1 + k * s, y1 + i * r, s, r, cell);
            }
        }
    }
    painter.setPen(Qt::black);
    static const char* const groups[] = {"CH 01~04", "CH 05~08", "CH 09~12", "CH 13~16"};
    for (int group = 0; group < 4; ++group)
        painter.drawText(QRect(0, y1 + 4 * group * r, x1, 4 * r), Qt::AlignCenter, groups[group]);

    painter.setPen(kGridLine);
    painter.drawLine(x1, kTopStrip, x1, h - 1);
    painter.setPen(Qt::black);
    // The 0 label is drawn here because the hour loop starts at 1.
    painter.drawText(QRect(x1 + 3, kHourTextTop, 15, 14), 0, "0");
    painter.setPen(kGridLine);
    painter.drawLine(0, y1, w, y1);

    // A cursor still at 0 goes to the bars' top-left corner, which is 00:00, and one left of the
    // bars is pulled to their left edge; both writes happen during paint.
    if (cursorX == 0 || cursorY == 0) {
        cursorX = x1;
        cursorY = y1;
    } else if (cursorX < x1) {
        cursorX = x1;
    }
    // The cursor is 3 pixels wide and h tall from cursorY, so the part below the widget is
    // clipped.
    painter.fillRect(cursorX, cursorY, 3, h, kCursor);

    painter.fillRect(g.button, Qt::black);
    painter.drawImage(g.button, buttonBackground);
    const QPoint centre((g.button.left() + g.button.right()) / 2, (g.button.top() + g.button.bottom()) / 2);
    // The icon's top-left sits 15 pixels up and left of the button centre, which centres a
    // 30-by-30 icon.
    painter.drawImage(centre - QPoint(15, 15), buttonIcon);
}
