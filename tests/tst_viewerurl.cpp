/*
 * Drives ViewerUrl through setSource, makeViewer, refresh, show and remove, and checks two
 * results: the filled page copy in the product folder and what the web view is given to load.
 * setSource writes the copy, makeViewer attaches an empty view, and the first refresh places that
 * view and loads the address, so the tests call them in that order. Folders and page template are
 * made anew before every test row, and no fake view may still be attached after it. The last two
 * tests use the real desktop view instead of the fake, the final one by swapping the view factory
 * and clearing it at its end.
 */
#include "com/Resource.h"
#include "components/PageComponent.h"
#include "components/ViewerUrl.h"
#include "platform/Folders.h"
#include "platform/WebView.h"
#include "platform/widgets/WebViewDesktop.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
// Holds each placeholder twice on purpose: the expected texts keep the second pair as it is, which
// shows that filling replaces only the first occurrence of each.
const QByteArray kPage = "<video src=\"{VIDEOURL}\" {AUTOPLAY}></video><p>{VIDEOURL} {AUTOPLAY}</p>";

// Path of the filled copy that setSource writes, as opposed to the template that init() puts in
// the application folder.
QString productFile(TempFolders &folders)
{
    return folders.folders().documents() + QStringLiteral("/Qorvane/viewer.html");
}

// Sums the loads over the given views, so a load made by a view nobody holds a pointer to is
// counted too.
int loadsOf(const QList<platform::WebViewFake *> &views)
{
    int n = 0;
    for (const platform::WebViewFake *v : views)
        n += int(v->loaded.size());
    return n;
}
} // namespace

class TestViewerUrl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fill_data();
    void fill();
    void copyHoldsTheLastElement();
    void shippedPageHasBothPlaceholders();
    void popupShowsOnlyWhenItsOwnerAsks();
    void groupsShowByThemselves();
    void removeAndShowAgain();
    void refusedAddressesAreNotLoaded_data();
    void refusedAddressesAreNotLoaded();
    void desktopViewWithoutItsPlugin();
    void desktopViewOverTheWindow();

private:
    // Rebuilt for every row, so a page copy written by one row can't satisfy the next.
    std::unique_ptr<PlayerState> m_folders;
};

void TestViewerUrl::init()
{
    m_folders = std::make_unique<PlayerState>();
    QVERIFY(writeFileBytes(m_folders->folders().applicationFolder() + QStringLiteral("/viewer.html"), kPage));
}

void TestViewerUrl::cleanup()
{
    // Checked before the folders go. A test that makes a view has to call remove() or let the
    // element be destroyed before it returns, or it fails here.
    QCOMPARE(platform::WebViewFake::attachedCount(), 0);
    m_folders.reset();
}

void TestViewerUrl::fill_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<double>("autoPlay");
    QTest::addColumn<QString>("expected");

    // NaN stands for an autoplay value that was not given. It compares unequal to every number, so
    // it ends up like 0, without the attribute.
    const double missing = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("autoplay 1")
        << "http://example.com/v.mp4" << 1.0
        << "<video src=\"http://example.com/v.mp4\" autoplay></video><p>{VIDEOURL} {AUTOPLAY}</p>";
    QTest::newRow("autoplay 0") << "http://example.com/v.mp4" << 0.0
                                << "<video src=\"http://example.com/v.mp4\" ></video><p>{VIDEOURL} {AUTOPLAY}</p>";
    QTest::newRow("autoplay missing")
        << "http://example.com/v.mp4" << missing
        << "<video src=\"http://example.com/v.mp4\" ></video><p>{VIDEOURL} {AUTOPLAY}</p>";
    // Only exactly 1 turns autoplay on; 2 is not treated as true.
    QTest::newRow("autoplay 2") << "a" << 2.0 << "<video src=\"a\" ></video><p>{VIDEOURL} {AUTOPLAY}</p>";
    // The quote and angle brackets would otherwise end the src attribute and open a script
    // element. The ampersand becomes &amp; once, and the entities made for the other characters
    // are not escaped a second time.
    QTest::newRow("address escaped")
        << "http://e.com/?a=1&b=\"x\"><script>'" << 0.0
        << "<video src=\"http://e.com/?a=1&amp;b=&quot;x&quot;&gt;&lt;script&gt;&#39;\" ></video><p>{VIDEOURL} {AUTOPLAY}</p>";
}

void TestViewerUrl::fill()
{
    QFETCH(QString, url);
    QFETCH(double, autoPlay);
    QFETCH(QString, expected);

    // The same expected text is checked twice: as returned by the static function, then as read
    // back from the file that setSource writes from the template on disk.
    QCOMPARE(ViewerUrl::fillViewerPage(QString::fromUtf8(kPage), url, autoPlay), expected);
    ViewerUrl viewer;
    viewer.setSource(url, autoPlay);
    QCOMPARE(QString::fromUtf8(readFileBytes(productFile(*m_folders))), expected);
    // the element holds the bare address
    QCOMPARE(viewer.url(), url);
}

void TestViewerUrl::copyHoldsTheLastElement()
{
    // an older, longer copy is replaced whole
    QVERIFY(writeFileBytes(productFile(*m_folders), QByteArray(4096, 'x')));
    // Both elements write to the same file, so the second setSource overwrites the first one's
    // page. The 4096 bytes put there before are longer than either page, so writing without
    // truncating would leave a tail of x.
    ViewerUrl first, second;
    first.setSource(QStringLiteral("http://one.example/a"), 1);
    second.setSource(QStringLiteral("http://two.example/b"), 0);
    QCOMPARE(QString::fromUtf8(readFileBytes(productFile(*m_folders))),
             ViewerUrl::fillViewerPage(QString::fromUtf8(kPage), QStringLiteral("http://two.example/b"), 0));

    // each loads its own address
    first.makeViewer();
    first.refresh();
    second.makeViewer();
    second.refresh();
    // The shared file now names only the second address, so the first view can get its own address
    // only from its element.
    auto *a = qobject_cast<platform::WebViewFake *>(first.webView());
    auto *b = qobject_cast<platform::WebViewFake *>(second.webView());
    QVERIFY(a && b);
    QCOMPARE(a->loaded, QList<QUrl>{QUrl(QStringLiteral("http://one.example/a"))});
    QCOMPARE(b->loaded, QList<QUrl>{QUrl(QStringLiteral("http://two.example/b"))});
    first.remove();
    second.remove();
}

void TestViewerUrl::shippedPageHasBothPlaceholders()
{
    // The other tests use kPage as template; this one reads the page from the build's output
    // folder, since a placeholder lost there would go unnoticed by them.
    const QString shipped = QStringLiteral(QZM_BIN_DIR "/viewer.html");
    const QString text = QString::fromUtf8(readFileBytes(shipped));
    QVERIFY2(text.contains(QLatin1String("{VIDEOURL}")), qPrintable(shipped));
    QVERIFY(text.contains(QLatin1String("{AUTOPLAY}")));
}

void TestViewerUrl::popupShowsOnlyWhenItsOwnerAsks()
{
    PageComponent parent;
    parent.setPos(300, 200);
    auto *viewer = new ViewerUrl;
    viewer->setSource(QStringLiteral("https://example.com/page"), 0);
    // Mode, source and rectangle are set before setParentItem, because joining the parent is what
    // initializes the element. In popup mode that must not create a view yet.
    viewer->showMode = Resource::SHOWMODE_POPUP;
    viewer->setPos(0, 0);
    viewer->setSize(400, 300);
    viewer->setParentItem(&parent);
    QVERIFY(viewer->isInitialized());
    QVERIFY(!viewer->webView());
    viewer->refresh(); // nothing without a view
    QVERIFY(!viewer->webView());

    viewer->makeViewer();
    auto *view = qobject_cast<platform::WebViewFake *>(viewer->webView());
    QVERIFY(view && view->isAttached());
    // makeViewer attaches the view but loads nothing; the first refresh does that.
    QVERIFY(view->loaded.isEmpty());
    // the view stands at the element's own rectangle, not where its parent puts it
    viewer->refresh();
    // With the parent at (300, 200), a rectangle mapped through it would start there instead of at
    // (0, 0).
    QCOMPARE(view->viewport(), QRectF(0, 0, 400, 300));
    QCOMPARE(view->loaded.size(), 1);
    // a second refresh only moves and resizes
    viewer->setPos(240, 100);
    viewer->setSize(500, 400);
    // Moving the element does not move the view by itself; the new rectangle counts from the next
    // refresh.
    QCOMPARE(view->viewport(), QRectF(0, 0, 400, 300));
    viewer->refresh();
    QCOMPARE(view->viewport(), QRectF(240, 100, 500, 400));
    QCOMPARE(view->loaded.size(), 1);
    // show() loads again
    viewer->show();
    QCOMPARE(view->loaded.size(), 2);
    // a second makeViewer keeps the view it has
    viewer->makeViewer();
    QCOMPARE(viewer->webView(), view);
    viewer->remove();
    QVERIFY(!viewer->webView());
    // A second remove() without a view must do nothing.
    viewer->remove();
}

void TestViewerUrl::groupsShowByThemselves()
{
    PageComponent parent;
    auto *viewer = new ViewerUrl;
    viewer->setSource(QStringLiteral("http://example.com/g"), 0);
    viewer->showMode = Resource::SHOWMODE_GROUPS;
    viewer->setPos(10, 20);
    viewer->setSize(30, 40);
    // In groups mode this call alone creates, attaches, places and loads the view, so everything
    // it uses has to be set before it.
    viewer->setParentItem(&parent);
    auto *view = qobject_cast<platform::WebViewFake *>(viewer->webView());
    QVERIFY(view && view->isAttached());
    QCOMPARE(view->viewport(), QRectF(10, 20, 30, 40));
    QCOMPARE(view->loaded, QList<QUrl>{QUrl(QStringLiteral("http://example.com/g"))});
    // an element that goes with its parent takes its view along
}

void TestViewerUrl::removeAndShowAgain()
{
    ViewerUrl viewer;
    viewer.setSource(QStringLiteral("http://example.com/x"), 0);
    viewer.makeViewer();
    viewer.refresh();
    // A QPointer turns null when its object is destroyed, so the check after remove() shows that
    // the view is deleted at once and not left for the event loop.
    QPointer<platform::WebViewFake> first = qobject_cast<platform::WebViewFake *>(viewer.webView());
    viewer.remove();
    QVERIFY(!first); // disposed of
    viewer.makeViewer();
    viewer.refresh();
    auto *second = qobject_cast<platform::WebViewFake *>(viewer.webView());
    QVERIFY(second && second->isAttached());
    QCOMPARE(second->loaded.size(), 1);
    // The first view had loaded once as well; a total of 1 means that the disposed view is no
    // longer listed.
    QCOMPARE(loadsOf(platform::WebViewFake::all()), 1);
    viewer.remove();
}

void TestViewerUrl::refusedAddressesAreNotLoaded_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("loads");
    QTest::newRow("https") << "https://example.com/" << true;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
    QTest::newRow("file outside the product folder") << "file:///etc/passwd" << false;
    // Qt Test calls this data function before init(), when there is no temporary folder yet. The
    // @product mark is therefore replaced in the test itself.
    QTest::newRow("file inside the product folder") << "@product/uploads/a.pdf" << true;
    // The two steps up lead from uploads past the product folder to x.pdf in the documents folder,
    // although the text begins with the product path. A plain prefix comparison would let it
    // through.
    QTest::newRow("file climbing out") << "@product/uploads/../../x.pdf" << false;
}

void TestViewerUrl::refusedAddressesAreNotLoaded()
{
    QFETCH(QString, url);
    QFETCH(bool, loads);
    // Addresses without the mark pass unchanged.
    url.replace(QLatin1String("@product"),
                QUrl::fromLocalFile(m_folders->folders().documents() + QStringLiteral("/Qorvane")).toString());
    ViewerUrl viewer;
    viewer.setSource(url, 0);
    viewer.makeViewer();
    viewer.refresh();
    auto *view = qobject_cast<platform::WebViewFake *>(viewer.webView());
    // A refused address still gets its view; only the load is left out.
    QCOMPARE(view->loaded.size(), loads ? 1 : 0);
    viewer.remove();
}

// A player shipped without the web engine plugin says so and loads nothing;
// the plugin found later still serves the next view.
void TestViewerUrl::desktopViewWithoutItsPlugin()
{
    QWidget window;
    platform::WebViewDesktop::setPluginPathForTests(m_folders->folders().documents() + QStringLiteral("/missing"));
    // Both messages have to be announced before the code that prints them, and the test fails if
    // either one never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("web engine plugin could not be loaded")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no web engine to load")));
    {
        platform::WebViewDesktop view(&window);
        QVERIFY(!view.view());
        QVERIFY(!view.load(QUrl(QStringLiteral("http://127.0.0.1:9/"))));
        // Without an engine there is no widget to lay over the window, so attaching leaves the
        // view detached.
        view.attach();
        QVERIFY(!view.isAttached());
    }
    // An empty path ends the override. The failed attempt above must not be remembered, or this
    // second view would have no widget either.
    platform::WebViewDesktop::setPluginPathForTests({});
    platform::WebViewDesktop view(&window);
    QVERIFY(view.view());
    QVERIFY(!view.view()->isVisible());
}

void TestViewerUrl::desktopViewOverTheWindow()
{
    QWidget window;
    window.resize(800, 600);
    auto *below = new QWidget(&window);
    below->setGeometry(0, 0, 800, 600);
    // A child widget counts as visible only while its window is shown, so the isVisible() check
    // below depends on this.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The factory outlives this statement and could be called after the window is gone; the
    // QPointer then hands over null instead of a dangling pointer.
    QPointer<QWidget> host = &window;
    platform::WebView::setFactory(
        [host]() -> std::unique_ptr<platform::WebView> { return std::make_unique<platform::WebViewDesktop>(host); });
    // Lies inside the product folder, since file addresses outside it are not loaded.
    const QString page = m_folders->folders().documents() + QStringLiteral("/Qorvane/uploads/pagina.html");
    QVERIFY(writeFileBytes(page, "<html><body style='background:#1e9e3c'></body></html>"));

    {
        ViewerUrl viewer;
        viewer.setSource(QUrl::fromLocalFile(page).toString(), 0);
        viewer.setPos(240, 100);
        viewer.setSize(300, 200);
        viewer.makeViewer();
        auto *view = qobject_cast<platform::WebViewDesktop *>(viewer.webView());
        QVERIFY(view);
        // Set up before refresh() starts the load, so that a quick loadComplete can't be missed.
        QSignalSpy loaded(view, &platform::WebView::loadComplete);
        viewer.refresh();
        QPointer<QWidget> widget = view->view();
        QVERIFY(widget && widget->isVisible());
        // laid over the window's other children, at the element's rectangle
        QCOMPARE(widget->geometry(), QRect(240, 100, 300, 200));
        // The point (300, 150) lies inside the element's rectangle, which spans x 240 to 539 and y
        // 100 to 299, so the web widget must be found there and not the one below.
        QCOMPARE(window.childAt(300, 150) == below, false);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
        QCOMPARE(loaded.first().first().toBool(), true);
        viewer.remove();
        // The widget may be deleted or merely hidden by remove(); either will do.
        QVERIFY(!widget || !widget->isVisible());
    }
    // Drops the lambda that refers to this test's window.
    platform::WebView::setFactory({});
}

QTEST_MAIN(TestViewerUrl)
#include "tst_viewerurl.moc"
