/*
 * Opens group items on a page stage and checks where their overlays land, how they tween in and
 * out, and when a shared gate lets further taps through. Tests build a Stage, make an item with
 * groupItem, paint it to get its GroupButton, then open it with a real click or directly with
 * createAndOperResource. The overlay is read back from the item's displayObject, so a null there
 * means closed. Public::groupClicEnabled is state shared by all buttons, and init sets it again
 * before each test. The Android tests drive the video through a fake native extension, whose
 * recorded calls and emitted statuses stand in for the player.
 */
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/statistics/events/MultimediaItemNotificationEvent.h"
#include "com/ui/GraphicsBubbling.h"
#include "components/ComponentFactory.h"
#include "components/GroupButton.h"
#include "components/GroupButtonContainer.h"
#include "components/IconTapArea.h"
#include "components/MultimediaGroup.h"
#include "components/ResourceButtonFace.h"
#include "components/VideoAndroidExtensionVisualElement.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"
#include "support/PageArea.h"
#include "support/PageFixture.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// A window of 1280 x 800 with a page area of 1024 x 768 at its top-left
// corner, one page group in it and the page that paints group items.
struct Stage : PageStage {
    // The listener's lambda holds the address of this Stage, so a Stage has to stay where it was
    // built; the tests keep it as a local variable and pass only references or pointers to its
    // parts.
    Stage() : PageStage(QSize(1024, 768))
    {
        // The page waits on this timer before it closes the mates of a newly opened item; 5 ms
        // keeps buttonGroupClosesMates short.
        page.timerTransiciones().setInterval(5);
        EventListeners::listen(view, MultimediaItemNotificationEvent::NOTIFICATION_EVENT, &window,
                               [this](BubblingEvent &) { ++records; });
    }
    // Paints a group item; its button, with tweens a hundred times faster.
    GroupButton *paint(Resource *r)
    {
        // The item needs its page before makeGroupResource runs. The new button is then taken from
        // the end of the page's list, so paint relies on the newest button standing last.
        r->setParent(&page);
        page.makeGroupResource(r);
        GroupButton *b = page.groupButtonsArr().constLast();
        // Durations in the attributes are seconds and are multiplied by this factor:
        // durationIn="30" runs for 30 x 0.01 s = 300 ms. It is set before the first opening, so
        // every tween of the button is short.
        b->tweenTimeScale = 0.01;
        return b;
    }
    // Sends the click through the view, so it takes the user's way in, with record and gate. Tests
    // that use it call show() first; those that open with createAndOperResource alone can do
    // without a visible window.
    void tap(GroupButton *b) { tapCentre(b->face()->buttonContainer()); }

    // Counts the notification events that reach the view, one for each recorded tap.
    int records = 0;
};

// Turns an attribute list such as moveIn="ARRIBA" durationIn="1" into a settings element by
// wrapping it in a one-element XML text and parsing that. An empty list still gives a valid
// element, with no attributes.
SettingsElement settings(const QString &attributes)
{
    QXmlStreamReader xml(QStringLiteral("<s ") + attributes + QStringLiteral("/>"));
    // The reader also reports its end after a parse error, so a malformed list ends the loop and
    // yields the empty settings below instead of hanging.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return SettingsElement(xml.attributes());
    return {};
}

// A group item with its button at rect and its overlay at popup.
Resource *groupItem(const QString &id, const QString &type, QRectF rect, QRectF popup, const QString &attributes = {})
{
    // The rectangle given to placed() is the button's; the overlay's own rectangle goes in through
    // the setPopUp calls. The tweens come from the attributes handed to setBounds.
    Resource *r = PageFixture::placed(id, type, QStringLiteral("GROUPS"), rect);
    r->setBounds(settings(attributes));
    r->setPopUpX(popup.x());
    r->setPopUpY(popup.y());
    r->setPopUpW(popup.width());
    r->setPopUpH(popup.height());
    // Shows the close picture by default; closeButtonPlacement sets 0 for its hidden row.
    r->setCerrar(1);
    r->setMarco(1);
    r->setName(QStringLiteral("Item ") + id);
    // The path points at no real picture. The tests look at geometry, state and events, so nothing
    // here depends on loaded content.
    r->setPathContent(QStringLiteral("file:///nowhere/") + id + QStringLiteral(".png"));
    return r;
}

// Gives null both when the item shows nothing and when it shows an object of another type. Where a
// test must prove that nothing at all is left, it compares displayObject() with nullptr instead.
GroupButtonContainer *overlayOf(const Resource *r) { return qobject_cast<GroupButtonContainer *>(r->displayObject()); }

// An element of a layer, to fill it.
class Filler : public PageComponent {};
} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// _data function, so no row sees the overlays or the gate of the one before.
class TestGroupButton : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void closeButtonPlacement_data();
    void closeButtonPlacement();
    void layerPlacement_data();
    void layerPlacement();
    void inTweenStartAndEnd_data();
    void inTweenStartAndEnd();
    void outTweenTargets_data();
    void outTweenTargets();
    void tweenWithoutValuesWaitsItsDuration();
    void gateShutWhileOpening();
    void typeWithoutMediaOnlyReopensGate();
    void tapOnOpenOverlayRecordsAndKeepsIt();
    void statisticsOffOpensWithoutRecord();
    void removeRules();
    void closePictureClosesWithOutTween();
    void buttonGroupClosesMates();
    void pressOnOverlayIsReported();
    void overlayDiscardedWhileOpeningReopensGate();
    void failedNativeVideoReopensGate();
    void androidVideoClosing();
    void androidVideoClosingByItself();
    void touchOnNativeVideoReachesClosePicture();

private:
    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<PageFixture> m_fixture;
    // Not owned: install() takes the fake over, and this pointer only serves to look into it. It
    // is renewed in init, before a test can use it.
    platform::NativeExtensionsFake *m_ext = nullptr;
};

void TestGroupButton::init()
{
    // The folders come first because the configuration is loaded from their documents path.
    m_folders = std::make_unique<PlayerState>();
    Configuracion::cargar(m_folders->folders().documents(), QString());
    // Recording is on by default because many tests count records; statisticsOffOpensWithoutRecord
    // switches it off before it builds its Stage.
    Configuracion::setSendStatistics(QStringLiteral("1"));
    m_fixture = std::make_unique<PageFixture>();
    // a catalog authored 1024 x 768 shown in a page frame of the same size on a screen of 1280 x 800
    Public::widthScreenReference = 1024;
    Public::heightScreenReference = 768;
    Public::widthDeviceScreen = 1280;
    Public::heightDeviceScreen = 800;
    // The gate is global and a test that stops at a failed check may leave it shut, which would
    // block the taps of the next test.
    Public::groupClicEnabled = true;
    auto ext = std::make_unique<platform::NativeExtensionsFake>();
    // The raw pointer has to be taken before the move, which leaves ext empty.
    m_ext = ext.get();
    platform::NativeExtensions::install(std::move(ext));
}

void TestGroupButton::cleanup()
{
    // The page fixture goes before the folders, the reverse of the order in which init made them.
    m_fixture.reset();
    m_folders.reset();
    // Objects released with deleteLater are destroyed here, before the next init, so that their
    // destructors cannot change shared state such as the gate in the middle of another test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Expected positions are relative to the overlay's own corner. Outside, the picture sits beyond
// the right edge and above the top, at (width, -50). If x + width + 50 exceeds 1024 it moves to
// the left, at -50; if y - 50 is below 0 it moves under the overlay, at its height. Each axis is
// decided on its own.
void TestGroupButton::closeButtonPlacement_data()
{
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QRectF>("overlay");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QPointF>("expected");
    // the close picture is 50 x 50; the page frame 1024 wide
    QTest::newRow("outside, top right") << "0" << QRectF(100, 100, 300, 200) << true << QPointF(300, -50);
    QTest::newRow("outside, past the right edge and the top")
        << "0" << QRectF(800, 30, 300, 200) << true << QPointF(-50, 200);
    // Both limits are met exactly: 674 + 300 + 50 = 1024 and 50 - 50 = 0, so neither side flips.
    // The next row goes one pixel past the top, 49 - 50 = -1, and only y changes.
    QTest::newRow("outside, just fits on the right") << "0" << QRectF(674, 50, 300, 200) << true << QPointF(300, -50);
    QTest::newRow("outside, past the top only") << "0" << QRectF(100, 49, 300, 200) << true << QPointF(300, 200);
    // Inside, a margin of 5 is kept: x = 300 - 50 - 5 = 245 and y = 5. The rectangle runs past the
    // page frame, yet nothing flips, as the edge rules hold only for the outside placement.
    QTest::newRow("inside") << "1" << QRectF(800, 30, 300, 200) << true << QPointF(245, 5);
    // The place is worked out even when the picture is not shown.
    QTest::newRow("hidden, placed outside") << "0" << QRectF(800, 30, 300, 200) << false << QPointF(-50, 200);
}

void TestGroupButton::closeButtonPlacement()
{
    QFETCH(QString, inside);
    QFETCH(QRectF, overlay);
    QFETCH(bool, shown);
    QFETCH(QPointF, expected);
    Stage stage;
    Resource *r = groupItem(QStringLiteral("1"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, overlay);
    r->setBotonCerrarAdentro(inside);
    r->setCerrar(shown ? 1 : 0);
    GroupButton *b = stage.paint(r);
    b->createAndOperResource();
    GroupButtonContainer *c = overlayOf(r);
    QVERIFY(c);
    // The computed place and the picture's actual position are compared separately, so a place
    // that is worked out but not applied is noticed too.
    QCOMPARE(QPointF(c->cerrarX(), c->cerrarY()), expected);
    QCOMPARE(c->img()->pos(), expected);
    QCOMPARE(c->img()->isVisible(), shown);
}

// An image overlay in the button's own layer takes index 2 and pushes the button to 3, or goes in
// at 3 when sobreBoton is 1. In the other layer it comes after the four fillers, at index 4. Web
// pages and videos go to the end of the layer, index 5, whatever sobreBoton says.
void TestGroupButton::layerPlacement_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("capaPopUp");
    QTest::addColumn<QString>("sobreBoton");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<int>("overlayIndex");
    QTest::addColumn<int>("buttonIndex");
    // the button stands at index 2 of layer "0", which holds five elements
    QTest::newRow("behind the button") << "IMAGE"
                                       << "0"
                                       << ""
                                       << "0" << 2 << 3;
    QTest::newRow("in front of the button") << "IMAGE"
                                            << "0"
                                            << "1"
                                            << "0" << 3 << 2;
    QTest::newRow("other layer, on top") << "IMAGE"
                                         << "1"
                                         << ""
                                         << "1" << 4 << 2;
    QTest::newRow("other layer, sobreBoton ignored") << "SWF"
                                                     << "1"
                                                     << "1"
                                                     << "1" << 4 << 2;
    QTest::newRow("web page on top") << "HTML"
                                     << "0"
                                     << ""
                                     << "0" << 5 << 2;
    QTest::newRow("video on top") << "VIDEO"
                                  << "0"
                                  << "1"
                                  << "0" << 5 << 2;
}

void TestGroupButton::layerPlacement()
{
    QFETCH(QString, type);
    QFETCH(QString, capaPopUp);
    QFETCH(QString, sobreBoton);
    QFETCH(QString, layer);
    QFETCH(int, overlayIndex);
    QFETCH(int, buttonIndex);
    Stage stage;
    // Two fillers enter each layer before the button and two after it. Elements on both sides of
    // the button are what tell "next to the button" from "at the top" of its layer.
    for (const QString &key : {QStringLiteral("0"), QStringLiteral("1")})
        for (int i = 0; i < 2; ++i)
            Public::addMediaToLayerContainer(stage.group, new Filler, key);
    // An empty sobreBoton leaves the attribute out altogether, so those rows test the default and
    // not an empty value.
    Resource *r = groupItem(QStringLiteral("2"), type, {10, 10, 60, 60}, {100, 100, 300, 200},
                            sobreBoton.isEmpty() ? QString() : QStringLiteral("sobreBoton=\"%1\"").arg(sobreBoton));
    r->setCapaPopUp(capaPopUp);
    GroupButton *b = stage.paint(r);
    for (const QString &key : {QStringLiteral("0"), QStringLiteral("1")})
        for (int i = 0; i < 2; ++i)
            Public::addMediaToLayerContainer(stage.group, new Filler, key);
    // Checks the starting order, on which the expected indices of all rows rest.
    QCOMPARE(Public::getElementIndexInLayer(stage.group, b, QStringLiteral("0")), 2.0);
    b->createAndOperResource();
    GroupButtonContainer *c = overlayOf(r);
    QVERIFY(c);
    QCOMPARE(Public::getElementIndexInLayer(stage.group, c, layer), double(overlayIndex));
    QCOMPARE(Public::getElementIndexInLayer(stage.group, b, QStringLiteral("0")), double(buttonIndex));
}

// A move starts just outside the page: -200 is minus the overlay's height, 768 the page height,
// 1024 the page width and -300 minus the overlay's width. Rows with equal start and end state that
// the setting has no effect for that type or value.
void TestGroupButton::inTweenStartAndEnd_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // the overlay rests at (100, 100), 300 x 200
    QTest::newRow("move in from above") << "IMAGE"
                                        << "moveIn=\"ARRIBA\" durationIn=\"1\""
                                        << "groupY" << -200.0 << 100.0;
    QTest::newRow("move in from below") << "IMAGE"
                                        << "moveIn=\"ABAJO\" durationIn=\"1\""
                                        << "groupY" << 768.0 << 100.0;
    QTest::newRow("move in from the right") << "IMAGE"
                                            << "moveIn=\"DERECHA\" durationIn=\"1\""
                                            << "groupX" << 1024.0 << 100.0;
    // Leaves durationIn out on purpose: the move must still start at the edge and reach its
    // resting place.
    QTest::newRow("move in from the left") << "IMAGE"
                                           << "moveIn=\"IZQUIERDA\""
                                           << "groupX" << -300.0 << 100.0;
    // The number is a percentage of the final opacity, so 50 ends at 0.5, while the word FADE ends
    // at 1.
    QTest::newRow("fade 50") << "IMAGE"
                             << "fadeIn=\"50\" durationIn=\"1\""
                             << "opacity" << 0.0 << 0.5;
    QTest::newRow("fade FADE") << "PAGE_GAL"
                               << "fadeIn=\"FADE\" durationIn=\"1\""
                               << "opacity" << 0.0 << 1.0;
    QTest::newRow("fade on a movie") << "SWF"
                                     << "fadeIn=\"50\" durationIn=\"1\""
                                     << "opacity" << 1.0 << 1.0;
    // The turn starts at the negated angle and ends upright, so 90 runs from -90 to 0.
    QTest::newRow("rotation 90") << "IMAGE"
                                 << "rotationIn=\"90\" durationIn=\"1\""
                                 << "rotation" << -90.0 << 0.0;
    QTest::newRow("rotation not a number") << "IMAGE"
                                           << "rotationIn=\"x\" durationIn=\"1\""
                                           << "rotation" << 0.0 << 0.0;
    QTest::newRow("scale from the top") << "IMAGE"
                                        << "scaleIn=\"ARRIBA\" durationIn=\"1\""
                                        << "scaleY" << 0.0 << 1.0;
    QTest::newRow("scale from the left") << "IMAGE"
                                         << "scaleIn=\"IZQUIERDA\" durationIn=\"1\""
                                         << "scaleX" << 0.0 << 1.0;
    QTest::newRow("scale from below: nothing") << "IMAGE"
                                               << "scaleIn=\"ABAJO\" durationIn=\"1\""
                                               << "scaleY" << 1.0 << 1.0;
    QTest::newRow("video: no tween") << "VIDEO"
                                     << "moveIn=\"ARRIBA\" durationIn=\"1\""
                                     << "groupY" << 100.0 << 100.0;
}

void TestGroupButton::inTweenStartAndEnd()
{
    QFETCH(QString, type);
    QFETCH(QString, attributes);
    QFETCH(QString, property);
    QFETCH(double, start);
    QFETCH(double, end);
    Stage stage;
    Resource *r = groupItem(QStringLiteral("3"), type, {10, 10, 60, 60}, {100, 100, 300, 200}, attributes);
    GroupButton *b = stage.paint(r);
    b->createAndOperResource();
    GroupButtonContainer *c = overlayOf(r);
    QVERIFY(c);
    // Read before control goes back to the event loop, so the tween has set its start value but
    // has not moved on yet. The property is looked up by name, which lets one function serve all
    // rows.
    QCOMPARE(c->property(property.toLatin1()).toDouble(), start);
    // Waits with the event loop running, which the tween needs in order to advance; the end value
    // is final once the button reports ready.
    QTRY_VERIFY(b->multimediaReady());
    QCOMPARE(c->property(property.toLatin1()).toDouble(), end);
    // the close picture's resting place is worked out from the resting place
    QCOMPARE(c->definitiveY, 100.0);
}

// For a move out, the attribute names the side the overlay comes from, so it leaves on the
// opposite one: ARRIBA ends at 768, below the page, and ABAJO at -200. An invalid QVariant means
// that the tween has no value for the property at all, which differs from a target of 0.
void TestGroupButton::outTweenTargets_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("target");
    QTest::newRow("move out, from above: down") << "IMAGE"
                                                << "moveOut=\"ARRIBA\""
                                                << "groupY" << QVariant(768.0);
    QTest::newRow("move out, from below: up") << "IMAGE"
                                              << "moveOut=\"ABAJO\""
                                              << "groupY" << QVariant(-200.0);
    QTest::newRow("move out, from the right: left") << "IMAGE"
                                                    << "moveOut=\"DERECHA\""
                                                    << "groupX" << QVariant(-300.0);
    QTest::newRow("move out, from the left: right") << "IMAGE"
                                                    << "moveOut=\"IZQUIERDA\""
                                                    << "groupX" << QVariant(1024.0);
    QTest::newRow("fade out") << "IMAGE"
                              << "fadeOut=\"FADE\""
                              << "opacity" << QVariant(0.0);
    QTest::newRow("fade out of a movie: none") << "SWF"
                                               << "fadeOut=\"FADE\""
                                               << "opacity" << QVariant();
    QTest::newRow("scale out to the top") << "IMAGE"
                                          << "scaleOut=\"ARRIBA\""
                                          << "scaleY" << QVariant(0.0);
    QTest::newRow("scale out to the right: none") << "IMAGE"
                                                  << "scaleOut=\"DERECHA\""
                                                  << "scaleX" << QVariant();
}

void TestGroupButton::outTweenTargets()
{
    QFETCH(QString, type);
    QFETCH(QString, attributes);
    QFETCH(QString, property);
    QFETCH(QVariant, target);
    Stage stage;
    Resource *r = groupItem(QStringLiteral("4"), type, {10, 10, 60, 60}, {100, 100, 300, 200},
                            attributes + QStringLiteral(" durationOut=\"2\" delayOut=\"0.5\""));
    GroupButton *b = stage.paint(r);
    b->createAndOperResource();
    // The out-tween's parameters are ready as soon as the overlay is opened, long before anything
    // closes it.
    QVERIFY(b->animationOUTParams().has_value());
    QCOMPARE(b->animationOUTParams()->values.value(property), target);
    // Delay and duration are kept in the seconds of the attributes, 0.5 and 2; tweenTimeScale is
    // not worked into the stored values.
    QCOMPARE(b->animationOUTParams()->delay, 0.5);
    QCOMPARE(b->durationAnimationOUT(), 2.0);
    // the overlay rests until the out-tween runs
    QTRY_VERIFY(b->multimediaReady());
    QCOMPARE(overlayOf(r)->groupY(), 100.0);
}

// scaleIn="ABAJO" gives the tween nothing to change, but the opening must still last its full
// duration before the button is ready, the gate opens and the close picture appears.
void TestGroupButton::tweenWithoutValuesWaitsItsDuration()
{
    Stage stage;
    stage.show();
    // 2 seconds at a tenth: 200 ms
    Resource *r = groupItem(QStringLiteral("5"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, {100, 100, 300, 200},
                            QStringLiteral("scaleIn=\"ABAJO\" durationIn=\"2\""));
    GroupButton *b = stage.paint(r);
    b->tweenTimeScale = 0.1;
    QElapsedTimer clock;
    // Started before the tap, so the measured time can only be longer than the wait itself, never
    // shorter.
    clock.start();
    stage.tap(b);
    GroupButtonContainer *c = overlayOf(r);
    QVERIFY(c);
    // at rest at once, not ready, the gate shut, the close picture not shown yet
    QCOMPARE(c->transform(), QTransform());
    QCOMPARE(c->pos(), QPointF(100, 100));
    QVERIFY(!b->multimediaReady());
    QVERIFY(!Public::groupClicEnabled);
    // so it stays, at rest, for the whole 200 ms
    bool changedEarly = false;
    // The condition is called again and again while events run. Each call before readiness notes
    // any early change, so a state that was wrong only for a moment is still caught; checks after
    // the wait would miss it.
    QVERIFY(QTest::qWaitFor([&] {
        if (b->multimediaReady())
            return true;
        changedEarly |= Public::groupClicEnabled || c->img()->opacity() != 0.0 || c->transform() != QTransform()
                        || c->pos() != QPointF(100, 100);
        return false;
    }));
    QVERIFY(!changedEarly);
    // 190 instead of 200 leaves room for a timer that fires slightly early.
    QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(Public::groupClicEnabled);
    QTRY_COMPARE(c->img()->opacity(), 1.0);
}

// A tap shuts the gate for all buttons until the overlay is ready. The first item fades for 30 x
// 0.01 s = 300 ms, and the two further taps have to fall within that time to meet a shut gate.
void TestGroupButton::gateShutWhileOpening()
{
    Stage stage;
    stage.show();
    Resource *slow = groupItem(QStringLiteral("6"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, {100, 100, 300, 200},
                               QStringLiteral("fadeIn=\"FADE\" durationIn=\"30\""));
    Resource *other = groupItem(QStringLiteral("7"), QStringLiteral("IMAGE"), {100, 10, 60, 60}, {500, 300, 300, 200});
    GroupButton *a = stage.paint(slow);
    GroupButton *b = stage.paint(other);
    stage.tap(a);
    QCOMPARE(stage.records, 1);
    QVERIFY(overlayOf(slow));
    QVERIFY(!Public::groupClicEnabled);
    // during the in-tween no tap anywhere opens or records
    stage.tap(b);
    stage.tap(a);
    QCOMPARE(stage.records, 1);
    QVERIFY(!overlayOf(other));
    // an opening by the page passes the gate by
    b->createAndOperResource();
    // Without tween attributes the second overlay is ready at once. Its readiness opens the shared
    // gate, even though the first item has not been waited for.
    QVERIFY(overlayOf(other));
    QVERIFY(b->multimediaReady());
    QVERIFY(Public::groupClicEnabled);
}

// A MAIL item has no overlay, so no tween end could open the gate again; the tap itself must leave
// it open, or no later tap would work. The image tapped afterwards proves that it does.
void TestGroupButton::typeWithoutMediaOnlyReopensGate()
{
    Stage stage;
    stage.show();
    Resource *mail = groupItem(QStringLiteral("8"), QStringLiteral("MAIL"), {10, 10, 60, 60}, {100, 100, 300, 200});
    Resource *image = groupItem(QStringLiteral("9"), QStringLiteral("IMAGE"), {100, 10, 60, 60}, {100, 100, 300, 200});
    GroupButton *m = stage.paint(mail);
    GroupButton *i = stage.paint(image);
    // Counted after both buttons are painted, so only something added by the tap could change the
    // number.
    const int layerSize = stage.group->capaMedio->childItems().size();
    stage.tap(m);
    QCOMPARE(stage.records, 1);
    QVERIFY(Public::groupClicEnabled);
    QCOMPARE(mail->displayObject(), nullptr);
    QCOMPARE(stage.group->capaMedio->childItems().size(), layerSize);
    stage.tap(i);
    QCOMPARE(stage.records, 2);
    QVERIFY(overlayOf(image));
}

// A second tap on the same button counts as a further record, but the overlay must stay the same
// object: it is neither closed nor built anew, and the gate does not stay shut.
void TestGroupButton::tapOnOpenOverlayRecordsAndKeepsIt()
{
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("10"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, {100, 100, 300, 200});
    GroupButton *b = stage.paint(r);
    stage.tap(b);
    GroupButtonContainer *c = overlayOf(r);
    QVERIFY(c && b->multimediaReady());
    stage.tap(b);
    QCOMPARE(stage.records, 2);
    QCOMPARE(overlayOf(r), c);
    QVERIFY(b->multimediaReady());
    QVERIFY(Public::groupClicEnabled);
}

void TestGroupButton::statisticsOffOpensWithoutRecord()
{
    // Must come before the tap; the overlay still has to open, since opening does not depend on
    // recording.
    Configuracion::setSendStatistics(QStringLiteral("0"));
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("11"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, {100, 100, 300, 200});
    GroupButton *b = stage.paint(r);
    stage.tap(b);
    QCOMPARE(stage.records, 0);
    QVERIFY(overlayOf(r));
}

// Walks through a whole life: opening, ready, leaving, gone and opened again. A close is accepted
// only in the ready state. Both tweens last 20 x 0.01 s = 200 ms, long enough for the calls made
// in between.
void TestGroupButton::removeRules()
{
    Stage stage;
    Resource *r =
        groupItem(QStringLiteral("12"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, {100, 100, 300, 200},
                  QStringLiteral("moveIn=\"ARRIBA\" durationIn=\"20\" moveOut=\"ARRIBA\" durationOut=\"20\""));
    GroupButton *b = stage.paint(r);
    b->createAndOperResource();
    // A QPointer turns null when the overlay is destroyed, so the later checks stay valid whether
    // it has been deleted or only taken off the scene.
    QPointer<GroupButtonContainer> c = overlayOf(r);
    // during the in-tween, a close does nothing
    b->remove();
    // The argument false asks for a close without the out-tween; during an opening it is refused
    // just like the plain call.
    b->remove(false);
    QCOMPARE(overlayOf(r), c.data());
    QTRY_VERIFY_WITH_TIMEOUT(b->multimediaReady(), 2000);
    // the out-tween runs; a second close meanwhile does nothing
    b->remove();
    QVERIFY(b->animandoSalida());
    QVERIFY(c->isTweening());
    b->remove(false);
    QCOMPARE(overlayOf(r), c.data());
    QTRY_VERIFY_WITH_TIMEOUT(!r->displayObject(), 2000);
    QVERIFY(!c || !c->parentItem());
    QVERIFY(!b->multimediaReady());
    // the next opening makes a new overlay; remove(false) takes it away at once
    b->createAndOperResource();
    QTRY_VERIFY_WITH_TIMEOUT(b->multimediaReady(), 2000);
    // When the old overlay is already deleted, c.data() is null and this simply says that there is
    // a new one. A raw pointer could match by chance, as freed memory may be used again.
    QVERIFY(overlayOf(r) != c.data());
    b->remove(false);
    QCOMPARE(r->displayObject(), nullptr);
}

void TestGroupButton::closePictureClosesWithOutTween()
{
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("13"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, {100, 100, 300, 200},
                            QStringLiteral("fadeOut=\"FADE\" durationOut=\"5\""));
    GroupButton *b = stage.paint(r);
    stage.tap(b);
    GroupButtonContainer *c = overlayOf(r);
    QVERIFY(c && b->multimediaReady());
    // The picture fades in after the overlay is ready, so the click waits until it is fully shown.
    QTRY_COMPARE(c->img()->opacity(), 1.0);
    // The centre is taken in the picture's own coordinates, then mapped to the scene and on to the
    // viewport, so the click hits wherever the placement rules put the picture.
    const QPointF close = c->img()->mapToScene(c->img()->boundingRect().center());
    QTest::mouseClick(stage.view->viewport(), Qt::LeftButton, {}, stage.view->mapFromScene(close));
    QTRY_VERIFY(b->animandoSalida());
    // While the overlay leaves, it must take no further close taps. The out-tween lasts 5 x 0.01 s
    // = 50 ms.
    QVERIFY(!c->takesCloseTaps());
    QTRY_VERIFY(!r->displayObject());
}

// Opening an item closes the open one with the same button group, but only after the new overlay
// is ready and the page's timer has run out. The item of group B stays open throughout, which
// shows that the closing is limited to the group.
void TestGroupButton::buttonGroupClosesMates()
{
    Stage stage;
    Resource *first = groupItem(QStringLiteral("20"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, {100, 100, 300, 200},
                                QStringLiteral("moveOut=\"ARRIBA\" durationOut=\"1\""));
    Resource *second = groupItem(QStringLiteral("21"), QStringLiteral("IMAGE"), {100, 10, 60, 60}, {500, 300, 300, 200},
                                 QStringLiteral("fadeIn=\"FADE\" durationIn=\"10\""));
    Resource *elsewhere =
        groupItem(QStringLiteral("22"), QStringLiteral("IMAGE"), {200, 10, 60, 60}, {500, 300, 300, 200});
    first->setButtonGroup(QStringLiteral("A"));
    second->setButtonGroup(QStringLiteral("A"));
    elsewhere->setButtonGroup(QStringLiteral("B"));
    GroupButton *a = stage.paint(first);
    GroupButton *b = stage.paint(second);
    GroupButton *c = stage.paint(elsewhere);
    c->createAndOperResource();
    a->createAndOperResource();
    QVERIFY(a->multimediaReady());
    QVERIFY(c->multimediaReady());
    // another group's report leaves the overlay of group A open
    QTRY_VERIFY(!stage.page.timerTransiciones().isActive());
    QVERIFY(overlayOf(first));
    b->createAndOperResource();
    // not before the second is ready
    QVERIFY(!b->multimediaReady());
    // The second item fades for 10 x 0.01 s = 100 ms. The flag remembers whether the first one
    // vanished or began to leave during that time, and it is updated before the condition returns,
    // so each poll counts.
    bool closedEarly = false;
    QVERIFY(QTest::qWaitFor([&] {
        closedEarly |= !b->multimediaReady() && (!overlayOf(first) || a->animandoSalida());
        return b->multimediaReady();
    }));
    QVERIFY(!closedEarly);
    // then with its out-tween, after the page's delay
    QTRY_VERIFY(a->animandoSalida());
    QTRY_VERIFY(!first->displayObject());
    QVERIFY(overlayOf(second));
    QVERIFY(overlayOf(elsewhere));
}

// A press on an overlay bubbles up to the view as three events in a fixed order. The container's
// own click comes first and does not have the button as its target; the down and up events that
// follow name the button, which the suffix makes visible in the list.
void TestGroupButton::pressOnOverlayIsReported()
{
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("23"), QStringLiteral("PAGE_GAL"), {10, 10, 60, 60}, {100, 100, 300, 200});
    GroupButton *b = stage.paint(r);
    b->createAndOperResource();
    QVERIFY(overlayOf(r));
    QStringList heard;
    for (const QString &type : {GroupButtonContainer::GROUP_CONTAINER_CLICKED, ItemSelectEvent::ITEM_MOUSE_DOWN,
                                ItemSelectEvent::ITEM_MOUSE_UP})
        EventListeners::listen(stage.view, type, &stage.window, [&heard, b](BubblingEvent &e) {
            heard << e.type() + (e.target() == b ? QStringLiteral("@button") : QString());
        });
    // a press on the media inside the overlay
    QTest::mouseClick(stage.view->viewport(), Qt::LeftButton, {}, stage.view->mapFromScene(QPointF(250, 200)));
    QCOMPARE(heard, (QStringList{GroupButtonContainer::GROUP_CONTAINER_CLICKED,
                                 ItemSelectEvent::ITEM_MOUSE_DOWN + QStringLiteral("@button"),
                                 ItemSelectEvent::ITEM_MOUSE_UP + QStringLiteral("@button")}));
}

// An overlay can be destroyed before its in-tween ends, here within 300 ms. The end that would
// open the gate never comes then, so the destruction has to do it and must also clear the item's
// displayObject.
void TestGroupButton::overlayDiscardedWhileOpeningReopensGate()
{
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("24"), QStringLiteral("IMAGE"), {10, 10, 60, 60}, {100, 100, 300, 200},
                            QStringLiteral("fadeIn=\"FADE\" durationIn=\"30\""));
    GroupButton *b = stage.paint(r);
    stage.tap(b);
    QVERIFY(!Public::groupClicEnabled);
    // the page's reset leaves an opening overlay alone; the teardown of the layers drops it
    stage.page.reset();
    QVERIFY(overlayOf(r));
    stage.group->removeAllLayersElements();
    // The overlay may be released with deleteLater, and no event loop runs here, so the pending
    // deletions are carried out by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(Public::groupClicEnabled);
    QCOMPARE(r->displayObject(), nullptr);
}

// When the native player cannot be created, the opening has to be undone completely: no new
// context, no overlay in the layer, no displayObject, and a gate that is open again after the tap
// had shut it.
void TestGroupButton::failedNativeVideoReopensGate()
{
    PageFixture::useDevice(QStringLiteral("Android"));
    // the plug-in of the native video is missing
    const auto contexts = m_ext->contexts().size();
    m_ext->missing << QString::fromLatin1(BuildSettings::pluginVideo);
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("25"), QStringLiteral("VIDEO"), {10, 10, 60, 60}, {100, 100, 300, 200});
    GroupButton *b = stage.paint(r);
    const int layerSize = stage.group->capaMedio->childItems().size();
    stage.tap(b);
    QCOMPARE(m_ext->contexts().size(), contexts);
    QVERIFY(Public::groupClicEnabled);
    QCOMPARE(r->displayObject(), nullptr);
    QCOMPARE(stage.group->capaMedio->childItems().size(), layerSize);
}

namespace {
// Gives the context created last, that of the video just opened. The list must not be empty, so it
// is called only after a tap has opened a video.
platform::NativeExtensionsFake::Context *lastContext(platform::NativeExtensionsFake *ext)
{
    return qobject_cast<platform::NativeExtensionsFake::Context *>(ext->contexts().constLast());
}

// Counts calls over the fake's whole life. Each test gets a new fake from init, so the numbers
// start at 0, and a second opening in one test gives 2.
int callsOf(const platform::NativeExtensionsFake &ext, const QString &function)
{
    int n = 0;
    for (const auto &c : ext.calls)
        n += c.function == function ? 1 : 0;
    return n;
}
} // namespace

// Closing a native video takes two steps: remove() only asks the player to close, and the overlay
// stays until the player reports VIDEO_CLOSE. A tap in between is recorded but must not open a
// second player.
void TestGroupButton::androidVideoClosing()
{
    PageFixture::useDevice(QStringLiteral("Android"));
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("26"), QStringLiteral("VIDEO"), {10, 10, 60, 60}, {100, 100, 300, 200});
    GroupButton *b = stage.paint(r);
    stage.tap(b);
    GroupButtonContainer *c = overlayOf(r);
    QVERIFY(c && b->multimediaReady());
    QCOMPARE(callsOf(*m_ext, QStringLiteral("open")), 1);
    // the native video gets the popup rectangle moved by half the free screen
    const auto setSize = std::find_if(m_ext->calls.cbegin(), m_ext->calls.cend(),
                                      [](const auto &call) { return call.function == QLatin1String("setSize"); });
    // Guards the access in the next line, which would read past the end of the list if no such
    // call was made.
    QVERIFY(setSize != m_ext->calls.cend());
    // Half the free screen is (1280 - 1024) / 2 = 128 across and (800 - 768) / 2 = 16 down, so the
    // popup corner (100, 100) becomes (228, 116). Width and height stay as they are.
    QCOMPARE(setSize->args.mid(0, 4), (QVariantList{228, 116, 300, 200}));

    b->remove();
    QCOMPARE(callsOf(*m_ext, QStringLiteral("close")), 1);
    // Still the same overlay, as the player has not answered yet.
    QCOMPARE(r->displayObject(), c);
    // until the video reports its close a tap records and only opens the gate
    stage.tap(b);
    QCOMPARE(stage.records, 2);
    QVERIFY(Public::groupClicEnabled);
    QCOMPARE(callsOf(*m_ext, QStringLiteral("open")), 1);
    lastContext(m_ext)->emitStatus(QStringLiteral("VIDEO_CLOSE"));
    // Read directly after the status, so the overlay has to be dropped within the handling of
    // VIDEO_CLOSE and not at some later turn of the event loop.
    QCOMPARE(r->displayObject(), nullptr);
    stage.tap(b);
    QCOMPARE(callsOf(*m_ext, QStringLiteral("open")), 2);
    QVERIFY(overlayOf(r) && overlayOf(r) != c);
}

// The player may report its close without remove() having been called, for instance when the video
// ends the playback on its own side. The overlay must go just the same and the button must be able
// to open again.
void TestGroupButton::androidVideoClosingByItself()
{
    PageFixture::useDevice(QStringLiteral("Android"));
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("27"), QStringLiteral("VIDEO"), {10, 10, 60, 60}, {100, 100, 300, 200});
    GroupButton *b = stage.paint(r);
    stage.tap(b);
    QPointer<GroupButtonContainer> c = overlayOf(r);
    QVERIFY(c);
    lastContext(m_ext)->emitStatus(QStringLiteral("VIDEO_CLOSE"));
    QCOMPARE(r->displayObject(), nullptr);
    QVERIFY(!c || !c->parentItem());
    QVERIFY(!b->multimediaReady());
    stage.tap(b);
    QVERIFY(overlayOf(r));
}

// Touches on the native video reach the program as statuses with coordinates and not as mouse
// events. They have to be matched against the close picture, and a down and up on it must close
// the video.
void TestGroupButton::touchOnNativeVideoReachesClosePicture()
{
    PageFixture::useDevice(QStringLiteral("Android"));
    Stage stage;
    stage.show();
    Resource *r = groupItem(QStringLiteral("28"), QStringLiteral("VIDEO"), {10, 10, 60, 60}, {100, 100, 300, 200});
    r->setBotonCerrarAdentro(QStringLiteral("1"));
    GroupButton *b = stage.paint(r);
    stage.tap(b);
    GroupButtonContainer *c = overlayOf(r);
    QVERIFY(c);
    QTRY_COMPARE(c->img()->opacity(), 1.0);
    // inside the top right corner: the close picture at (345, 105) on the stage
    const QPoint close =
        stage.view->viewport()->mapTo(&stage.window, stage.view->mapFromScene(c->img()->mapToScene(25, 25)));
    // The point is the picture's centre, (25, 25) from its corner and so (370, 130) on the stage,
    // turned into window coordinates because the status text carries those.
    const QString where = QStringLiteral("0,%1,%2").arg(close.x()).arg(close.y());
    lastContext(m_ext)->emitStatus(QStringLiteral("ACTION_DOWN"), where);
    lastContext(m_ext)->emitStatus(QStringLiteral("ACTION_UP"), where);
    // The single close call shows that the two statuses together count as one tap. No VIDEO_CLOSE
    // follows here, so the button remains in its leaving state.
    QTRY_COMPARE(callsOf(*m_ext, QStringLiteral("close")), 1);
    QVERIFY(b->animandoSalida());
}

QTEST_MAIN(TestGroupButton)
#include "tst_groupbutton.moc"
