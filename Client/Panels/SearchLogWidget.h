#pragma once

#include <QStringList>
#include <QWidget>

#include <list>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTableWidget;
class QTimeEdit;

// The "Search By Event" page: asks a recorder for the log entries of a recorder-local period, 100 at a time, gathers
// them without duplicates and shows them 20 to a page. Times in its signals are UTC seconds since 1970. GUI thread;
// the rows arrive queued from the adapter's thread.
class SearchLogWidget : public QWidget {
    Q_OBJECT
public:
    explicit SearchLogWidget(QWidget* parent);

    static constexpr int RowsPerPage = 20;
    static constexpr int RowsPerRequest = 100;

    // The recorder searched and its clock; written by the search tab area when the Search view is entered.
    void SetCurrentTime(int deviceIdx, long currentTime, int zone, int dst);

    // The period becomes the recorder's current day from 00:00:00 to the current time.
    void resetTime();
    // Empties the table and what was gathered.
    void resetList();

    // The nine-character filter that the boxes give, '1' for each kind of entry searched.
    QString Filter() const;

signals:
    void OnSearchByEvent(int deviceIdx, long startTime, long endTime, int direction, int searchMode, QString flag);
    void PlaySearchStream(int deviceIdx, long channelMask, long startTime, long endTime, int direction, int playSpeed);

public slots:
    void OnCheckAllClicked(bool e);
    void OnCheckOtherClicked(bool e);
    void OnSearchBtnClicked();
    // Takes ownership of the list: rows of date and time, device name, camera, log text.
    void OnSearchUpdateDvrLog(std::list<QStringList>* lsMsgList);
    void OnPageUpBtnClicked();
    void OnPageDownBtnClicked();
    void OnLogDoubleClicked(int row, int colum);
    void OnLogClicked(int row, int colum);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void EmptyTable();
    void ShowPage();
    // The UTC seconds of a row's recorder-local date and time text, or -1.
    long RowTime(const QString& text) const;

    long currentTime = 0;
    int zoneIndex = -1;
    int daylightFlag = 0;
    int deviceIdx = -1;
    QCheckBox* checkAll;
    QCheckBox* checkSetup;
    QCheckBox* checkMotion;
    QCheckBox* checkSmart;
    QCheckBox* checkSystem;
    QCheckBox* checkVideoLoss;
    QCheckBox* checkRecord;
    QCheckBox* checkAlarm;
    QDateEdit* fromDate;
    QDateEdit* toDate;
    QTimeEdit* fromTime;
    QTimeEdit* toTime;
    QComboBox* orderList;
    QTableWidget* table;
    long searchEnd = 0;
    int order = 0;
    QString filter;
    std::vector<QStringList> gathered;
    std::set<QStringList> seen;
    int page = 0;
    int lastPage = 0;
};
