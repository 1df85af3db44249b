/*
 * Fills a test's folders and a Catalog from the sample fixtures and shows the catalog in a real
 * window. Content files are copied once per program and then linked into each product folder,
 * while the rows come from the catalog's XML file. SampleCatalogView ties this together: init()
 * makes state, device and window, openPage() loads a catalog and jumps to a page, and cleanup()
 * takes it all down. The helpers that use QVERIFY return only from themselves on failure, so a
 * caller must check QTest::currentTestFailed() before going on.
 */
#include "support/SampleCatalogView.h"

#include "com/Page.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/statistics/StatisticsHelper.h"
#include "components/ComponentFactory.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/Stage.h"
#include "support/CatalogServer.h"
#include "support/RowFixtures.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <unistd.h>

namespace {
class HomeStandIn : public NavigatorView {
public:
    HomeStandIn() { setObjectName(QStringLiteral("home")); }
};

// A plain copy: QFile::copy flushes every file to disk, which is most of a
// test's time when it copies hundreds of them.
bool copyFile(const QString &from, const QString &to)
{
    QFile in(from), out(to);
    // A short read or write makes the sizes differ and gives false; an empty file counts as
    // copied.
    return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && out.write(in.readAll()) == in.size();
}

// A second name for the file (a copy where the file system makes none):
// no bytes are written, and removing it leaves the first name alone. What
// stood at to goes first, so that no copy ever writes into a linked file.
bool linkFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    // A hard link works only within one file system; across two, link() fails and the copy takes
    // over.
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 || copyFile(from, to);
}

// The relative paths of the sample content files, and a copy of them made
// once per program, that each test's product folder links to: a test
// pays neither the copy nor the flush of the sample's files, and a file a
// test removes is gone from its own folder only.
struct SampleContent {
    QTemporaryDir copy;
    QStringList files;
    // Kept apart from ready so that a failed attempt is remembered and not repeated by later
    // tests.
    bool tried = false;
    bool ready = false;
};

const SampleContent &sampleContent()
{
    // Lives until the program ends, when the temporary folder is removed with it.
    static SampleContent content;
    if (content.tried)
        return content;
    content.tried = true;
    const QString from = CatalogServer::sampleFixtures() + QStringLiteral("/content");
    for (QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        // Cuts the folder and its slash: with from as /a/content, /a/content/img/x.jpg becomes
        // img/x.jpg.
        const QString file = it.next().mid(from.size() + 1);
        const QString to = content.copy.filePath(file);
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !copyFile(it.filePath(), to))
            return content;
        content.files << file;
    }
    content.ready = content.copy.isValid() && !content.files.isEmpty();
    return content;
}
} // namespace

// Returns how many files were put in place, or -1 when the sample is not ready or a folder or file
// cannot be made; files linked before such a failure stay. No patterns means all files, and
// patterns that match nothing give 0.
int putSampleContent(const QString &documents, const QStringList &patterns)
{
    const SampleContent &content = sampleContent();
    if (!content.ready)
        return -1;
    QList<QRegularExpression> wanted;
    for (const QString &p : patterns)
        wanted << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p));
    const QDir product(documents + QStringLiteral("/Qorvane"));
    QSet<QString> folders;
    int put = 0;
    for (const QString &file : content.files) {
        if (!wanted.isEmpty()
            && std::none_of(wanted.cbegin(), wanted.cend(), [&](const auto &re) { return re.match(file).hasMatch(); }))
            continue;
        const QString to = product.filePath(file);
        const QString folder = QFileInfo(to).absolutePath();
        // Remembers the folders already made, so that mkpath() runs once per folder and not once
        // per file.
        if (!folders.contains(folder)) {
            if (!QDir().mkpath(folder))
                return -1;
            folders.insert(folder);
        }
        if (!linkFile(content.copy.filePath(file), to))
            return -1;
        ++put;
    }
    return put;
}

void loadSampleCatalog(std::unique_ptr<Catalog> &catalog, const QString &documents, const QString &number,
                       const QString &name)
{
    const QString sample = CatalogServer::sampleFixtures();
    const QString text =
        QString::fromUtf8(readFileBytes(sample + QStringLiteral("/catalogs/") + number + QStringLiteral(".xml")));
    QVERIFY(!text.isEmpty());
    QStringList rows;
    // Matches self-closing rows, and the text is passed on exactly as stored, unlike in
    // sampleBodyRows(), which writes each row anew.
    static const QRegularExpression rowPattern(QStringLiteral("<row [^>]*/>"));
    // The search starts at the body, so rows that stand before it are left out.
    for (auto it = rowPattern.globalMatch(text, text.indexOf(QLatin1String("<body>"))); it.hasNext();)
        rows << it.next().captured(0);
    // Rejects 0 as well as -1. Up to here the caller's catalog has not been touched.
    QVERIFY2(putSampleContent(documents) > 0, "the sample content files could not be put in place");
    catalog = std::make_unique<Catalog>();
    // Number 201 gives the scheduler id 7201 and, below, the id C201.
    catalog->setIdScheduler(QStringLiteral("7") + number);
    catalog->setIdUnivoco(QStringLiteral("C") + number);
    catalog->setOrientation(QStringLiteral("H"));
    catalog->setNombre(name);
    catalog->setCatalogWidth(1024);
    catalog->setCatalogHeight(768);
    catalog->buildStructure(rows);
}

void installDesktopDevice()
{
    auto facts = std::make_unique<platform::DeviceFactsFake>();
    facts->manufacturerValue = QStringLiteral("Windows 10");
    // Reads the fake before it is moved into install(), after which facts is null.
    Public::initSystemValues(facts->manufacturer(), facts->deviceDpi(), facts->applicationDpi(), 1024, 768);
    platform::DeviceFacts::install(std::move(facts));
    platform::Stage::install(std::make_unique<platform::StageFake>());
    // Assigned after initSystemValues(), so that 1024 x 768 holds whatever that call stored.
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
}

// Fills a catalog the caller already has, from parsed rows. Unlike loadSampleCatalog() it puts no
// content files in place and does not report a missing sample file: the structure is then built
// from an empty list.
void buildSampleCatalog(Catalog &catalog, const QString &number, const QString &name)
{
    catalog.setIdScheduler(QStringLiteral("7") + number);
    catalog.setIdCatalogo(number);
    catalog.setNombre(name);
    catalog.setOrientation(QStringLiteral("H"));
    catalog.setCatalogWidth(1024);
    catalog.setCatalogHeight(768);
    catalog.buildStructure(sampleBodyRows(number));
}

QStringList sampleBodyRows(const QString &catalogId)
{
    QFile in(CatalogServer::sampleFixtures() + QStringLiteral("/catalogs/") + catalogId + QStringLiteral(".xml"));
    QStringList rows;
    if (!in.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&in);
    bool body = false;
    // A parse error also ends this loop, so a damaged file yields the rows read up to that point.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"body") {
            body = true;
        } else if (xml.isEndElement() && xml.name() == u"body") {
            body = false;
        } else if (body && xml.isStartElement() && xml.name() == u"row") {
            RowFixtures::Attributes attrs;
            // The values arrive decoded, and rowXml() escapes them again.
            for (const QXmlStreamAttribute &a : xml.attributes())
                attrs.append({a.name().toString(), a.value().toString()});
            rows << RowFixtures::rowXml(attrs);
        }
    }
    return rows;
}

void showCatalogView(QWidget &window, CatalogContentView *&view)
{
    window.resize(1024, 768);
    auto *nav = new ViewNavigator(&window);
    nav->setGeometry(0, 0, 1024, 768);
    nav->setTransitionDuration(0);
    // Lies beneath the catalog view, so that the catalog view is not the first one on the
    // navigator.
    nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view = qobject_cast<CatalogContentView *>(
        nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    // The durations can be set only now, since the push creates the view; the wait below lets what
    // is already running finish.
    view->fadeDuration = 0;
    view->barFadeDuration = 0;
    QTRY_VERIFY(!view->isSettling());
}

void SampleCatalogView::init()
{
    // Comes first because it resets the global state; the device and stage installed next would
    // otherwise be lost.
    folders = std::make_unique<PlayerState>();
    installDesktopDevice();
    window = std::make_unique<QWidget>();
    window->resize(1024, 768);
    nav = new ViewNavigator(window.get());
    nav->setGeometry(0, 0, 1024, 768);
    nav->setTransitionDuration(0);
    nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void SampleCatalogView::cleanup()
{
    // The window goes first and takes the navigator and its views along while the catalog they
    // show still exists. The raw pointers are then cleared, since they would dangle. The folders
    // go last, because dropping them resets the global state and removes the files.
    window.reset();
    nav = nullptr;
    view = nullptr;
    page = nullptr;
    catalog.reset();
    folders.reset();
}

// Needs init() to have run, since it uses folders and nav.
void SampleCatalogView::openPage(const QString &number, const QString &name, const QString &pageId)
{
    loadSampleCatalog(catalog, folders->folders().documents(), number, name);
    if (QTest::currentTestFailed())
        return;
    // An unknown pageId gives null, which the check below turns into a failure.
    page = catalog->pagesMap().value(pageId);
    QVERIFY(page);
    // Set before the push, so the current catalog is known while the view is created.
    Public::catalogCurrent = QPointer<Catalog>(catalog.get());
    view = qobject_cast<CatalogContentView *>(
        nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    view->barFadeDuration = 0;
    QTRY_VERIFY(!view->isSettling());
    view->jumpToIndex(int(catalog->pagesArr().indexOf(page)));
    QTRY_VERIFY(!view->isSettling());
    // Visible page numbers start at 1: the page at index 0 must show as 1.
    QTRY_COMPARE(view->nroPaginaVisible(), int(catalog->pagesArr().indexOf(page)) + 1);
}
