#include "Client/Shell/CenterTabWidget.h"
#include "Client/Shell/DVRListTitleWidget.h"
#include "Client/Shell/MainWidget.h"
#include "tests/Client/Widgets/WidgetPixels.h"

#include <QDialog>
#include <QGridLayout>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Shows a button of a shown window in one of four states; hover comes from a real pointer move.
void SetState(QPushButton* button, char state) {
    button->setEnabled(state != 'd');
    button->setDown(state == 'p');
    QWidget* window = button->window();
    if (state == 'o')
        QTest::mouseMove(button, button->rect().center());
    else
        QTest::mouseMove(window, QPoint(window->width() - 1, window->height() - 1));
    ASSERT_EQ(button->underMouse(), state == 'o');
}

class MainWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<MainWidget>(nullptr);
        // As in the window: the tab widget fills the centre.
        auto* centre = new QWidget();
        centre->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        frame->AddCenterWidget(centre);
        frame->resize(1200, 800);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        leftPane = frame->findChild<QWidget*>("leftPane");
        bottomPane = frame->findChild<QWidget*>("bottomPane");
        leftFold = frame->findChild<QPushButton*>("leftFoldButton");
        leftUnfold = frame->findChild<QPushButton*>("leftUnfoldButton");
        bottomFold = frame->findChild<QPushButton*>("bottomFoldButton");
        bottomUnfold = frame->findChild<QPushButton*>("bottomUnfoldButton");
        ASSERT_TRUE(leftPane && bottomPane && leftFold && leftUnfold && bottomFold && bottomUnfold);
    }

    std::unique_ptr<MainWidget> frame;
    QWidget* leftPane = nullptr;
    QWidget* bottomPane = nullptr;
    QPushButton* leftFold = nullptr;
    QPushButton* leftUnfold = nullptr;
    QPushButton* bottomFold = nullptr;
    QPushButton* bottomUnfold = nullptr;
};

TEST_F(MainWidgetTest, StartsWithBothPanesOpenAndTheFoldButtonsShown) {
    EXPECT_EQ(leftPane->width(), 276);
    EXPECT_EQ(bottomPane->height(), 220);
    EXPECT_TRUE(leftFold->isVisible());
    EXPECT_FALSE(leftUnfold->isVisible());
    EXPECT_TRUE(bottomFold->isVisible());
    EXPECT_FALSE(bottomUnfold->isVisible());
    EXPECT_EQ(leftFold->size(), QSize(8, 140));
    EXPECT_EQ(bottomFold->size(), QSize(140, 8));
    // The skin frame: 4 pixels left, right and below the content.
    QGridLayout* grid = frame->GetMainLayout();
    ASSERT_EQ(frame->layout(), grid);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget()->width(), 4);
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget()->height(), 4);
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget()->geometry(), QRect(4, 0, 1192, 796));
}

TEST_F(MainWidgetTest, LeftPaneFoldsToZeroAndBackTo276) {
    QTest::mouseClick(leftFold, Qt::LeftButton);
    EXPECT_EQ(leftPane->width(), 0);
    EXPECT_FALSE(leftFold->isVisible());
    EXPECT_TRUE(leftUnfold->isVisible());

    QTest::mouseClick(leftUnfold, Qt::LeftButton);
    EXPECT_EQ(leftPane->width(), 276);
    EXPECT_TRUE(leftFold->isVisible());
    EXPECT_FALSE(leftUnfold->isVisible());
}

TEST_F(MainWidgetTest, BottomPaneFoldsAndTabChangesReopenIt) {
    QTest::mouseClick(bottomFold, Qt::LeftButton);
    EXPECT_EQ(bottomPane->height(), 0);
    EXPECT_FALSE(bottomFold->isVisible());
    EXPECT_TRUE(bottomUnfold->isVisible());

    // Leaving Setup reopens the pane; the unfold button is not touched and stays visible too.
    frame->SetBottomHide(false);
    EXPECT_EQ(bottomPane->height(), 220);
    EXPECT_TRUE(bottomFold->isVisible());
    EXPECT_TRUE(bottomUnfold->isVisible());

    QTest::mouseClick(bottomUnfold, Qt::LeftButton); // the pane is open: this folds it
    EXPECT_EQ(bottomPane->height(), 0);
    QTest::mouseClick(bottomUnfold, Qt::LeftButton);
    EXPECT_EQ(bottomPane->height(), 220);
    EXPECT_TRUE(bottomFold->isVisible());
    EXPECT_FALSE(bottomUnfold->isVisible());

    // Setup with the pane open: neither button shows.
    frame->SetBottomHide(true);
    EXPECT_EQ(bottomPane->height(), 0);
    EXPECT_FALSE(bottomFold->isVisible());
    EXPECT_FALSE(bottomUnfold->isVisible());
}

TEST_F(MainWidgetTest, BottomWidgetsTakeTurnsAt220) {
    auto* log = new QWidget();
    auto* search = new QWidget();
    frame->AddBttomWidget(log, 0);
    EXPECT_EQ(log->parentWidget(), bottomPane);
    EXPECT_EQ(log->height(), 220);
    EXPECT_TRUE(bottomPane->styleSheet().isEmpty()); // the grey is dropped for the log table

    frame->AddBttomWidget(search, 1);
    EXPECT_EQ(log->maximumHeight(), 0);
    EXPECT_EQ(search->maximumHeight(), 220);

    // The current widget again: it keeps 220, the previous one keeps 0.
    frame->AddBttomWidget(search, 1);
    EXPECT_EQ(search->maximumHeight(), 220);
    EXPECT_EQ(log->maximumHeight(), 0);
    frame->AddBttomWidget(log, 0);
    EXPECT_EQ(log->maximumHeight(), 220);
    EXPECT_EQ(search->maximumHeight(), 0);
}

// Each fold button shows the background and icon of its state: a pixel away from the icon shows the background
// image, the icon's centre the icon.
TEST_F(MainWidgetTest, FoldButtonsShowTheImagesOfTheirState) {
    struct Case {
        QPushButton* button;
        const char* background;
        QPoint backgroundAt;
    };
    const Case cases[] = {
        {leftFold, ":/images/common/open_ver_l_bt_%1.png", {4, 20}},
        {bottomFold, ":/images/common/open_hor_bt_%1.png", {20, 4}},
    };
    for (const Case& c : cases) {
        QSet<QRgb> iconPixels;
        for (char state : {'n', 'o', 'p', 'd'}) {
            SCOPED_TRACE(std::string(c.background) + " " + state);
            SetState(c.button, state);
            const QImage shown = c.button->grab().toImage();
            EXPECT_EQ(shown.pixelColor(c.backgroundAt), ImagePixel(QString(c.background).arg(state), c.backgroundAt));
            // The icon sits in the middle, over the background.
            const QColor middle = shown.pixelColor(shown.rect().center());
            EXPECT_NE(middle, shown.pixelColor(c.backgroundAt));
            EXPECT_FALSE(iconPixels.contains(middle.rgba())) << "the same icon colour as another state";
            iconPixels.insert(middle.rgba());
        }
    }
}

TEST(DVRListTitleWidgetTest, ButtonsEmitAndTheGroupManagerRunsModally) {
    DVRListTitleWidget title(nullptr);
    title.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&title));
    EXPECT_EQ(title.size(), QSize(276, 30));
    auto* connectButton = title.findChild<QPushButton*>("connectButton");
    auto* groupButton = title.findChild<QPushButton*>("groupManagerButton");
    ASSERT_TRUE(connectButton && groupButton);
    EXPECT_EQ(connectButton->geometry(), QRect(175, 4, 44, 22));
    EXPECT_EQ(groupButton->geometry(), QRect(225, 4, 44, 22));

    QSignalSpy connectSpy(&title, &DVRListTitleWidget::ConnectClicked);
    QSignalSpy finishSpy(&title, &DVRListTitleWidget::GroupManagerFinish);
    QTest::mouseClick(connectButton, Qt::LeftButton);
    EXPECT_EQ(connectSpy.count(), 1);

    // Without a dialog to run the button does nothing.
    QTest::mouseClick(groupButton, Qt::LeftButton);
    EXPECT_EQ(finishSpy.count(), 0);

    // The dialog is shown modally and the signal follows its end, whatever its result.
    bool wasModal = false;
    QDialog* running = nullptr;
    title.SetGroupManagerDialogFactory([&] {
        auto dialog = std::make_unique<QDialog>();
        running = dialog.get();
        QTimer::singleShot(0, dialog.get(), [&] {
            wasModal = running->isVisible() && running->isModal();
            EXPECT_EQ(finishSpy.count(), 0);
            running->reject();
        });
        return dialog;
    });
    QTest::mouseClick(groupButton, Qt::LeftButton);
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(finishSpy.count(), 1);

    title.SetConnectBtnEnable(false);
    title.SetGroupMgrBtnEnable(false);
    EXPECT_FALSE(connectButton->isEnabled());
    EXPECT_FALSE(groupButton->isEnabled());
}

// Away from the icon each state shows its background image: hovered, pressed, and disabled, which looks clearly
// unlike the enabled button, its icon faint on a grey plate.
TEST(DVRListTitleWidgetTest, EachButtonStateShowsItsBackground) {
    DVRListTitleWidget title(nullptr);
    title.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&title));
    auto* connectButton = title.findChild<QPushButton*>("connectButton");
    ASSERT_TRUE(connectButton);
    const QPoint edge(2, 11), centre(22, 11);
    const QRect buttonArea = connectButton->geometry();

    SetState(connectButton, 'n');
    const QImage enabled = title.grab().toImage().copy(buttonArea);
    SetState(connectButton, 'o');
    EXPECT_EQ(PixelOf(connectButton, edge), ImagePixel(":/images/dvrlistbtn/lp_bt_o_c.png", {2, 11}));
    SetState(connectButton, 'p');
    EXPECT_EQ(PixelOf(connectButton, edge), ImagePixel(":/images/dvrlistbtn/lp_bt_p_c.png", {2, 11}));
    SetState(connectButton, 'd');
    EXPECT_EQ(PixelOf(connectButton, edge), ImagePixel(":/images/dvrlistbtn/lp_bt_d_c.png", {2, 11}));
    EXPECT_NE(PixelOf(connectButton, centre).alpha(), 0); // the icon still shows

    // Most of the button changes as seen on the title bar, not only a few pixels of its icon.
    const QImage disabled = title.grab().toImage().copy(buttonArea);
    ASSERT_EQ(enabled.size(), disabled.size());
    int changed = 0;
    for (int y = 0; y < enabled.height(); ++y)
        for (int x = 0; x < enabled.width(); ++x)
            changed += std::abs(qGray(enabled.pixel(x, y)) - qGray(disabled.pixel(x, y))) > 40 ? 1 : 0;
    EXPECT_GT(changed, enabled.width() * enabled.height() / 2) << changed << " pixels changed";
}

TEST(CenterTabWidgetTest, PaintsTheFoldBarImageBehindStyledTabs) {
    CenterTabWidget tabs(nullptr);
    tabs.addTab(new QWidget(), "Live");
    tabs.addTab(new QWidget(), "Search");
    tabs.resize(400, 300);
    const QString sheet = tabs.styleSheet();
    EXPECT_TRUE(sheet.contains("url(:/images/popup/dev_popup_tab_n_c.png)"));
    EXPECT_TRUE(sheet.contains(":tab:selected{") && sheet.contains("url(:/images/popup/tab_f_c.png)"));
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    const QImage shown = tabs.grab().toImage();
    // The selected tab shows the teal image, the other one the grey image.
    QTabBar* bar = tabs.tabBar();
    const QRect first = bar->tabRect(0).translated(bar->pos());
    const QRect second = bar->tabRect(1).translated(bar->pos());
    EXPECT_TRUE(Teal(shown.pixelColor(first.center())));
    EXPECT_FALSE(Teal(shown.pixelColor(second.center())));
    // Below the tabs, the fold-bar grey.
    EXPECT_EQ(shown.pixelColor(200, 290), ImagePixel(":/images/common/resize_bt_bg.png", {0, 0}));
}

} // namespace
