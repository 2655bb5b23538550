// Draws every skin image of the program into <folder>/images/ and writes <folder>/Images.qrc listing them.
// One palette for all: black and dark greys for the window chrome, one teal for hover and selection, light greys
// for the panels with dark text. State images: _n normal, _o hover (teal), _p pressed (dark teal, glyph shifted
// one pixel), _d disabled (faded).
//
// Usage: draw-images <folder> [--sheet <contact-sheet.png>]

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The palette.
const QColor kBlack(0, 0, 0);
// The accent teal: hover borders, the pressed fill of light buttons, the strips' accent columns,
// the spinner dots and the high end of the enabled slider grooves.
const QColor kTeal(0x46, 0x9d, 0xb0);
const QColor kTealLight(0x8a, 0xd6, 0xe6);
const QColor kTealHover(0, 85, 103);      // the hover fill the buttons' style sheets use
const QColor kTealPress(2, 32, 38);       // the pressed fill
const QColor kTealText(0x1f, 0x7f, 0x92); // teal strong enough for glyphs on light grey
const QColor kWarn(0xc0, 0x50, 0x4d);
const QColor kGreen(0x4c, 0xd9, 0x64);

// Colours of one button state: fill and border for the plate, glyph for the symbol drawn on it;
// darkLook and lightLook each build one from a state letter.
struct Look {
    QColor fill;
    QColor border;
    QColor glyph;
    // Added to the glyph's translation before the glyph is drawn; only the 'p' looks set 1, and
    // every other state uses 0.
    int shift; // pressed glyphs sink by one pixel
};

// Buttons on the black chrome.
Look darkLook(char state) {
    // Any letter other than 'o', 'p' or 'd' falls to the default, so 'n' and an unknown letter
    // give the same normal look.
    switch (state) {
    case 'o':
        return {kTealHover, kTeal, QColor(0xff, 0xff, 0xff), 0};
    case 'p':
        return {kTealPress, QColor(0x2d, 0x7f, 0x90), kTealLight, 1};
    case 'd':
        return {QColor(0x1a, 0x1a, 0x1a), QColor(0x2c, 0x2c, 0x2c), QColor(0x50, 0x50, 0x50), 0};
    default:
        return {QColor(0x2e, 0x2e, 0x2e), QColor(0x4c, 0x4c, 0x4c), QColor(0xd6, 0xd6, 0xd6), 0};
    }
}

// Buttons on the light panels.
Look lightLook(char state) {
    // Takes the same state letters as darkLook but gives light plates with dark glyphs; drawPtz is
    // its only caller here.
    switch (state) {
    case 'o':
        return {QColor(0xd3, 0xec, 0xf1), kTeal, kTealText, 0};
    case 'p':
        return {kTeal, QColor(0x2d, 0x7f, 0x90), QColor(0xff, 0xff, 0xff), 1};
    case 'd':
        return {QColor(0xef, 0xef, 0xef), QColor(0xd4, 0xd4, 0xd4), QColor(0xbc, 0xbc, 0xbc), 0};
    default:
        return {QColor(0xe6, 0xe6, 0xe6), QColor(0x9c, 0x9c, 0x9c), QColor(0x48, 0x48, 0x48), 0};
    }
}

// The four state suffixes, in the order the per-state loops write them; drawControls and
// drawRefresh use their own shorter lists instead.
const char kStates[] = {'n', 'o', 'p', 'd'};

// Output folder from the command line; save, writeQrc and writeSheet build every path from it, so
// it must be set before any of them runs.
QString g_root;
// The path of each saved image relative to g_root, in drawing order; writeQrc lists a sorted copy
// and writeSheet uses it to load and place images.
std::vector<QString> g_names;

QImage canvas(int w, int h) {
    // Premultiplied ARGB filled with transparent, so any pixel a drawer leaves alone stays
    // see-through in the PNG.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void save(const QString& name, const QImage& image) {
    // name may hold subfolders such as "frame/skin_frame_l.png"; the next line creates them.
    const QString path = g_root + "/images/" + name;
    QDir().mkpath(QFileInfo(path).path());
    // A failed write ends the program at once with status 1, so g_names never holds an unwritten
    // file and writeQrc is never reached.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    // Stored with the "images/" prefix because the .qrc sits in g_root and names each file
    // relative to itself.
    g_names.push_back("images/" + name);
}

// Draws into a new image with antialiasing on.
QImage draw(int w, int h, const std::function<void(QPainter&)>& body) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    // Antialiasing gives shapes on half-pixel coordinates soft edges instead of jagged ones.
    p.setRenderHint(QPainter::Antialiasing);
    body(p);
    return image;
}

// Blends two colours, t = 0 gives a, 1 gives b.
QColor mix(const QColor& a, const QColor& b, double t) {
    // Linear per channel; alpha is not mixed, so the result is opaque. Example: the greys 0x3a and
    // 0x22 at t = 0.5 give about 0x2e.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// A title strip: a highlight row, a body shading from `top` to `bottom`, a dark last row.
QColor titleRow(int y, int h, const QColor& top, const QColor& bottom) {
    // Worked for h = 30: row 0 is top made 30 percent lighter, row 29 is the dark line, and rows 1
    // to 28 use t = (y - 1) / 27, so row 1 is exactly top and row 28 exactly bottom.
    if (y == 0)
        return top.lighter(130);
    if (y == h - 1)
        return QColor(0x0d, 0x0d, 0x0d);
    // std::max keeps the divisor at least 1, so a strip of 3 rows or fewer never divides by zero.
    return mix(top, bottom, double(y - 1) / std::max(1, h - 3));
}

QImage strip(int w, int h, const QColor& top, const QColor& bottom) {
    QImage image = canvas(w, h);
    // The colour depends only on y, so every pixel of a row is the same.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, titleRow(y, h, top, bottom));
    return image;
}

// Leaves the painter with no pen and this brush, so anything drawn after it with the same painter
// is unstroked unless a pen is set again.
void fillTriangle(QPainter& p, const QColor& c, QPointF a, QPointF b, QPointF d) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({a, b, d}));
}

// A triangle pointing along `angle` degrees (0 = right, 90 = down), centred on (cx, cy), `r` from centre to tip.
void arrow(QPainter& p, const QColor& c, double cx, double cy, double r, double angle) {
    // Since the image's y axis points down, a growing angle turns clockwise on screen.
    const double a = angle * M_PI / 180.0;
    auto at = [&](double da, double rr) { return QPointF(cx + rr * std::cos(a + da), cy + rr * std::sin(a + da)); };
    // The tip lies at angle a and the two back corners 2.2 radians to either side, all at distance
    // r, so the base lies behind the centre (cos 2.2 is about -0.59).
    fillTriangle(p, c, at(0, r), at(2.2, r), at(-2.2, r));
}

// ---------------------------------------------------------------------------------------------------------------
// Window frame, fold bars and title bars.

void drawFrame() {
    // From the inner edge to the outer edge.
    const QColor ramp[4] = {QColor(0x0a, 0x0a, 0x0a), QColor(0x1c, 0x1c, 0x1c), QColor(0x2c, 0x2c, 0x2c),
                            QColor(0x3c, 0x3c, 0x3c)};
    // Builds a w by h piece whose pixel colour is ramp[depth(x, y)]; each depth function must
    // return 0 to 3, the outermost pixel getting 3.
    auto edge = [&](int w, int h, const std::function<int(int, int)>& depth) {
        QImage image = canvas(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelColor(x, y, ramp[depth(x, y)]);
        return image;
    };
    // For the left piece x = 0 is the window's outer edge, so depth 3 - x puts the lightest grey
    // outside and the darkest against the content.
    save("frame/skin_frame_l.png", edge(4, 50, [](int x, int) { return 3 - x; }));
    save("frame/skin_frame_r.png", edge(4, 50, [](int x, int) { return x; }));
    save("frame/skin_frame_b.png", edge(50, 4, [](int, int y) { return y; }));
    // Corners take the larger of the two edge depths, so each ring of equal grey bends round the
    // corner as an L and joins the same ring of both edges; pixel (3, 0) gets 0 and (0, 3) gets 3.
    save("frame/skin_frame_bl.png", edge(4, 4, [](int x, int y) { return std::max(3 - x, y); }));
    save("frame/skin_frame_br.png", edge(4, 4, [](int x, int y) { return std::max(x, y); }));
}

void drawFoldBars() {
    QImage bg = canvas(8, 8);
    bg.fill(QColor(0x18, 0x18, 0x18));
    save("common/resize_bt_bg.png", bg);

    for (char s : kStates) {
        const Look look = darkLook(s);
        // One rounded plate per size in the state's dark look: 8 by 140 for the vertical bar and
        // 140 by 8 for the horizontal one.
        auto bar = [&](int w, int h) {
            return draw(w, h, [&](QPainter& p) {
                p.setPen(QPen(look.border, 1));
                p.setBrush(look.fill);
                // The 0.5 offset and the size less one put the 1-pixel pen on pixel centres, so
                // the border fills whole pixels inside the image instead of being cut at its
                // edges.
                p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2.5, 2.5);
            });
        };
        save(QString("common/open_ver_l_bt_%1.png").arg(s), bar(8, 140));
        save(QString("common/open_hor_bt_%1.png").arg(s), bar(140, 8));

        // The open pane folds away: the left pane to the left, the bottom pane downwards.
        auto glyph = [&](int w, int h, double angle) {
            // A triangle with tip distance 3.6 centred in the small image; the canvases are 8 by 9
            // for the vertical bar and 9 by 8 for the horizontal one.
            return draw(w, h, [&](QPainter& p) { arrow(p, look.glyph, w / 2.0, h / 2.0, 3.6, angle); });
        };
        // Angles: 180 points left, 0 right, 90 down and 270 up.
        save(QString("common/open_ver_show_%1.png").arg(s), glyph(8, 9, 180));
        save(QString("common/open_ver_hide_%1.png").arg(s), glyph(8, 9, 0));
        save(QString("common/open_hor_hide_%1.png").arg(s), glyph(9, 8, 90));
        save(QString("common/open_hor_show_%1.png").arg(s), glyph(9, 8, 270));
    }
}

// A three-piece strip: the start piece (drawn at the left end) has a dark outer column and, with `accent`, the
// teal mark beside it; the end piece has a dark outer column.
void saveStrip(int w, int h, const QColor& top, const QColor& bottom, const QString& start, const QString& centre,
               const QString& end, bool accent) {
    // The dark outer column matches the dark last row that titleRow gives every strip.
    const QColor dark(0x0d, 0x0d, 0x0d);
    save(centre, strip(w, h, top, bottom));
    QImage startPiece = strip(w, h, top, bottom);
    QImage endPiece = strip(w, h, top, bottom);
    // Column 0 of the start piece and column w - 1 of the end piece are overwritten with dark; the
    // centre piece keeps the plain strip.
    for (int y = 0; y < h; ++y) {
        startPiece.setPixelColor(0, y, dark);
        endPiece.setPixelColor(w - 1, y, dark);
        // Columns 1 and 2 skip the highlight and dark rows, so the teal covers the body only; this
        // needs w of at least 3, and callers pass 4 or 6.
        if (accent && y > 0 && y < h - 1) {
            startPiece.setPixelColor(1, y, kTeal);
            startPiece.setPixelColor(2, y, kTeal);
        }
    }
    save(start, startPiece);
    save(end, endPiece);
}

void drawTitles() {
    const QColor top(0x3a, 0x3a, 0x3a), bottom(0x22, 0x22, 0x22);
    // Device-list title: r is drawn at the left end, l at the right end.
    saveStrip(4, 30, top, bottom, "skin/skin_lp_title_r.png", "skin/skin_lp_title_c.png", "skin/skin_lp_title_l.png",
              true);
    // A 2-pixel-wide piece, 26 rows high: a dark column on the left and a lighter one on the
    // right.
    QImage section = canvas(2, 26);
    for (int y = 0; y < 26; ++y) {
        section.setPixelColor(0, y, QColor(0x10, 0x10, 0x10));
        section.setPixelColor(1, y, QColor(0x4e, 0x4e, 0x4e));
    }
    save("skin/section.png", section);
    // Panel titles (log, PTZ, calendar).
    saveStrip(6, 29, top, bottom, "skin/skin_sp_title_left.png", "skin/skin_sp_title_center.png",
              "skin/skin_sp_title_right.png", true);
    // The video control bar under the tiles.
    saveStrip(6, 35, QColor(0x2c, 0x2c, 0x2c), QColor(0x12, 0x12, 0x12), "common/vp_control_bar_l.png",
              "common/vp_control_bar_c.png", "common/vp_control_bar_r.png", false);
}

// ---------------------------------------------------------------------------------------------------------------
// Device-list title buttons, tabs and pop-up parts.

void drawDeviceListButtons() {
    const QColor glyph(0xe0, 0xe0, 0xe0);
    // Connect: two chain links.
    save("dvrlistbtn/lp_icon_devices_n.png", draw(44, 22, [&](QPainter& p) {
             // Moving the origin to the image centre and turning 45 degrees anticlockwise lays
             // both links along a diagonal rising to the right.
             p.translate(22, 11);
             p.rotate(-45);
             p.setPen(QPen(glyph, 2.0));
             p.setBrush(Qt::NoBrush);
             // Each link is 11 by 7 with fully rounded ends; their x ranges, -9.5 to 1.5 and -1.5
             // to 9.5, overlap by 3 so the links interlock.
             p.drawRoundedRect(QRectF(-9.5, -3.5, 11, 7), 3.5, 3.5);
             p.drawRoundedRect(QRectF(-1.5, -3.5, 11, 7), 3.5, 3.5);
         }));
    // Group manager: two recorders stacked.
    save("dvrlistbtn/lp_icon_group_n.png", draw(44, 22, [&](QPainter& p) {
             p.setPen(QPen(glyph, 1.5));
             p.setBrush(Qt::NoBrush);
             // The back recorder is outlined only; the front one, drawn next 3 pixels left and 6
             // lower, gets an opaque fill that hides the back outline where they overlap.
             p.drawRoundedRect(QRectF(16.75, 4.75, 13.5, 6.5), 1.5, 1.5);
             p.setBrush(QColor(0x2a, 0x2a, 0x2a));
             p.drawRoundedRect(QRectF(13.75, 10.75, 13.5, 6.5), 1.5, 1.5);
             p.setPen(Qt::NoPen);
             p.setBrush(kTealLight);
             // A small light-teal dot inside the front recorder's plate.
             p.drawEllipse(QPointF(24, 14), 1.3, 1.3);
         }));

    // A 4 by 22 column: row 0 takes top, row 21 bottom and every row between takes body.
    auto column = [](const QColor& top, const QColor& body, const QColor& bottom) {
        QImage image = canvas(4, 22);
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixelColor(x, y, y == 0 ? top : y == 21 ? bottom : body);
        return image;
    };
    // Only hover, pressed and disabled plates are written; no normal plate is drawn here.
    save("dvrlistbtn/lp_bt_o_c.png", column(kTeal, kTealHover, QColor(0x01, 0x33, 0x3e)));
    save("dvrlistbtn/lp_bt_p_c.png", column(QColor(0x01, 0x12, 0x16), kTealPress, QColor(0x0b, 0x47, 0x55)));
    // Disabled: a flat grey plate close to the glyph's own grey, so the glyph stands out faintly, faded.
    save("dvrlistbtn/lp_bt_d_c.png",
         column(QColor(0x7a, 0x7a, 0x7a), QColor(0x68, 0x68, 0x68), QColor(0x4c, 0x4c, 0x4c)));
}

void drawPopups() {
    const QColor top(0x3a, 0x3a, 0x3a), bottom(0x20, 0x20, 0x20);
    save("popup/dev_popup_tab_n_c.png", strip(4, 30, top, bottom));
    const QColor tealTop(0x1c, 0x70, 0x82), tealBottom(0x0c, 0x46, 0x53);
    // The focused tab strip is saved under two names with identical pixels.
    save("popup/dev_popup_tab_f_c.png", strip(4, 30, tealTop, tealBottom));
    save("popup/tab_f_c.png", strip(4, 30, tealTop, tealBottom));

    // Stretched over whatever part of the dialog repaints: flat, so partial repaints match.
    QImage bg = canvas(800, 380);
    bg.fill(QColor(0xd8, 0xd8, 0xd8));
    save("popup/skin_popup_bg.png", bg);

    save("popup/dev_list_icon_add_n.png", draw(22, 22, [&](QPainter& p) {
             // Round caps at width 2.5; both strokes are 11 long and cross at the image centre
             // (11, 11).
             p.setPen(QPen(kTealText, 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(11, 5.5), QPointF(11, 16.5));
             p.drawLine(QPointF(5.5, 11), QPointF(16.5, 11));
         }));
    save("popup/dev_list_icon_del_n.png", draw(22, 22, [&](QPainter& p) {
             // The delete glyph is the plus's horizontal stroke alone, in the warning red.
             p.setPen(QPen(kWarn, 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(5.5, 11), QPointF(16.5, 11));
         }));
}

// ---------------------------------------------------------------------------------------------------------------
// Sliced button frames.

// Draws a whole frame and cuts it into columns (and rows): the pieces put back together give the frame at any size.
// Corner pixels outside the border are black, so the square fill behind reads as rounded on the black bar.
QImage frameWhole(int w, int h, const QColor& fill, const QColor& border, const QColor& inner) {
    // Pixels are set one by one with no antialiasing; each pixel is classed as corner, edge, inner
    // ring or middle.
    QImage image = canvas(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edgeX = x == 0 || x == w - 1, edgeY = y == 0 || y == h - 1;
            // The four corner pixels are black, the rest of the outer ring takes border, the ring
            // one pixel inside takes inner and the rest take fill; an invalid QColor for inner or
            // fill leaves those pixels transparent.
            if (edgeX && edgeY)
                image.setPixelColor(x, y, kBlack);
            else if (edgeX || edgeY)
                image.setPixelColor(x, y, border);
            else if (inner.isValid() && (y == 1 || x == 1 || x == w - 2 || y == h - 2))
                image.setPixelColor(x, y, inner);
            else if (fill.isValid())
                image.setPixelColor(x, y, fill);
        }
    return image;
}

void drawBasicButtonFrames() {
    // Text is painted before the frame: the middle stays clear.
    struct Set {
        char letter;
        QColor border, inner;
    };
    // Translucent inner rings: white at alpha 24 lifts the normal frame faintly, teal at 110 tints
    // hover, black at 120 darkens pressed; the disabled set has no inner ring.
    const Set sets[] = {
        {'n', QColor(0x6a, 0x6a, 0x6a), QColor(0xff, 0xff, 0xff, 24)},
        {'o', QColor(0x6c, 0xc0, 0xd2), QColor(0x46, 0x9d, 0xb0, 110)},
        {'p', QColor(0x2d, 0x7f, 0x90), QColor(0, 0, 0, 120)},
        {'d', QColor(0x34, 0x34, 0x34), QColor()},
    };
    // Piece names in grid order, top row first and left column first within a row.
    const char* rows[3][3] = {
        {"t_left", "t_center", "t_right"}, {"left", "center", "right"}, {"b_left", "b_center", "b_right"}};
    // Rows start at 0, 6 and 14 with heights 6, 8 and 6, together the frame's 20 rows; the three
    // 6-wide columns cover its 18 columns.
    const int top[3] = {0, 6, 14}, height[3] = {6, 8, 6};
    for (const Set& set : sets) {
        // Each cut holds one corner, edge or middle region; t_left, for instance, is the 6 by 6
        // block at (0, 0) with the black top-left corner pixel.
        const QImage whole = frameWhole(18, 20, QColor(), set.border, set.inner);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                save(QString("basicbtn/basic_bt_%1_%2.png").arg(set.letter).arg(rows[r][c]),
                     whole.copy(c * 6, top[r], 6, height[r]));
    }
}

void drawLayoutButtons() {
    // Hover and pressed slices of the tile-layout buttons (33 by 28).
    struct Set {
        char letter;
        QColor fill, border;
    };
    const Set sets[] = {{'o', kTealHover, kTeal}, {'p', kTealPress, QColor(0x2d, 0x7f, 0x90)}};
    for (const Set& set : sets) {
        // A 12 by 28 frame cut into three 4-pixel columns; the middle slice (x 4 to 7) holds no
        // side edge, only top and bottom border around the fill.
        const QImage whole = frameWhole(12, 28, set.fill, set.border, QColor());
        save(QString("layoutbtn/sm_bt_%1_left.png").arg(set.letter), whole.copy(0, 0, 4, 28));
        save(QString("layoutbtn/sm_bt_%1_center.png").arg(set.letter), whole.copy(4, 0, 4, 28));
        save(QString("layoutbtn/sm_bt_%1_right.png").arg(set.letter), whole.copy(8, 0, 4, 28));
    }

    // Tile-grid icons: n by n cells with one-pixel gaps, the spare pixels spread over the cells.
    const int w = 24, h = 20;
    // n runs 1 to 6 but the file name carries n * n, so the icons are numbered 1, 4, 9, 16, 25 and
    // 36.
    for (int n = 1; n <= 6; ++n) {
        // 'e' gives light cells, 'd' dark ones.
        for (char s : {'e', 'd'}) {
            const QColor cell = s == 'e' ? QColor(0xd6, 0xd6, 0xd6) : QColor(0x4a, 0x4a, 0x4a);
            QImage image = canvas(w, h);
            QPainter p(&image);
            // The pixels left in each direction once the n - 1 one-pixel gaps are taken out.
            const int freeW = w - (n - 1), freeH = h - (n - 1);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    // Worked for n = 3 across 24 pixels: freeW is 22 and the cells run 0 to 7, 8
                    // to 15 and 16 to 24, widths 7, 7 and 8 with a one-pixel gap between each;
                    // integer division decides which cell gets the spare pixel.
                    const int x0 = i * freeW / n + i, x1 = (i + 1) * freeW / n + i;
                    const int y0 = j * freeH / n + j, y1 = (j + 1) * freeH / n + j;
                    p.fillRect(x0, y0, x1 - x0, y1 - y0, cell);
                }
            p.end();
            save(QString("layoutbtn/sm_layout_%1_%2.png").arg(n * n).arg(s), image);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Playback buttons and small controls.

void drawPlayback() {
    // A playback button: the file stem and a function drawing its glyph in a given colour on the
    // 28-unit grid.
    struct Button {
        const char* stem;
        std::function<void(QPainter&, const QColor&)> glyph;
    };
    // A triangle with its base at x0 and its tip at x1, 11 units high and centred on y = 14; an x1
    // smaller than x0 points it left.
    auto tri = [](QPainter& p, const QColor& c, double x0, double x1) {
        fillTriangle(p, c, QPointF(x0, 8.5), QPointF(x1, 14), QPointF(x0, 19.5));
    };
    // The fast variants place two 7-unit triangles tip to base, meeting at x = 14.
    const Button buttons[] = {
        {"play_forward", [&](QPainter& p, const QColor& c) { tri(p, c, 10.5, 19.5); }},
        {"play_forward_fast",
         [&](QPainter& p, const QColor& c) {
             tri(p, c, 7, 14);
             tri(p, c, 14, 21);
         }},
        {"play_reverse", [&](QPainter& p, const QColor& c) { tri(p, c, 17.5, 8.5); }},
        {"play_reverse_fast",
         [&](QPainter& p, const QColor& c) {
             tri(p, c, 21, 14);
             tri(p, c, 14, 7);
         }},
        {"play_stop",
         [&](QPainter& p, const QColor& c) {
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRoundedRect(QRectF(9, 9, 10, 10), 1, 1);
         }},
    };
    // Each of the five buttons is drawn in all four states, giving 20 files.
    for (const Button& b : buttons)
        for (char s : kStates) {
            const Look look = darkLook(s);
            // Drawn on a 28-pixel grid, saved at 20 so the bar's plain push buttons show them unscaled.
            save(QString("playcontrol/%1_%2.png").arg(b.stem).arg(s), draw(20, 20, [&](QPainter& p) {
                     // The scale comes before the translate below, so the pressed shift of 1 is in
                     // grid units and moves the glyph about 0.7 pixels.
                     p.scale(20.0 / 28, 20.0 / 28);
                     p.setPen(QPen(look.border, 1.4));
                     p.setBrush(look.fill);
                     // The circle spans 1.5 to 26.5 of the 28-unit grid, leaving a 1.5-unit margin
                     // for the 1.4 pen.
                     p.drawEllipse(QRectF(1.5, 1.5, 25, 25));
                     p.translate(look.shift, look.shift);
                     b.glyph(p, look.glyph);
                 }));
        }

    save("playcontrol/vp_control_icon_speaker_d.png", draw(22, 22, [&](QPainter& p) {
             // Only a disabled speaker is drawn: the disabled glyph grey, lightened by 20 percent.
             const QColor c = darkLook('d').glyph.lighter(120);
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPolygon(QPolygonF({QPointF(4, 8.5), QPointF(7.5, 8.5), QPointF(12, 4.5), QPointF(12, 17.5),
                                      QPointF(7.5, 13.5), QPointF(4, 13.5)}));
             p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             // Qt arc angles are in sixteenths of a degree: a 100-degree span from -50 degrees,
             // centred on 0, so the wave opens to the right of the speaker.
             p.drawArc(QRectF(9, 7, 7, 8), -50 * 16, 100 * 16);
             // Struck through: no sound.
             p.drawLine(QPointF(3.5, 18), QPointF(18.5, 4));
         }));
}

void drawControls() {
    const QColor normal(0x4a, 0x4a, 0x4a), pressed(0xff, 0xff, 0xff);
    // Only normal and pressed states exist here: normal is dark grey and pressed is white.
    for (char s : {'n', 'p'}) {
        const QColor c = s == 'n' ? normal : pressed;
        save(QString("control/dropdown_%1.png").arg(s), draw(20, 18, [&](QPainter& p) {
                 p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                 // Three points make a downward chevron with its tip at (10, 11).
                 p.drawPolyline(QPolygonF({QPointF(6, 7), QPointF(10, 11), QPointF(14, 7)}));
             }));
        save(QString("control/spin_up_%1.png").arg(s),
             draw(20, 10, [&](QPainter& p) { fillTriangle(p, c, QPointF(6, 7), QPointF(10, 3), QPointF(14, 7)); }));
        save(QString("control/spin_down_%1.png").arg(s),
             draw(20, 10, [&](QPainter& p) { fillTriangle(p, c, QPointF(6, 3), QPointF(10, 7), QPointF(14, 3)); }));
    }
}

// The refresh button in the corner of the time line: background scaled to about 100 by 42, icon 30 by 30.
void drawRefresh() {
    for (char s : {'n', 'o', 'p'}) {
        const Look look = darkLook(s);
        // Background plate in the state's dark look at 100 by 42; no disabled state is drawn.
        save(QString("common/cotrol_btn_%1.png").arg(s), draw(100, 42, [&](QPainter& p) {
                 p.setPen(QPen(look.border, 1));
                 p.setBrush(look.fill);
                 p.drawRoundedRect(QRectF(0.5, 0.5, 99, 41), 3, 3);
             }));
        save(QString("common/refresh_icon_%1.png").arg(s), draw(30, 30, [&](QPainter& p) {
                 p.translate(look.shift, look.shift);
                 p.setPen(QPen(look.glyph, 2.6, Qt::SolidLine, Qt::FlatCap));
                 p.setBrush(Qt::NoBrush);
                 // Starts at 60 degrees and sweeps 280 degrees anticlockwise, leaving an 80-degree
                 // gap from 340 to 60 degrees.
                 p.drawArc(QRectF(6, 6, 18, 18), 60 * 16, 280 * 16);
                 // Arrowhead at the arc's start (60 degrees), pointing along the turn.
                 const double a = 60 * M_PI / 180;
                 // The arc's start point on the circle with centre (15, 15) and radius 9; the sine
                 // is subtracted because image y grows downwards, giving about (19.5, 7.2).
                 const QPointF tip(15 + 9 * std::cos(a), 15 - 9 * std::sin(a));
                 fillTriangle(p, look.glyph, tip + QPointF(-5.5, -3.5), tip + QPointF(1.5, -5.5),
                              tip + QPointF(0.5, 2.5));
             }));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Device-tree icons.

void drawTreeIcons() {
    // A 16 by 16 recorder: a plate outlined darker than its body, a half-transparent white line
    // and a status dot in the led colour.
    auto recorder = [](const QColor& body, const QColor& led) {
        return draw(16, 16, [&](QPainter& p) {
            p.setPen(QPen(body.darker(140), 1));
            p.setBrush(body);
            p.drawRoundedRect(QRectF(1.5, 4.5, 13, 8), 1.5, 1.5);
            p.setPen(QPen(QColor(0xff, 0xff, 0xff, 150), 1));
            p.drawLine(QPointF(3.5, 8.5), QPointF(8.5, 8.5));
            p.setPen(Qt::NoPen);
            p.setBrush(led);
            p.drawEllipse(QPointF(11.5, 8.5), 1.6, 1.6);
        });
    };
    // Disabled uses two greys; enabled uses the teal text colour with the green dot.
    save("icons/sp_tricon_dvr_d.png", recorder(QColor(0x70, 0x70, 0x70), QColor(0xb0, 0xb0, 0xb0)));
    save("icons/sp_tricon_dvr_e.png", recorder(kTealText, kGreen));

    // Six frames of a spinner: one bright dot walks round, the two behind it fade.
    for (int frame = 1; frame <= 6; ++frame)
        save(QString("icons/waiting_0%1.png").arg(frame), draw(16, 16, [&](QPainter& p) {
                 p.setPen(Qt::NoPen);
                 for (int i = 0; i < 6; ++i) {
                     // Six positions 60 degrees apart, starting at -90 (the top of the circle) and
                     // turning clockwise on screen.
                     const double a = (i * 60 - 90) * M_PI / 180;
                     // How many steps dot i lies behind the bright one; adding 6 keeps the value
                     // non-negative before the modulo. Example: frame 1 lights dot 0, dot 5 is one
                     // behind and dot 4 two behind.
                     const int behind = (frame - 1 - i + 6) % 6;
                     QColor c = kTeal;
                     // Alpha 1 for the bright dot, 0.65 and 0.4 for the two behind it, 0.2 for the
                     // other three.
                     c.setAlphaF(behind == 0 ? 1.0 : behind == 1 ? 0.65 : behind == 2 ? 0.4 : 0.2);
                     p.setBrush(c);
                     p.drawEllipse(QPointF(8 + 5.2 * std::cos(a), 8 + 5.2 * std::sin(a)), 1.8, 1.8);
                 }
             }));
}

// ---------------------------------------------------------------------------------------------------------------
// PTZ panel (light).

QPainterPath cornerRect(const QRectF& r, double tl, double tr, double br, double bl) {
    // A rectangle with its own radius at each corner, traced clockwise on screen from the end of
    // the top-left arc.
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Each arcTo uses a box twice the radius wide, and a sweep of -90 turns clockwise on screen
    // into the next side; radii above half a side would make neighbouring arcs overlap.
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void drawPtz() {
    // Pad buttons: the corner ones round off the pad's outer corners; "u" serves all four straight directions.
    struct Shape {
        const char* stem;
        double tl, tr, br, bl;
    };
    // The pad's outer corners get radius 13, every other corner 3.
    const double big = 13, small = 3;
    const Shape shapes[] = {{"ul", big, small, small, small},
                            {"u", small, small, small, small},
                            {"ur", small, big, small, small},
                            {"dl", small, small, small, big},
                            {"dr", small, small, big, small}};
    // Every PTZ pad button, control button and icon below is drawn once per state in the light
    // look.
    for (char s : kStates) {
        const Look look = lightLook(s);
        for (const Shape& shape : shapes)
            save(QString("ptz/ptz_bt_%1_%2.png").arg(shape.stem).arg(s), draw(31, 31, [&](QPainter& p) {
                     p.setPen(QPen(look.border, 1));
                     p.setBrush(look.fill);
                     // The 31 by 31 pad button with a 30-unit rectangle at 0.5, so the 1-pixel
                     // border falls on pixel centres.
                     p.drawPath(cornerRect(QRectF(0.5, 0.5, 30, 30), shape.tl, shape.tr, shape.br, shape.bl));
                 }));
        save(QString("ptz/ptz_control_bt_%1.png").arg(s), draw(26, 26, [&](QPainter& p) {
                 p.setPen(QPen(look.border, 1));
                 p.setBrush(look.fill);
                 p.drawEllipse(QRectF(0.5, 0.5, 25, 25));
             }));

        // Angles in image coordinates: 0 right, 90 down, 180 left, 270 up, diagonals halfway
        // between.
        const struct {
            const char* stem;
            double angle;
        } directions[] = {{"ul", 225}, {"u", 270},  {"ur", 315}, {"l", 180},
                          {"r", 0},    {"dl", 135}, {"d", 90},   {"dr", 45}};
        for (const auto& d : directions)
            save(QString("ptz/ptz_icon_%1_%2.png").arg(d.stem).arg(s), draw(15, 15, [&](QPainter& p) {
                     // A shafted arrow reads better than a bare triangle on the diagonals.
                     p.translate(7.5 + look.shift, 7.5 + look.shift);
                     // Rotating after moving the origin to the centre turns the right-pointing
                     // arrow drawn next about the image centre.
                     p.rotate(d.angle);
                     p.setPen(QPen(look.glyph, 2.2, Qt::SolidLine, Qt::FlatCap));
                     // The shaft runs from -6 to 1 and the head from 0 to its tip at 6.5, so they
                     // overlap slightly and join without a gap.
                     p.drawLine(QPointF(-6, 0), QPointF(1, 0));
                     fillTriangle(p, look.glyph, QPointF(6.5, 0), QPointF(0, -5), QPointF(0, 5));
                 }));

        // Lens icons, 16 by 16.
        auto lens = [&](const char* stem, const std::function<void(QPainter&)>& body) {
            // Every lens icon shares this setup: the state shift, a round-capped 1.6 pen and no
            // fill until the body sets one.
            save(QString("ptz/ptz_icon_%1_%2.png").arg(stem).arg(s), draw(16, 16, [&](QPainter& p) {
                     p.translate(look.shift, look.shift);
                     p.setPen(QPen(look.glyph, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                     p.setBrush(Qt::NoBrush);
                     body(p);
                 }));
        };
        // A 9-unit circle with a handle to the lower right and a minus bar; plus adds the vertical
        // bar, so zoom_tele shows a plus and zoom_wide a minus.
        auto magnifier = [](QPainter& p, bool plus) {
            p.drawEllipse(QRectF(2, 2, 9, 9));
            p.drawLine(QPointF(10, 10), QPointF(14, 14));
            p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
            if (plus)
                p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
        };
        lens("zoom_wide", [&](QPainter& p) { magnifier(p, false); });
        lens("zoom_tele", [&](QPainter& p) { magnifier(p, true); });
        // Four corner brackets framing the icon.
        auto brackets = [](QPainter& p) {
            p.drawPolyline(QPolygonF({QPointF(1.5, 5), QPointF(1.5, 1.5), QPointF(5, 1.5)}));
            p.drawPolyline(QPolygonF({QPointF(11, 1.5), QPointF(14.5, 1.5), QPointF(14.5, 5)}));
            p.drawPolyline(QPolygonF({QPointF(14.5, 11), QPointF(14.5, 14.5), QPointF(11, 14.5)}));
            p.drawPolyline(QPolygonF({QPointF(5, 14.5), QPointF(1.5, 14.5), QPointF(1.5, 11)}));
        };
        // focus_near fills a dot inside the brackets; focus_far below fills a five-point polygon
        // instead.
        lens("focus_near", [&](QPainter& p) {
            brackets(p);
            p.setBrush(look.glyph);
            p.drawEllipse(QPointF(8, 8), 3, 3);
        });
        lens("focus_far", [&](QPainter& p) {
            brackets(p);
            p.setPen(Qt::NoPen);
            p.setBrush(look.glyph);
            p.drawPolygon(QPolygonF(
                {QPointF(3.5, 11.5), QPointF(7, 5.5), QPointF(9, 8.5), QPointF(10.5, 7), QPointF(12.5, 11.5)}));
        });
        lens("iris_close", [&](QPainter& p) {
            // Both iris icons share this outer ring; only the inner disc's radius differs, 1.5 for
            // close and 4.5 for open.
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(look.glyph);
            p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
        });
        lens("iris_open", [&](QPainter& p) {
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(look.glyph);
            p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
        });
    }

    // Slider grooves: a wedge from the low end to the high end.
    for (const char* stem : {"zoom", "focus", "iris"})
        for (char s : {'n', 'd'}) {
            // Disabled grooves run between two light greys instead of grey to teal.
            const QColor low = s == 'n' ? QColor(0xb8, 0xb8, 0xb8) : QColor(0xde, 0xde, 0xde);
            const QColor high = s == 'n' ? kTeal : QColor(0xcc, 0xcc, 0xcc);
            save(QString("ptz/ptz_slidebar_%1_%2.png").arg(stem).arg(s), draw(150, 10, [&](QPainter& p) {
                     // The gradient spans the full 150-pixel width, so the colour follows the
                     // groove from its low end to its high end.
                     QLinearGradient g(0, 0, 150, 0);
                     g.setColorAt(0, low);
                     g.setColorAt(1, high);
                     p.setPen(Qt::NoPen);
                     p.setBrush(g);
                     // The wedge is 1 pixel tall at x = 1 (y 6 to 7) and 8 tall at x = 149 (y 1 to
                     // 9).
                     p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(149, 1), QPointF(149, 9), QPointF(1, 7)}));
                 }));
        }
}

// ---------------------------------------------------------------------------------------------------------------

void writeQrc() {
    QFile file(g_root + "/Images.qrc");
    // Truncate drops any earlier content; a failure exits with status 1, as in save.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    QTextStream out(&file);
    out << "<!-- Written by programs/draw-images/draw-images. -->\n<RCC>\n  <qresource prefix=\"/\">\n";
    // A sorted copy orders the file list by path whatever the drawing order, while g_names keeps
    // drawing order for the sheet.
    std::vector<QString> names = g_names;
    std::sort(names.begin(), names.end());
    for (const QString& name : names)
        out << "    <file>" << name << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
}

// Draws count images of g_names, starting at index first, into cells filled left to right and then
// top to bottom; k is the position on the page.
void writeSheetPage(QImage& sheet, size_t first, size_t count, int cellW, int cellH, int columns) {
    QPainter p(&sheet);
    QFont font("Arial");
    font.setPixelSize(10);
    p.setFont(font);
    for (size_t k = 0; k < count; ++k) {
        const size_t i = first + k;
        const QImage image(g_root + "/" + g_names[i]);
        const int x = int(k % columns) * cellW, y = int(k / columns) * cellH;
        // The largest whole enlargement from 4 down that fits the cell less 10 pixels of side
        // margin and 24 for the top gap and label; it stops at 1 even if the image still does not
        // fit.
        int scale = 4;
        while (scale > 1 && (image.width() * scale > cellW - 10 || image.height() * scale > cellH - 24))
            --scale;
        QSize size = image.size() * scale;
        // An image too big even at scale 1 is clamped here: the 800 by 380 popup background gets a
        // 180 by 72 box and is drawn squeezed into it.
        size = size.boundedTo(QSize(cellW - 10, cellH - 24));
        // Centred horizontally in the cell, 4 pixels below its top.
        const QRect target(x + (cellW - size.width()) / 2, y + 4, size.width(), size.height());
        // A chequer of 4-pixel squares in two greys behind the image; intersected trims the last
        // squares to the target so none spill over.
        for (int cy = target.top(); cy <= target.bottom(); cy += 4)
            for (int cx = target.left(); cx <= target.right(); cx += 4)
                p.fillRect(QRect(cx, cy, 4, 4).intersected(target),
                           ((cx - target.left()) / 4 + (cy - target.top()) / 4) % 2 ? QColor(0x9a, 0x9a, 0x9a)
                                                                                    : QColor(0x6a, 0x6a, 0x6a));
        p.drawImage(target, image);
        p.setPen(Qt::black);
        // The label sits in the cell's bottom 20 pixels and shows the file name without its folder
        // and last suffix.
        p.drawText(QRect(x + 2, y + cellH - 20, cellW - 4, 18), Qt::AlignCenter,
                   QFileInfo(g_names[i]).completeBaseName());
    }
}

// Every image enlarged on a grey chequer with its name, to look at them together: pages of 80 named
// <stem>-1.png, <stem>-2.png, ...
void writeSheet(const QString& path) {
    // Eight columns and 80 per page give at most 10 rows, so a page is at most 1520 by 960 pixels.
    const int cellW = 190, cellH = 96, columns = 8, perPage = 80;
    for (size_t first = 0; first < g_names.size(); first += perPage) {
        const size_t count = std::min<size_t>(perPage, g_names.size() - first);
        // Rows round up: a last page of 13 images gets 2 rows.
        const int rows = int((count + columns - 1) / columns);
        QImage sheet(cellW * columns, cellH * rows, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0x80, 0x80, 0x80));
        writeSheetPage(sheet, first, count, cellW, cellH, columns);
        QString page = path;
        // The page number goes before the last dot, so "sheet.png" becomes "sheet-1.png",
        // "sheet-2.png" and so on.
        page.insert(page.lastIndexOf('.'), QString("-%1").arg(first / perPage + 1));
        sheet.save(page);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Painting text with fonts, as the contact sheet does, needs a QGuiApplication rather than a
    // core application.
    QGuiApplication app(argc, argv);
    // Only the folder is required; without it the program exits with status 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw-images <folder> [--sheet <file.png>]\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    // The images subfolder is removed first, so files from an earlier run that are no longer drawn
    // do not stay behind.
    QDir(g_root + "/images").removeRecursively();

    // Each draw function records its files in g_names; writeQrc must come after all of them
    // because it lists only the names recorded so far.
    drawFrame();
    drawFoldBars();
    drawTitles();
    drawDeviceListButtons();
    drawPopups();
    drawBasicButtonFrames();
    drawLayoutButtons();
    drawPlayback();
    drawControls();
    drawRefresh();
    drawTreeIcons();
    drawPtz();
    writeQrc();

    // The sheet is made only when the second argument is exactly "--sheet" and a path follows; any
    // other extra arguments are ignored.
    if (argc >= 4 && QString(argv[2]) == "--sheet")
        writeSheet(QString::fromLocal8Bit(argv[3]));
    // The number of images saved by this run, which is also the number of file entries in
    // Images.qrc.
    std::printf("%zu images\n", g_names.size());
    return 0;
}
