// Draws the two game pictures of the games page, ETS2.png and ATS.png: a
// stylised truck on a road in front of its continent's landscape, on a
// transparent background so the card's glow shows around it. The pictures
// are ours; rebuild them after a change with (the test build makes the tool)
//
//   cmake --build --preset dev --target hn_draw_artwork
//   QT_QPA_PLATFORM=offscreen build/tools/hn_draw_artwork HaulnetMacLauncher/resources/artwork

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// The size of both pictures in pixels. The landscapes, the road and the fading bands span this
// width, while the truck's coordinates are written as plain numbers, so a new width does not move
// the truck.
constexpr int kWidth = 760;
constexpr int kHeight = 360;
// Y grows downward, so hills and truck have smaller values than this. The road and the wheels are
// placed from it, while the trailer and the cabs use fixed numbers and would not follow a change.
constexpr double kRoad = 292; // the top of the road surface

// What differs between the two pictures. The drawing functions derive their darker and lighter
// shades from these colours, so a new colour here changes the hills, stripe and outlines with it.
struct Look {
    QColor tint;     // the game's colour: trailer stripe, sky glow
    QColor cab;      // the tractor's paint
    QColor cabShade; // its darker side
    // Selects three things in draw(): the landscape, the tractor and the places of the tractor's
    // wheels.
    bool longNose;   // an American conventional tractor instead of a cab-over
};

// Sets the opacity outright instead of multiplying the one the colour already has. The colour is
// passed by value, so the caller's stays as it was.
QColor alpha(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

// A band fading out at both ends, so the scene has no hard left or right edge.
QLinearGradient fadingBand(double top, double bottom, const QColor& colour) {
    // The gradient runs along the line from (0, top) to (760, bottom); with equal values for both,
    // as in the calls here, it is purely horizontal. The colour is at full strength from 0.18 to
    // 0.82 of the width, about x 137 to x 623.
    QLinearGradient gradient(0, top, kWidth, bottom);
    gradient.setColorAt(0.0, alpha(colour, 0));
    gradient.setColorAt(0.18, colour);
    gradient.setColorAt(0.82, colour);
    gradient.setColorAt(1.0, alpha(colour, 0));
    return gradient;
}

// Paints a round glow about (471, 252), behind the tractor. The filled area ends at the top of the
// road, so no tint falls below it.
void drawSky(QPainter& p, const Look& look) {
    QRadialGradient glow(kWidth * 0.62, kRoad - 40, 260);
    glow.setColorAt(0, alpha(look.tint, 0.30));
    glow.setColorAt(1, alpha(look.tint, 0));
    p.fillRect(QRectF(0, 0, kWidth, kRoad), glow);
}

// Paints from far to near: the pale back range, the darker front hill, then the trees and the
// turbine on top. Both ranges close along the road line, which drawRoad() later covers.
void drawEuropeanHills(QPainter& p, const Look& look) {
    // QColor::darker() divides the brightness by the factor in percent, so 260 gives 1/2.6 of it.
    // The near hill is darker and more opaque, which gives the depth.
    const QColor far = alpha(look.tint.darker(260), 0.55);
    const QColor near = alpha(look.tint.darker(330), 0.8);
    QPainterPath back;
    back.moveTo(0, kRoad);
    back.cubicTo(120, 170, 230, 190, 330, 215);
    back.cubicTo(430, 240, 520, 150, 640, 175);
    back.cubicTo(700, 188, 740, 210, kWidth, 220);
    back.lineTo(kWidth, kRoad);
    back.closeSubpath();
    p.fillPath(back, fadingBand(0, 0, far));

    QPainterPath front;
    front.moveTo(0, kRoad);
    front.cubicTo(90, 230, 200, 250, 300, 255);
    front.cubicTo(420, 262, 520, 225, 760, 250);
    front.lineTo(kWidth, kRoad);
    front.closeSubpath();
    p.fillPath(front, fadingBand(0, 0, near));

    // A row of conifers on the near hill.
    p.setPen(Qt::NoPen);
    // Stays set for the trees below; with no pen they are plain filled shapes.
    p.setBrush(alpha(look.tint.darker(420), 0.9));
    for (const auto& [x, h] : {std::pair{70.0, 46.0},
                               {96.0, 60.0},
                               {120.0, 40.0},
                               {640.0, 52.0},
                               {668.0, 66.0},
                               {694.0, 44.0}}) {
        // The right-hand trees stand 10 pixels higher, following the hill. For x 96 and height 60
        // the base is 258, the top 198, and the half width 60 * 0.28 = 16.8. The base lies a
        // little below the hill's edge, so the tree does not float.
        const double base = 262 - (x > 400 ? 14 : 4);
        QPolygonF tree({{x - h * 0.28, base}, {x, base - h}, {x + h * 0.28, base}});
        p.drawPolygon(tree);
    }
    // A wind turbine far away.
    p.setPen(QPen(alpha(QColor(220, 230, 240), 0.35), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(560, 180), QPointF(560, 110));
    for (double angle : {0.0, 120.0, 240.0}) {
        p.save();
        p.translate(560, 110);
        // Each blade is drawn straight up from the hub and turned by 15, 135 or 255 degrees. The
        // save and restore around it keep one blade's rotation from adding to the next.
        p.rotate(angle + 15);
        p.drawLine(QPointF(0, 0), QPointF(0, -36));
        p.restore();
    }
}

// The counterpart of drawEuropeanHills(): sun first, then the mesas that cover its lower part, the
// nearer ground, and the cacti in front.
void drawAmericanMesas(QPainter& p, const Look& look) {
    // A low sun behind the mesas.
    QRadialGradient sun(250, 170, 60);
    // The glow reaches zero at its radius of 60, so it ends inside the rectangle filled below and
    // shows no square edge.
    sun.setColorAt(0, alpha(look.tint.lighter(130), 0.55));
    sun.setColorAt(0.6, alpha(look.tint, 0.25));
    sun.setColorAt(1, alpha(look.tint, 0));
    p.fillRect(QRectF(150, 80, 200, 180), sun);

    const QColor far = alpha(QColor(150, 82, 52), 0.55);
    const QColor near = alpha(QColor(96, 52, 38), 0.85);
    QPainterPath mesas;
    // Straight segments give the flat tops, one at y 190 on the left and a higher one at y 150 in
    // the middle. The outline ends on the road line so the shape closes without a gap.
    mesas.moveTo(0, kRoad);
    mesas.lineTo(40, 205);
    mesas.lineTo(60, 190);
    mesas.lineTo(170, 190);
    mesas.lineTo(190, 215);
    mesas.lineTo(420, 222);
    mesas.lineTo(450, 160);
    mesas.lineTo(475, 150);
    mesas.lineTo(560, 150);
    mesas.lineTo(585, 165);
    mesas.lineTo(610, 225);
    mesas.lineTo(kWidth, 232);
    mesas.lineTo(kWidth, kRoad);
    mesas.closeSubpath();
    p.fillPath(mesas, fadingBand(0, 0, far));

    QPainterPath ground;
    ground.moveTo(0, kRoad);
    ground.cubicTo(150, 255, 350, 262, 460, 262);
    ground.cubicTo(600, 262, 700, 250, kWidth, 256);
    ground.lineTo(kWidth, kRoad);
    ground.closeSubpath();
    p.fillPath(ground, fadingBand(0, 0, near));

    // Two saguaros.
    p.setPen(QPen(alpha(QColor(60, 40, 32), 0.95), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (double x : {90.0, 690.0}) {
        // The trunk is 54 pixels tall and ends inside the ground band. The two arms below are
        // separate strokes that meet it at y 246 and y 238. No brush has been set on the painter
        // yet, so the path is stroked and not filled.
        p.drawLine(QPointF(x, 266), QPointF(x, 212));
        QPainterPath arms;
        arms.moveTo(x - 17, 226);
        arms.lineTo(x - 17, 240);
        arms.lineTo(x, 246);
        arms.moveTo(x + 16, 218);
        arms.lineTo(x + 16, 234);
        arms.lineTo(x, 238);
        p.drawPath(arms);
    }
}

// Covers y 292 to 326 and leaves the last 34 rows of the picture transparent. It hides the lower
// edges of the landscape, so it has to come after it.
void drawRoad(QPainter& p) {
    p.fillRect(QRectF(0, kRoad, kWidth, 34), fadingBand(0, 0, QColor(40, 44, 52)));
    p.fillRect(QRectF(0, kRoad, kWidth, 2), fadingBand(0, 0, QColor(90, 96, 108)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 210, 150, 150));
    // Dashes start at x 30, 100 and so on up to 660, ten in all. The limit of 730 keeps the last
    // one, which ends at 694, clear of the right edge.
    for (double x = 30; x < kWidth - 30; x += 70)
        p.drawRoundedRect(QRectF(x, kRoad + 19, 34, 3), 1.5, 1.5);
}

// Draws a nearly round ellipse squashed to 6 percent of its height, so a vertical radius of 320
// becomes about 19 pixels. Moving y 296 to the origin before scaling, and back after it, keeps the
// shadow at road height. The gradient is squashed along with it. Without the restore, whatever is
// drawn next would be flattened too.
void drawShadow(QPainter& p) {
    QRadialGradient shadow(QPointF(380, kRoad + 4), 320);
    shadow.setColorAt(0, QColor(0, 0, 0, 130));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    p.translate(0, kRoad + 4);
    p.scale(1, 0.06);
    p.translate(0, -(kRoad + 4));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(380, kRoad + 4), 330, 320);
    p.restore();
}

// The centre is at y 268 and the tyre's radius is 25, so it reaches y 293 and just overlaps the
// road. The hub's gradient is centred 3 pixels up and to the left, which reads as light from
// there.
void drawWheel(QPainter& p, double x) {
    const double y = kRoad - 24;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 24, 28));
    p.drawEllipse(QPointF(x, y), 25, 25);
    QRadialGradient hub(QPointF(x - 3, y - 3), 13);
    hub.setColorAt(0, QColor(205, 210, 218));
    hub.setColorAt(1, QColor(120, 126, 136));
    p.setBrush(hub);
    p.drawEllipse(QPointF(x, y), 12, 12);
    p.setBrush(QColor(60, 64, 72));
    p.drawEllipse(QPointF(x, y), 4, 4);
}

void drawTrailer(QPainter& p, const Look& look) {
    const QRectF box(54, 112, 392, 140);
    QLinearGradient body(0, box.top(), 0, box.bottom());
    body.setColorAt(0, QColor(236, 239, 243));
    body.setColorAt(1, QColor(170, 176, 186));
    p.setPen(QPen(QColor(120, 126, 136), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(box, 7, 7);
    // Panel seams and the stripe in the game's colour.
    p.setPen(QPen(QColor(150, 156, 166, 120), 1));
    // A seam every 49 pixels divides the 392 wide box into eight panels. The seven lines run from
    // x 103 to x 397; the limit leaves out the one that would fall on the right edge at 446.
    for (double x = box.left() + 49; x < box.right() - 10; x += 49)
        p.drawLine(QPointF(x, box.top() + 6), QPointF(x, box.bottom() - 6));
    p.setPen(Qt::NoPen);
    p.setBrush(look.tint);
    // The stripe covers y 196 to 210, and the darker line below it continues to 214. Both are
    // drawn after the seams so that they cross them.
    p.drawRect(QRectF(box.left(), box.top() + 84, box.width(), 14));
    p.setBrush(look.tint.darker(140));
    p.drawRect(QRectF(box.left(), box.top() + 98, box.width(), 4));
    // Under-run bar and landing legs.
    p.setBrush(QColor(52, 56, 64));
    p.drawRect(QRectF(box.left() + 8, box.bottom(), box.width() - 16, 10));
    p.drawRect(QRectF(box.right() - 120, box.bottom() + 8, 6, 22));
}

void drawCabOver(QPainter& p, const Look& look) {
    // A flat-fronted European tractor.
    QPainterPath cab;
    // The outline starts at the lower rear corner and runs clockwise. The rear wall at x 462
    // leaves a gap of 16 pixels to the trailer, which ends at 446.
    cab.moveTo(462, 252);
    cab.lineTo(462, 98);
    cab.quadTo(464, 84, 480, 82);
    cab.lineTo(600, 82);
    cab.quadTo(616, 84, 620, 104);
    cab.lineTo(632, 196);
    cab.lineTo(634, 252);
    cab.closeSubpath();
    QLinearGradient paint(462, 0, 634, 0);
    paint.setColorAt(0, look.cabShade);
    paint.setColorAt(1, look.cab);
    p.setPen(QPen(look.cabShade.darker(150), 1.5));
    p.setBrush(paint);
    p.drawPath(cab);
    // Roof spoiler.
    QPainterPath spoiler;
    spoiler.moveTo(474, 82);
    spoiler.lineTo(484, 56);
    spoiler.lineTo(592, 56);
    spoiler.lineTo(604, 82);
    spoiler.closeSubpath();
    // The pen is still the cab's outline pen, so spoiler and cab share one contour.
    p.setBrush(look.cabShade);
    p.drawPath(spoiler);
    // Windows.
    QLinearGradient glass(0, 96, 0, 160);
    glass.setColorAt(0, QColor(190, 215, 235));
    glass.setColorAt(1, QColor(70, 96, 124));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawPolygon(QPolygonF({{560, 98}, {610, 98}, {620, 158}, {560, 158}}));
    p.drawRoundedRect(QRectF(492, 100, 56, 46), 5, 5);
    // Door line, step, grille, lamp and bumper.
    p.setPen(QPen(alpha(look.cabShade.darker(160), 0.8), 1.5));
    p.drawLine(QPointF(552, 96), QPointF(552, 236));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 44, 52));
    // Six bars from y 176 to y 221, 9 pixels apart, at the front edge of the cab.
    for (double y = 176; y < 224; y += 9)
        p.drawRoundedRect(QRectF(606, y, 26, 4), 2, 2);
    p.setBrush(QColor(255, 236, 180));
    p.drawRoundedRect(QRectF(618, 228, 16, 8), 3, 3);
    p.setBrush(QColor(52, 56, 64));
    // Drawn last, so it covers the bottom of the cab and sticks out 6 pixels at the front and the
    // back.
    p.drawRoundedRect(QRectF(456, 240, 184, 14), 4, 4);
}

void drawLongNose(QPainter& p, const Look& look) {
    // An American conventional tractor: sleeper, cab, long hood, tall stack.
    QLinearGradient paint(450, 0, 700, 0);
    // The shade is at the rear and the full paint towards the front, as on the cab-over, stretched
    // over the longer body.
    paint.setColorAt(0, look.cabShade);
    paint.setColorAt(1, look.cab);
    p.setPen(QPen(look.cabShade.darker(150), 1.5));
    p.setBrush(paint);
    QPainterPath body;
    body.moveTo(452, 252);
    body.lineTo(452, 92);
    body.quadTo(454, 78, 470, 78);
    body.lineTo(556, 78);
    body.quadTo(572, 80, 576, 96);
    body.lineTo(590, 158);
    body.lineTo(690, 170);
    body.quadTo(704, 174, 706, 190);
    body.lineTo(708, 252);
    body.closeSubpath();
    p.drawPath(body);
    // Exhaust stack behind the cab.
    p.setPen(Qt::NoPen);
    QLinearGradient chrome(0, 0, 12, 0);
    chrome.setColorAt(0, QColor(150, 156, 166));
    chrome.setColorAt(0.5, QColor(245, 247, 250));
    chrome.setColorAt(1, QColor(130, 136, 146));
    p.save();
    // The chrome gradient is defined from x 0 to 12, so the painter is moved to the stack's place
    // instead of the numbers being shifted. Drawn after the trailer, the stack overlaps its right
    // edge by 8 pixels and rises 30 above the roof.
    p.translate(438, 0);
    p.setBrush(chrome);
    p.drawRoundedRect(QRectF(0, 48, 11, 196), 4, 4);
    p.restore();
    // Windows.
    QLinearGradient glass(0, 92, 0, 150);
    glass.setColorAt(0, QColor(200, 220, 236));
    glass.setColorAt(1, QColor(76, 100, 126));
    p.setBrush(glass);
    p.drawPolygon(QPolygonF({{526, 94}, {560, 94}, {574, 150}, {526, 150}}));
    p.drawRoundedRect(QRectF(468, 98, 44, 36), 5, 5);
    // Hood line, grille, lamp, bumper.
    p.setPen(QPen(alpha(look.cabShade.darker(160), 0.8), 1.5));
    p.drawLine(QPointF(520, 92), QPointF(520, 236));
    p.drawLine(QPointF(590, 160), QPointF(594, 236));
    p.setPen(Qt::NoPen);
    QLinearGradient grille(0, 176, 0, 238);
    grille.setColorAt(0, QColor(235, 238, 242));
    grille.setColorAt(1, QColor(140, 146, 156));
    p.setBrush(grille);
    p.drawRoundedRect(QRectF(694, 176, 14, 62), 3, 3);
    p.setBrush(QColor(255, 236, 180));
    p.drawRoundedRect(QRectF(670, 194, 18, 9), 3, 3);
    p.setBrush(QColor(215, 220, 228));
    p.drawRoundedRect(QRectF(446, 240, 268, 14), 4, 4);
}

// Paints back to front, so the order of the calls decides what covers what: sky, land, road,
// shadow, trailer, tractor, and the wheels over the lower edges of both bodies.
QImage draw(const Look& look) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared before painting starts.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawSky(p, look);
    if (look.longNose)
        drawAmericanMesas(p, look);
    else
        drawEuropeanHills(p, look);
    drawRoad(p);
    drawShadow(p);
    drawTrailer(p, look);
    if (look.longNose)
        drawLongNose(p, look);
    else
        drawCabOver(p, look);
    const double tractor[] = {492, 602};
    const double longTractor[] = {486, 662};
    // The conditional yields an array only because both have the same type and length. A tractor
    // with a third axle needs another way to choose, or this loop no longer compiles.
    for (double x : look.longNose ? longTractor : tractor)
        drawWheel(p, x);
    for (double x : {118.0, 176.0})
        drawWheel(p, x);
    // Ends the painting while the image is still here; the painter must not be active on it when
    // it is returned.
    p.end();
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    // Without an argument the pictures go to the current folder. The folder is not created here,
    // so a missing one makes the saves fail and the tool return 1.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const Look europe{QColor::fromRgbF(0.55f, 0.70f, 0.88f), QColor(70, 112, 168),
                      QColor(40, 66, 104), false};
    const Look america{QColor::fromRgbF(0.96f, 0.72f, 0.35f), QColor(196, 64, 46),
                       QColor(120, 34, 28), true};
    bool ok = draw(europe).save(out.filePath(QStringLiteral("ETS2.png")));
    // The save stands before `&& ok`, so the second picture is written even when the first one
    // failed.
    ok = draw(america).save(out.filePath(QStringLiteral("ATS.png"))) && ok;
    if (!ok)
        std::fprintf(stderr, "Could not write the pictures to %s\n", qPrintable(out.path()));
    return ok ? 0 : 1;
}
