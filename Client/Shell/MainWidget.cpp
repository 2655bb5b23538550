/*
 * Builds the window frame from nested grids: an outer grid with the skin frame around a content
 * area. The content area's inner grid puts the left pane and a vertical fold bar across all three
 * rows, and stacks the centre, a horizontal fold bar and the bottom pane on the right. Folding
 * works by fixed sizes alone: a pane counts as folded when its width or height is 0, and each bar
 * holds a fold and an unfold button that swap visibility on each click. Callers fill the panes
 * through the Add methods after construction.
 */
#include "Client/Shell/MainWidget.h"

#include "Client/Shell/SkinFrame.h"
#include "Client/Widgets/CustomPushButton.h"
#include "Client/Widgets/SkinResources.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

const char kFoldBarStyle[] = "background-color:black;background-image:url(:/images/common/resize_bt_bg.png)";

// The four state images of a stem, in the order normal, hover, pressed, disabled.
QStringList States(const QString& stem) {
    return {stem + "_n.png", stem + "_o.png", stem + "_p.png", stem + "_d.png"};
}

// Constructing the layout with a parent installs it on that parent; zero margins and spacing let
// children fill it edge to edge.
QVBoxLayout* TightColumn(QWidget* parent) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

MainWidget::MainWidget(QWidget* parent) : QWidget(parent) {
    // Runs before any button or bar below names a :/images resource.
    SkinResources::Load();

    leftPane = new QWidget(this);
    leftPane->setFixedWidth(kLeftWidth);
    leftPane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    leftLayout = TightColumn(leftPane);

    bottomPane = new QWidget(this);
    bottomPane->setStyleSheet("*{background-color: #606060}");
    bottomLayout = TightColumn(bottomPane);
    // A blank placeholder of full pane height; the first AddBttomWidget call collapses it to 0.
    currentBottom = new QWidget(bottomPane);
    currentBottom->setFixedHeight(kBottomHeight);
    bottomLayout->addWidget(currentBottom);

    contentArea = new QWidget(this);
    contentArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* innerGrid = new QGridLayout(contentArea);
    innerGrid->setContentsMargins(0, 0, 0, 0);
    innerGrid->setSpacing(0);

    auto* centre = new QWidget(contentArea);
    centreLayout = TightColumn(centre);

    leftFoldButton =
        new CustomPushButton(States(":/images/common/open_ver_l_bt"), States(":/images/common/open_ver_show"), this);
    leftUnfoldButton =
        new CustomPushButton(States(":/images/common/open_ver_l_bt"), States(":/images/common/open_ver_hide"), this);
    bottomFoldButton =
        new CustomPushButton(States(":/images/common/open_hor_bt"), States(":/images/common/open_hor_hide"), this);
    bottomUnfoldButton =
        new CustomPushButton(States(":/images/common/open_hor_bt"), States(":/images/common/open_hor_show"), this);
    // Both buttons of a pair call one slot, which tells fold from unfold by the pane's current
    // size, not by which button sent the signal.
    for (CustomPushButton* button : {leftFoldButton, leftUnfoldButton}) {
        button->setFixedSize(8, 140);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, &MainWidget::LeftHideShowClicked);
    }
    for (CustomPushButton* button : {bottomFoldButton, bottomUnfoldButton}) {
        button->setFixedSize(140, 8);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, &MainWidget::BottomHideShowClicked);
    }
    // Panes start unfolded, so only the fold buttons show.
    leftUnfoldButton->hide();
    bottomUnfoldButton->hide();
    leftPane->setObjectName("leftPane");
    bottomPane->setObjectName("bottomPane");
    leftFoldButton->setObjectName("leftFoldButton");
    leftUnfoldButton->setObjectName("leftUnfoldButton");
    bottomFoldButton->setObjectName("bottomFoldButton");
    bottomUnfoldButton->setObjectName("bottomUnfoldButton");

    auto* verticalBar = new QWidget(contentArea);
    verticalBar->setFixedWidth(8);
    verticalBar->setStyleSheet(kFoldBarStyle);
    QVBoxLayout* verticalBarLayout = TightColumn(verticalBar);
    verticalBarLayout->addWidget(leftFoldButton, 0, Qt::AlignCenter);
    verticalBarLayout->addWidget(leftUnfoldButton, 0, Qt::AlignCenter);

    auto* horizontalBar = new QWidget(contentArea);
    horizontalBar->setFixedHeight(8);
    horizontalBar->setStyleSheet(kFoldBarStyle);
    QVBoxLayout* horizontalBarLayout = TightColumn(horizontalBar);
    horizontalBarLayout->setSpacing(-1);
    horizontalBarLayout->addWidget(bottomFoldButton, 0, Qt::AlignCenter);
    horizontalBarLayout->addWidget(bottomUnfoldButton, 0, Qt::AlignCenter);

    // The left pane and vertical bar span rows 0 to 2; the bottom pane sits in row 2 of column 2,
    // so it is only as wide as the centre.
    innerGrid->addWidget(leftPane, 0, 0, 3, 1);
    innerGrid->addWidget(verticalBar, 0, 1, 3, 1);
    innerGrid->addWidget(centre, 0, 2);
    innerGrid->addWidget(horizontalBar, 1, 2);
    innerGrid->addWidget(bottomPane, 2, 2);

    outerGrid = new QGridLayout(this);
    outerGrid->setContentsMargins(0, 0, 0, 0);
    outerGrid->setSpacing(0);
    SkinFrame::Place(outerGrid, this);
    outerGrid->addWidget(contentArea, 0, 1);
}

MainWidget::~MainWidget() {
    leftPane->close();
    contentArea->close();
}

void MainWidget::AddLeftWidget(QWidget* w) {
    leftLayout->addWidget(w);
}

void MainWidget::AddCenterWidget(QWidget* w) {
    centreLayout->addWidget(w);
}

void MainWidget::AddBttomWidget(QWidget* w, int flag) {
    // The previous bottom widget stays in the layout at height 0. Example: logView added with flag
    // 0, then searchBottom with flag 1, leaves logView at 0 and searchBottom at 220; adding
    // logView again swaps them back. Flags other than 0 leave the style sheet as it is.
    currentBottom->setFixedHeight(0);
    if (flag == 0)
        bottomPane->setStyleSheet(QString()); // no grey behind the log table
    // A widget already in the layout moves to its end.
    bottomLayout->removeWidget(w);
    bottomLayout->addWidget(w);
    w->setFixedHeight(kBottomHeight);
    currentBottom = w;
}

void MainWidget::SetBottomHide(bool bHide) {
    // Sets the pane height directly, so a later BottomHideShowClicked reads the state this leaves.
    bottomFoldButton->setVisible(!bHide);
    bottomPane->setFixedHeight(bHide ? 0 : kBottomHeight);
}

void MainWidget::LeftHideShowClicked() {
    // Width 0 means folded: the pane gets its 276 pixels back, the fold button shows and the
    // unfold button hides. Any other width folds the pane to 0 and swaps the buttons.
    const bool folded = leftPane->width() == 0;
    leftPane->setFixedWidth(folded ? kLeftWidth : 0);
    leftFoldButton->setVisible(folded);
    leftUnfoldButton->setVisible(!folded);
}

void MainWidget::BottomHideShowClicked() {
    const bool folded = bottomPane->height() == 0;
    bottomPane->setFixedHeight(folded ? kBottomHeight : 0);
    bottomFoldButton->setVisible(folded);
    bottomUnfoldButton->setVisible(!folded);
}
