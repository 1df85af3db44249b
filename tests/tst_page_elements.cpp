// The image, text, SWF and cover elements, and the movie loader under the SWF element.
#include "com/Public.h"
#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "components/ComponentFactory.h"
#include "components/CustomLabel.h"
#include "components/GraphicsBitmap.h"
#include "components/ImageContainer.h"
#include "components/ImageCoverGroup.h"
#include "components/SwfContainer.h"
#include "platform/MovieLoader.h"
#include "support/PageFixture.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/fakes/PlatformFakes.h"

#include <QFile>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <zlib.h>

namespace {
// The header of a movie with a frame of w x h pixels, 24 frames a second and
// frames frames, followed by the End tag.
QByteArray movieBody(int w, int h, int frames)
{
    const int bits = 16;
    const qint32 values[4] = {0, w * 20, 0, h * 20};
    QList<bool> stream;
    for (int i = 4; i >= 0; --i)
        stream << bool((bits >> i) & 1);
    for (qint32 v : values)
        for (int i = bits - 1; i >= 0; --i)
            stream << bool((v >> i) & 1);
    while (stream.size() % 8)
        stream << false;
    QByteArray body;
    for (qsizetype i = 0; i < stream.size(); i += 8) {
        char byte = 0;
        for (int b = 0; b < 8; ++b)
            byte = char(byte << 1 | int(stream[i + b]));
        body.append(byte);
    }
    body.append(char(0)).append(char(24));
    body.append(char(frames & 0xFF)).append(char(frames >> 8));
    body.append(char(0)).append(char(0));
    return body;
}

QByteArray movie(char compression, const QByteArray &body, qint64 declared = -1)
{
    QByteArray out;
    out.append(compression).append("WS").append(char(9));
    const quint32 length = quint32(declared >= 0 ? declared : 8 + body.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((length >> (8 * i)) & 0xFF));
    if (compression == 'C') {
        QByteArray packed(int(compressBound(uLong(body.size()))), '\0');
        uLongf size = uLongf(packed.size());
        compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(body.constData()),
                  uLong(body.size()), 9);
        packed.truncate(int(size));
        return out + packed;
    }
    return out + body;
}

QImage render(QGraphicsItem *item, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QGraphicsScene scene;
    scene.addItem(item);
    QPainter p(&image);
    scene.render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    p.end();
    scene.removeItem(item);
    return image;
}

int countPixels(const QImage &image, const std::function<bool(QColor)> &match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}
} // namespace

class TestPageElements : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_state = std::make_unique<PlayerState>();
        m_fixture = std::make_unique<PageFixture>();
        platform::MovieLoaderFake::made().clear();
    }
    void cleanup()
    {
        GraphicsBitmap::decodeAhead({});
        m_fixture.reset();
        m_folders.reset();
        m_state.reset();
    }

    void labelSettings_data();
    void labelSettings();
    void labelDrawsItsColourAsPlainText();
    void labelReadsItsFieldsOnce();
    void imageFillsItsContainerAndGoesWithIt();
    void coverReportsEveryLayoutPass();
    void pictureDecodedAhead_data();
    void pictureDecodedAhead();
    void coverWaitsForItsPictureDecodedAhead();
    void movieHeader_data();
    void movieHeader();
    void desktopLoaderReportsSizeAndCompletion();
    void desktopLoaderFailsOnMissingFileAndStaysQuietAfterUnload();
    void swfContainerLoadsOnceAddedAndUnloadsOnlyWhenAsked();

private:
    std::unique_ptr<PageFixture> m_fixture;
    std::unique_ptr<TempFolders> m_folders;
    std::unique_ptr<PlayerState> m_state;
};

void TestPageElements::labelSettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("colorStyle");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("fontSize");
    QTest::newRow("red, half") << "<s colorFuente=\"FF0000\" fontAlpha=\"0.5\" tamanoFuente=\"12\"/>"
                               << "0xFF0000" << QColor(Qt::red) << 0.5 << 12;
    QTest::newRow("no colour is black") << "<s fontAlpha=\"1\" tamanoFuente=\"20\"/>"
                                        << "0x000000" << QColor(Qt::black) << 1.0 << 20;
    QTest::newRow("alpha above one") << "<s colorFuente=\"00FF00\" fontAlpha=\"1.5\"/>"
                                     << "0x00FF00" << QColor(Qt::green) << 1.0 << 0;
    QTest::newRow("alpha below zero") << "<s fontAlpha=\"-0.2\"/>"
                                      << "0x000000" << QColor(Qt::black) << 0.0 << 0;
    QTest::newRow("empty alpha") << "<s fontAlpha=\"\"/>"
                                 << "0x000000" << QColor(Qt::black) << 1.0 << 0;
    QTest::newRow("blank alpha") << "<s fontAlpha=\"  \"/>"
                                 << "0x000000" << QColor(Qt::black) << 1.0 << 0;
    QTest::newRow("alpha no number") << "<s fontAlpha=\"abc\"/>"
                                     << "0x000000" << QColor(Qt::black) << 1.0 << 0;
    QTest::newRow("fraction of size cut") << "<s tamanoFuente=\"12.9\"/>"
                                          << "0x000000" << QColor(Qt::black) << 1.0 << 12;
    QTest::newRow("size no number") << "<s tamanoFuente=\"big\"/>"
                                    << "0x000000" << QColor(Qt::black) << 1.0 << 0;
    QTest::newRow("colour no hex passed on, drawn black") << "<s colorFuente=\"red\"/>"
                                                          << "0xred" << QColor(Qt::black) << 1.0 << 0;
}

void TestPageElements::labelSettings()
{
    QFETCH(QString, settings);
    QFETCH(QString, colorStyle);
    QFETCH(QColor, color);
    QFETCH(double, opacity);
    QFETCH(int, fontSize);
    std::unique_ptr<Resource> r(
        PageFixture::resource(QStringLiteral("1"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT"), 0, settings));
    r->setUrl_mail(QStringLiteral("Hola"));
    std::unique_ptr<PageComponent> c(ComponentFactory::makeComponent(r.get()));
    auto *label = qobject_cast<CustomLabel *>(c.get());
    QVERIFY(label);
    QCOMPARE(label->fontSize, fontSize);
    QCOMPARE(label->text, QStringLiteral("Hola"));
    PageComponent parent;
    label->setParentItem(&parent); // creation completes when it is added
    QCOMPARE(label->colorStyle(), colorStyle);
    QCOMPARE(label->color(), color);
    QCOMPARE(label->opacity(), opacity);
    if (fontSize >= 1)
        QCOMPARE(label->font().pixelSize(), fontSize);
    label->setParentItem(nullptr);
}

void TestPageElements::labelDrawsItsColourAsPlainText()
{
    auto *label = new CustomLabel;
    label->setSize(300, 60);
    label->fontColor = QStringLiteral("FF0000");
    label->fontSize = 30;
    label->text = QStringLiteral("<font color=\"#0000ff\">azul</font>");
    PageComponent holder;
    holder.setSize(300, 60);
    label->setParentItem(&holder);
    const QImage image = render(&holder, {300, 60});
    const int red = countPixels(image, [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; });
    const int blue = countPixels(image, [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; });
    // the markup is shown as text in the label's colour, never read
    QVERIFY2(red > 100, qPrintable(QString::number(red)));
    QCOMPARE(blue, 0);
    label->setParentItem(nullptr);
    delete label;
}

void TestPageElements::labelReadsItsFieldsOnce()
{
    CustomLabel label;
    label.fontAlpha = QStringLiteral("0.25");
    PageComponent parent;
    label.setParentItem(&parent);
    label.fontAlpha = QStringLiteral("1");
    label.setParentItem(nullptr);
    label.setParentItem(&parent);
    QCOMPARE(label.opacity(), 0.25);
    label.setParentItem(nullptr);
}

void TestPageElements::imageFillsItsContainerAndGoesWithIt()
{
    m_folders = std::make_unique<TempFolders>();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    const QString file = m_folders->root() + QStringLiteral("/blue.png");
    QVERIFY(picture.save(file));

    auto *layer = new PageComponent;
    auto *image = new ImageContainer;
    auto *img = new GraphicsBitmap;
    img->setSmooth(true);
    img->setSource(QUrl::fromLocalFile(file).toString());
    QVERIFY(img->hasPicture());
    image->setImg(img);
    auto *extra = new PageComponent(image); // something of its own above the picture
    image->setPos(10, 10);
    image->setSize(80, 60);
    image->setParentItem(layer);
    QCOMPARE(image->childItems().constFirst(), img);
    QCOMPARE(QSizeF(img->width(), img->height()), QSizeF(80, 60));
    image->setSize(100, 50);
    QCOMPARE(QSizeF(img->width(), img->height()), QSizeF(100, 50));

    layer->setSize(200, 100);
    const QImage shot = render(layer, {200, 100});
    QCOMPARE(shot.pixelColor(60, 30), QColor(0, 0, 200));
    QCOMPARE(shot.pixelColor(5, 5), QColor(Qt::white));

    // taken off its layer, the container lets go of its picture and the rest
    QPointer<GraphicsBitmap> weakImg = img;
    QPointer<PageComponent> weakExtra = extra;
    image->setParentItem(nullptr);
    QVERIFY(!weakImg);
    QVERIFY(!weakExtra);
    QVERIFY(image->childItems().isEmpty());
    delete image;

    // unsized, it fills its parent
    auto *unsized = new ImageContainer;
    unsized->setParentItem(layer);
    QCOMPARE(QSizeF(unsized->width(), unsized->height()), QSizeF(200, 100));
    QCOMPARE(QSizeF(unsized->img()->width(), unsized->img()->height()), QSizeF(200, 100));
    delete layer;
}

void TestPageElements::coverReportsEveryLayoutPass()
{
    auto *slot = new PageComponent;
    int heard = 0;
    QObject context;
    EventListeners::listen(slot, ImageCoverGroup::COVER_CREATION_COMPLETE, &context, [&](BubblingEvent &) { ++heard; });
    auto *cover = new ImageCoverGroup;
    cover->imageSource = QStringLiteral("file:///nowhere/page.jpg"); // missing: the pass comes all the same
    cover->setSize(200, 150);
    QCOMPARE(cover->currentState(), QStringLiteral("horizontal"));
    cover->setParentItem(slot);
    QCOMPARE(heard, 0); // a pass comes after the current event
    QTRY_COMPARE(heard, 1);
    QVERIFY(cover->picture());
    QCOMPARE(cover->picture()->source(), cover->imageSource);
    QVERIFY(cover->picture()->smooth());
    QCOMPARE(QSizeF(cover->picture()->width(), cover->picture()->height()), QSizeF(200, 150));
    cover->setSize(400, 300);
    cover->setSize(300, 200); // two changes, one pass
    QTRY_COMPARE(heard, 2);
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(heard, 2);
    QCOMPARE(QSizeF(cover->picture()->width(), cover->picture()->height()), QSizeF(300, 200));
    delete slot;
}

void TestPageElements::pictureDecodedAhead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes"); // written as they are; empty: a real picture
    QTest::addColumn<bool>("shown");
    QTest::newRow("opaque picture") << "opaque.jpg" << QByteArray() << true;
    QTest::newRow("picture with alpha") << "alpha.png" << QByteArray() << true;
    QTest::newRow("not a picture") << "broken.jpg" << QByteArray("\xFF\xD8 not a picture") << false;
    QTest::newRow("missing file") << "missing.png" << QByteArray() << false;
}

// A picture asked for ahead is decoded off the event thread into the form the
// screen draws as it is, and a bitmap given its source shows it; one that does
// not decode ends its loading all the same and leaves the bitmap empty.
void TestPageElements::pictureDecodedAhead()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    m_folders = std::make_unique<TempFolders>();
    const QString path = m_folders->root() + u'/' + file;
    const bool alpha = file.endsWith(QLatin1String(".png"));
    if (!bytes.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    } else if (file != QLatin1String("missing.png")) {
        QImage picture(64, 48, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
        picture.fill(alpha ? QColor(200, 0, 0, 128) : QColor(0, 160, 0));
        QVERIFY(picture.save(path));
    }
    const QString source = QUrl::fromLocalFile(path).toString();
    GraphicsBitmap::decodeAhead({source});

    auto *img = new GraphicsBitmap;
    QSignalSpy loaded(img, &GraphicsBitmap::loaded);
    img->setSource(source);
    if (img->isLoading())
        QVERIFY(loaded.wait(5000));
    QVERIFY(!img->isLoading());
    QCOMPARE(GraphicsBitmap::decodesUnderWay(), 0);
    QCOMPARE(img->hasPicture(), shown);
    if (shown) {
        QCOMPARE(img->picture().size(), QSize(64, 48));
        QCOMPARE(img->picture().format(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // a second bitmap of the same source takes it at once
        GraphicsBitmap again;
        again.setSource(source);
        QVERIFY(!again.isLoading());
        QVERIFY(again.hasPicture());
    }

    img->setSize(64, 48);
    const QImage shot = render(img, {64, 48});
    const QColor expected = !shown ? QColor(Qt::white) : alpha ? QColor(227, 127, 127) : QColor(0, 160, 0);
    const QColor got = shot.pixelColor(32, 24);
    QVERIFY2(qAbs(got.red() - expected.red()) < 4 && qAbs(got.green() - expected.green()) < 4
                 && qAbs(got.blue() - expected.blue()) < 4,
             qPrintable(got.name()));
    delete img;

    // let go, the source is read at once again
    GraphicsBitmap::decodeAhead({});
    GraphicsBitmap later;
    later.setSource(source);
    QVERIFY(!later.isLoading());
    QCOMPARE(later.hasPicture(), shown);
}

// The cover reports its pass once the picture asked for ahead is there to be
// drawn, not before.
void TestPageElements::coverWaitsForItsPictureDecodedAhead()
{
    m_folders = std::make_unique<TempFolders>();
    const QString path = m_folders->root() + QStringLiteral("/page.jpg");
    QImage picture(1024, 768, QImage::Format_RGB32);
    picture.fill(QColor(30, 60, 90));
    QVERIFY(picture.save(path, "JPEG", 90));
    const QString source = QUrl::fromLocalFile(path).toString();
    GraphicsBitmap::decodeAhead({source});

    auto *slot = new PageComponent;
    QList<bool> pictureAtPass;
    QObject context;
    auto *cover = new ImageCoverGroup;
    EventListeners::listen(slot, ImageCoverGroup::COVER_CREATION_COMPLETE, &context,
                           [&](BubblingEvent &) { pictureAtPass << cover->picture()->hasPicture(); });
    cover->imageSource = source;
    cover->setSize(200, 150);
    cover->setParentItem(slot);
    QTRY_COMPARE(pictureAtPass.size(), 1);
    QVERIFY(pictureAtPass.constFirst());
    QVERIFY(!cover->picture()->isLoading());
    delete slot;
}

void TestPageElements::movieHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QSizeF>("frame");
    QTest::addColumn<int>("frames");
    const QByteArray body = movieBody(800, 600, 3);
    const QByteArray plain = movie('F', body);
    QTest::newRow("uncompressed") << plain << qint64(plain.size()) << true << QSizeF(800, 600) << 3;
    const QByteArray packed = movie('C', body, 8 + body.size());
    QTest::newRow("zlib") << packed << qint64(packed.size()) << true << QSizeF(800, 600) << 3;
    const QByteArray lzma = QByteArray("ZWS\x0d", 4) + QByteArray(20, '\x01');
    QTest::newRow("lzma: no frame size") << lzma << qint64(lzma.size()) << true << QSizeF() << 0;
    QTest::newRow("picture, no movie") << QByteArray("\x89PNG\r\n\x1a\n....", 12) << qint64(12) << false << QSizeF()
                                       << 0;
    QTest::newRow("cut short") << plain.left(10) << qint64(10) << false << QSizeF() << 0;
    QTest::newRow("shorter than it says") << plain << qint64(plain.size() - 1) << false << QSizeF() << 0;
    QTest::newRow("empty") << QByteArray() << qint64(0) << false << QSizeF() << 0;
}

void TestPageElements::movieHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, fileSize);
    QFETCH(bool, valid);
    QFETCH(QSizeF, frame);
    QFETCH(int, frames);
    const platform::MovieHeader h = platform::MovieHeader::read(bytes, fileSize);
    QCOMPARE(h.valid, valid);
    QCOMPARE(h.error.isEmpty(), valid);
    if (!valid)
        return;
    QCOMPARE(h.frameSize, frame);
    QCOMPARE(h.frameCount, frames);
    if (!frame.isEmpty())
        QCOMPARE(h.frameRate, 24.0);
}

void TestPageElements::desktopLoaderReportsSizeAndCompletion()
{
    m_folders = std::make_unique<TempFolders>();
    const QString file = m_folders->root() + QStringLiteral("/movie.swf");
    const QByteArray bytes = movie('F', movieBody(320, 240, 12));
    QVERIFY(writeFileBytes(file, bytes));
    platform::MovieLoaderDesktop loader;
    QSignalSpy complete(&loader, &platform::MovieLoader::complete);
    QSignalSpy progress(&loader, &platform::MovieLoader::progress);
    QSignalSpy failed(&loader, &platform::MovieLoader::ioError);
    loader.load(QUrl::fromLocalFile(file).toString());
    QVERIFY(!loader.isLoaded());
    QTRY_COMPARE(complete.size(), 1);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(progress.constLast(), (QVariantList{qint64(bytes.size()), qint64(bytes.size())}));
    QVERIFY(loader.isLoaded());
    QCOMPARE(loader.header().frameSize, QSizeF(320, 240));
    QCOMPARE(loader.header().fileSize, qint64(bytes.size()));
}

void TestPageElements::desktopLoaderFailsOnMissingFileAndStaysQuietAfterUnload()
{
    m_folders = std::make_unique<TempFolders>();
    platform::MovieLoaderDesktop loader;
    QSignalSpy complete(&loader, &platform::MovieLoader::complete);
    QSignalSpy failed(&loader, &platform::MovieLoader::ioError);
    loader.load(QUrl::fromLocalFile(m_folders->root() + QStringLiteral("/none.swf")).toString());
    QTRY_COMPARE(failed.size(), 1);

    const QString file = m_folders->root() + QStringLiteral("/movie.swf");
    QVERIFY(writeFileBytes(file, movie('F', movieBody(10, 10, 1))));
    loader.load(file);
    loader.unloadAndStop();
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(complete.size(), 0);
    QCOMPARE(failed.size(), 1);
    QVERIFY(loader.source().isEmpty());
}

void TestPageElements::swfContainerLoadsOnceAddedAndUnloadsOnlyWhenAsked()
{
    platform::MovieLoader::setFactory([] { return std::make_unique<platform::MovieLoaderFake>(); });
    std::unique_ptr<Resource> r(
        PageFixture::resource(QStringLiteral("1"), QStringLiteral("SWF"), QStringLiteral("LAYOUT")));
    r->setPathContent(QStringLiteral("file:///docs/Qorvane/uploads/movie.swf"));
    auto *swf = qobject_cast<SwfContainer *>(ComponentFactory::makeComponent(r.get()));
    QVERIFY(swf && swf->swfLoader());
    QCOMPARE(swf->resource.data(), r.get());
    auto *fake = qobject_cast<platform::MovieLoaderFake *>(swf->swfLoader()->loader());
    QVERIFY(fake);
    QVERIFY(fake->loads.isEmpty()); // nothing before it is added
    swf->setSize(160, 120);
    auto *layer = new PageComponent;
    swf->setParentItem(layer);
    QCOMPARE(swf->childItems().constFirst(), swf->swfLoader());
    QCOMPARE(QSizeF(swf->swfLoader()->width(), swf->swfLoader()->height()), QSizeF(160, 120));
    QCOMPARE(fake->loads, QStringList{r->pathContent()});
    platform::MovieHeader header;
    header.valid = true;
    header.frameSize = QSizeF(800, 600);
    header.fileSize = 2048;
    fake->finish(header);
    QCOMPARE(swf->swfLoader()->status(), QStringLiteral("complete"));
    // a still is drawn in place of the movie
    layer->setSize(160, 120);
    const QImage still = render(layer, {160, 120});
    QVERIFY(countPixels(still, [](QColor c) { return c != QColor(Qt::white); }) > 160 * 100);

    // taken off its parent it keeps its movie: only the page's reset or the slider unloads it
    swf->setParentItem(nullptr);
    QCOMPARE(fake->unloads, 0);
    QPointer<platform::MovieLoaderFake> weak = fake;
    swf->unloadAndStop();
    QVERIFY(!weak);
    QCOMPARE(swf->swfLoader(), nullptr);
    swf->unloadAndStop(); // nothing left to unload
    delete swf;
    delete layer;
}

QTEST_MAIN(TestPageElements)
#include "tst_page_elements.moc"
