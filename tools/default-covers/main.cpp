// Draws the two fallback covers of the application folder: a landscape and a
// portrait card for a catalog whose cover picture is missing.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Draws one design in two formats and saves both as JPEG files in the folder named on the command
// line, which is created if needed. The drawing is measured from the size passed in, so one
// function serves both covers. The second is drawn only if the first was saved. Exit code 2 means
// wrong arguments, 1 a folder or cover that could not be written.
QImage drawCover(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x2b, 0x4a, 0x6f));
    sky.setColorAt(1, QColor(0x11, 0x1d, 0x2c));
    p.fillRect(image.rect(), sky);

    // an open book, centred, as the mark of a catalog without its picture
    const qreal s = qMin(width, height) * 0.42;
    const QPointF c(width / 2.0, height / 2.0);
    p.setPen(QPen(QColor(0xe8, 0xee, 0xf4), s * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x3d, 0x63, 0x8f));
    // The sign mirrors the x offsets, so one outline gives both leaves, which meet at the centre
    // line. With the shorter side 768, s is about 323 and the outer edges lie about 177 pixels
    // from the centre.
    for (int side : {-1, 1}) {
        QPainterPath leaf;
        leaf.moveTo(c.x(), c.y() - s * 0.30);
        leaf.cubicTo(c.x() + side * s * 0.25, c.y() - s * 0.42, c.x() + side * s * 0.45, c.y() - s * 0.38,
                     c.x() + side * s * 0.55, c.y() - s * 0.32);
        leaf.lineTo(c.x() + side * s * 0.55, c.y() + s * 0.38);
        leaf.cubicTo(c.x() + side * s * 0.45, c.y() + s * 0.32, c.x() + side * s * 0.25, c.y() + s * 0.28, c.x(),
                     c.y() + s * 0.40);
        leaf.closeSubpath();
        p.drawPath(leaf);
        for (int line = 0; line < 4; ++line) {
            // The four lines start at -0.16, -0.03, 0.10 and 0.23 of s from the centre, within the
            // leaf, and rise slightly outwards.
            const qreal y = c.y() - s * 0.16 + line * s * 0.13;
            p.drawLine(QPointF(c.x() + side * s * 0.12, y), QPointF(c.x() + side * s * 0.43, y - s * 0.03));
        }
    }
    p.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: default-covers OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    const bool ok = drawCover(1024, 768).save(folder + QStringLiteral("/defaultCover_H.jpg"), "JPG", 90)
                    && drawCover(768, 1024).save(folder + QStringLiteral("/defaultCover_V.jpg"), "JPG", 90);
    if (!ok)
        std::fprintf(stderr, "default-covers: could not write the covers\n");
    return ok ? 0 : 1;
}
