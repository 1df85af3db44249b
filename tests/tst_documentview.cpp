// The document view: a document catalog opened from the home view shows its
// PDF, the exits of a document catalog and of a full-screen document over the
// catalog view, the native overlays and the mail button.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/ZovCatalog.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "com/core/BubblingEvent.h"
#include "com/initializer/IStartMode.h"
#include "com/renderer/CatalogItemRenderer.h"
#include "com/statistics/StatisticsHelper.h"
#include "com/util/RowText.h"
#include "components/ComponentFactory.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/ImageCoverGroup.h"
#include "components/MultimediaGroup.h"
#include "components/PDFAndroidExtensionVisualElement.h"
#include "components/ViewerUrl.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "platform/widgets/PdfPlugin.h"
#include "qzm_build_settings.h"
#include "support/CatalogServer.h"
#include "support/NavigatorWindow.h"
#include "support/PlayerFakes.h"
#include "support/PlayerState.h"
#include "support/RowFixtures.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "util/UpdatesTimerHelper.h"
#include "views/CatalogContentView.h"
#include "views/DocumentContentView.h"
#include "views/StartViews.h"
#include "views/ViewNavigator.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using HomeView = qorvanePlayerCatalogsHomeView;
using LoginView = qorvaneSyncMobConfiguracion;

namespace {
// The view below the document view.
class BelowView : public NavigatorView {
public:
    // The name lets a test tell by activeViewName() that the navigator came back here.
    BelowView() { setObjectName(u"below"_s); }
};

// distinct colours of an image's rectangle, counted up to a cap
int colours(const QImage &image, const QRect &r)
{
    // Samples every third pixel in both directions, which is enough to tell a drawn page from a
    // plain fill. The rectangle has to lie inside the image.
    QSet<QRgb> seen;
    for (int y = r.top(); y < r.bottom(); y += 3)
        for (int x = r.left(); x < r.right(); x += 3) {
            seen.insert(image.pixel(x, y));
            // Stops at 65 colours; callers only ask whether a much lower number is passed, so
            // counting on would just cost time.
            if (seen.size() > 64)
                return int(seen.size());
        }
    return int(seen.size());
}

// Writes pages with a tinted background and a centred number, so each differs from the next. The
// hue is 40 times the page number and must stay below 360, which allows up to eight pages.
bool writePdf(const QString &file, int pages)
{
    QPdfWriter pdf(file);
    // At 72 dots per inch one unit is one point; width() and height() below depend on this
    // setting.
    pdf.setResolution(72);
    QPainter p(&pdf);
    // The painter does not become active when the file cannot be opened for writing.
    if (!p.isActive())
        return false;
    for (int i = 1; i <= pages; ++i) {
        // The writer starts out with its first page, so a break is needed only from the second on.
        if (i > 1)
            pdf.newPage();
        p.fillRect(QRect(0, 0, pdf.width(), pdf.height()), QColor::fromHsv(i * 40, 120, 230));
        p.drawText(QRect(0, 0, pdf.width(), pdf.height()), Qt::AlignCenter, u"Page %1"_s.arg(i));
    }
    return p.end();
}
} // namespace

// The tests reach a document view in two ways. homeWithDownloadedDocument() walks through login,
// home list and download against a local server, and pushDocument() puts the view straight onto a
// navigator with a catalog made by hand. The second is quicker and lets a test choose the catalog
// type and the device system.
class TestDocumentView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void documentCatalogFromHomeShowsItsPdf();
    void fullScreenDocumentCatalogGivesTheWindowBack();
    void exitPaths_data();
    void exitPaths();
    void keysMoveThroughTheDocument_data();
    void keysMoveThroughTheDocument();
    void fullScreenDocumentOverTheCatalogView();
    void nativeOverlays_data();
    void nativeOverlays();
    void mailButton_data();
    void mailButton();

private:
    void makeWindow();
    // logged in to the sample server, its document catalog downloaded
    void homeWithDownloadedDocument(HomeView *&home);
    // Returns null when the navigator did not produce a document view, so callers check the result
    // first.
    DocumentContentView *pushDocument(const QString &type, const QString &os);

    std::unique_ptr<PlayerState> m_folders;
    // Used by the tests that build their catalog by hand; after a login the catalog belongs to the
    // home view's card instead.
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<QWidget> m_window;
    // Not owned here; cleanup() clears it together with the window.
    ViewNavigator *m_nav = nullptr;
    // This and the next pointer look into fakes that init() hands over to the platform layer.
    platform::StageFake *m_stage = nullptr;
    platform::NativeExtensionsFake *m_native = nullptr;
    QString m_pdf;
};

void TestDocumentView::init()
{
    m_folders = std::make_unique<PlayerState>();
    // These values are static and outlive a test. pushDocument() may change the system to Android
    // or iOS, so they are set again before each test and data row.
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
    auto stage = std::make_unique<platform::StageFake>();
    m_stage = stage.get();
    platform::Stage::install(std::move(stage));
    auto native = std::make_unique<platform::NativeExtensionsFake>();
    m_native = native.get();
    platform::NativeExtensions::install(std::move(native));
    // inside the product folder, where the web view may load files
    const QString uploads = RowText::productFolder() + u"/uploads"_s;
    // The folder has to exist first, as the PDF writer does not create directories.
    QVERIFY(QDir().mkpath(uploads));
    m_pdf = QDir(uploads).filePath(u"doc.pdf"_s);
    // the application folder ships the web view's page
    QFile::copy(QStringLiteral(QZM_BIN_DIR "/viewer.html"),
                QDir(m_folders->folders().applicationFolder()).filePath(u"viewer.html"_s));
    // Four pages give the key test enough height to scroll and keep the hues of writePdf() in
    // range.
    QVERIFY(writePdf(m_pdf, 4));
}

// The order matters: the window goes first because its views work on the catalog, and the folders
// go last because the views and the server may still use files in them.
void TestDocumentView::cleanup()
{
    m_window.reset();
    m_nav = nullptr;
    m_catalog.reset();
    m_server.reset();
    m_folders.reset();
}

void TestDocumentView::makeWindow() { m_nav = makePlayerWindow(m_window); }

// Builds a one-page catalog whose document is the PDF from init(), then stacks the document view
// on a BelowView. The type decides what the exit leaves behind, and the system decides whether the
// document shows in a PDF widget, an Android overlay or a web view.
DocumentContentView *TestDocumentView::pushDocument(const QString &type, const QString &os)
{
    // Set before the view exists, since the view picks its way of showing the document by it.
    Public::DEVICE_OS = os;
    m_catalog = std::make_unique<Catalog>();
    m_catalog->setIdScheduler(u"900"_s);
    // "V" is what makes the exit tests expect a portrait lock on the stage.
    m_catalog->setOrientation(u"V"_s);
    m_catalog->setTipoCatalogo(type);
    m_catalog->setPathPdfDocument(QUrl::fromLocalFile(m_pdf).toString());
    // The same file is given twice, as a URL and as a plain path, because the ways of showing it
    // read different forms.
    m_catalog->setNativePathPdfDocument(m_pdf);
    m_catalog->buildStructure({RowFixtures::pageRow(u"900"_s, u"1001"_s, u"1"_s)});
    // The view is not handed a catalog; it finds the current one here, so this has to come before
    // the push. The QPointer does not own it, m_catalog does.
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    makeWindow();
    // Gives the exit a view to return to, and makes a second pop noticeable.
    m_nav->pushView(u"below"_s, [] { return new BelowView; });
    auto *view = qobject_cast<DocumentContentView *>(m_nav->pushView(DocumentContentView::NAME, [] {
        auto *v = new DocumentContentView;
        // Set inside the factory, so the fade is already off when the navigator starts the view.
        v->fadeDuration = 0;
        return v;
    }));
    return view;
}

// The result goes through a parameter because the QVERIFY macros return without a value. A failed
// check leaves home null and returns only from here, so each caller has to check home itself.
void TestDocumentView::homeWithDownloadedDocument(HomeView *&home)
{
    home = nullptr;
    Public::loadTheme(std::make_unique<QzmTheme>(std::make_unique<StartModeLoginFake>()));
    Public::tipoAcceso = Constants::STARTMODE_LOGIN;
    Public::currentSize = Public::MEDIUM.get();
    PassManager::resetForTests();
    // The start views are pushed by name further down, which works only once they are registered.
    registerStartViews();
    // The server has to be running before the list is set, because its port is chosen at run time
    // and goes into the entry.
    m_server = std::make_unique<CatalogServer>(CatalogServer::sampleFixtures());
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    Configuracion::setBuiltInServersForTests(u"Local|127.0.0.1|%1|JVT|webQzm"_s.arg(m_server->port()));
    makeWindow();
    m_nav->pushView(LoginView::NAME);
    auto *login = qobject_cast<LoginView *>(m_nav->activeView());
    QVERIFY(login);
    login->terminal()->setText(u"cliente"_s);
    login->pass()->setText(u"qorvane"_s);
    login->serverButton()->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by the
    // user, so the signal is sent by hand.
    emit login->serverButton()->activated(0);
    QTest::mouseClick(login->asignar(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeView *>(m_nav->activeView()), 10000);
    auto *view = qobject_cast<HomeView *>(m_nav->activeView());
    // Shortens the waits of the launch so the tests need not sit through them; the launch steps
    // themselves still run.
    view->launchDelay = 20;
    view->launcher()->stepDelay = 20;
    view->launcher()->fadeDuration = 10;
    // One card is expected, which is why taking the first renderer is enough here and in the
    // tests.
    QCOMPARE(view->renderers().size(), 1);
    ZovCatalog *card = view->renderers().first()->card();
    // the first tap downloads
    QTest::mouseClick(card->coverFrame(), Qt::LeftButton, {}, card->coverFrame()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(card->catalog()->sincronizado(), 10000);
    // The popup of the download has to be gone before a caller taps the card again to open it.
    QTRY_VERIFY(!view->mPopUp());
    // Assigned last, so a non-null pointer means that login and download both succeeded.
    home = view;
}

void TestDocumentView::documentCatalogFromHomeShowsItsPdf()
{
    HomeView *home = nullptr;
    homeWithDownloadedDocument(home);
    QVERIFY(home);
    ZovCatalog *card = home->renderers().first()->card();
    // The catalog is already downloaded, so this tap opens it.
    QTest::mouseClick(card->coverFrame(), Qt::LeftButton, {}, card->coverFrame()->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(m_nav->activeViewName(), DocumentContentView::NAME, 10000);
    auto *view = qobject_cast<DocumentContentView *>(m_nav->activeView());
    QVERIFY(view);
    // The flag must be down again once the document is up.
    QVERIFY(!Public::buildingCatalogPopUp);
    // The PDF widget may appear later than the view itself, hence the wait.
    QTRY_VERIFY(view->pdfView());
    // the document opened through the PDF plugin
    QVERIFY(view->pdfView()->inherits("QPdfView"));
    QVERIFY(view->pdfDocument()->isReady());
    // the sample document has pages to turn
    QVERIFY(view->pdfDocument()->pageCount() >= 3);
    QVERIFY(m_nav->isActionBarVisible());
    QVERIFY(view->botonSalir() && view->botonSalir()->isVisible());
    // The button exists on the desktop too, but stays hidden; mailButton() covers the systems that
    // offer it.
    QVERIFY(view->botonMail() && !view->botonMail()->isVisible());
    // page 1 drawn: the PDF area holds the page's picture, not a plain fill
    const QRect area =
        view->pdfView()->geometry().translated(view->mapTo(m_window.get(), QPoint(0, 0))).adjusted(60, 60, -60, -60);
    // Declared outside the check because the comma expression takes a new picture on each try, and
    // the last one, with the page drawn, is then saved. The area is inset by 60 on each side so
    // borders do not add to the colours.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = m_window->grab().toImage(), colours(shot, area) > 16), 5000);
    QVERIFY(saveScreenshot(shot, u"document-view.png"_s));

    // the exit returns to the home list and frees the stage
    QTest::mouseClick(view->botonSalir(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<HomeView *>(m_nav->activeView()));
    // Leaving a document catalog lifts the orientation lock and empties the page list of the
    // current catalog.
    QCOMPARE(m_stage->lock, platform::Stage::ORIENTATION_ANY);
    QVERIFY(Public::catalogCurrent.get()->pagesArr().isEmpty());
}

// Opened full screen from its card, the document leaves the player in a
// window again; opened in a window afterwards, it stays in one.
void TestDocumentView::fullScreenDocumentCatalogGivesTheWindowBack()
{
    HomeView *home = nullptr;
    homeWithDownloadedDocument(home);
    QVERIFY(home);
    ZovCatalog *card = home->renderers().first()->card();
    // Whatever is not "H" counts as vertical, and this picks both the cover image and its
    // full-screen button.
    const bool vertical = card->catalog()->orientation() != QLatin1String("H");
    QWidget *frame = vertical ? card->imgVer() : card->imgHor();
    // The events go to the window rather than to a widget, so Qt finds the widget under the
    // pointer itself and sends the enter and hover events the buttons depend on.
    QWindow *w = m_window->windowHandle();
    // the pointer over the cover offers the two ways to open it
    QTest::mouseMove(w, frame->mapTo(m_window.get(), frame->rect().center()));
    QWidget *full = card->inFullscreen(vertical);
    // The button shows only while the pointer is over the cover; pressing before that would hit
    // the cover.
    QTRY_VERIFY(full->isVisible());
    QTest::mousePress(w, Qt::LeftButton, {}, full->mapTo(m_window.get(), full->rect().center()));
    QTest::mouseRelease(w, Qt::LeftButton, {}, full->mapTo(m_window.get(), full->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(m_nav->activeViewName(), DocumentContentView::NAME, 10000);
    // The stage is a fake, so this checks the recorded state and not the real window.
    QVERIFY(m_stage->fullScreen);
    auto *view = qobject_cast<DocumentContentView *>(m_nav->activeView());
    QVERIFY(view);
    QTRY_VERIFY(view->pdfView());
    // Escape has to do two things at once here: leave the document and give up full screen.
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(qobject_cast<HomeView *>(m_nav->activeView()));
    QVERIFY(!m_stage->fullScreen);

    // A plain tap on the cover this time. The earlier full-screen choice must not carry over to
    // this opening.
    QTest::mouseClick(card->coverFrame(), Qt::LeftButton, {}, card->coverFrame()->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(m_nav->activeViewName(), DocumentContentView::NAME, 10000);
    QVERIFY(!m_stage->fullScreen);
    // Fetched again, since the view of the first opening has been left and may be gone.
    view = qobject_cast<DocumentContentView *>(m_nav->activeView());
    QVERIFY(view);
    QTRY_VERIFY(view->pdfView());
    QTest::mouseClick(view->botonSalir(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<HomeView *>(m_nav->activeView()));
    QVERIFY(!m_stage->fullScreen);
}

// The ways out are crossed with two catalog types, because the type decides what has to be cleaned
// up.
void TestDocumentView::exitPaths_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("how");
    QTest::newRow("DOC by the exit button") << u"DOC"_s << u"button"_s;
    QTest::newRow("DOC by the back key") << u"DOC"_s << u"back"_s;
    QTest::newRow("DOC by Escape") << u"DOC"_s << u"escape"_s;
    QTest::newRow("QZM by the exit button") << u"QZM"_s << u"button"_s;
    QTest::newRow("QZM by the back key") << u"QZM"_s << u"back"_s;
}

void TestDocumentView::exitPaths()
{
    QFETCH(QString, type);
    QFETCH(QString, how);
    DocumentContentView *view = pushDocument(type, Public::OS_DESKTOP.get());
    QVERIFY(view);
    QTRY_VERIFY(view->pdfView());
    // The lock is checked while the document is open, so the comparison after the exit shows
    // whether it was lifted or kept.
    QCOMPARE(m_stage->lock, platform::Stage::ORIENTATION_PORTRAIT);
    // Becomes null when the view is deleted. After the exit the plain pointer must not be used any
    // more.
    QPointer<DocumentContentView> guard(view);
    if (how == u"button")
        QTest::mouseClick(view->botonSalir(), Qt::LeftButton);
    else if (how == u"back")
        QVERIFY(m_nav->handleBackKey());
    else
        QTest::keyClick(view, Qt::Key_Escape);
    // a second exit while leaving is ignored: one pop only
    if (guard)
        guard->exit();
    // Only "below" may remain. A second pop would have taken it as well, leaving a length of 0.
    QTRY_COMPARE(m_nav->activeViewName(), u"below"_s);
    QCOMPARE(m_nav->length(), 1);
    // The view can outlive its removal from the navigator for a moment, so its deletion is waited
    // for.
    QTRY_VERIFY(!guard);
    // A document catalog was opened from the home list, so its exit clears pages and lock; the
    // other type lies over a catalog view that still needs both.
    if (type == u"DOC") {
        QCOMPARE(m_stage->lock, platform::Stage::ORIENTATION_ANY);
        QVERIFY(m_catalog->pagesArr().isEmpty());
    } else {
        // the catalog view underneath keeps its pages and its lock
        QCOMPARE(m_catalog->pagesArr().size(), 1);
        QCOMPARE(m_stage->lock, platform::Stage::ORIENTATION_PORTRAIT);
    }
}

// The last column names where the scroll bar has to end: "first" and "last" are its limits, and
// "between" is strictly inside them.
void TestDocumentView::keysMoveThroughTheDocument_data()
{
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("where");
    QTest::newRow("page down") << QList<Qt::Key>{Qt::Key_PageDown} << "between";
    QTest::newRow("end") << QList<Qt::Key>{Qt::Key_End} << "last";
    QTest::newRow("end, then home") << QList<Qt::Key>{Qt::Key_End, Qt::Key_Home} << "first";
    // Starting from the end shows that a page up moves by one screen and does not jump to the top.
    QTest::newRow("end, then page up") << QList<Qt::Key>{Qt::Key_End, Qt::Key_PageUp} << "between";
}

// The keys of a desktop document reader, typed into the window as it opens.
void TestDocumentView::keysMoveThroughTheDocument()
{
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, where);
    DocumentContentView *view = pushDocument(Catalog::TIPOCATALOGO_DOCUMENTO, Public::OS_DESKTOP.get());
    QVERIFY(view);
    QTRY_VERIFY(view->pdfView());
    // Only the scroll area behind the PDF widget is needed, as the position is read from its
    // scroll bar.
    auto *document = qobject_cast<QAbstractScrollArea *>(view->pdfView());
    QVERIFY(document);
    QScrollBar *bar = document->verticalScrollBar();
    // four pages fitted to the width: far more than one screen
    QTRY_VERIFY(bar->maximum() > document->viewport()->height());
    // The document has to open at its top, or the expected positions would mean nothing.
    QCOMPARE(bar->value(), 0);
    // Sent to the window and not to the document, so the keys arrive only if the view gave the
    // document the focus when it opened.
    for (Qt::Key key : keys)
        QTest::keyClick(m_window->windowHandle(), key);
    // Since the range is longer than one screen, a single page step from either end cannot reach
    // the other. That makes "between" a firm expectation.
    if (where == QLatin1String("first"))
        QCOMPARE(bar->value(), bar->minimum());
    else if (where == QLatin1String("last"))
        QCOMPARE(bar->value(), bar->maximum());
    else
        QVERIFY(bar->value() > bar->minimum() && bar->value() < bar->maximum());
    // None of these keys may be taken as a wish to leave the document.
    QCOMPARE(m_nav->activeView(), view);
}

void TestDocumentView::fullScreenDocumentOverTheCatalogView()
{
    // Switched on first, so that the catalog view opens its statistics and the test can follow
    // them being closed and reopened.
    Configuracion::setSendStatistics(u"1"_s);
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
    m_catalog = std::make_unique<Catalog>();
    m_catalog->setIdScheduler(u"900"_s);
    m_catalog->setIdCatalogo(u"901"_s);
    m_catalog->setOrientation(u"H"_s);
    m_catalog->setCatalogWidth(1024);
    m_catalog->setCatalogHeight(768);
    // Two pages, so the last check can tell a kept page list from an emptied one.
    m_catalog->buildStructure(
        {RowFixtures::pageRow(u"900"_s, u"1001"_s, u"1"_s), RowFixtures::pageRow(u"900"_s, u"1002"_s, u"2"_s)});
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    // In this test the catalog view opens the document by name, so the factory has to be
    // registered. It also turns the fade off, as the test cannot reach the view before it starts.
    ViewNavigator::registerView(DocumentContentView::NAME, [] {
        auto *v = new DocumentContentView;
        v->fadeDuration = 0;
        return v;
    });
    makeWindow();
    m_nav->pushView(u"below"_s, [] { return new BelowView; });
    auto *catalogView = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(catalogView);
    catalogView->fadeDuration = 0;
    // The first page has to be built before the request below can be sent from one of its parts.
    QTRY_VERIFY(catalogView->isSlotBuilt(1));
    QVERIFY(catalogView->isOpenStatistics());
    // the link resource has pointed the document paths at its file
    m_catalog->setPathPdfDocument(QUrl::fromLocalFile(m_pdf).toString());
    m_catalog->setNativePathPdfDocument(m_pdf);
    // The last argument lets the event bubble: it is sent at the multimedia group of the first
    // page and has to climb to the catalog view, which then opens the document.
    BubblingEvent request(Constants::DOCUMENT_FULLSCREEN_REQUEST, {}, true);
    EventListeners::dispatch(catalogView->arrayElementos().at(0)->grupoMultimedia(), request);
    // No wait here: the document view must be active by the time dispatch() returns.
    QCOMPARE(m_nav->activeViewName(), DocumentContentView::NAME);
    auto *doc = qobject_cast<DocumentContentView *>(m_nav->activeView());
    QTRY_VERIFY(doc->pdfView());
    // The time spent in the document is not to count for the page, so the statistics are closed
    // while it is on top.
    QVERIFY(!catalogView->isOpenStatistics());
    QTest::mouseClick(doc->botonSalir(), Qt::LeftButton);
    // The same catalog view object has to come back, not a new one built in its place.
    QTRY_COMPARE(m_nav->activeView(), catalogView);
    QVERIFY(catalogView->isActive());
    QVERIFY(catalogView->isOpenStatistics());
    // Both the built page elements and the catalog's own pages survive, unlike after the exit of a
    // document catalog.
    QCOMPARE(catalogView->arrayElementos().size(), 2);
    QCOMPARE(m_catalog->pagesArr().size(), 2);
}

void TestDocumentView::nativeOverlays_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("how");
    // The "how" column is either the exit button or the status that the native side reports when
    // the user closes its overlay.
    QTest::newRow("Android, the exit button closes the overlay") << Public::OS_ANDROID.get() << u"button"_s;
    QTest::newRow("Android, the overlay closed itself") << Public::OS_ANDROID.get() << u"PDF_CLOSE"_s;
    QTest::newRow("iOS, the web view goes at the exit") << Public::OS_IOS.get() << u"button"_s;
}

void TestDocumentView::nativeOverlays()
{
    QFETCH(QString, os);
    QFETCH(QString, how);
    // Set before the view is pushed, because an iOS document makes its web view while it opens.
    platform::WebView::setFactory([] { return std::make_unique<platform::WebViewFake>(); });
    DocumentContentView *view = pushDocument(u"DOC"_s, os);
    QVERIFY(view);
    // A valid area means the view has settled where the overlay goes. The PDF widget of the
    // desktop must not exist on either system.
    QTRY_VERIFY(view->documentArea().isValid());
    QVERIFY(!view->pdfView());
    // Counts the calls of one function to the PDF extension only, since other extensions are
    // recorded in the same list. The comparison adds 1 or 0 per call.
    auto callsOf = [this](const QString &function) {
        int n = 0;
        for (const auto &c : std::as_const(m_native->calls))
            n += c.function == function && c.extensionId == QLatin1String(BuildSettings::pluginPdf);
        return n;
    };
    if (os == Public::OS_ANDROID.get()) {
        QVERIFY(view->androidOverlay());
        QCOMPARE(callsOf(u"open"_s), 1);
        // Each setPath call overwrites the flag, so the last path sent decides. It is expected
        // relative and starting with the product folder, not as the full path in m_pdf.
        bool pathSet = false;
        for (const auto &c : std::as_const(m_native->calls))
            if (c.function == u"setPath")
                pathSet = c.args.value(0).toString() == u"Qorvane/uploads/doc.pdf"_s;
        QVERIFY(pathSet);
    } else {
        QVERIFY(view->viewerUrl());
        // One attached web view now and none after the exit; the count would reveal one left
        // behind.
        QCOMPARE(platform::WebViewFake::attachedCount(), 1);
        // the web view shows the viewer page written for the document
        QVERIFY(view->viewerUrl()->webView());
        QCOMPARE(view->viewerUrl()->url(), m_catalog->pathPdfDocument());
        QVERIFY(QFile::exists(RowText::productFolder() + u"/viewer.html"_s));
        // The page starts 40 below the top and takes the full 1024 x 768 device size set in
        // init().
        QCOMPARE(view->viewerUrl()->webView()->viewport(), QRectF(0, 40, 1024, 768));
    }
    QPointer<DocumentContentView> guard(view);
    if (how == u"PDF_CLOSE") {
        // value(0) gives null instead of failing on an empty list, so the check below can report a
        // missing context.
        auto *context = qobject_cast<platform::NativeExtensionsFake::Context *>(m_native->contexts().value(0));
        QVERIFY(context);
        // Plays the part of the native side: the overlay is already gone and the view only learns
        // of it.
        context->emitStatus(u"PDF_CLOSE"_s);
    } else {
        QTest::mouseClick(view->botonSalir(), Qt::LeftButton);
    }
    QTRY_COMPARE(m_nav->activeViewName(), u"below"_s);
    QTRY_VERIFY(!guard);
    // nothing of the document stays over the view below; a self-closed overlay is not closed again
    QCOMPARE(platform::WebViewFake::attachedCount(), 0);
    // Closing by the button sends exactly one close call. After PDF_CLOSE the count stays at 0.
    if (os == Public::OS_ANDROID.get())
        QCOMPARE(callsOf(u"close"_s), how == u"button" ? 1 : 0);
    // The factory is static as well, so it is cleared for the tests that follow.
    platform::WebView::setFactory({});
}

// Only iOS offers mail, and there the global switch alone decides: "1" forbids it, while the
// catalog's own flag changes nothing.
void TestDocumentView::mailButton_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("globalNotShare");
    QTest::addColumn<bool>("catalogNotShare");
    QTest::addColumn<bool>("offered");
    QTest::newRow("iOS, sharing allowed") << Public::OS_IOS.get() << u"0"_s << false << true;
    QTest::newRow("iOS, the catalog forbids, the global switch allows")
        << Public::OS_IOS.get() << u"0"_s << true << true;
    QTest::newRow("iOS, the global switch forbids") << Public::OS_IOS.get() << u"1"_s << false << false;
    QTest::newRow("Android") << Public::OS_ANDROID.get() << u"0"_s << false << false;
    QTest::newRow("desktop") << Public::OS_DESKTOP.get() << u"0"_s << false << false;
}

void TestDocumentView::mailButton()
{
    QFETCH(QString, os);
    QFETCH(QString, globalNotShare);
    QFETCH(bool, catalogNotShare);
    QFETCH(bool, offered);
    platform::WebView::setFactory([] { return std::make_unique<platform::WebViewFake>(); });
    // The global switch is set before the view opens. The catalog's flag can only follow
    // afterwards, because pushDocument() creates the catalog.
    Configuracion::setNotShare(globalNotShare);
    DocumentContentView *view = pushDocument(u"DOC"_s, os);
    m_catalog->setNotShare(catalogNotShare);
    QVERIFY(view);
    QCOMPARE(view->shareViaMailEnabled(), offered);
    QVERIFY(view->botonMail());
    // The button is present in every row; only its visibility differs.
    QTRY_COMPARE(view->botonMail()->isVisible(), offered);
    // Drops what opening the document recorded, so just the calls made by sendMail() are looked
    // at.
    m_native->calls.clear();
    // Called directly, also where the button is hidden: the method itself has to refuse, not
    // merely the button.
    view->sendMail();
    QStringList mails;
    for (const auto &c : std::as_const(m_native->calls))
        if (c.function.contains(u"Mail"_s, Qt::CaseInsensitive)) {
            QStringList args;
            for (const QVariant &a : c.args)
                args << a.toString();
            // The arguments are joined into one line, so the checks below find subject and body at
            // whatever position they were passed.
            mails << args.join(u'|');
        }
    if (offered) {
        QCOMPARE(mails.size(), 1);
        QVERIFY2(mails.first().contains(DocumentContentView::MAIL_SUBJECT), qPrintable(mails.first()));
        QVERIFY2(mails.first().contains(DocumentContentView::MAIL_BODY), qPrintable(mails.first()));
    } else {
        // On failure the message lists the mails that were sent against the rule.
        QVERIFY2(mails.isEmpty(), qPrintable(mails.join(u'\n')));
    }
    platform::WebView::setFactory({});
}

QTEST_MAIN(TestDocumentView)
#include "tst_documentview.moc"
