#pragma once

#include <QStringList>
#include <QWidget>

#include <list>

class QTableWidget;

// The "DVR Log" panel under the live video: the recorders' log entries, newest on top. The lists arrive from the
// back-end adapters' threads through queued signals; the panel lives on the GUI thread and deletes every list.
class DvrLogViewWidget : public QWidget {
    Q_OBJECT
public:
    explicit DvrLogViewWidget(QWidget* parent);

public slots:
    // Takes ownership of the list: each row (date and time, device name, camera, log text) goes on top.
    void OnUpdateDvrLog(std::list<QStringList>* lsMsgList);

private:
    QTableWidget* table;
};
