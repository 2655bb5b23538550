/*
 * Builds the Search By Event page: fixed-position filter boxes, period edits and buttons sit above
 * a log table. A search runs as a chain of requests. The Search button emits the first
 * OnSearchByEvent, and each reply to OnSearchUpdateDvrLog is merged into gathered without
 * duplicate rows. A full reply that brought new rows asks again, from the last new row's time up
 * to the stored end. The end, order and filter are frozen when Search is pressed, so follow-ups
 * repeat them. Paging only redraws from gathered, and the recorder clock comes from
 * SetCurrentTime.
 */
#include "Client/Panels/SearchLogWidget.h"

#include "Client/Panels/LogTable.h"
#include "Client/Panels/PanelStyles.h"
#include "Client/Time/RecorderTime.h"
#include "Client/Widgets/SkinResources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Where the result table and the paging buttons begin, and the gap kept between buttons.
constexpr int kTableTop = 109;
constexpr int kPageButtonsTop = 85;
constexpr int kButtonGap = 4;

// Used for both From and To: a calendar popup, the same year range as the other Search edits, and
// no macOS focus ring.
QDateEdit* DateEdit(QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setFixedSize(151, 20);
    edit->setDisplayFormat("yyyy/MM/dd");
    edit->setCalendarPopup(true);
    edit->setDateRange(QDate(1970, 1, 1), QDate(3000, 12, 31));
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(PanelStyles::DropDown);
    return edit;
}

QTimeEdit* TimeEdit(QWidget* parent) {
    auto* edit = new QTimeEdit(parent);
    edit->setFixedSize(121, 20);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(PanelStyles::SpinBox);
    return edit;
}

// Boxes start checked, so a fresh page searches every kind and All agrees with the rest.
QCheckBox* CheckBox(const char* text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setChecked(true);
    return box;
}

} // namespace

SearchLogWidget::SearchLogWidget(QWidget* parent) : QWidget(parent) {
    SkinResources::Load();

    auto* caption = new QLabel("Event", this);
    caption->setGeometry(16, 2, 44, 18);
    caption->setFixedHeight(18);

    auto* filterBox = new QFrame(this);
    // Ends where the result table begins, which would otherwise cover the last row of boxes ("Alarm").
    filterBox->setFixedSize(360, kTableTop - 35);
    filterBox->move(27, 35);
    filterBox->setStyleSheet("QCheckBox{font:'Arial Regular' 13pt}");
    auto* filterGrid = new QGridLayout(filterBox);
    filterGrid->setContentsMargins(0, 0, 0, 0);
    filterGrid->setSpacing(0);
    filterGrid->setAlignment(Qt::AlignTop);
    checkAll = CheckBox("All", filterBox);
    checkSetup = CheckBox("Setup", filterBox);
    checkMotion = CheckBox("Motion", filterBox);
    checkSmart = CheckBox("S.M.A.R.T", filterBox);
    checkSystem = CheckBox("System", filterBox);
    checkVideoLoss = CheckBox("Video Loss", filterBox);
    checkRecord = CheckBox("Record", filterBox);
    checkAlarm = CheckBox("Alarm", filterBox);
    // All spans rows 0 to 2 of column 0, beside the first two rows of kinds.
    filterGrid->addWidget(checkAll, 0, 0, 3, 1, Qt::AlignTop);
    filterGrid->addWidget(checkSetup, 0, 1);
    filterGrid->addWidget(checkMotion, 0, 2);
    filterGrid->addWidget(checkSmart, 0, 3);
    // The gaps between the rows of boxes give way first when the boxes are taller than the frame allows for.
    filterGrid->addItem(new QSpacerItem(10, 5, QSizePolicy::Minimum, QSizePolicy::Maximum), 1, 1, 1, 3);
    filterGrid->addWidget(checkSystem, 2, 1);
    filterGrid->addWidget(checkVideoLoss, 2, 2);
    filterGrid->addWidget(checkRecord, 2, 3);
    filterGrid->addItem(new QSpacerItem(10, 5, QSizePolicy::Minimum, QSizePolicy::Maximum), 3, 1, 1, 3);
    filterGrid->addWidget(checkAlarm, 4, 1);

    auto* periodBox = new QFrame(this);
    periodBox->setGeometry(448, 32, 319, 70);
    auto* periodGrid = new QGridLayout(periodBox);
    periodGrid->setContentsMargins(0, 0, 0, 0);
    periodGrid->setSpacing(4);
    periodGrid->setAlignment(Qt::AlignTop);
    fromDate = DateEdit(periodBox);
    fromDate->setObjectName("fromDate");
    fromTime = TimeEdit(periodBox);
    fromTime->setObjectName("fromTime");
    toDate = DateEdit(periodBox);
    toDate->setObjectName("toDate");
    toTime = TimeEdit(periodBox);
    toTime->setObjectName("toTime");
    orderList = new QComboBox(periodBox);
    orderList->setObjectName("orderList");
    // The item data is never read. The search sends currentIndex, so the item order is what maps
    // Nearest to 0 and Farthest to 1.
    orderList->addItem("Nearest", 0);
    orderList->addItem("Farthest", 1);
    orderList->setFixedSize(151, 20);
    orderList->setAttribute(Qt::WA_MacShowFocusRect, false);
    orderList->setStyleSheet(PanelStyles::DropDown);
    periodGrid->addWidget(new QLabel("From", periodBox), 0, 0);
    periodGrid->addWidget(fromDate, 0, 1);
    periodGrid->addWidget(fromTime, 0, 2);
    periodGrid->addWidget(new QLabel("To", periodBox), 1, 0);
    periodGrid->addWidget(toDate, 1, 1);
    periodGrid->addWidget(toTime, 1, 2);
    periodGrid->addWidget(new QLabel("Order", periodBox), 2, 0);
    periodGrid->addWidget(orderList, 2, 1, 1, 2);

    auto* searchButton = new QPushButton("Search", this);
    // Ends a little above "Page Down" instead of on its top edge.
    searchButton->setFixedSize(100, kPageButtonsTop - kButtonGap - 23);
    searchButton->move(804, 23);
    auto* pageUp = new QPushButton("Page Up", this);
    pageUp->setGeometry(700, kPageButtonsTop, 100, 21);
    auto* pageDown = new QPushButton("Page Down", this);
    pageDown->setGeometry(810, kPageButtonsTop, 100, 21);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The spacer keeps the table below the absolutely placed controls, which are not in the
    // layout.
    layout->addItem(new QSpacerItem(5, kTableTop, QSizePolicy::Minimum, QSizePolicy::Minimum));
    table = LogTable::Make(this);
    layout->addWidget(table);

    // The code connects clicked rather than toggled, because setChecked in the handlers emits no
    // clicked, so the two handlers never trigger each other.
    connect(checkAll, &QCheckBox::clicked, this, &SearchLogWidget::OnCheckAllClicked);
    for (QCheckBox* box : {checkSetup, checkMotion, checkSmart, checkSystem, checkVideoLoss, checkRecord, checkAlarm})
        connect(box, &QCheckBox::clicked, this, &SearchLogWidget::OnCheckOtherClicked);
    connect(searchButton, &QPushButton::clicked, this, &SearchLogWidget::OnSearchBtnClicked);
    connect(pageUp, &QPushButton::clicked, this, &SearchLogWidget::OnPageUpBtnClicked);
    connect(pageDown, &QPushButton::clicked, this, &SearchLogWidget::OnPageDownBtnClicked);
    connect(table, &QTableWidget::cellDoubleClicked, this, &SearchLogWidget::OnLogDoubleClicked);
    connect(table, &QTableWidget::cellClicked, this, &SearchLogWidget::OnLogClicked);
}

void SearchLogWidget::SetCurrentTime(int deviceIdx, long currentTime, int zone, int dst) {
    // These values are only stored here; resetTime, OnSearchBtnClicked and RowTime read them
    // later.
    this->deviceIdx = deviceIdx;
    this->currentTime = currentTime;
    zoneIndex = zone;
    daylightFlag = dst;
}

void SearchLogWidget::resetTime() {
    const RecorderTime::Local now = RecorderTime::ToLocal(currentTime, zoneIndex, daylightFlag);
    // When the stored clock gives no valid local date, the edits keep their current values.
    if (!now.date.isValid())
        return;
    fromDate->setDate(now.date);
    toDate->setDate(now.date);
    fromTime->setTime(QTime(0, 0, 0));
    toTime->setTime(now.time);
}

void SearchLogWidget::resetList() {
    EmptyTable();
    page = 0;
    lastPage = 0;
    gathered.clear();
    seen.clear();
}

// Positions 0 to 6 follow the fixed order Alarm, Motion, Record, Setup, S.M.A.R.T, Video Loss,
// System. For example, unchecking only Motion gives "101111111".
QString SearchLogWidget::Filter() const {
    const QCheckBox* positions[] = {checkAlarm, checkMotion,    checkRecord, checkSetup,
                                    checkSmart, checkVideoLoss, checkSystem};
    QString flags("111111111"); // network and IP-camera entries always
    for (int i = 0; i < 7; ++i)
        if (!positions[i]->isChecked())
            flags[i] = '0';
    return flags;
}

void SearchLogWidget::OnCheckAllClicked(bool) {
    // The box's state after the click is read directly. Because All is in the list too, it is set
    // to the state it already has.
    const bool all = checkAll->isChecked();
    for (QCheckBox* box :
         {checkAll, checkSetup, checkMotion, checkSmart, checkSystem, checkVideoLoss, checkRecord, checkAlarm})
        box->setChecked(all);
}

void SearchLogWidget::OnCheckOtherClicked(bool) {
    // All ends up checked only when all seven kinds are checked, so unchecking any kind unchecks
    // All.
    bool all = true;
    for (QCheckBox* box : {checkSetup, checkMotion, checkSmart, checkSystem, checkVideoLoss, checkRecord, checkAlarm})
        all = all && box->isChecked();
    checkAll->setChecked(all);
}

void SearchLogWidget::OnSearchBtnClicked() {
    const QTime from = fromTime->time();
    const QTime to = toTime->time();
    // "To" takes in its whole minute: the edit may not show seconds, and the entries of that minute belong to it.
    const long start =
        RecorderTime::ToUtc(fromDate->date(), QTime(from.hour(), from.minute(), 0), zoneIndex, daylightFlag);
    const long end = RecorderTime::ToUtc(toDate->date(), QTime(to.hour(), to.minute(), 59), zoneIndex, daylightFlag);
    // An empty or reversed period, or a conversion that gives zero or less, does nothing, and the
    // previous results stay. For example, From 10:00 and To 10:00 on the same day still search
    // 10:00:00 to 10:00:59.
    if (start <= 0 || end <= 0 || start >= end)
        return;
    EmptyTable();
    // The end, order and filter are kept for the follow-up requests, so changing the edits or
    // boxes later does not alter a chain already running.
    searchEnd = end;
    order = orderList->currentIndex();
    filter = Filter();
    page = 0;
    lastPage = 0;
    gathered.clear();
    seen.clear();
    // The fifth argument, searchMode 1, is the same in every follow-up request.
    emit OnSearchByEvent(deviceIdx, start, end, order, 1, filter);
}

void SearchLogWidget::OnSearchUpdateDvrLog(std::list<QStringList>* lsMsgList) {
    // The unique_ptr deletes the list when the method returns, early exits included; the rows are
    // moved out of it below.
    const std::unique_ptr<std::list<QStringList>> rows(lsMsgList);
    if (!rows)
        return;
    const size_t received = rows->size();
    QString lastNewTime;
    bool anyNew = false;
    for (QStringList& row : *rows) {
        // Entries of different cameras or recorders may share time and text: the whole row tells them apart.
        if (row.isEmpty() || !seen.insert(row).second)
            continue;
        // lastNewTime ends as the first field, the date and time text, of the last row not seen
        // before.
        lastNewTime = row.first();
        anyNew = true;
        gathered.push_back(std::move(row));
    }
    // Only an empty table is filled, as happens after the first reply of a search; later replies
    // only extend gathered, so the page on screen does not change under the user.
    if (table->rowCount() == 0)
        ShowPage();
    // Paging covers what has come so far, also when a follow-up request is never answered.
    lastPage = gathered.empty() ? 0 : int((gathered.size() - 1) / RowsPerPage);
    // A reply shorter than 100 rows ends the chain. So does a full reply that added nothing, which
    // keeps a page of repeats from asking for the same time forever. The next request starts at
    // the last new row's own time, so that row comes back and is dropped by seen.
    if (received == RowsPerRequest && anyNew) {
        const long next = RowTime(lastNewTime);
        // An unparsable time ends the chain.
        if (next > 0)
            emit OnSearchByEvent(deviceIdx, next, searchEnd, order, 1, filter);
    }
}

void SearchLogWidget::OnPageUpBtnClicked() {
    if (page == 0)
        return;
    --page;
    EmptyTable();
    ShowPage();
}

void SearchLogWidget::OnPageDownBtnClicked() {
    // lastPage follows gathered, so Page Down can reach rows that arrived after the current page
    // was drawn. For example, 45 rows give lastPage (45 - 1) / 20 = 2, and pages of 20, 20 and 5
    // rows.
    if (page >= lastPage)
        return;
    ++page;
    EmptyTable();
    ShowPage();
}

void SearchLogWidget::OnLogDoubleClicked(int row, int) {
    const QTableWidgetItem* item = table->item(row, 0);
    if (!item)
        return;
    // The first column's text is parsed as the entry's recorder-local date and time.
    const long start = RowTime(item->text());
    if (start <= 0)
        return;
    // Plays from the entry's time with channel mask 0xffff, end 0, direction 1 and speed 1, the
    // same request as the time line's OnPlayBtnClicked.
    emit PlaySearchStream(deviceIdx, 0xffff, start, 0, 1, 1);
}

void SearchLogWidget::OnLogClicked(int, int) {}

void SearchLogWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(230, 230, 230));
    painter.setPen(QColor(56, 56, 56));
    painter.drawLine(16, 23, 402, 23);
}

void SearchLogWidget::EmptyTable() {
    // QTableWidget::clear also removes the header items, so SetTitles puts the titles back.
    table->clear();
    table->setRowCount(0);
    LogTable::SetTitles(table);
}

void SearchLogWidget::ShowPage() {
    // For example, page 2 with 45 gathered rows shows indexes 40 to 44. A page past the end shows
    // nothing, because first is not below last.
    const size_t first = size_t(page) * RowsPerPage;
    const size_t last = std::min(gathered.size(), first + RowsPerPage);
    for (size_t i = first; i < last; ++i) {
        const int at = table->rowCount();
        table->insertRow(at);
        LogTable::SetRow(table, at, gathered[i]);
    }
}

long SearchLogWidget::RowTime(const QString& text) const {
    QDate date;
    QTime time;
    // -1 is returned for text that ParseRowTime rejects; otherwise the local time is converted
    // with the stored zone and daylight flag.
    if (!RecorderTime::ParseRowTime(text, date, time))
        return -1;
    return RecorderTime::ToUtc(date, time, zoneIndex, daylightFlag);
}
