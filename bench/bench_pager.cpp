// Times page turns in the catalog view's pager under the offscreen platform:
// a catalog of 500 pages and one of 20 (each page a picture, a thumbnail, a
// text label, a product picture and a go-to button), 100 swipes of one page
// each, every turn timed from the swipe's rest until the page is announced
// (the window rebuilt and painted, "MULTIMEDIA_READY" from every new page)
// and drawn. Prints the median and worst turn and the peak memory of each
// size, which runs in a process of its own.
#include "com/Catalog.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/util/RowText.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/Stage.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTurns = 100;
const QString kScheduler = QStringLiteral("7500");

QString row(const QList<std::pair<QString, QString>> &attributes)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("row"));
    for (const auto &[name, value] : attributes)
        w.writeAttribute(name, value);
    w.writeEndElement();
    return text;
}

QString settings(const QString &xml) { return QString::fromLatin1(QUrl::toPercentEncoding(xml, "@*_+-./")); }

bool writePicture(const QString &path, QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 80, 225));
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(size.height() / 6);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(seed));
    p.end();
    return image.save(path, path.endsWith(QLatin1String(".jpg")) ? "JPEG" : "PNG", 85);
}

QStringList catalogRows(int pages, const QString &uploads)
{
    QStringList rows;
    int id = 800000;
    for (int p = 1; p <= pages; ++p) {
        const QString pageId = QString::number(700000 + p);
        const QString picture = QStringLiteral("bp_%1.jpg").arg(p);
        const QString thumb = QStringLiteral("bt_%1.jpg").arg(p);
        const QString product = QStringLiteral("br_%1.png").arg(p);
        writePicture(uploads + QLatin1Char('/') + picture, {1024, 768}, p);
        writePicture(uploads + QLatin1Char('/') + thumb, {160, 120}, p);
        writePicture(uploads + QLatin1Char('/') + product, {400, 300}, p + 1000);
        rows << row({{"IDUNIVOCO", "C7500"}, {"IDCONTENT", pageId}, {"IDRESOURCE", "1"}, {"ESVENTANA", "0"},
                     {"IDSCHEDULER", kScheduler}, {"TEXTO4", QString::number(p)},
                     {"TEXTO5", QStringLiteral("Page %1").arg(p)}, {"TEXTO6", QStringLiteral("Chapter %1").arg(p / 10)},
                     {"TEXTO7", p % 10 == 1 ? "1" : "0"}, {"FILENAME", picture},
                     {"PATHCONTENT", QStringLiteral("uploads/") + picture}});
        rows << row({{"IDUNIVOCO", "C7500"}, {"IDCONTENT", QString::number(++id)}, {"IDRESOURCE", "2"},
                     {"ESVENTANA", pageId}, {"IDSCHEDULER", kScheduler}, {"TEXTO5", "THUMBNAIL"}, {"FILENAME", thumb},
                     {"PATHCONTENT", QStringLiteral("uploads/") + thumb}});
        auto resource = [&](const QString &type, const QString &xml, const QString &text, const QString &file) {
            rows << row({{"IDUNIVOCO", QStringLiteral("U%1").arg(id + 1)}, {"IDCONTENT", QString::number(++id)},
                         {"IDRESOURCE", "7"}, {"ESVENTANA", pageId}, {"IDSCHEDULER", kScheduler},
                         {"TEXTO4", "1"}, {"TEXTO5", type}, {"TEXTO6", settings(xml)}, {"TEXTO7", "LAYOUT"},
                         {"TEXTO8", text}, {"TEXTO9", type}, {"FILENAME", file},
                         {"PATHCONTENT", file.isEmpty() ? QString() : QStringLiteral("uploads/") + file}});
        };
        resource("TEXT",
                 "<settings x=\"60\" y=\"40\" width=\"600\" height=\"60\" layer=\"1\" tipoFuente=\"DejaVu Sans\" "
                 "colorFuente=\"1F3A5F\" tamanoFuente=\"32\" fontAlpha=\"1\"/>",
                 QStringLiteral("Page %1 of %2").arg(p).arg(pages), {});
        resource("IMAGE", "<settings x=\"560\" y=\"300\" width=\"400\" height=\"300\" layer=\"0\"/>", {}, product);
        resource("GOTO", "<settings x=\"860\" y=\"660\" width=\"120\" height=\"70\" layer=\"1\"/>",
                 QString::number(700001), {});
    }
    return rows;
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int runOne(int pages)
{
    QTemporaryDir dir;
    auto folders = std::make_unique<platform::FoldersFake>(dir.path());
    const QString uploads = folders->documents() + QStringLiteral("/Qorvane/uploads");
    platform::Folders::install(std::move(folders));
    QDir().mkpath(uploads);
    auto stage = std::make_unique<platform::StageFake>();
    platform::StageFake *fake = stage.get();
    platform::Stage::install(std::move(stage));
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;

    const QStringList rows = catalogRows(pages, uploads);
    Catalog catalog;
    catalog.setIdScheduler(kScheduler);
    catalog.setIdUnivoco(QStringLiteral("C7500"));
    catalog.setNombre(QStringLiteral("Bench"));
    catalog.setOrientation(QStringLiteral("H"));
    catalog.setCatalogWidth(1024);
    catalog.setCatalogHeight(768);
    catalog.buildStructure(rows);
    Public::catalogCurrent = QPointer<Catalog>(&catalog);
    resetPeak();
    const long baseKb = peakKb();

    QWidget window;
    window.resize(1024, 768);
    auto *nav = new ViewNavigator(&window);
    nav->setGeometry(0, 0, 1024, 768);
    nav->setTransitionDuration(0);
    nav->pushView(QStringLiteral("home"), [] { return new NavigatorView; });
    window.show();
    auto *view = qobject_cast<CatalogContentView *>(
        nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    view->fadeDuration = 0;
    QSignalSpy announced(view, &CatalogContentView::pageAnnounced);
    if (!announced.wait(10000)) {
        std::fprintf(stderr, "the first page was never announced\n");
        return 1;
    }

    QList<double> turns;
    int page = 1, step = 1;
    CatalogPager *pager = view->listaScroller();
    for (int t = 0; t < kTurns; ++t) {
        if (page + step < 1 || page + step > pages)
            step = -step;
        page += step;
        QElapsedTimer timer;
        timer.start();
        emit pager->userScrollStarted();
        pager->setScrollPosition((page - 1) * pager->pageWidth());
        emit pager->cameToRest();
        const qsizetype before = announced.size();
        while (announced.size() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        window.repaint();
        turns << timer.nsecsElapsed() / 1e6;
        // what the event loop of the running player would have deleted by now
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(turns.begin(), turns.end());
    const double median = (turns.at(kTurns / 2 - 1) + turns.at(kTurns / 2)) / 2;
    std::printf("pages=%d turns=%d median_ms=%.2f worst_ms=%.2f peak_kb=%ld base_kb=%ld reclaims=%d\n", pages, kTurns,
                median, turns.last(), peakKb(), baseKb, int(fake->reclaims.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1)
        return runOne(args.at(1).toInt());
    // each size in a process of its own, so that each peak is its own
    long peaks[2] = {0, 0};
    const int sizes[2] = {500, 20};
    for (int i = 0; i < 2; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QString::number(sizes[i])});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run of %d pages failed\n", sizes[i]);
            return 1;
        }
        const QByteArray out = child.readAllStandardOutput();
        std::fputs(out.constData(), stdout);
        const qsizetype at = out.indexOf("peak_kb=");
        peaks[i] = at < 0 ? 0 : out.mid(at + 8).split(' ').value(0).toLong();
    }
    if (peaks[1] > 0)
        std::printf("peak ratio 500/20 pages: %.2f\n", double(peaks[0]) / double(peaks[1]));
    return 0;
}
