#pragma once

#include <QGridLayout>
#include <QPointer>

class QVBoxLayout;
class QWidget;

// Builds a framed content area with a left and a right column split by a fold button. The main grid is the
// caller's to install on a widget; until then the manager owns it. GUI thread.
class LayoutManager {
public:
    LayoutManager();
    ~LayoutManager();
    LayoutManager(const LayoutManager&) = delete;
    LayoutManager& operator=(const LayoutManager&) = delete;

    QGridLayout* GetMainLayout() const { return mainGrid.data(); }
    void AddLeftWidget(QWidget* w);

private:
    QWidget* contentWidget;
    QVBoxLayout* leftLayout;
    QVBoxLayout* rightLayout;
    QPointer<QGridLayout> mainGrid; // the widget it is installed on deletes it
};
