/*
 * Drives three skinned widgets. It checks CustomPushButton's style sheet built from its per-state
 * image lists, QBasicPushButton's mouse state and painted frame under real mouse events, and
 * PainTitleWidget's three-piece painting. Pixel checks grab the painted widget through the
 * WidgetPixels helpers and compare against the resource images or fixed colours.
 */
#include "Client/Widgets/CustomPushButton.h"
#include "Client/Widgets/PainTitleWidget.h"
#include "Client/Widgets/QBasicPushButton.h"
#include "tests/Client/Widgets/WidgetPixels.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CustomPushButtonTest, StyleSheetNamesEachStateImage) {
    const QStringList backgrounds = {"bg_n.png", "bg_o.png", "bg_p.png", "bg_d.png"};
    const QStringList icons = {"ic_n.png", "ic_o.png", "ic_p.png", "ic_d.png"};
    CustomPushButton button(backgrounds, icons, nullptr);
    const QString sheet = button.styleSheet();
    const struct {
        const char* selector;
        int index;
    } states[] = {{"*{", 0}, {":hover{", 1}, {":pressed{", 2}, {":disabled{", 3}};
    for (const auto& state : states) {
        const int from = sheet.indexOf(state.selector);
        ASSERT_GE(from, 0) << state.selector;
        // The rule runs from the selector up to, but not including, its closing brace, so each
        // check sees only that state's declarations.
        const QString rule = sheet.mid(from, sheet.indexOf('}', from) - from);
        EXPECT_TRUE(rule.contains("background-image:url(" + backgrounds[state.index] + ")")) << rule.toStdString();
        EXPECT_TRUE(rule.contains("image:url(" + icons[state.index] + ")")) << rule.toStdString();
    }
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    // A short list leaves the missing states without an image instead of reading past its end.
    CustomPushButton shortList({"bg_n.png"}, {}, nullptr);
    // Given one background and no icons, the disabled rule carries empty urls for both images.
    EXPECT_TRUE(shortList.styleSheet().contains(":disabled{background-image:url() no-repeat; image:url();}"));
}

TEST(QBasicPushButtonTest, MouseStateChoosesTheFrameAndTheStyleSheetTheFill) {
    QBasicPushButton button("Backup", nullptr);
    button.resize(80, 30);
    button.show();
    // The button is shown and exposed so that grab paints real pixels and mouse events reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    EXPECT_EQ(button.MouseState(), QBasicPushButton::StateInitial);

    // The frame's left edge carries the set's border colour; a pixel under the top edge shows the fill.
    auto border = [&] { return PixelOf(&button, {0, 15}); };
    auto fill = [&] { return PixelOf(&button, {40, 4}); };
    auto setBorder = [](char set) {
        return ImagePixel(QString(":/images/basicbtn/basic_bt_%1_left.png").arg(set), {0, 4});
    };
    EXPECT_EQ(border(), setBorder('n'));

    QTest::mouseMove(&button, {40, 15});
    EXPECT_TRUE(button.underMouse());
    EXPECT_EQ(button.MouseState(), QBasicPushButton::StateEntered);
    EXPECT_EQ(border(), setBorder('o'));
    const QColor hoverFill = fill();
    // Teal means blue exceeds red by more than 20. The pressed fill must also be darker than the
    // hover fill.
    EXPECT_TRUE(Teal(hoverFill));

    QTest::mousePress(&button, Qt::LeftButton, {}, {40, 15});
    EXPECT_EQ(button.MouseState(), QBasicPushButton::StatePressed);
    EXPECT_EQ(border(), setBorder('p'));
    EXPECT_TRUE(Teal(fill()));
    EXPECT_LT(fill().lightness(), hoverFill.lightness());

    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {40, 15});
    EXPECT_EQ(button.MouseState(), QBasicPushButton::StateReleased);
    EXPECT_EQ(clicked.count(), 1);
    // After release with the pointer still inside, clicked fires once and the frame returns to the
    // hover set.
    EXPECT_EQ(border(), setBorder('o'));

    QEvent leave(QEvent::Leave);
    // Leave is sent directly because QTest's mouse never left the widget.
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.MouseState(), QBasicPushButton::StateLeft);
    EXPECT_EQ(border(), setBorder('n'));

    // Other events leave the state alone.
    QEvent other(QEvent::FontChange);
    QApplication::sendEvent(&button, &other);
    EXPECT_EQ(button.MouseState(), QBasicPushButton::StateLeft);
}

TEST(PainTitleWidgetTest, EndsKeepTheirWidthAndTheCentreStretches) {
    auto solid = [](int w, int h, QColor c) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(c);
        return image;
    };
    // The ends are 5 pixels red and 7 pixels blue, with a 2-pixel green centre. At width 100, red
    // covers x 0–4, blue covers 93–99, and green stretches over 5–92 in both the top and bottom
    // rows.
    PainTitleWidget title(solid(5, 40, Qt::red), solid(2, 40, Qt::green), solid(7, 40, Qt::blue), nullptr);
    title.resize(100, 25);
    const QImage shown = title.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(4, 24), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(5, 12), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(92, 12), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(93, 0), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(99, 24), QColor(Qt::blue));
}

} // namespace
