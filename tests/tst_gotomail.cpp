/*
 * Checks the go-to and mail buttons of a page, from a single button on an empty page area up to
 * the sample catalog in its full view. Before each test init() installs fakes for the native
 * extensions and the link opener, so a tap on a mail button ends as a recorded call that the test
 * reads through m_ext or m_opener. Go-to buttons are followed through the event that bubbles up to
 * a listener, whose target names the wanted page. Buttons built by hand get their fields first and
 * their parent last. The device name is a global, so cleanup() puts it back.
 */
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/statistics/StatisticsHelper.h"
#include "com/ui/GraphicsBubbling.h"
#include "components/ComponentFactory.h"
#include "components/GoToButton.h"
#include "components/IconTapArea.h"
#include "components/ImageCoverGroup.h"
#include "components/MailSender.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/Stage.h"
#include "platform/UrlOpener.h"
#include "qzm_build_settings.h"
#include "support/CatalogServer.h"
#include "support/PageArea.h"
#include "support/PageFixture.h"
#include "support/PlayerState.h"
#include "support/RowFixtures.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// The product folder of a run: the sample's page pictures of one catalog.
bool copySamplePages(const QString &documents, const QString &prefix)
{
    // With the prefix "p201_" the pattern is "uploads/p201_*". True means that at least one file
    // was copied, not that the set is complete.
    return putSampleContent(documents, {QStringLiteral("uploads/") + prefix + u'*'}) > 0;
}

// All limits are strict: blue from 71 to 119, red below 60, green below 80. The upper limit on
// blue matters, since it keeps white and light page colours out.
bool isIconBlue(QColor c) { return c.blue() > 70 && c.blue() < 120 && c.red() < 60 && c.green() < 80; }
} // namespace

class TestGoToMail : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void samplePageOfButtons();
    void sampleJumpThroughCatalogView();

    void iconSquare_data();
    void iconSquare();
    void goToTapBubblesToTheView();
    void transparentGoToStillJumps();
    void goToRelaysPressAndRelease();

    void mailPerDevice_data();
    void mailPerDevice();
    void mailRelaysNoPress();
    void desktopMailRefusesAddress();

private:
    std::unique_ptr<PlayerState> m_state;
    // Plain pointers into the fakes, which belong to the platform after install(). They are set
    // anew for each test and must not be deleted here.
    platform::NativeExtensionsFake *m_ext = nullptr;
    platform::UrlOpenerFake *m_opener = nullptr;
    // The device name found before the test, kept for cleanup().
    QString m_os;
};

void TestGoToMail::init()
{
    m_state = std::make_unique<PlayerState>();
    auto ext = std::make_unique<platform::NativeExtensionsFake>();
    // The pointer is taken before the move, since the unique_ptr is empty afterwards.
    m_ext = ext.get();
    platform::NativeExtensions::install(std::move(ext));
    auto opener = std::make_unique<platform::UrlOpenerFake>();
    m_opener = opener.get();
    platform::UrlOpener::install(std::move(opener));
    m_os = Public::DEVICE_OS;
    // Desktop is the default for all tests here; mailPerDevice() sets its own device on top. Mail
    // buttons then open a link instead of calling an extension.
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
}

void TestGoToMail::cleanup()
{
    // Qt Test also calls cleanup() after a failed test, so a device set by one row does not leak
    // into the next.
    Public::DEVICE_OS = m_os;
    m_state.reset();
}

void TestGoToMail::samplePageOfButtons()
{
    TempFolders folders;
    const QString uploads = folders.folders().documents() + QStringLiteral("/Qorvane/uploads");
    // QFile::copy() does not create folders, so the path must exist first. It also refuses to
    // overwrite, which is no trouble in a fresh temporary folder.
    QVERIFY(QDir().mkpath(uploads));
    const QString picture = QStringLiteral("p201_botones.jpg");
    QVERIFY(QFile::copy(CatalogServer::sampleFixtures() + QStringLiteral("/content/uploads/") + picture,
                        uploads + u'/' + picture));

    PageFixture fixture;
    Public::widthScreenReference = 1024;
    Public::heightScreenReference = 768;
    const QStringList rows = sampleBodyRows(QStringLiteral("201"));
    // An empty list would build a catalog without pages, so the test stops here with a clearer
    // message.
    QVERIFY(!rows.isEmpty());
    fixture.catalog->buildStructure(rows);
    Page *page = fixture.catalog->pagesMap().value(QStringLiteral("5221"));
    QVERIFY(page);

    PageArea area;
    auto *slot = new PageRendererGroup;
    slot->setSize(1024, 768);
    slot->setParentItem(&area.layer);
    bool painted = false;
    QObject listener;
    // Registered before initiaizePage() so that an event sent during the call still sets painted.
    EventListeners::listen(slot, PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE, &listener,
                           [&](BubblingEvent &) { painted = true; });
    slot->initiaizePage(page);
    QTRY_VERIFY(painted);
    area.show();

    // the go-to and mail buttons of the page, each at its place
    auto component = [page](const QString &id) { return page->getResource(id)->displayObject(); };
    // qobject_cast gives null for a missing component as well as for one of another class, so one
    // check covers both.
    QVERIFY(qobject_cast<GoToButton *>(component(QStringLiteral("6221"))));
    QVERIFY(qobject_cast<GoToButton *>(component(QStringLiteral("6223")))); // "POPUP": straight on the page too
    QVERIFY(qobject_cast<MailSender *>(component(QStringLiteral("6224"))));
    QCOMPARE(qobject_cast<GoToButton *>(component(QStringLiteral("6223")))->img()->side(), 44.0);
    // The icon is 0.8 of the shorter side of its zone, cut to whole pixels, so a side of 32
    // belongs to a zone of 40 and a bit more. iconSquare_data() lists the rule's cases.
    QCOMPARE(qobject_cast<MailSender *>(component(QStringLiteral("6224")))->img()->side(), 32.0);
    QCOMPARE(qobject_cast<MailSender *>(component(QStringLiteral("6226")))->img()->side(), 16.0);

    // Taken before any tap, so the pixels show the buttons at rest.
    const QImage shot = area.view.grab().toImage();
    QVERIFY(saveScreenshot(shot, QStringLiteral("gotomail-sample-page.png")));
    QVERIFY(isIconBlue(shot.pixelColor(180 - 15, 320)));  // visible go-to
    QVERIFY(isIconBlue(shot.pixelColor(130 - 12, 560)));  // visible mail
    // The same kind of point as on the visible buttons, but the page picture must show here. The
    // tap on this go-to further down proves that it still works without being seen.
    QVERIFY(!isIconBlue(shot.pixelColor(460 - 15, 320))); // transparent go-to
    QVERIFY(!isIconBlue(shot.pixelColor(460 - 15, 560))); // transparent mail

    // the invisible go-to zone asks for the third page of the catalog
    QString target;
    // For a go-to button url_mail() holds the id of the page to jump to. It is read from the
    // event's target, since the event itself is not asked for a page.
    EventListeners::listen(&area.view, GoToButton::GO_TO_PAGE, &listener, [&](BubblingEvent &e) {
        target = qobject_cast<GoToButton *>(e.target())->resource->url_mail();
    });
    area.click({460, 320});
    QCOMPARE(target, QStringLiteral("503"));
    // The index counts from 0, so 2 is the third page.
    QCOMPARE(fixture.catalog->pagesArr().indexOf(fixture.catalog->pagesMap().value(target)), 2);

    // the visible mail button opens the desktop's mail link; the one without address too
    area.click({130, 560});
    area.click({670, 590});
    // Exactly two links after two taps: the go-to tap before them must not have opened one.
    QCOMPARE(m_opener->opened.size(), 2);
    // Compared in fully encoded form, so the text is the link as it would be handed on. The body
    // is present but empty.
    QCOMPARE(m_opener->opened[0].toString(QUrl::FullyEncoded),
             QStringLiteral("mailto:ventas@example.com?subject=Asunto&body="));
    // Without an address the link keeps subject and body and leaves the recipient blank.
    QCOMPARE(m_opener->opened[1].toString(QUrl::FullyEncoded), QStringLiteral("mailto:?subject=Asunto&body="));

    slot->removeAllResourcesAndCovers();
}

void TestGoToMail::sampleJumpThroughCatalogView()
{
    TempFolders folders;
    QVERIFY(copySamplePages(folders.folders().documents(), QStringLiteral("p201_")));
    // Called before the catalog is built and shown, so the view starts on a desktop device.
    installDesktopDevice();

    Catalog catalog;
    buildSampleCatalog(catalog, QStringLiteral("201"), QStringLiteral("Colección Primavera"));
    Page *buttons = catalog.pagesMap().value(QStringLiteral("5221"));
    QVERIFY(buttons);
    // The view works on the global current catalog, here a local object. The pointer is cleared at
    // the end; should a failed check leave early, the QPointer turns null by itself when the
    // catalog goes.
    Public::catalogCurrent = QPointer<Catalog>(&catalog);

    {
        // The inner block destroys the window and its view while the catalog they show is still
        // alive.
        QWidget window;
        CatalogContentView *view = nullptr;
        showCatalogView(window, view);
        // A failed check inside showCatalogView() returns only from that function. Without this
        // test the code would go on with a view that may still be null.
        if (QTest::currentTestFailed())
            return;

        // jumpToIndex() counts from 0, while nroPaginaActual() below counts from 1: the third page
        // is index 2 but number 3.
        view->jumpToIndex(int(catalog.pagesArr().indexOf(buttons)));
        // The tap needs the page at rest; during the move the computed point would no longer match
        // the button.
        QTRY_VERIFY(!view->isSettling());
        QCOMPARE(catalog.pageCurrent(), buttons);
        auto *invisible = qobject_cast<GoToButton *>(buttons->getResource(QStringLiteral("6222"))->displayObject());
        QVERIFY(invisible);
        // Only the icon is transparent. The tap area stays in place and is what the click below
        // aims at.
        QCOMPARE(invisible->img()->opacity(), 0.0);

        QVERIFY(saveScreenshot(&window, QStringLiteral("gotomail-catalog-view.png")));

        // a tap on the invisible zone shows the third page
        CatalogPager *pager = view->listaScroller();
        // The centre goes from the tap area to the scene and then to the viewport, so the click
        // hits whatever scale and scroll position the view has.
        QGraphicsObject *area = invisible->buttonContainer();
        QTest::mouseClick(pager->viewport(), Qt::LeftButton, {},
                          pager->mapFromScene(area->mapToScene(area->boundingRect().center())));
        QTRY_COMPARE(view->nroPaginaActual(), 3);
        // The number may change while the pages still move, so the current page is read only once
        // the view has settled.
        QTRY_VERIFY(!view->isSettling());
        QCOMPARE(catalog.pageCurrent()->idContent(), QStringLiteral("503"));
    }
    Public::catalogCurrent = QPointer<Catalog>();
}

void TestGoToMail::iconSquare_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("side");
    // The shorter side counts: 0.8 * 40 = 32. The next row has the short side the other way round,
    // 0.8 * 20 = 16.
    QTest::newRow("100x40") << 100.0 << 40.0 << 32;
    QTest::newRow("20x100") << 20.0 << 100.0 << 16;
    // 0.8 * 200 would be 160; the icon is held at 45 at most.
    QTest::newRow("200x300") << 200.0 << 300.0 << 45;
    QTest::newRow("56x56 (44.8 cut)") << 56.0 << 56.0 << 44;
    // 0.8 * 3 = 2.4, cut to 2, so a tiny zone still gets an icon.
    QTest::newRow("3x3") << 3.0 << 3.0 << 2;
}

void TestGoToMail::iconSquare()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, side);
    // The static rule is checked alone first; below, both kinds of button must arrive at the same
    // side.
    QCOMPARE(GoToButton::iconSide(width, height), side);

    PageArea area;
    Resource item;
    item.setType(QStringLiteral("GOTO"));
    auto *goTo = new GoToButton;
    goTo->resource = &item;
    goTo->buttonX = 10;
    goTo->buttonY = 20;
    goTo->buttonWidth = width;
    goTo->buttonHeight = height;
    // Attached last, once the fields are set, because the checks below read the laid out button at
    // once. The layer becomes the parent item and deletes the button with itself.
    goTo->setParentItem(&area.layer);
    // the button stays at the layer's origin; its tap area stands at the rectangle
    QCOMPARE(goTo->pos(), QPointF(0, 0));
    QCOMPARE(goTo->buttonContainer()->pos(), QPointF(10, 20));
    QCOMPARE(goTo->buttonContainer()->boundingRect(), QRectF(0, 0, width, height));
    QCOMPARE(goTo->img()->boundingRect(), QRectF(0, 0, side, side));
    // The icon's rectangle is mapped into the tap area's coordinates first, and must lie within it
    // in every row, the 3 x 3 one included.
    QVERIFY(
        goTo->buttonContainer()->boundingRect().contains(goTo->img()->mapRectToParent(goTo->img()->boundingRect())));
    QCOMPARE(goTo->img()->source(), GoToButton::iconGoTo);
    QVERIFY(goTo->img()->hasPicture());
    QCOMPARE(goTo->img()->opacity(), 1.0);

    auto *mail = new MailSender;
    mail->direccion = QStringLiteral("ventas@example.com");
    // A mail button is placed by its own position, unlike the go-to button, which stays at the
    // origin and takes buttonX and buttonY.
    mail->setPos(300, 200);
    mail->buttonWidth = width;
    mail->buttonHeight = height;
    mail->setParentItem(&area.layer);
    QCOMPARE(mail->buttonContainer()->boundingRect(), QRectF(0, 0, width, height));
    QCOMPARE(mail->img()->boundingRect(), QRectF(0, 0, side, side));
    QVERIFY(mail->img()->hasPicture());
}

void TestGoToMail::goToTapBubblesToTheView()
{
    PageArea area;
    Resource item;
    item.setType(QStringLiteral("GOTO"));
    item.setUrl_mail(QStringLiteral("503"));
    auto *goTo = new GoToButton;
    goTo->resource = &item;
    // The zone runs from 880 to 1000 and from 680 to 740, so the tap at (940, 710) hits its
    // middle.
    goTo->buttonX = 880;
    goTo->buttonY = 680;
    goTo->buttonWidth = 120;
    goTo->buttonHeight = 60;
    goTo->setParentItem(&area.layer);
    area.show();

    QStringList targets;
    QObject listener;
    EventListeners::listen(&area.view, GoToButton::GO_TO_PAGE, &listener, [&](BubblingEvent &event) {
        // The listener sits on the view, outside the scene's items, so the event reaches it only
        // by bubbling.
        QVERIFY(event.bubbles());
        auto *button = qobject_cast<GoToButton *>(event.target());
        QVERIFY(button);
        // A button without a resource yields a text instead of a null access, and the comparison
        // then shows what went wrong.
        targets << (button->resource ? button->resource->url_mail() : QStringLiteral("no resource"));
    });

    area.click({940, 710});
    QCOMPARE(targets, QStringList{QStringLiteral("503")});
    // outside the tap area nothing is asked
    area.click({870, 710});
    // 5 pixels below the zone's lower edge at 740; the tap before was 10 pixels left of its edge
    // at 880.
    area.click({940, 745});
    QCOMPARE(targets.size(), 1);
}

void TestGoToMail::transparentGoToStillJumps()
{
    PageArea area;
    Resource item;
    item.setType(QStringLiteral("GOTO"));
    item.setUrl_mail(QStringLiteral("502"));
    // Makes the icon's opacity 0 without taking the button out of reach of the pointer.
    item.setTransparent(1);
    auto *goTo = new GoToButton;
    goTo->resource = &item;
    goTo->buttonX = 100;
    goTo->buttonY = 100;
    goTo->buttonWidth = 200;
    goTo->buttonHeight = 100;
    goTo->setParentItem(&area.layer);
    area.show();
    QCOMPARE(goTo->img()->opacity(), 0.0);

    int jumps = 0;
    QObject listener;
    // Listens on the layer, the button's direct parent, so one step up is enough here.
    EventListeners::listen(&area.layer, GoToButton::GO_TO_PAGE, &listener, [&](BubblingEvent &) { ++jumps; });
    area.click({200, 150});
    // Exactly one: a tap must not ask for the page twice.
    QCOMPARE(jumps, 1);
}

void TestGoToMail::goToRelaysPressAndRelease()
{
    PageArea area;
    Resource item;
    item.setType(QStringLiteral("GOTO"));
    item.setUrl_mail(QStringLiteral("502"));
    auto *goTo = new GoToButton;
    goTo->resource = &item;
    goTo->buttonX = 100;
    goTo->buttonY = 100;
    goTo->buttonWidth = 200;
    goTo->buttonHeight = 100;
    goTo->setParentItem(&area.layer);
    area.show();
    QVERIFY(goTo->relaysPresses());

    QStringList seen;
    QList<QPointF> points;
    QObject listener;
    for (const QString &type :
         {ItemSelectEvent::ITEM_MOUSE_DOWN, ItemSelectEvent::ITEM_MOUSE_UP, GoToButton::GO_TO_PAGE})
        EventListeners::listen(&area.view, type, &listener, [&](BubblingEvent &e) {
            // QCOMPARE inside the lambda returns only from the lambda, but the failure still marks
            // the whole test.
            QCOMPARE(e.target(), goTo);
            seen << e.type();
            // The jump is no ItemSelectEvent and adds no point, so a tap gives three names but two
            // points.
            if (auto *select = dynamic_cast<ItemSelectEvent *>(&e))
                points << select->touchPoint;
        });

    // a tap: press, release, then the jump
    area.click({150, 120});
    // The order matters: the view hears of the press and the release before it is asked to jump.
    QCOMPARE(seen, (QStringList{"ITEM_MOUSE_DOWN", "ITEM_MOUSE_UP", "goToPage"}));
    // The points are scene coordinates, the same numbers that were clicked.
    QCOMPARE(points, (QList<QPointF>{{150, 120}, {150, 120}}));

    // pressed on the button, let go beside it: the release is relayed, no jump
    seen.clear();
    // Both lists start empty again, so the second gesture is compared on its own.
    points.clear();
    QTest::mousePress(area.view.viewport(), Qt::LeftButton, {}, area.view.mapFromScene(QPointF(120, 110)));
    // The zone ends at (300, 200), so (400, 300) is well outside when the button is let go. The
    // release still goes to the item that took the press, and it carries its own point, not that
    // of the press.
    QTest::mouseMove(area.view.viewport(), area.view.mapFromScene(QPointF(400, 300)));
    QTest::mouseRelease(area.view.viewport(), Qt::LeftButton, {}, area.view.mapFromScene(QPointF(400, 300)));
    QCOMPARE(seen, (QStringList{"ITEM_MOUSE_DOWN", "ITEM_MOUSE_UP"}));
    QCOMPARE(points, (QList<QPointF>{{120, 110}, {400, 300}}));
}

void TestGoToMail::mailPerDevice_data()
{
    // An empty extension means that no native call may happen, an empty link that nothing may be
    // opened. No row expects both.
    QTest::addColumn<QString>("os");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("link");

    const QString address = QStringLiteral("ventas@example.com");
    // Four arguments on Android with the address first, five on iOS with the address third. Both
    // go to a function of the same name, so only the extension and the place of the address tell
    // them apart.
    QTest::newRow("android: address first")
        << Public::OS_ANDROID.get() << false << QString::fromUtf8(BuildSettings::pluginNativeUtils)
        << QVariantList{address, "", "", ""} << QString();
    QTest::newRow("ios: address third") << Public::OS_IOS.get() << false
                                        << QString::fromUtf8(BuildSettings::pluginMailComposer)
                                        << QVariantList{"", "", address, "", ""} << QString();
    QTest::newRow("desktop: mailto with Asunto") << Public::OS_DESKTOP.get() << false << QString() << QVariantList{}
                                                 << "mailto:ventas@example.com?subject=Asunto&body=";
    // An invisible button must send the same link as a visible one.
    QTest::newRow("desktop: invisible hot spot") << Public::OS_DESKTOP.get() << true << QString() << QVariantList{}
                                                 << "mailto:ventas@example.com?subject=Asunto&body=";
    // A device name outside the known three leaves the tap without effect; there is no fallback to
    // the desktop link.
    QTest::newRow("unknown device: nothing") << "OS_LINUX" << false << QString() << QVariantList{} << QString();
}

void TestGoToMail::mailPerDevice()
{
    QFETCH(QString, os);
    QFETCH(bool, transparent);
    QFETCH(QString, extension);
    QFETCH(QVariantList, args);
    QFETCH(QString, link);
    // Replaces the desktop default of init() before the button is made.
    Public::DEVICE_OS = os;

    PageArea area;
    auto *mail = new MailSender;
    mail->direccion = QStringLiteral("ventas@example.com");
    mail->setPos(80, 680);
    mail->buttonWidth = 120;
    mail->buttonHeight = 60;
    mail->buttonAlpha = transparent ? 0 : 1;
    mail->setParentItem(&area.layer);
    area.show();
    QCOMPARE(mail->img()->opacity(), transparent ? 0.0 : 1.0);

    // The middle of the face, which runs from 80 to 200 and from 680 to 740.
    area.click({140, 710});
    if (extension.isEmpty()) {
        QVERIFY(m_ext->calls.isEmpty());
    } else {
        // The number of calls is checked before the first is read, and the number of arguments
        // before the loop, so no index can run past the end.
        QCOMPARE(m_ext->calls.size(), 1);
        QCOMPARE(m_ext->calls[0].extensionId, extension);
        QCOMPARE(m_ext->calls[0].function, QStringLiteral("sendMail"));
        QCOMPARE(m_ext->calls[0].args.size(), args.size());
        for (int i = 0; i < args.size(); ++i)
            QCOMPARE(m_ext->calls[0].args[i].toString(), args[i].toString());
    }
    if (link.isEmpty()) {
        QVERIFY(m_opener->opened.isEmpty());
    } else {
        QCOMPARE(m_opener->opened.size(), 1);
        QCOMPARE(m_opener->opened[0].toString(QUrl::FullyEncoded), link);
    }
    // a press outside the face sends nothing more
    area.click({60, 710});
    // The press at x = 60 is 20 pixels left of the face. The sum over both fakes stays at the one
    // mail already sent, or at 0 for the unknown device.
    QCOMPARE(m_ext->calls.size() + m_opener->opened.size(), extension.isEmpty() && link.isEmpty() ? 0 : 1);
}

void TestGoToMail::mailRelaysNoPress()
{
    PageArea area;
    auto *mail = new MailSender;
    mail->direccion = QStringLiteral("ventas@example.com");
    mail->setPos(80, 680);
    mail->buttonWidth = 120;
    mail->buttonHeight = 60;
    mail->setParentItem(&area.layer);
    area.show();

    QStringList seen;
    QObject listener;
    // The same events that goToRelaysPressAndRelease() expects from a go-to button; a mail button
    // keeps them to itself.
    for (const QString &type : {ItemSelectEvent::ITEM_MOUSE_DOWN, ItemSelectEvent::ITEM_MOUSE_UP})
        EventListeners::listen(&area.view, type, &listener, [&](BubblingEvent &e) { seen << e.type(); });
    area.click({140, 710});
    // Shows that the tap did reach the button, so the empty list is not the result of a miss.
    QCOMPARE(m_opener->opened.size(), 1);
    QVERIFY(seen.isEmpty());
}

void TestGoToMail::desktopMailRefusesAddress()
{
    PageArea area;
    auto *mail = new MailSender;
    // In a mailto link a "?" ends the address and begins the header fields, so this text would add
    // a second recipient. The button is expected to open nothing and to warn instead.
    mail->direccion = QStringLiteral("ventas@example.com?bcc=otro@example.com");
    mail->buttonWidth = 120;
    mail->buttonHeight = 60;
    mail->setParentItem(&area.layer);
    area.show();

    // Must stand before the tap. It also works as a check, since Qt Test fails the test if the
    // announced warning never comes. The "?" is escaped because the text is a regular expression.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no mail to .*ventas@example.com\\?bcc")));
    area.click({60, 30});
    // The button sits at the origin, so (60, 30) is the middle of its 120 x 60 face and the tap
    // did arrive.
    QVERIFY(m_opener->opened.isEmpty());
}

QTEST_MAIN(TestGoToMail)
#include "tst_gotomail.moc"
