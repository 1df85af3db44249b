// Writes the content files of a fixture folder: every file its catalog rows
// name (pages, thumbnails, covers, pictures, PDF documents, movies, videos), drawn with Qt.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QtEndian>

namespace {

// Fills the content folder of a fixture from its catalogs. The XML files are taken in name order,
// their row elements become pairs of path and title, and main picks a writer by the ending or name
// of each path. Pictures, PDF pages and movie frames share drawCard, whose colour follows from a
// seed, so unchanged catalogs give the same colours on each run. The first file that cannot be
// written ends the run.
struct ContentFile {
    QString path;  // below content/
    QString title; // drawn on it
};

QString attr(const QXmlStreamAttributes &a, const char *name) { return a.value(QLatin1String(name)).toString(); }

// Tells whether the row's PATHCONTENT is a file to be written. The two type attributes are
// upper-cased first, so their case does not matter, while FILENAME must match exactly. Attributes
// that are absent read as empty and exclude nothing.
bool isFetched(const QXmlStreamAttributes &a)
{
    const QString type = attr(a, "TIPOCONTENIDO").toUpper();
    return type != u"HTML" && type != u"VIDEO LIFE" && attr(a, "TIPODESCARGA").toUpper() != u"ONLINE"
           && attr(a, "FILENAME") != u"IMAGEN";
}

// Collects the files in row order without removing duplicates: a path named twice is written twice
// and the later title stays. Malformed XML ends the loop, and the rows read before it are kept.
QList<ContentFile> filesOf(const QString &catalogFile)
{
    QFile in(catalogFile);
    QList<ContentFile> files;
    if (!in.open(QIODevice::ReadOnly))
        return files;
    QXmlStreamReader xml(&in);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QString name = attr(a, "NOMBRE").isEmpty() ? attr(a, "TEXTO5") : attr(a, "NOMBRE");
        if (attr(a, "ESVENTANA") == u"-1") {
            // Takes the second field between slashes: "a/b.png" gives "b.png", while a value
            // without a slash gives nothing and the row adds no file.
            const QString picture = attr(a, "PATHCONTENT_SNAPSHOT").section(u'/', 1, 1);
            if (!picture.isEmpty()) {
                // The prefix also decides the size, since sizeFor reads it back: 200_ becomes 200
                // x 150, 113_ becomes 113 x 150.
                const QString prefix = attr(a, "TEXTO8") == u"H" ? QStringLiteral("200_") : QStringLiteral("113_");
                files.append({QStringLiteral("imgTmp/") + prefix + picture, name});
            }
            continue;
        }
        // a web page of the sample served by the local catalog server itself
        const QString served = QStringLiteral("http://127.0.0.1:8118/JVT/");
        // Tested before isFetched, which would turn away a row whose TIPOCONTENIDO is HTML. The
        // part after the served prefix becomes the path below content/.
        if (attr(a, "TEXTO9") == u"HTML" && attr(a, "TEXTO8").startsWith(served)) {
            files.append({attr(a, "TEXTO8").mid(served.size()), name});
            continue;
        }
        const QString path = attr(a, "PATHCONTENT");
        if (path.isEmpty() || !isFetched(a))
            continue;
        files.append({path, name});
        // Such a row gets a thumbnail besides its content file, named after FILENAME and not after
        // the path.
        if (attr(a, "ESVENTANA") == u"0" && attr(a, "TEXTO5") != u"PDFDOCUMENT")
            files.append({QStringLiteral("imgTmp/160_") + attr(a, "FILENAME"), name});
    }
    return files;
}

// Expects the bare file name, as a folder in front would hide the prefix. The first match wins, so
// "160_r1.png" is 160 x 120 and not 800 x 600.
QSize sizeFor(const QString &fileName)
{
    if (fileName.startsWith(u"160_"))
        return {160, 120};
    if (fileName.startsWith(u"200_"))
        return {200, 150};
    if (fileName.startsWith(u"113_"))
        return {113, 150};
    if (fileName.startsWith(u"r"))
        return {800, 600};
    return {1024, 768};
}

void drawCard(QPainter &p, const QRect &r, const QString &title, int seed)
{
    // Steps of 47 spread neighbouring seeds over the colour circle: seed 1 gives hue 47, seed 8
    // gives 376 % 360 = 16. As 47 and 360 share no factor, a hue returns only after 360 seeds.
    const QColor base = QColor::fromHsv((seed * 47) % 360, 90, 230);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, base);
    g.setColorAt(1, base.darker(160));
    p.fillRect(r, g);
    // The lower bound matters for small cards: at 160 pixels wide the division gives 0, at 1024 it
    // gives 5. The title is drawn with this pen too, and pen and font stay set for the caller.
    p.setPen(QPen(Qt::white, qMax(1, r.width() / 200)));
    p.drawRect(r.adjusted(r.width() / 40, r.height() / 40, -r.width() / 40, -r.height() / 40));
    QFont f = p.font();
    f.setPixelSize(qMax(8, r.height() / 10));
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, title);
}

bool writePicture(const QString &file, const QString &title, int seed)
{
    // The new image has undefined pixels; drawCard covers them by filling the whole rectangle.
    QImage image(sizeFor(QFileInfo(file).fileName()), QImage::Format_RGB32);
    QPainter p(&image);
    drawCard(p, image.rect(), title, seed);
    p.end();
    // Names without a JPEG ending are saved as PNG data, whatever their ending; -1 selects the
    // default quality.
    const bool jpeg = file.endsWith(u".jpg") || file.endsWith(u".jpeg");
    return image.save(file, jpeg ? "JPEG" : "PNG", jpeg ? 85 : -1);
}

bool writePdf(const QString &file, const QString &title, int seed, int pages = 6)
{
    QPdfWriter pdf(file);
    pdf.setTitle(title);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one drawing unit is one point. Page size and resolution are set before
    // the painter starts, so the first page already has them.
    pdf.setResolution(72);
    QPainter p(&pdf);
    if (!p.isActive())
        return false;
    for (int page = 1; page <= pages; ++page) {
        // The writer starts with a page open, so a new one is needed only from the second on.
        if (page > 1)
            pdf.newPage();
        const QRect r(0, 0, pdf.width(), pdf.height());
        drawCard(p, r, QStringLiteral("%1\n%2 / %3").arg(title).arg(page).arg(pages), seed + page);
    }
    return p.end();
}

// A movie file of one empty frame: the SWF header (frame of 800 x 600 pixels,
// 24 frames a second), a ShowFrame tag and the End tag. No code in it.
bool writeSwf(const QString &file)
{
    QByteArray body;
    // RECT with 15-bit fields: 0, 16000, 0, 12000 twips
    const int bits = 15;
    const qint32 values[4] = {0, 800 * 20, 0, 600 * 20};
    QList<bool> stream;
    // The five bits of the field width come first, then four fields, highest bit first: 5 + 4 * 15
    // = 65 bits, padded to 72, which is nine bytes. The largest value, 16000, is below 2^14, so
    // the sign bit stays clear.
    for (int i = 4; i >= 0; --i)
        stream << bool((bits >> i) & 1);
    for (qint32 v : values)
        for (int i = bits - 1; i >= 0; --i)
            stream << bool((v >> i) & 1);
    while (stream.size() % 8)
        stream << false;
    for (qsizetype i = 0; i < stream.size(); i += 8) {
        char byte = 0;
        for (int b = 0; b < 8; ++b)
            byte = char(byte << 1 | int(stream[i + b]));
        body.append(byte);
    }
    body.append(char(0)).append(char(24));   // frame rate 24.0
    body.append(char(1)).append(char(0));    // one frame
    // A short tag header is the tag code shifted left by six plus the length, low byte first: code
    // 1 without data is 0x0040.
    body.append(char(0x40)).append(char(0)); // ShowFrame
    body.append(char(0)).append(char(0));    // End
    QByteArray out("FWS");
    out.append(char(10));
    // The length counts the whole file, including the eight bytes up to and including this field:
    // 8 + 17 = 25.
    const quint32 length = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((length >> (8 * i)) & 0xFF));
    out.append(body);
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(out) == out.size();
}

// One frame of a turning view: a turntable seen from above with a marker at
// 30 degrees per frame, the frame number read from the name ("..._giro07.png").
bool writeTurnFrame(const QString &file, const QString &title)
{
    const QString base = QFileInfo(file).completeBaseName();
    // "a_giro07.png" has the base name "a_giro07", whose last two characters give frame 7, turned
    // by 210 degrees. Characters that are no number give frame 0.
    const int frame = base.right(2).toInt();
    QImage image(sizeFor(QFileInfo(file).fileName()), QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The fixed seed keeps the background alike in all frames, and the empty title leaves room for
    // the one drawn at the bottom.
    drawCard(p, image.rect(), QString(), 200);
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double r = image.height() * 0.32;
    p.setPen(QPen(Qt::white, 6));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(centre, r, r);
    // Moving the origin to the centre makes the marker turn around it. The restore undoes both
    // steps, so that the title below is drawn upright.
    p.save();
    p.translate(centre);
    p.rotate(frame * 30.0);
    p.setBrush(QColor(0xE0, 0x6C, 0x2C));
    p.drawRect(QRectF(-r * 0.18, -r * 1.05, r * 0.36, r * 0.6));
    p.restore();
    QFont f = p.font();
    f.setPixelSize(image.height() / 12);
    p.setFont(f);
    p.drawText(image.rect().adjusted(0, 0, 0, -image.height() / 30), Qt::AlignHCenter | Qt::AlignBottom, title);
    p.end();
    return image.save(file, "PNG");
}

// A small web page titled title.
bool writeHtml(const QString &file, const QString &title)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Escaped because it goes into markup, in both places of %1: "A & B" becomes "A &amp; B".
    const QString escaped = title.toHtmlEscaped();
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\"><title>%1</title>"
                       "<style>body{margin:0;font-family:sans-serif;background:#f4efe6;color:#1f3a5f}"
                       "header{background:#1f3a5f;color:#fff;padding:24px 32px;font-size:32px}"
                       "main{padding:24px 32px;font-size:20px;line-height:1.5}</style></head>"
                       "<body><header>%1</header><main><p>Una p\u00e1gina web de muestra, servida "
                       "por el servidor de cat\u00e1logos local.</p></main></body></html>\n")
            .arg(escaped);
    return out.write(page.toUtf8()) >= 0;
}

// RIFF building blocks: a chunk is its four-character code, its size in
// little-endian and its data padded to an even length.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    // Puts the low byte first on any host: 320 becomes 40 01 00 00 in hexadecimal.
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray chunk(const char *id, const QByteArray &data)
{
    // The size leaves out the padding byte: five bytes of data are stored with size 5 but take 8 +
    // 6 = 14 bytes. The code must have four characters, as that many are read.
    QByteArray out = QByteArray(id, 4) + le32(quint32(data.size())) + data;
    if (data.size() % 2)
        out.append('\0');
    return out;
}

// The type belongs to the data, so its four bytes count in the size of the list.
QByteArray list(const char *type, const QByteArray &data) { return chunk("LIST", QByteArray(type, 4) + data); }

// A short Motion-JPEG movie in an AVI file: a card with the title and a
// marker that runs across it, frames of 320 x 240 pixels at 10 a second.
bool writeAvi(const QString &file, const QString &title, int seed)
{
    const int width = 320, height = 240, fps = 10, frames = 40;
    QList<QByteArray> jpegs;
    quint32 largest = 0;
    for (int i = 0; i < frames; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawCard(p, image.rect(), title, seed);
        // Dividing by frames - 1 lets the last frame reach the end: x runs from 20 to 280, and the
        // marker, 20 wide, stops 20 pixels before the right edge.
        const double x = 20 + (width - 60) * i / double(frames - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0x6C, 0x2C));
        p.drawEllipse(QRectF(x, height - 50, 20, 20));
        p.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", 80))
            return false;
        // The headers below need the largest frame as buffer size and, times fps, as an upper
        // bound of the data rate.
        largest = qMax(largest, quint32(jpeg.size()));
        jpegs.append(jpeg);
    }

    // The first field is the time per frame in microseconds, here 100000. The order and width of
    // the fields are fixed by the format.
    QByteArray avih = le32(1000000 / fps) + le32(largest * fps) + le32(0) + le32(0x10) // has an index
                      + le32(frames) + le32(0) + le32(1) + le32(largest) + le32(width) + le32(height)
                      + QByteArray(16, '\0');
    QByteArray strh = QByteArray("vidsMJPG") + le32(0) + le16(0) + le16(0) + le32(0) + le32(1) + le32(fps) + le32(0)
                      + le32(frames) + le32(largest) + le32(0xFFFFFFFF) + le32(0) + le16(0) + le16(0) + le16(width)
                      + le16(height);
    QByteArray strf = le32(40) + le32(width) + le32(height) + le16(1) + le16(24) + QByteArray("MJPG")
                      + le32(width * height * 3) + le32(0) + le32(0) + le32(0) + le32(0);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi("movi");
    QByteArray idx1;
    for (const QByteArray &jpeg : jpegs) {
        // The offset is taken before the frame is added and counts from the "movi" code, so the
        // first is 4. After a frame of 1001 bytes the next is 4 + 8 + 1002 = 1014.
        idx1 += QByteArray("00dc") + le32(0x10) + le32(quint32(movi.size())) + le32(quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    // The frame data already begins with its list type, so it goes through chunk; list would add a
    // second one.
    const QByteArray riff = chunk("RIFF", QByteArray("AVI ") + hdrl + chunk("LIST", movi) + chunk("idx1", idx1));
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(riff) == riff.size();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: sample-content FIXTURE_DIR\n";
        return 2;
    }
    const QDir fixture(QString::fromLocal8Bit(argv[1]));
    const auto catalogs = QDir(fixture.filePath(QStringLiteral("catalogs")))
                              .entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    int seed = 0;
    for (const QFileInfo &catalog : catalogs) {
        for (const ContentFile &f : filesOf(catalog.absoluteFilePath())) {
            const QString target = fixture.filePath(QStringLiteral("content/") + f.path);
            // The writers do not create folders, and paths such as those in imgTmp/ need one.
            QDir().mkpath(QFileInfo(target).absolutePath());
            // The endings are tested before "_giro", and what matches nothing is drawn as a
            // picture. The seed advances only for the kinds that take one, so pages and turn
            // frames do not shift the colours of later files.
            const bool ok = target.endsWith(u".pdf")    ? writePdf(target, f.title, ++seed)
                            : target.endsWith(u".html") ? writeHtml(target, f.title)
                            : target.endsWith(u".swf")  ? writeSwf(target)
                            : target.endsWith(u".avi")  ? writeAvi(target, f.title, ++seed)
                            : target.contains(u"_giro") ? writeTurnFrame(target, f.title)
                                                        : writePicture(target, f.title, ++seed);
            if (!ok) {
                err << "sample-content: cannot write " << target << '\n';
                return 1;
            }
        }
    }
    return 0;
}
