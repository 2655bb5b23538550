#pragma once

#include <QWidget>

class CustomPushButton;
class QGridLayout;
class QVBoxLayout;

// The window frame: a left pane, the centre, a bottom pane under the centre, fold bars whose buttons fold the left
// and bottom panes away, and the skin frame around it all. GUI thread.
class MainWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeftWidth = 276;
    static constexpr int kBottomHeight = 220;

    explicit MainWidget(QWidget* parent);
    ~MainWidget() override;

    QGridLayout* GetMainLayout() const { return outerGrid; }
    void AddLeftWidget(QWidget* w);
    void AddCenterWidget(QWidget* w);
    // Makes `w` the bottom pane's widget; flag 0 drops the pane's grey background.
    void AddBttomWidget(QWidget* w, int flag);
    // Folds (true) or unfolds the bottom pane for a tab change; the unfold button is left as it is.
    void SetBottomHide(bool bHide);

public slots:
    void LeftHideShowClicked();
    void BottomHideShowClicked();

private:
    QWidget* leftPane;
    QWidget* currentBottom; // not owned
    QWidget* bottomPane;
    QWidget* contentArea;
    QVBoxLayout* leftLayout;
    QVBoxLayout* centreLayout;
    QVBoxLayout* bottomLayout;
    CustomPushButton* leftFoldButton;
    CustomPushButton* leftUnfoldButton;
    CustomPushButton* bottomFoldButton;
    CustomPushButton* bottomUnfoldButton;
    QGridLayout* outerGrid;
};
