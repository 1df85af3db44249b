// The share functions: what each channel sends for each pressed view and
// resource type, the page screenshot files, and the real clipboard.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "components/ComponentFactory.h"
#include "components/GoToButton.h"
#include "components/HorizontalScroller.h"
#include "components/ImageContainer.h"
#include "components/ImageCoverGroup.h"
#include "components/LinkResource.h"
#include "components/SliderContainer.h"
#include "components/share/AndroidShareHelper.h"
#include "components/share/IOSShareHelper.h"
#include "components/share/SocialShareHelper.h"
#include "platform/Clipboard.h"
#include "platform/DeviceFacts.h"
#include "platform/FacebookClient.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/ScreenShot.h"
#include "platform/SecretStore.h"
#include "platform/ShareSheet.h"
#include "platform/Stage.h"
#include "platform/UrlOpener.h"
#include "platform/WebView.h"
#include "qzm_build_settings.h"
#include "support/PageFixture.h"
#include "support/PlayerState.h"
#include "support/RowFixtures.h"
#include "support/SampleCatalogView.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace RowFixtures;

namespace {
// The smallest possible first entry for the navigator. init() pushes it before the catalog view,
// so that view has something under it.
class HomeStandIn : public NavigatorView {
public:
    HomeStandIn() { setObjectName(QStringLiteral("home")); }
};

// Keeps a copy of each Graph call and then lets the ordinary fake handle it, so callbacks behave
// as they do with the plain fake while the tests can still inspect what was posted.
class RecordingFacebook : public platform::FacebookClientFake {
public:
    void api(const QString &method, const QVariantMap &params, PostCallback callback) override
    {
        // Recorded before forwarding, so the entry is already in the list if the fake runs the
        // callback straight away.
        posts << qMakePair(method, params);
        FacebookClientFake::api(method, params, std::move(callback));
    }
    // Method path and parameters in call order. Nothing empties the list by itself, so a test that
    // sends twice must clear it in between to look at the second post alone.
    QList<QPair<QString, QVariantMap>> posts;
};

// A Graph stand-in on loopback: reads each whole request (headers and the
// body of its Content-Length) and answers it with one JSON body.
class GraphStandIn : public QTcpServer {
public:
    struct Request {
        QByteArray line;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    // Read when a request is complete, not when the server starts. A test can therefore change it
    // between two requests to give each its own reply.
    QByteArray answer;
    QList<Request> requests;

    GraphStandIn()
    {
        // Port 0 lets the system choose a free port, so parallel test runs do not collide. url()
        // asks for the chosen port afterwards, and the test checks isListening() because a failed
        // listen is not reported here.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // drained rather than taking one socket per signal.
            while (QTcpSocket *s = nextPendingConnection()) {
                // Each connection has its own buffer, because TCP may deliver a request in
                // arbitrary pieces. It lives on the heap since it must outlast this lambda and be
                // shared by the readyRead calls; the socket's destroyed signal frees it.
                auto *buffer = new QByteArray;
                connect(s, &QObject::destroyed, s, [buffer] { delete buffer; });
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    // The blank line ends the headers. If it has not arrived yet, the bytes stay
                    // in the buffer and the next readyRead looks again from the start.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    Request r;
                    const QList<QByteArray> lines = buffer->left(end).split('\n');
                    r.line = lines.value(0).trimmed();
                    for (qsizetype i = 1; i < lines.size(); ++i) {
                        const qsizetype colon = lines[i].indexOf(':');
                        if (colon > 0)
                            r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                             lines[i].mid(colon + 1).trimmed());
                    }
                    // A request without Content-Length reads as length 0, since an empty
                    // QByteArray converts to 0, and so counts as complete at the blank line.
                    const qsizetype length = r.headers.value("content-length").toLongLong();
                    // The 4 is the length of the blank-line marker. With headers ending at 100 and
                    // a body of 20 bytes, the request is complete once the buffer holds 124 bytes.
                    if (buffer->size() < end + 4 + length)
                        return;
                    r.body = buffer->mid(end + 4, length);
                    // Emptied once the request is taken, so later bytes on this socket are not
                    // parsed together with it. The reply announces Connection: close, so one
                    // request per connection is expected.
                    buffer->clear();
                    requests << r;
                    s->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
                    // Closes only after the bytes queued by write() have gone out, so the client
                    // still receives the whole answer.
                    s->disconnectFromHost();
                });
            }
        });
    }
    // Meaningful only while the server listens, because serverPort() is 0 otherwise.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }
};

// The parts of a multipart form body: name -> (part headers, content).
QMap<QString, QPair<QByteArray, QByteArray>> formParts(const QByteArray &contentType, const QByteArray &body)
{
    QMap<QString, QPair<QByteArray, QByteArray>> parts;
    const qsizetype at = contentType.indexOf("boundary=");
    // Without a boundary the map stays empty, and the caller's check for the "image" part then
    // fails with an empty list of names.
    if (at < 0)
        return parts;
    // Skips the 9 characters of "boundary=" and takes everything to the end of the header, so the
    // boundary has to be the last parameter. Surrounding quotes are allowed in the header but are
    // not part of the boundary used in the body.
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype from = body.indexOf(delimiter);
    // Each turn starts with from at a delimiter. For the body "--B CRLF H CRLF CRLF x CRLF --B--",
    // from becomes 3, next is 11, the chunk is the 6 bytes starting at 5, and it splits into
    // header H and content x. The following turn sees "--" after the delimiter and stops.
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--")
            break;
        // The line end before a delimiter belongs to the delimiter, not to the content. Searching
        // for both together keeps two extra bytes out of the part, which matters for the picture
        // that is decoded from it later.
        const qsizetype next = body.indexOf("\r\n" + delimiter, from);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(from + 2, next - from - 2); // after the line end
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        const QByteArray headers = chunk.left(split);
        // The first match is taken, and "filename=" also contains "name=". The right key comes out
        // because name stands before filename in the part's disposition header.
        static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        const QString key = name.match(QString::fromUtf8(headers)).captured(1);
        // The 4 skips the blank line between part headers and content. If two parts had the same
        // name, the later one would replace the earlier one in the map.
        parts.insert(key, qMakePair(headers, chunk.mid(split + 4)));
        // Moves past the line end only, so from points at the next delimiter, as the loop expects.
        from = next + 2;
    }
    return parts;
}
} // namespace

// Runs the real share helpers against fake platform services. pressed() builds the view the user
// is supposed to have pressed, sent() calls one channel's helper and turns what the fakes recorded
// into a single line, and the tests compare that line. Cases that need more detail read the fakes
// directly.
class TestShareHelpers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function and also around each row of
    // shareTable, so a row never sees calls recorded by an earlier one.
    void init();
    void cleanup();

    void shareTable_data();
    void shareTable();
    void portEightyStaysInTheLink();
    void androidScreenshotWrittenAndReadable();
    void iosScreenshotThroughThePlugIn();
    void screenshotThatCannotBeWrittenStopsTheSend();
    void attachmentOutsideTheProductFolderIsNotSent();
    void facebookPhotoOfThePage();
    void desktopClientPostsThePhotoAsAMultipartForm();
    void realClipboardRoundTrip();

private:
    void configure(const QString &port);
    // Returns the object to pass to a helper as the pressed view, or null if the slider could not
    // be brought into the wanted state. The object belongs to the fixture and lasts until the next
    // call that builds a view, or until cleanup().
    QObject *pressed(const QString &view, const QString &type, const QString &file, const QString &url);
    QString sent(const QString &channel, const QString &mode, QObject *view);

    // Must outlive everything else in the fixture, because the configuration works in folders that
    // belong to it.
    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<QWidget> m_window;
    // Parented to m_window, which deletes it; the same goes for the views pushed on it. These are
    // plain pointers for access only.
    ViewNavigator *m_nav = nullptr;
    CatalogContentView *m_view = nullptr;
    // This and the four fakes below are owned by their platform services once installed. The
    // pointers are for reading recorded calls, and each is usable only until a test installs
    // another implementation of that service.
    RecordingFacebook *m_facebook = nullptr;
    platform::ClipboardFake *m_clipboard = nullptr;
    platform::ShareSheetFake *m_sheet = nullptr;
    platform::NativeExtensionsFake *m_native = nullptr;
    platform::ScreenShotFake *m_screenShot = nullptr;
    // Resource, layer and item belong together: the item holds a raw pointer to the resource, and
    // a slider is also a child of the layer. They have to be released in the order item, layer,
    // resource.
    std::unique_ptr<Resource> m_resource;
    std::unique_ptr<PageComponent> m_layer;
    std::unique_ptr<QGraphicsObject> m_item;
};

// Installs the fakes first, then signs in, then builds a one-page catalog and opens it. A failed
// check in here makes Qt Test skip the test function itself, so the tests can use slot 1 without
// checking it again.
void TestShareHelpers::init()
{
    // Comes first because configure() below creates its product folder inside these folders.
    m_folders = std::make_unique<PlayerState>();
    installDesktopDevice();
    auto native = std::make_unique<platform::NativeExtensionsFake>();
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The same
    // pattern repeats for each fake.
    m_native = native.get();
    platform::NativeExtensions::install(std::move(native));
    auto facebook = std::make_unique<RecordingFacebook>();
    m_facebook = facebook.get();
    platform::FacebookClient::install(std::move(facebook));
    auto clipboard = std::make_unique<platform::ClipboardFake>();
    m_clipboard = clipboard.get();
    platform::Clipboard::install(std::move(clipboard));
    auto sheet = std::make_unique<platform::ShareSheetFake>();
    m_sheet = sheet.get();
    platform::ShareSheet::install(std::move(sheet));
    auto shot = std::make_unique<platform::ScreenShotFake>();
    m_screenShot = shot.get();
    platform::ScreenShot::install(std::move(shot));
    configure(QStringLiteral("8080"));

    // Device, window, navigator and catalog all use 1024 by 768, so the page is laid out for
    // exactly the space it gets.
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    m_nav = new ViewNavigator(m_window.get());
    m_nav->setGeometry(0, 0, 1024, 768);
    // With no transition time, pushing a view leaves no animation for the tests to wait for.
    m_nav->setTransitionDuration(0);
    m_nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    m_window->show();
    m_catalog = std::make_unique<Catalog>();
    m_catalog->setIdScheduler(QStringLiteral("7301"));
    m_catalog->setIdCatalogo(QStringLiteral("301"));
    m_catalog->setOrientation(QStringLiteral("H"));
    m_catalog->setCatalogWidth(1024);
    m_catalog->setCatalogHeight(768);
    // A single page row is enough. Its id 1001 shows up in the file name uploads/p1001.jpg, which
    // is the link and attachment the table expects whenever a channel falls back to the page.
    m_catalog->buildStructure({pageRow(QStringLiteral("7301"), QStringLiteral("1001"), QStringLiteral("1"))});
    // The catalog is filled in before it becomes the current one, and it is current before the
    // content view is created.
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    m_view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(m_view);
    // Even without a fade the view settles over some turns of the event loop, so the next line
    // keeps polling until it has finished.
    m_view->fadeDuration = 0;
    QTRY_VERIFY(!m_view->isSettling());
    QVERIFY(m_view->slotAt(1) && m_view->slotAt(1)->page());
    QCOMPARE(m_view->slotAt(1)->page()->fileName(), QStringLiteral("uploads/p1001.jpg"));
}

// Tears down from the users to the used: the item before its layer and resource, the window with
// its views before the catalog they show, and the folders last. Qt Test runs this after a failed
// test as well.
void TestShareHelpers::cleanup()
{
    m_item.reset();
    m_layer.reset();
    m_resource.reset();
    m_view = nullptr;
    m_window.reset();
    m_catalog.reset();
    m_folders.reset();
}

// Starts the configuration afresh and signs in to one built-in server on the given port. init()
// calls it with 8080, and a test may call it again to change the port while the catalog view stays
// open.
void TestShareHelpers::configure(const QString &port)
{
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(QStringLiteral("L|srv|%1|cat|webQzm").arg(port));
    const QString folder = m_folders->folders().documents() + QStringLiteral("/Qorvane");
    // The folder has to exist before the configuration is loaded from it.
    QVERIFY(QDir().mkpath(folder));
    Configuracion::cargar(folder, QString());
    // The false after the password means sign-in without remember-me, so the password is not to be
    // kept in a secret store.
    Configuracion::configurarDatos(QStringLiteral("eva"), Configuracion::getServers().first(), QStringLiteral("pw"),
                                   false, QString(), false);
    // A failed QCOMPARE here returns from this helper only; the test is marked as failed but its
    // caller goes on.
    QCOMPARE(Configuracion::getServerPath(), QStringLiteral("srv:%1/cat").arg(port));
}

// The view name selects the class to build: "slot" returns the open page itself and ignores the
// other arguments, "slider", "goto" and "popup" have their own branches, and any other name gives
// an ImageContainer. Type, file and url go into the resource behind the view.
QObject *TestShareHelpers::pressed(const QString &view, const QString &type, const QString &file, const QString &url)
{
    if (view == QLatin1String("slot"))
        return m_view->slotAt(1);
    if (view == QLatin1String("slider")) {
        // a swipe slider whose second slide, the one in view, is the given one
        m_resource.reset(PageFixture::resource(QStringLiteral("s"), QStringLiteral("PAGE_SLI"),
                                               QStringLiteral("LAYOUT"), 0,
                                               QStringLiteral("<settings sliderType=\"1\"/>")));
        // The first slide always has its own file, uploads/first.jpg. A helper that shared the
        // first slide instead of the one in view would produce that name and fail the comparison.
        const QList<std::pair<QString, QString>> slides = {{QStringLiteral("IMAGE"),
                                                            QStringLiteral("uploads/first.jpg")},
                                                           {type, file}};
        for (int i = 0; i < slides.size(); ++i) {
            Resource *child =
                PageFixture::resource(QStringLiteral("c%1").arg(i), slides[i].first, QStringLiteral("LAYOUT"), i + 1);
            child->setFileName(slides[i].second);
            child->setParent(m_resource.get());
            m_resource->resourcesArr().append(child);
        }
        m_layer = std::make_unique<PageComponent>();
        auto *slider = new SliderContainer;
        slider->resource = m_resource.get();
        slider->setSize(300, 200);
        // A graphics item deletes its children, and m_item owns this slider too. Deleting the
        // slider first detaches it from the layer; deleting the layer first would destroy it
        // twice, hence the order in cleanup().
        slider->setParentItem(m_layer.get());
        m_item.reset(slider);
        slider->startSlider();
        if (!slider->listaScroller() || slider->cantidadItems() != 2)
            return nullptr;
        // Slides are as wide as the slider, 300, so scroll position 300 puts the slide with index
        // 1 in view. The next check confirms that the slider agrees before any test relies on it.
        slider->listaScroller()->setHorizontalScrollPosition(300);
        if (slider->imagenActual() != 1 || slider->currentSlideResource() != m_resource->resourcesArr().at(1))
            return nullptr;
        return slider;
    }
    // The remaining views need just one resource. It must stay alive as long as the item, which
    // only borrows it.
    m_resource = std::make_unique<Resource>();
    m_resource->setType(type);
    m_resource->setFileName(file);
    m_resource->setUrl_mail(url);
    if (view == QLatin1String("goto")) {
        auto *b = new GoToButton;
        b->resource = m_resource.get();
        m_item.reset(b);
    } else if (view == QLatin1String("popup")) {
        auto *l = new LinkResource;
        l->resource = m_resource.get();
        m_item.reset(l);
    } else {
        auto *i = new ImageContainer;
        i->resource = m_resource.get();
        m_item.reset(i);
    }
    return m_item.get();
}

// One line for what the channel sent; "" when it sent nothing.
QString TestShareHelpers::sent(const QString &channel, const QString &mode, QObject *view)
{
    // The page slot is passed to the helper along with the pressed view, because screenshots and
    // page fallbacks come from the slot.
    PageRendererGroup *slot = m_view->slotAt(1);
    // The product folder lies in a temporary place that differs between runs, so it is replaced by
    // a fixed marker. The lambda takes its string by value because replace() changes it in place.
    const QString product = QDir::toNativeSeparators(Configuracion::getPathAbsoluto());
    auto local = [&](QString s) { return s.replace(product, QStringLiteral("<product>")); };
    QStringList out;
    if (channel == QLatin1String("facebook")) {
        SocialShareHelper::shareViaFacebook(mode, view, slot);
        // Goes through all recorded posts, not just the newest. The fakes keep their lists between
        // calls, so a caller that sends twice on one channel must clear the list first or it gets
        // both results in one line.
        for (const auto &post : m_facebook->posts)
            out << post.first + QLatin1Char(' ') + post.second.value(QStringLiteral("link")).toString();
    } else if (channel == QLatin1String("copy")) {
        SocialShareHelper::shareViaCopyLink(view, slot);
        // The complete call list is used, so an additional or reordered clipboard call changes the
        // result too, not only a wrong text.
        out = m_clipboard->calls;
    } else if (channel == QLatin1String("android mail")) {
        AndroidShareHelper::shareViaMail(mode, view, slot);
        // The native fake also records calls other than mails, such as setFileToNoBackUp, so only
        // sendMail counts here.
        for (const auto &call : m_native->calls)
            if (call.function == QLatin1String("sendMail")) {
                QStringList args;
                for (const QVariant &a : call.args)
                    args << local(a.toString());
                out << args.join(QLatin1Char('|'));
            }
    } else if (channel == QLatin1String("share sheet")) {
        AndroidShareHelper::shareContent(mode, view, slot);
        for (const auto &call : m_sheet->calls)
            out << call.function + QLatin1Char(' ') + local(call.args.join(QLatin1Char('|')));
    } else if (channel == QLatin1String("ios mail")) {
        IOSShareHelper::shareViaMail(mode, view, slot);
        for (const auto &call : m_native->calls)
            if (call.extensionId == QLatin1String(BuildSettings::pluginMailComposer)) {
                QStringList args;
                // A QVariant holding a string list converts to a string only when the list has
                // exactly one entry. Joining the entries explicitly keeps longer and empty lists
                // faithful in the output.
                for (const QVariant &a : call.args)
                    args << local(a.typeId() == QMetaType::QStringList ? a.toStringList().join(QLatin1Char(';'))
                                                                       : a.toString());
                out << args.join(QLatin1Char('|'));
            }
    }
    // An unknown channel name matches no branch and gives an empty string, the same as a channel
    // that sent nothing.
    return out.join(QStringLiteral(" // "));
}

// Each row names a pressed view, the resource behind it and a channel, with the exact line sent()
// should return. The rows show three outcomes: the resource's own file, a link to it, or the
// current page when the resource offers nothing to share.
void TestShareHelpers::shareTable_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("expected");
    // The space in this name, and the space and angle brackets in the web address below, are there
    // to show how each channel prepares a link: unchanged for copy and Facebook, %20 for Android,
    // escaped HTML for iOS mail.
    const QString pdf = QStringLiteral("uploads/spring sale.pdf");
    const QString img = QStringLiteral("uploads/shoe.jpg");
    const QString web = QStringLiteral("http://example.org/a page?x=<b>");
    // Links to the server carry no scheme; they are the server path from configure() followed by
    // the resource's file.
    const QString page = QStringLiteral("srv:8080/cat/uploads/p1001.jpg");
    // The helpers' local paths are compared in native form, so the expected ones are built with
    // the platform's separator instead of a fixed slash.
    const QString sep = QDir::separator();
    const QString pageLocal = QStringLiteral("<product>") + sep + QStringLiteral("uploads") + sep
                              + QStringLiteral("p1001.jpg");
    const QString imgLocal = QStringLiteral("<product>") + sep + QStringLiteral("uploads") + sep
                             + QStringLiteral("shoe.jpg");
    const QString pdfLocal = QStringLiteral("<product>") + sep + QStringLiteral("uploads") + sep
                             + QStringLiteral("spring sale.pdf");

    // Facebook and the clipboard share one link
    QTest::newRow("slot facebook") << "slot"
                                   << ""
                                   << ""
                                   << ""
                                   << "facebook"
                                   << "/me/feed " + page;
    QTest::newRow("slot copy") << "slot"
                               << ""
                               << ""
                               << ""
                               << "copy"
                               << "clear // setText:" + page;
    // A GOTO resource has no file or address of its own, so the page is shared in its place.
    QTest::newRow("goto copy") << "goto"
                               << "GOTO"
                               << ""
                               << ""
                               << "copy"
                               << "clear // setText:" + page;
    QTest::newRow("pdf copy") << "image"
                              << "PDF" << pdf << ""
                              << "copy"
                              << "clear // setText:srv:8080/cat/uploads/spring sale.pdf";
    QTest::newRow("pdf facebook") << "popup"
                                  << "PDF" << pdf << ""
                                  << "facebook"
                                  << "/me/feed srv:8080/cat/uploads/spring sale.pdf";
    // An HTML resource is shared by its address, not by a file, which is why the file column is
    // empty and the url column is filled.
    QTest::newRow("html copy") << "popup"
                               << "HTML"
                               << "" << web << "copy"
                               << "clear // setText:" + web;
    QTest::newRow("video copy") << "popup"
                                << "VIDEO"
                                << "uploads/v.mp4"
                                << ""
                                << "copy"
                                << "clear // setText:srv:8080/cat/uploads/v.mp4";
    // The type decides, not the presence of a file: this resource has uploads/g.jpg, yet the page
    // is what gets copied.
    QTest::newRow("gallery copy is the page") << "popup"
                                              << "PAGE_GAL"
                                              << "uploads/g.jpg"
                                              << ""
                                              << "copy"
                                              << "clear // setText:" + page;

    // Android mail: file URLs, prepared links
    QTest::newRow("slot android mail") << "slot"
                                       << ""
                                       << ""
                                       << ""
                                       << "android mail"
                                       << "|QZM Content|check the attachment|file://" + pageLocal;
    QTest::newRow("image android mail") << "image"
                                        << "IMAGE" << img << ""
                                        << "android mail"
                                        << "|QZM Content|check the attachment|file://" + imgLocal;
    QTest::newRow("pdf android mail") << "image"
                                      << "PDF" << pdf << ""
                                      << "android mail"
                                      << "|QZM Content|check the attachment|file://" + pdfLocal;
    // In Android mail a link goes into the text and the last field stays empty, whereas a file
    // goes into the last field and the text only points to it. Only the space is encoded here; the
    // angle brackets stay as they are because the text is plain.
    QTest::newRow("html android mail") << "popup"
                                       << "HTML"
                                       << "" << web << "android mail"
                                       << "|QZM Content|http://example.org/a%20page?x=<b>\n\ncheck this link|";
    QTest::newRow("swf android mail") << "popup"
                                      << "SWF"
                                      << "uploads/m v.swf"
                                      << ""
                                      << "android mail"
                                      << "|QZM Content|srv:8080/cat/uploads/m%20v.swf\n\ncheck this link|";
    QTest::newRow("other android mail is the page") << "popup"
                                                    << "PAGE_GAL"
                                                    << "uploads/g.jpg"
                                                    << ""
                                                    << "android mail"
                                                    << "|QZM Content|check the attachment|file://" + pageLocal;

    // share sheet
    QTest::newRow("slot sheet") << "slot"
                                << ""
                                << ""
                                << ""
                                << "share sheet"
                                << "shareImage " + pageLocal + "|QZM Content";
    QTest::newRow("image sheet") << "image"
                                 << "IMAGE" << img << ""
                                 << "share sheet"
                                 << "shareImage " + imgLocal + "|QZM Content";
    // The same PDF that mail attaches as a local file goes to the share sheet as a server link.
    // Only images are handed to the sheet as files in this table.
    QTest::newRow("pdf sheet has %20")
        << "image"
        << "PDF" << pdf << ""
        << "share sheet"
        << "shareText check this link|srv:8080/cat/uploads/spring%20sale.pdf|QZM Content";
    QTest::newRow("html sheet") << "popup"
                                << "HTML"
                                << "" << web << "share sheet"
                                << "shareText check this link|http://example.org/a%20page?x=<b>|QZM Content";

    // iOS mail: attachment descriptors, escaped HTML links
    QTest::newRow("image ios mail") << "image"
                                    << "IMAGE" << img << ""
                                    << "ios mail"
                                    << "QZM Content|check the attachment||||" + imgLocal
                                           + "|image/jpeg|AttachmentFile.jpg";
    // After the text come three empty fields and then the attachment as path, MIME type and a
    // fixed file name whose extension follows the type. A mail with a link ends after the three
    // empty fields.
    QTest::newRow("pdf ios mail") << "image"
                                  << "PDF" << pdf << ""
                                  << "ios mail"
                                  << "QZM Content|check the attachment||||" + pdfLocal
                                         + "|application/pdf|AttachmentFile.pdf";
    QTest::newRow("goto ios mail is the page")
        << "goto"
        << "GOTO"
        << ""
        << ""
        << "ios mail"
        << "QZM Content|check the attachment||||" + pageLocal + "|image/jpeg|AttachmentFile.jpg";
    // The iOS text is HTML, so angle brackets become entities and line breaks become br tags,
    // while the space in the address is left alone.
    QTest::newRow("html ios mail escaped")
        << "popup"
        << "HTML"
        << "" << web << "ios mail"
        << "QZM Content|http://example.org/a page?x=&lt;b&gt; <br/><br/> check this link|||";

    // a slider shares the slide in view: an image slide as a file, an SWF
    // slide as a link, a slide without a file as the page
    const QString swf = QStringLiteral("uploads/m v.swf");
    QTest::newRow("image slide facebook") << "slider"
                                          << "IMAGE" << img << ""
                                          << "facebook"
                                          << "/me/feed srv:8080/cat/uploads/shoe.jpg";
    QTest::newRow("image slide copy") << "slider"
                                      << "IMAGE" << img << ""
                                      << "copy"
                                      << "clear // setText:srv:8080/cat/uploads/shoe.jpg";
    QTest::newRow("image slide android mail") << "slider"
                                              << "IMAGE" << img << ""
                                              << "android mail"
                                              << "|QZM Content|check the attachment|file://" + imgLocal;
    QTest::newRow("image slide sheet") << "slider"
                                       << "IMAGE" << img << ""
                                       << "share sheet"
                                       << "shareImage " + imgLocal + "|QZM Content";
    QTest::newRow("image slide ios mail")
        << "slider"
        << "IMAGE" << img << ""
        << "ios mail"
        << "QZM Content|check the attachment||||" + imgLocal + "|image/jpeg|AttachmentFile.jpg";
    // A slide of a shareable type but without a file has nothing to send, so the page stands in
    // for it. This row and the next two check that for a link and for attachments.
    QTest::newRow("image slide without file copy is the page") << "slider"
                                                               << "IMAGE"
                                                               << ""
                                                               << ""
                                                               << "copy"
                                                               << "clear // setText:" + page;
    QTest::newRow("image slide without file android mail is the page")
        << "slider"
        << "IMAGE"
        << ""
        << ""
        << "android mail"
        << "|QZM Content|check the attachment|file://" + pageLocal;
    QTest::newRow("image slide without file ios mail is the page")
        << "slider"
        << "IMAGE"
        << ""
        << ""
        << "ios mail"
        << "QZM Content|check the attachment||||" + pageLocal + "|image/jpeg|AttachmentFile.jpg";
    QTest::newRow("swf slide facebook") << "slider"
                                        << "SWF" << swf << ""
                                        << "facebook"
                                        << "/me/feed srv:8080/cat/uploads/m v.swf";
    QTest::newRow("swf slide copy") << "slider"
                                    << "SWF" << swf << ""
                                    << "copy"
                                    << "clear // setText:srv:8080/cat/uploads/m v.swf";
    QTest::newRow("swf slide android mail") << "slider"
                                            << "SWF" << swf << ""
                                            << "android mail"
                                            << "|QZM Content|srv:8080/cat/uploads/m%20v.swf\n\ncheck this link|";
    QTest::newRow("swf slide sheet") << "slider"
                                     << "SWF" << swf << ""
                                     << "share sheet"
                                     << "shareText check this link|srv:8080/cat/uploads/m%20v.swf|QZM Content";
    QTest::newRow("swf slide ios mail") << "slider"
                                        << "SWF" << swf << ""
                                        << "ios mail"
                                        << "QZM Content|srv:8080/cat/uploads/m v.swf <br/><br/> check this link|||";
}

// Since init() runs afresh for each row, the fakes hold only the calls of this one send.
void TestShareHelpers::shareTable()
{
    QFETCH(QString, view);
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(QString, url);
    QFETCH(QString, channel);
    QFETCH(QString, expected);
    QObject *target = pressed(view, type, file, url);
    QVERIFY(target);
    QCOMPARE(sent(channel, Constants::SINGLE__ITEM, target), expected);
}

// 80 is the default HTTP port, which URL classes and hand-written code often drop. The link must
// still contain it, just as the configured server path does.
void TestShareHelpers::portEightyStaysInTheLink()
{
    configure(QStringLiteral("80"));
    QObject *target = pressed(QStringLiteral("image"), QStringLiteral("PDF"), QStringLiteral("uploads/a.pdf"), {});
    QCOMPARE(sent(QStringLiteral("copy"), Constants::SINGLE__ITEM, target),
             QStringLiteral("clear // setText:srv:80/cat/uploads/a.pdf"));
}

// Sends a page screenshot by Android mail twice and then through the share sheet, and checks the
// file itself as well as the path that was handed over.
void TestShareHelpers::androidScreenshotWrittenAndReadable()
{
    // the pressed item plays no part in a screenshot
    QObject *target = pressed(QStringLiteral("image"), QStringLiteral("IMAGE"), QStringLiteral("uploads/shoe.jpg"), {});
    const QString file =
        QDir(Configuracion::getPathDescargas()).filePath(QStringLiteral("tmpUploads/uploadScreen.png"));
    // The second round proves that writing over the file left by the first still gives a readable
    // picture.
    for (int round = 0; round < 2; ++round) {
        // Without this the second round's line would contain both mails.
        m_native->calls.clear();
        const QString mail = sent(QStringLiteral("android mail"), Constants::PAGE__SCREENSHOOT, target);
        QCOMPARE(mail, QStringLiteral("|QZM Content|check the attachment|file://")
                           + QDir::toNativeSeparators(file).replace(QDir::toNativeSeparators(
                                                                        Configuracion::getPathAbsoluto()),
                                                                    QStringLiteral("<product>")));
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        // Page sizes can be fractional. Rounding up gives a picture that covers the last partial
        // pixel row and column.
        QCOMPARE(image.size(), QSize(qCeil(m_view->slotAt(1)->width()), qCeil(m_view->slotAt(1)->height())));
        // A fully opaque corner shows that the page was drawn on a solid ground and not on a
        // transparent image.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 255);
    }
    // two screenshots in a row leave one file
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{"uploadScreen.png"});
    m_sheet->calls.clear();
    sent(QStringLiteral("share sheet"), Constants::PAGE__SCREENSHOOT, target);
    QCOMPARE(m_sheet->calls.size(), 1);
    QCOMPARE(m_sheet->calls[0].args, (QStringList{QDir::toNativeSeparators(file), "QZM Content"}));
}

void TestShareHelpers::iosScreenshotThroughThePlugIn()
{
    const QString out = sent(QStringLiteral("ios mail"), Constants::PAGE__SCREENSHOOT, m_view->slotAt(1));
    // On this route the file has no extension; the attachment's type and name say it is a PNG.
    // QImageReader can still open it below because it recognises the format from the content.
    const QString path = QDir::toNativeSeparators(
        QDir(Configuracion::getPathDescargas()).filePath(QStringLiteral("tmpUploads/uploadScreen")));
    QCOMPARE(m_screenShot->calls.size(), 1);
    QCOMPARE(m_screenShot->calls[0].path, path);
    QVERIFY(QImageReader(path).canRead());
    QVERIFY(out.endsWith(QStringLiteral("|image/png|AttachmentFile.png")));
    bool excluded = false;
    // The order and number of native calls do not matter here, only that one of them excludes
    // exactly this file from the device backup.
    for (const auto &call : m_native->calls)
        excluded |= call.function == QLatin1String("setFileToNoBackUp") && call.args.value(0).toString() == path;
    QVERIFY(excluded);
}

// Each case makes the screenshot fail at a different point: folder creation, the plug-in's write,
// and finally no page at all. No mail or share may follow from any of them. The pressed view can
// be null, since a screenshot is taken of the page slot.
void TestShareHelpers::screenshotThatCannotBeWrittenStopsTheSend()
{
    // the screenshot folder is taken by a file: nothing can be written there
    QFile block(QDir(Configuracion::getPathDescargas()).filePath(QStringLiteral("tmpUploads")));
    // Opening a file for writing does not create missing folders, so the parent is made first.
    QVERIFY(QDir().mkpath(Configuracion::getPathDescargas()));
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    // One ignoreMessage call covers one warning, and the test fails if that warning never comes.
    // So each send below is announced separately, which also proves that the failure is reported
    // each time.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot make the screenshot folder")));
    QCOMPARE(sent(QStringLiteral("android mail"), Constants::PAGE__SCREENSHOOT, nullptr), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot make the screenshot folder")));
    QCOMPARE(sent(QStringLiteral("share sheet"), Constants::PAGE__SCREENSHOOT, nullptr), QString());
    // The blocking file has to go, so that the next case fails because of the plug-in and not
    // because of the folder.
    QVERIFY(block.remove());
    // the plug-in fails to write
    m_screenShot->fail = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be written")));
    QCOMPARE(sent(QStringLiteral("ios mail"), Constants::PAGE__SCREENSHOOT, nullptr), QString());
    // no page to capture
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no page in view")));
    // Called directly because sent() always passes the open page as the slot.
    AndroidShareHelper::shareViaMail(Constants::PAGE__SCREENSHOOT, nullptr, nullptr);
    // The list is tested for emptiness first because last() must not be called on an empty list.
    QVERIFY(m_native->calls.isEmpty() || m_native->calls.last().function != QLatin1String("sendMail"));
}

void TestShareHelpers::attachmentOutsideTheProductFolderIsNotSent()
{
    // One path climbs out of the product folder with "..", the other is absolute. Neither may
    // reach mail or the share sheet on any channel, not even with a fallback to the page.
    for (const QString &bad : {QStringLiteral("../../etc/passwd"), QStringLiteral("/etc/passwd")}) {
        QObject *target = pressed(QStringLiteral("image"), QStringLiteral("IMAGE"), bad, {});
        m_native->calls.clear();
        m_sheet->calls.clear();
        QCOMPARE(sent(QStringLiteral("android mail"), Constants::SINGLE__ITEM, target), QString());
        QCOMPARE(sent(QStringLiteral("share sheet"), Constants::SINGLE__ITEM, target), QString());
        QCOMPARE(sent(QStringLiteral("ios mail"), Constants::SINGLE__ITEM, target), QString());
    }
}

void TestShareHelpers::facebookPhotoOfThePage()
{
    // A screenshot is posted to /me/photos with the picture itself as a parameter, while a single
    // item goes to /me/feed as a link.
    SocialShareHelper::shareViaFacebook(Constants::PAGE__SCREENSHOOT, nullptr, m_view->slotAt(1));
    QCOMPARE(m_facebook->posts.size(), 1);
    QCOMPARE(m_facebook->posts[0].first, QStringLiteral("/me/photos"));
    const QVariantMap p = m_facebook->posts[0].second;
    QCOMPARE(p.value(QStringLiteral("message")).toString(), QStringLiteral("We want to share this with you."));
    QCOMPARE(p.value(QStringLiteral("fileName")).toString(), QStringLiteral("QZM_CONTENT"));
    QCOMPARE(p.value(QStringLiteral("image")).value<QImage>().size(),
             QSize(qCeil(m_view->slotAt(1)->width()), qCeil(m_view->slotAt(1)->height())));
    // the feed post's texts
    m_facebook->posts.clear();
    SocialShareHelper::shareViaFacebook(Constants::SINGLE__ITEM, m_view->slotAt(1), m_view->slotAt(1));
    // value(0) gives an empty pair if nothing was posted, so the comparisons below fail normally
    // instead of stopping the program on a bad index.
    const QVariantMap f = m_facebook->posts.value(0).second;
    QCOMPARE(f.value(QStringLiteral("name")).toString(), QStringLiteral("QZM Content"));
    QCOMPARE(f.value(QStringLiteral("description")).toString(),
             QStringLiteral("We send this information that may be of interest"));
    // The feed post uses the same address for the preview picture and for the link.
    QCOMPARE(f.value(QStringLiteral("picture")), f.value(QStringLiteral("link")));
}

void TestShareHelpers::desktopClientPostsThePhotoAsAMultipartForm()
{
    GraphStandIn graph;
    QVERIFY(graph.isListening());
    // Answers whatever the client asks while signing in. It is replaced further down, before the
    // upload.
    graph.answer = R"({"id":"7","first_name":"Eva","last_name":"Luna"})";
    auto owned = std::make_unique<platform::FacebookClientDesktop>(graph.url(), graph.url());
    // Ownership moves to install() later, but the client is still configured and signed in through
    // this pointer before that.
    platform::FacebookClientDesktop *client = owned.get();
    client->setSessionManagement(false);
    bool signedIn = false;
    client->init(QStringLiteral("42"), [](const std::optional<platform::FacebookSession> &) {});
    platform::WebViewFake web;
    client->login([&](const std::optional<platform::FacebookSession> &s) { signedIn = s.has_value(); },
                  {QStringLiteral("user_photos"), QStringLiteral("publish_stream")}, &web);
    web.attach();
    // Plays the end of a successful login: the web view arrives at the success page with the token
    // in the URL fragment, from which the client has to take it.
    QUrl back = graph.url();
    back.setPath(QStringLiteral("/connect/login_success.html"));
    back.setFragment(QStringLiteral("access_token=tok3n&expires_in=60"));
    web.navigate(back);
    QTRY_VERIFY(signedIn);
    platform::FacebookClient::install(std::move(owned));
    // The recording fake is gone once another client is installed, so the pointer is cleared
    // rather than left dangling.
    m_facebook = nullptr;
    // Drops what the sign-in requested, so that the count of 1 below refers to the upload alone.
    graph.requests.clear();
    graph.answer = R"({"id":"99"})";

    SocialShareHelper::shareViaFacebook(Constants::PAGE__SCREENSHOOT, nullptr, m_view->slotAt(1));
    // The upload travels over a real loopback socket and needs the event loop, hence the repeated
    // check.
    QTRY_COMPARE(graph.requests.size(), 1);
    const GraphStandIn::Request &r = graph.requests.first();
    QCOMPARE(r.line, QByteArray("POST /me/photos HTTP/1.1"));
    const QByteArray type = r.headers.value("content-type");
    QVERIFY2(type.startsWith("multipart/form-data"), type.constData());
    const auto parts = formParts(type, r.body);
    QVERIFY2(parts.contains(QStringLiteral("image")), qPrintable(QStringList(parts.keys()).join(QLatin1Char(','))));
    const auto picture = parts.value(QStringLiteral("image"));
    // The helper passes QZM_CONTENT as the file name, as the test above shows; the client adds the
    // .png extension.
    QVERIFY2(picture.first.contains("filename=\"QZM_CONTENT.png\""), picture.first.constData());
    QVERIFY2(picture.first.toLower().contains("content-type: image/png"), picture.first.constData());
    QImage sent;
    // Decoding the part proves that the picture came through whole, which a check of its headers
    // could not.
    QVERIFY(sent.loadFromData(picture.second, "PNG"));
    QCOMPARE(sent.size(), QSize(qCeil(m_view->slotAt(1)->width()), qCeil(m_view->slotAt(1)->height())));
    QCOMPARE(parts.value(QStringLiteral("message")).second, QByteArray("We want to share this with you."));
    QCOMPARE(parts.value(QStringLiteral("access_token")).second, QByteArray("tok3n"));
    // The token travels as a form field in the body and must not appear in the request line.
    QVERIFY(!r.line.contains("tok3n"));
}

// Uses the system clipboard instead of the fake. The helper is called directly because sent()
// reads m_clipboard, whose fake has been replaced by then.
void TestShareHelpers::realClipboardRoundTrip()
{
    platform::Clipboard::install(std::make_unique<platform::ClipboardDesktop>());
    QObject *target =
        pressed(QStringLiteral("image"), QStringLiteral("PDF"), QStringLiteral("uploads/spring sale.pdf"), {});
    SocialShareHelper::shareViaCopyLink(target, m_view->slotAt(1));
    // Checked once through Qt and once through the platform class, so both writing and reading
    // back are covered.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("srv:8080/cat/uploads/spring sale.pdf"));
    QCOMPARE(platform::Clipboard::instance().text(), QStringLiteral("srv:8080/cat/uploads/spring sale.pdf"));
}

// Widgets and the clipboard need a full GUI application object, so the variant without a GUI would
// not do here.
QTEST_MAIN(TestShareHelpers)
#include "tst_sharehelpers.moc"
