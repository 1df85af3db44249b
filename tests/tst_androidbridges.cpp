/*
 * Drives the video and PDF elements, and the controllers they use as bridges, against a fake of
 * the native extension layer. Showing an element creates a bridge, which sends the path, the size
 * and the open call; the tests then emit status codes on the fake's context and follow them back
 * through controller and element as events. A close report, not the close call, is what makes an
 * element drop its bridge. The fake is installed anew before each test and records the calls of
 * all contexts in one list, so positions in that list depend on what was shown earlier in the same
 * test.
 */
#include "com/core/BubblingEvent.h"
#include "components/PDFAndroidExtensionVisualElement.h"
#include "components/PageComponent.h"
#include "components/VideoAndroidExtensionVisualElement.h"
#include "components/events/PDFAndroidExtensionEvent.h"
#include "extensions/PDFController.h"
#include "extensions/VideoController.h"
#include "extensions/events/ExtensionTouchEvent.h"
#include "extensions/events/VideoAndroidExtensionEvent.h"
#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"
#include "support/PlayerState.h"
#include "support/fakes/PlatformFakes.h"

#include <QTest>
#include <cmath>

using platform::NativeExtensionsFake;

namespace {
// Gives the last context in the fake's list, or null when there is none. The callers use it
// unchecked, so a bridge must have been created first.
NativeExtensionsFake::Context *lastContext(const NativeExtensionsFake &ext)
{
    const QList<QObject *> all = ext.contexts();
    return all.isEmpty() ? nullptr : qobject_cast<NativeExtensionsFake::Context *>(all.constLast());
}

// Reduces the recorded calls to their function names, in the order sent, so that a whole sequence
// can be compared at once.
QStringList functions(const NativeExtensionsFake &ext)
{
    QStringList out;
    for (const auto &c : ext.calls)
        out << c.function;
    return out;
}

// A copy of the event's fields, kept so that they can be compared after the listener has returned.
struct Touch {
    QString type;
    int id;
    double x;
    double y;
};
} // namespace

class TestAndroidBridges : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void videoCallOrder();
    void pdfCallOrder();
    void rectangleIsCut();
    void sourceCut_data();
    void sourceCut();
    void touchParsing_data();
    void touchParsing();
    void eachDownDrawsANewBase();
    void touchesRelayedFromTheElement();
    void removeBeforeShowDoesNothing();
    void closeByItselfReleasesTheBridge();
    void missingPlugin();
    void otherCodesAreEvents();

private:
    std::unique_ptr<PlayerState> m_state;
    // Borrowed: init() hands the fake itself over to NativeExtensions.
    NativeExtensionsFake *m_ext = nullptr;
};

void TestAndroidBridges::init()
{
    m_state = std::make_unique<PlayerState>();
    auto ext = std::make_unique<NativeExtensionsFake>();
    // Taken before the move, which leaves ext empty.
    m_ext = ext.get();
    platform::NativeExtensions::install(std::move(ext));
}

void TestAndroidBridges::cleanup() { m_state.reset(); }

// Follows one video from show() to release: the calls out, the reports in, and the moment at which
// the bridge goes away.
void TestAndroidBridges::videoCallOrder()
{
    VideoAndroidExtensionVisualElement video;
    video.setSource(QStringLiteral("file:///data/Qorvane/uploads/v.mp4"));
    video.setVideoX(1);
    video.setVideoY(2);
    video.setVideoWidth(300);
    video.setVideoHeight(200);
    video.applicationDPI = 160;
    video.deviceDPI = 240;
    int closes = 0;
    QObject listener;
    EventListeners::listen(&video, VideoAndroidExtensionEvent::VIDEO_CLOSE, &listener, [&](BubblingEvent &e) {
        ++closes;
        // The close event stays on the element, unlike the touch events, which bubble.
        QVERIFY(!e.bubbles());
        // the element still holds its bridge while it tells
        QVERIFY(video.bridge());
    });

    // The three calls are recorded by the time show() returns, so no waiting is needed.
    video.show();
    QVERIFY(video.bridge());
    QCOMPARE(m_ext->calls.first().extensionId, QString::fromLatin1(BuildSettings::pluginVideo));
    QCOMPARE(functions(*m_ext), (QStringList{"setPath", "setSize", "open"}));
    // The part in front of the Qorvane folder is cut off before the path is sent.
    QCOMPARE(m_ext->calls[0].args, QVariantList{QStringLiteral("Qorvane/uploads/v.mp4")});
    // The arguments are x, y, width, height, then the application's DPI and the device's.
    QCOMPARE(m_ext->calls[1].args, (QVariantList{1, 2, 300, 200, 160, 240}));
    NativeExtensionsFake::Context *ctx = lastContext(*m_ext);
    // Playing starts on the plugin's open report, not from show(), so "play" must come after it.
    ctx->emitStatus(QStringLiteral("VIDEO_OPEN"));
    QCOMPARE(functions(*m_ext).last(), QStringLiteral("play"));

    // remove() only asks the plugin to close. The bridge stays until VIDEO_CLOSE arrives, and so a
    // second remove() sends a second "close".
    video.remove();
    video.remove(); // before the report: asked again
    QCOMPARE(functions(*m_ext), (QStringList{"setPath", "setSize", "open", "play", "close", "close"}));
    QVERIFY(video.bridge());
    ctx->emitStatus(QStringLiteral("VIDEO_CLOSE"));
    // Two requests but one report: the event follows the report, so it is heard once.
    QCOMPARE(closes, 1);
    QVERIFY(!video.bridge());
    // released: nothing more is sent
    video.remove();
    // Still the six calls listed above, as without a bridge remove() has nothing to send to.
    QCOMPARE(m_ext->calls.size(), 6);
}

// The same life as the video's, except that the open report triggers no further call.
void TestAndroidBridges::pdfCallOrder()
{
    PDFAndroidExtensionVisualElement pdf;
    pdf.setSource(QStringLiteral("file:///data/Qorvane/uploads/f.pdf"));
    pdf.setPdfX(0);
    pdf.setPdfY(44);
    pdf.setPdfWidth(800);
    pdf.setPdfHeight(556);
    pdf.applicationDPI = 160;
    pdf.deviceDPI = 320;
    int closes = 0;
    QObject listener;
    EventListeners::listen(&pdf, PDFAndroidExtensionEvent::PDF_CLOSE, &listener, [&](BubblingEvent &) {
        ++closes;
        QVERIFY(pdf.bridge());
    });
    pdf.show();
    QCOMPARE(m_ext->calls.first().extensionId, QString::fromLatin1(BuildSettings::pluginPdf));
    QCOMPARE(functions(*m_ext), (QStringList{"setPath", "setSize", "open"}));
    QCOMPARE(m_ext->calls[1].args, (QVariantList{0, 44, 800, 556, 160, 320}));
    NativeExtensionsFake::Context *ctx = lastContext(*m_ext);
    ctx->emitStatus(QStringLiteral("PDF_OPEN"));
    // Still setPath, setSize and open: there is no counterpart to "play".
    QCOMPARE(m_ext->calls.size(), 3);
    pdf.remove();
    QCOMPARE(functions(*m_ext).last(), QStringLiteral("close"));
    ctx->emitStatus(QStringLiteral("PDF_CLOSE"));
    QCOMPARE(closes, 1);
    QVERIFY(!pdf.bridge());
    pdf.remove();
    // The fourth call was "close"; the remove() after the release adds none.
    QCOMPARE(m_ext->calls.size(), 4);
}

// Numbers are cut towards zero, not rounded: 10.9 becomes 10, and -3.7 becomes -3 where rounding
// down would give -4. NaN and values never set are sent as 0.
void TestAndroidBridges::rectangleIsCut()
{
    VideoAndroidExtensionVisualElement video;
    video.setVideoX(10.9);
    video.setVideoY(-3.7);
    video.setVideoWidth(20.5);
    video.setVideoHeight(std::nan(""));
    video.show();
    // Index 1 is setSize, which follows setPath. The two zeros at the end are the DPI values, left
    // unset here.
    QCOMPARE(m_ext->calls[1].args, (QVariantList{10, -3, 20, 0, 0, 0}));
    PDFAndroidExtensionVisualElement pdf;
    pdf.setPdfWidth(10.9);
    pdf.setPdfHeight(20.5);
    pdf.show();
    QCOMPARE(m_ext->calls.last().function, QStringLiteral("open"));
    // The video's calls stand in the same list, so the PDF's setSize is found from the end, just
    // before its "open".
    QCOMPARE(m_ext->calls[m_ext->calls.size() - 2].args, (QVariantList{0, 0, 10, 20, 0, 0}));
}

// The path is kept from the first "Qorvane/uploads" on. A later repeat stays inside it, escapes
// such as %20 are not decoded, and a path without the folder passes whole.
void TestAndroidBridges::sourceCut_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("sent");
    QTest::newRow("file url") << "file:///storage/emulated/0/Documents/Qorvane/uploads/mi%20video.mp4"
                              << "Qorvane/uploads/mi%20video.mp4";
    QTest::newRow("without the folder") << "file:///other/place/v.mp4"
                                        << "file:///other/place/v.mp4";
    QTest::newRow("twice") << "/a/Qorvane/uploads/b/Qorvane/uploads/c.pdf"
                           << "Qorvane/uploads/b/Qorvane/uploads/c.pdf";
    QTest::newRow("empty") << ""
                           << "";
}

// Both elements must cut alike, and source() must already give the cut path. The call made by
// show() is then checked to carry the same text.
void TestAndroidBridges::sourceCut()
{
    QFETCH(QString, given);
    QFETCH(QString, sent);
    VideoAndroidExtensionVisualElement video;
    video.setSource(given);
    QCOMPARE(video.source(), sent);
    PDFAndroidExtensionVisualElement pdf;
    pdf.setSource(given);
    QCOMPARE(pdf.source(), sent);
    video.show();
    QCOMPARE(m_ext->calls.first().args, QVariantList{sent});
}

// The level text is read as id, x and y. A fourth field is ignored, and with fewer than three
// fields all values count as 0: the lone "4" is not taken as an id.
void TestAndroidBridges::touchParsing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("idOverBase"); // -1: id 0 whatever the base
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    QTest::newRow("down") << "ACTION_DOWN"
                          << "2,100,200" << ExtensionTouchEvent::TOUCH_BEGIN << 2 << 100.0 << 200.0;
    QTest::newRow("move") << "ACTION_MOVE"
                          << "2,110.5,190" << ExtensionTouchEvent::TOUCH_MOVE << 2 << 110.5 << 190.0;
    QTest::newRow("up") << "ACTION_UP"
                        << "2,120,180" << ExtensionTouchEvent::TOUCH_END << 2 << 120.0 << 180.0;
    QTest::newRow("more fields") << "ACTION_UP"
                                 << "1,5,6,7" << ExtensionTouchEvent::TOUCH_END << 1 << 5.0 << 6.0;
    QTest::newRow("empty level") << "ACTION_MOVE"
                                 << "" << ExtensionTouchEvent::TOUCH_MOVE << 0 << 0.0 << 0.0;
    QTest::newRow("one field") << "ACTION_MOVE"
                               << "4" << ExtensionTouchEvent::TOUCH_MOVE << 0 << 0.0 << 0.0;
    // The coordinates are still read here; only the id falls to 0, without the base being added.
    QTest::newRow("id not a number") << "ACTION_MOVE"
                                     << "x,1,2" << ExtensionTouchEvent::TOUCH_MOVE << -1 << 1.0 << 2.0;
}

// Sends an opening touch to have a base drawn, then the row's code. With a base of 412, the level
// "2,110.5,190" must give the id 414.
void TestAndroidBridges::touchParsing()
{
    QFETCH(QString, code);
    QFETCH(QString, level);
    QFETCH(QString, type);
    QFETCH(int, idOverBase);
    QFETCH(double, x);
    QFETCH(double, y);

    QString error;
    // The controller is used without an element, so the events are heard where they are first
    // dispatched.
    std::unique_ptr<VideoController> bridge = VideoController::create(&error);
    QVERIFY2(bridge, qPrintable(error));
    QList<Touch> touches;
    QObject listener;
    for (const QString &t :
         {ExtensionTouchEvent::TOUCH_BEGIN, ExtensionTouchEvent::TOUCH_MOVE, ExtensionTouchEvent::TOUCH_END})
        EventListeners::listen(bridge.get(), t, &listener, [&](BubblingEvent &e) {
            // The cast to a reference throws if the event is of another type, so a wrong event
            // can't go unnoticed.
            auto &touch = dynamic_cast<ExtensionTouchEvent &>(e);
            // Bubbling is what lets touches reach the parent of an element.
            QVERIFY(touch.bubbles());
            QVERIFY(!touch.cancelable());
            QVERIFY(!touch.isPrimaryTouchPoint);
            touches.append({touch.type(), touch.touchPointID, touch.localX, touch.localY});
        });
    // The base is read after this first down, because each down draws a new one.
    lastContext(*m_ext)->emitStatus(QStringLiteral("ACTION_DOWN"), QStringLiteral("0,0,0"));
    const int base = bridge->touchBase();
    QVERIFY(base >= 0 && base <= 999);
    lastContext(*m_ext)->emitStatus(code, level);
    // The opening down and the row's own event.
    QCOMPARE(touches.size(), 2);
    const Touch &t = touches.last();
    QCOMPARE(t.type, type);
    // A row that is itself a down has drawn another base, so the bridge is asked again. Move and
    // up must still use the base read earlier.
    if (code == QLatin1String("ACTION_DOWN"))
        QCOMPARE(t.id, bridge->touchBase() + idOverBase);
    else
        QCOMPARE(t.id, idOverBase < 0 ? 0 : base + idOverBase);
    QCOMPARE(t.x, x);
    QCOMPARE(t.y, y);
}

// Checks that a base holds from one down to the next, and that a new down replaces it.
void TestAndroidBridges::eachDownDrawsANewBase()
{
    std::unique_ptr<VideoController> bridge = VideoController::create();
    QList<int> ids;
    QObject listener;
    for (const QString &t : {ExtensionTouchEvent::TOUCH_BEGIN, ExtensionTouchEvent::TOUCH_MOVE})
        EventListeners::listen(bridge.get(), t, &listener,
                               [&](BubblingEvent &e) { ids << dynamic_cast<ExtensionTouchEvent &>(e).touchPointID; });
    NativeExtensionsFake::Context *ctx = lastContext(*m_ext);
    QList<int> bases;
    // twenty downs: the base is drawn anew each time (all alike is one chance in 999^19)
    for (int i = 0; i < 20; ++i) {
        ctx->emitStatus(QStringLiteral("ACTION_DOWN"), QStringLiteral("3,0,0"));
        bases << bridge->touchBase();
        ctx->emitStatus(QStringLiteral("ACTION_MOVE"), QStringLiteral("7,0,0"));
        // Each round adds two ids, the down's and then the move's. Raw id 7 was never pressed, yet
        // it gets the same base as 3, since the base belongs to the last down and not to one
        // finger.
        QCOMPARE(ids.at(ids.size() - 2), bases.last() + 3);
        QCOMPARE(ids.last(), bases.last() + 7);
    }
    QVERIFY(std::any_of(bases.cbegin(), bases.cend(), [&](int b) { return b != bases.first(); }));
}

// The listener sits on the parent, so this covers the whole way from the plugin's code through
// bridge and element upwards.
void TestAndroidBridges::touchesRelayedFromTheElement()
{
    PageComponent parent;
    auto *video = new VideoAndroidExtensionVisualElement;
    video->setParentItem(&parent);
    QStringList heard;
    QObject listener;
    for (const QString &t :
         {ExtensionTouchEvent::TOUCH_BEGIN, ExtensionTouchEvent::TOUCH_MOVE, ExtensionTouchEvent::TOUCH_END})
        EventListeners::listen(&parent, t, &listener, [&](BubblingEvent &e) {
            // The event must name the element as its target, not the bridge that first parsed the
            // touch.
            QCOMPARE(e.target(), video);
            heard << QStringLiteral("%1 %2").arg(e.type()).arg(dynamic_cast<ExtensionTouchEvent &>(e).localX);
        });
    video->show();
    NativeExtensionsFake::Context *ctx = lastContext(*m_ext);
    ctx->emitStatus(QStringLiteral("ACTION_DOWN"), QStringLiteral("1,10,20"));
    ctx->emitStatus(QStringLiteral("ACTION_MOVE"), QStringLiteral("1,11,20"));
    ctx->emitStatus(QStringLiteral("ACTION_UP"), QStringLiteral("1,12,20"));
    // Comparing the whole list also shows that no touch is relayed twice.
    QCOMPARE(heard, (QStringList{"touchBegin 10", "touchMove 11", "touchEnd 12"}));
}

// The bridge is made by show(), so before that remove() must neither create one nor send anything.
void TestAndroidBridges::removeBeforeShowDoesNothing()
{
    VideoAndroidExtensionVisualElement video;
    PDFAndroidExtensionVisualElement pdf;
    video.remove();
    pdf.remove();
    QVERIFY(m_ext->calls.isEmpty());
    QVERIFY(m_ext->contexts().isEmpty());
}

// Here the plugin closes without being asked, and the listener calls remove() in the middle of the
// close report.
void TestAndroidBridges::closeByItselfReleasesTheBridge()
{
    PageComponent parent;
    auto *video = new VideoAndroidExtensionVisualElement;
    video->setParentItem(&parent);
    int closes = 0;
    QObject listener;
    // an owner that removes the element on its close report, as a group overlay does
    EventListeners::listen(video, VideoAndroidExtensionEvent::VIDEO_CLOSE, &listener, [&](BubblingEvent &) {
        ++closes;
        video->remove();
    });
    // the close report is not seen further up
    bool bubbled = false;
    EventListeners::listen(&parent, VideoAndroidExtensionEvent::VIDEO_CLOSE, &listener,
                           [&](BubblingEvent &) { bubbled = true; });
    video->show();
    lastContext(*m_ext)->emitStatus(QStringLiteral("VIDEO_OPEN"));
    lastContext(*m_ext)->emitStatus(QStringLiteral("VIDEO_CLOSE"));
    QCOMPARE(closes, 1);
    QVERIFY(!bubbled);
    QVERIFY(!video->bridge());
    // The "close" at the end comes from remove() in the listener: the element still has its bridge
    // while it reports, and drops it afterwards.
    QCOMPARE(functions(*m_ext), (QStringList{"setPath", "setSize", "open", "play", "close"}));
    // shown again: a fresh bridge
    video->show();
    QVERIFY(video->bridge());
    // The first context went away with its bridge, so only the new one is listed.
    QCOMPARE(m_ext->contexts().size(), 1);
}

// Without the plugin, create() returns null and fills in the error text. The elements turn that
// into a warning and go on without a bridge.
void TestAndroidBridges::missingPlugin()
{
    m_ext->missing << QString::fromLatin1(BuildSettings::pluginVideo) << QString::fromLatin1(BuildSettings::pluginPdf);
    QString error;
    QVERIFY(!VideoController::create(&error));
    QCOMPARE(error, QStringLiteral("Video native extension is not supported on this platform."));
    QVERIFY(!PDFController::create(&error));
    QVERIFY(!error.isEmpty());

    VideoAndroidExtensionVisualElement video;
    PDFAndroidExtensionVisualElement pdf;
    // The expectation must be set before show(). It also makes the test fail if the warning never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, "Video native extension is not supported on this platform.");
    video.show();
    QTest::ignoreMessage(QtWarningMsg, qPrintable(PDFController::NOT_SUPPORTED));
    pdf.show();
    QVERIFY(!video.bridge());
    QVERIFY(!pdf.bridge());
    video.remove();
    pdf.remove();
    // Covers the remove() calls too: with no bridge they send nothing.
    QVERIFY(m_ext->calls.isEmpty());
}

// A code the controller gives no special treatment becomes an event whose type is the code itself,
// so even one unknown to it reaches a listener.
void TestAndroidBridges::otherCodesAreEvents()
{
    std::unique_ptr<VideoController> video = VideoController::create();
    std::unique_ptr<PDFController> pdf = PDFController::create();
    QStringList heard;
    QObject listener;
    for (const QString &t : {QStringLiteral("VIDEO_PAUSE"), QStringLiteral("SOMETHING_NEW")})
        EventListeners::listen(video.get(), t, &listener, [&](BubblingEvent &e) { heard << e.type(); });
    EventListeners::listen(pdf.get(), QStringLiteral("PDF_OTHER"), &listener,
                           [&](BubblingEvent &e) { heard << e.type(); });
    // The contexts stand in the order of creation: the video's first, the PDF's second.
    const QList<QObject *> contexts = m_ext->contexts();
    qobject_cast<NativeExtensionsFake::Context *>(contexts[0])
        ->emitStatus(QStringLiteral("VIDEO_PAUSE"), QStringLiteral("x"));
    qobject_cast<NativeExtensionsFake::Context *>(contexts[0])->emitStatus(QStringLiteral("SOMETHING_NEW"));
    qobject_cast<NativeExtensionsFake::Context *>(contexts[1])->emitStatus(QStringLiteral("PDF_OTHER"));
    QCOMPARE(heard, (QStringList{"VIDEO_PAUSE", "SOMETHING_NEW", "PDF_OTHER"}));
    // after finalize nothing is sent or heard
    video->finalize();
    video->close();
    // Creating a controller sends nothing by itself, so the list is empty unless close() still got
    // through.
    QVERIFY(m_ext->calls.isEmpty());
    QVERIFY(!video->hasContext());
}

QTEST_MAIN(TestAndroidBridges)
#include "tst_androidbridges.moc"
