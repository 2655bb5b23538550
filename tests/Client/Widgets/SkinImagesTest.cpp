/*
 * Checks the skin's compiled image resources after SkinResources::Load. Groups and the PTZ tables
 * list every image name that widgets build, each with the size its widget gives it. The first test
 * loads each image and checks its size and the total count. The second checks that the four state
 * images of chosen buttons all differ. The third scans the client's source files for literal
 * ":/images/...png" names and checks that each one exists.
 */
#include "Client/Widgets/SkinResources.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct ImageGroup {
    // Groups with the single variant "" put %1 after ".png", so arg("") leaves the plain resource
    // name unchanged.
    QString pattern; // %1 takes each of `variants`
    QStringList variants;
    QSize size;
};

// The four state suffixes, in this order. StateImagesDifferVisibly uses their indexes to label a
// failing pair.
const QStringList kStates = {"n", "o", "p", "d"};

// Every image of the skin at the size its widget gives it.
std::vector<ImageGroup> Groups() {
    const QStringList pieces = {"t_left", "t_center", "t_right",  "left",   "center",
                                "right",  "b_left",   "b_center", "b_right"};
    std::vector<ImageGroup> groups = {
        {":/images/frame/skin_frame_%1.png", {"l", "r"}, {4, 50}},
        {":/images/frame/skin_frame_%1.png", {"b"}, {50, 4}},
        {":/images/frame/skin_frame_%1.png", {"bl", "br"}, {4, 4}},
        {":/images/common/resize_bt_bg.png%1", {""}, {8, 8}},
        {":/images/common/open_ver_l_bt_%1.png", kStates, {8, 140}},
        {":/images/common/open_ver_show_%1.png", kStates, {8, 9}},
        {":/images/common/open_ver_hide_%1.png", kStates, {8, 9}},
        {":/images/common/open_hor_bt_%1.png", kStates, {140, 8}},
        {":/images/common/open_hor_show_%1.png", kStates, {9, 8}},
        {":/images/common/open_hor_hide_%1.png", kStates, {9, 8}},
        {":/images/skin/skin_lp_title_%1.png", {"l", "c", "r"}, {4, 30}},
        {":/images/skin/section.png%1", {""}, {2, 26}},
        {":/images/skin/skin_sp_title_%1.png", {"left", "center", "right"}, {6, 29}},
        {":/images/dvrlistbtn/lp_icon_%1_n.png", {"devices", "group"}, {44, 22}},
        {":/images/dvrlistbtn/lp_bt_%1_c.png", {"o", "p", "d"}, {4, 22}},
        {":/images/common/cotrol_btn_%1.png", {"n", "o", "p"}, {100, 42}},
        {":/images/common/refresh_icon_%1.png", {"n", "o", "p"}, {30, 30}},
        {":/images/common/vp_control_bar_%1.png", {"l", "c", "r"}, {6, 35}},
        {":/images/popup/%1.png", {"dev_popup_tab_n_c", "dev_popup_tab_f_c", "tab_f_c"}, {4, 30}},
        {":/images/popup/skin_popup_bg.png%1", {""}, {800, 380}},
        {":/images/popup/dev_list_icon_%1_n.png", {"add", "del"}, {22, 22}},
        {":/images/icons/sp_tricon_dvr_%1.png", {"d", "e"}, {16, 16}},
        {":/images/icons/waiting_0%1.png", {"1", "2", "3", "4", "5", "6"}, {16, 16}},
        {":/images/layoutbtn/sm_bt_%1.png",
         {"o_left", "o_center", "o_right", "p_left", "p_center", "p_right"},
         {4, 28}},
        {":/images/playcontrol/vp_control_icon_speaker_d.png%1", {""}, {22, 22}},
        {":/images/control/dropdown_%1.png", {"n", "p"}, {20, 18}},
        {":/images/control/spin_%1.png", {"up_n", "up_p", "down_n", "down_p"}, {20, 10}},
        {":/images/ptz/ptz_control_bt_%1.png", kStates, {26, 26}},
    };
    // The basic button has 4 sets of 9 pieces, giving 36 images. The left, center and right side
    // pieces are 6x8, and the corner and top or bottom pieces are 6x6.
    for (const char* set : {"n", "o", "p", "d"})
        for (const QString& piece : pieces) {
            const bool side = piece == "left" || piece == "center" || piece == "right";
            groups.push_back({":/images/basicbtn/basic_bt_%1.png",
                              {QString("%1_%2").arg(set, piece)},
                              side ? QSize(6, 8) : QSize(6, 6)});
        }
    // There are 6 tile counts, each with an "_e" and a "_d" image, giving 12 layout icons of
    // 24x20.
    for (int tiles : {1, 4, 9, 16, 25, 36})
        groups.push_back({":/images/layoutbtn/sm_layout_%1.png",
                          {QString("%1_e").arg(tiles), QString("%1_d").arg(tiles)},
                          {24, 20}});
    // There are 5 playback stems, each in all four states, giving 20 images of 20x20.
    for (const char* stem : {"play_reverse_fast", "play_reverse", "play_stop", "play_forward", "play_forward_fast"})
        groups.push_back({QString(":/images/playcontrol/") + stem + "_%1.png", kStates, {20, 20}});
    return groups;
}

// Each stem is combined with every state in kStates, and all images in a group share one size.
struct PtzGroup {
    QStringList stems;
    QSize size;
};

} // namespace

// Every image that a widget names exists at the size that widget gives it.
TEST(SkinImagesTest, EveryImageOfTheSetExistsAtItsSize) {
    SkinResources::Load();
    int count = 0;
    // An ASSERT inside the lambda returns only from the lambda, so the loops go on. A missing
    // image is not counted, and the final count check catches it as well.
    auto check = [&](const QString& name, QSize size) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        ++count;
    };
    for (const ImageGroup& group : Groups())
        for (const QString& variant : group.variants)
            check(group.pattern.arg(variant), group.size);

    const std::vector<PtzGroup> ptz = {
        {{"ptz_bt_ul", "ptz_bt_u", "ptz_bt_ur", "ptz_bt_dl", "ptz_bt_dr"}, {31, 31}},
        {{"ptz_icon_ul", "ptz_icon_u", "ptz_icon_ur", "ptz_icon_l", "ptz_icon_r", "ptz_icon_dl", "ptz_icon_d",
          "ptz_icon_dr"},
         {15, 15}},
        {{"ptz_icon_zoom_wide", "ptz_icon_zoom_tele", "ptz_icon_focus_near", "ptz_icon_focus_far",
          "ptz_icon_iris_close", "ptz_icon_iris_open"},
         {16, 16}},
    };
    for (const PtzGroup& group : ptz)
        for (const QString& stem : group.stems)
            for (const QString& state : kStates)
                check(QString(":/images/ptz/%1_%2.png").arg(stem, state), group.size);
    for (const char* slider : {"zoom", "focus", "iris"})
        for (const char* state : {"n", "d"})
            check(QString(":/images/ptz/ptz_slidebar_%1_%2.png").arg(slider, state), {150, 10});

    // The total is 82 from the table, 68 from the loops, 76 PTZ images (19 stems times 4 states)
    // and 6 slider bars. A group dropped from the lists also changes this number.
    EXPECT_EQ(count, 232);
}

// The four state images of a button differ from each other, so every state shows.
TEST(SkinImagesTest, StateImagesDifferVisibly) {
    SkinResources::Load();
    const char* stems[] = {":/images/common/open_ver_l_bt", ":/images/common/open_ver_show",
                           ":/images/common/open_hor_hide", ":/images/playcontrol/play_forward",
                           ":/images/ptz/ptz_bt_ul",        ":/images/ptz/ptz_icon_u",
                           ":/images/ptz/ptz_control_bt",   ":/images/ptz/ptz_icon_zoom_tele"};
    for (const char* stem : stems) {
        SCOPED_TRACE(stem);
        std::vector<QImage> images;
        for (const QString& state : kStates)
            images.emplace_back(QString("%1_%2.png").arg(stem, state));
        // Every pair among the four states is compared, which is 6 pairs per stem. QImage equality
        // compares pixel content, so two identical files would fail.
        for (size_t a = 0; a < images.size(); ++a)
            for (size_t b = a + 1; b < images.size(); ++b)
                EXPECT_NE(images[a], images[b])
                    << kStates[int(a)].toStdString() << " vs " << kStates[int(b)].toStdString();
    }
}

// Every resource name written in the client's sources is in the compiled image set, so that no widget asks for an
// image that is not there (Qt warns of each at start). Names built from a pattern ("_%1", a stem without ".png") are
// covered by the size table above.
TEST(SkinImagesTest, EveryNameInTheSourcesIsCompiledIn) {
    SkinResources::Load();
    // Only literal names of letters, digits, underscores and slashes ending in ".png" match. A
    // "%1" pattern or a stem that is joined later breaks the match.
    const QRegularExpression name(":/images/[A-Za-z0-9_/]+\\.png");
    QSet<QString> seen;
    // The scan reads every .cpp and .h file under the client sources, recursively, starting from
    // the source path compiled into the test.
    QDirIterator files(QStringLiteral(VESK_SOURCE_DIR "/Client"), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = name.globalMatch(text); it.hasNext();)
            seen.insert(it.next().captured(0));
    }
    // Requiring more than 10 names keeps the test from passing vacuously when the scan finds no
    // sources.
    EXPECT_GT(seen.size(), 10);
    for (const QString& resource : seen)
        EXPECT_TRUE(QFile::exists(resource)) << resource.toStdString();
}
