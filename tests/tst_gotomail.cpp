#include "com/Public.h"
#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "com/ui/GraphicsBubbling.h"
#include "components/GoToButton.h"
#include "components/IconTapArea.h"
#include "components/MailSender.h"
#include "platform/NativeExtensions.h"
#include "platform/UrlOpener.h"
#include "qzm_build_settings.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>

namespace {
// A page area: a view over a scene with one layer item, as the pager shows it.
struct PageArea {
    PageArea()
    {
        installGraphicsBubbling();
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(1024, 768);
        scene.setSceneRect(0, 0, 1024, 768);
        scene.addItem(&layer);
    }
    void show()
    {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    void click(const QPointF &scenePoint)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(scenePoint));
    }

    QGraphicsScene scene;
    QGraphicsView view;
    PageComponent layer;
};
} // namespace

class TestGoToMail : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void iconSquare_data();
    void iconSquare();
    void goToTapBubblesToTheView();
    void transparentGoToStillJumps();

    void mailPerDevice_data();
    void mailPerDevice();
    void mailRelaysNoPress();
    void desktopMailRefusesAddress();

private:
    platform::NativeExtensionsFake *m_ext = nullptr;
    platform::UrlOpenerFake *m_opener = nullptr;
    QString m_os;
};

void TestGoToMail::init()
{
    auto ext = std::make_unique<platform::NativeExtensionsFake>();
    m_ext = ext.get();
    platform::NativeExtensions::install(std::move(ext));
    auto opener = std::make_unique<platform::UrlOpenerFake>();
    m_opener = opener.get();
    platform::UrlOpener::install(std::move(opener));
    m_os = Public::DEVICE_OS;
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
}

void TestGoToMail::cleanup()
{
    Public::DEVICE_OS = m_os;
    platform::NativeExtensions::install(nullptr);
    platform::UrlOpener::install(nullptr);
}

void TestGoToMail::iconSquare_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("side");
    QTest::newRow("100x40") << 100.0 << 40.0 << 32;
    QTest::newRow("20x100") << 20.0 << 100.0 << 16;
    QTest::newRow("200x300") << 200.0 << 300.0 << 45;
    QTest::newRow("56x56 (44.8 cut)") << 56.0 << 56.0 << 44;
    QTest::newRow("3x3") << 3.0 << 3.0 << 2;
}

void TestGoToMail::iconSquare()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, side);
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
    goTo->setParentItem(&area.layer);
    // the button stays at the layer's origin; its tap area stands at the rectangle
    QCOMPARE(goTo->pos(), QPointF(0, 0));
    QCOMPARE(goTo->buttonContainer()->pos(), QPointF(10, 20));
    QCOMPARE(goTo->buttonContainer()->boundingRect(), QRectF(0, 0, width, height));
    QCOMPARE(goTo->img()->boundingRect(), QRectF(0, 0, side, side));
    QVERIFY(goTo->buttonContainer()->boundingRect().contains(goTo->img()->mapRectToParent(goTo->img()->boundingRect())));
    QCOMPARE(goTo->img()->source(), GoToButton::iconGoTo);
    QVERIFY(goTo->img()->hasPicture());
    QCOMPARE(goTo->img()->opacity(), 1.0);

    auto *mail = new MailSender;
    mail->direccion = QStringLiteral("ventas@example.com");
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
    goTo->buttonX = 880;
    goTo->buttonY = 680;
    goTo->buttonWidth = 120;
    goTo->buttonHeight = 60;
    goTo->setParentItem(&area.layer);
    area.show();

    QStringList targets;
    QObject listener;
    EventListeners::listen(&area.view, GoToButton::GO_TO_PAGE, &listener, [&](BubblingEvent &event) {
        QVERIFY(event.bubbles());
        auto *button = qobject_cast<GoToButton *>(event.target());
        QVERIFY(button);
        targets << (button->resource ? button->resource->url_mail() : QStringLiteral("no resource"));
    });

    area.click({940, 710});
    QCOMPARE(targets, QStringList{QStringLiteral("503")});
    // outside the tap area nothing is asked
    area.click({870, 710});
    area.click({940, 745});
    QCOMPARE(targets.size(), 1);
}

void TestGoToMail::transparentGoToStillJumps()
{
    PageArea area;
    Resource item;
    item.setType(QStringLiteral("GOTO"));
    item.setUrl_mail(QStringLiteral("502"));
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
    EventListeners::listen(&area.layer, GoToButton::GO_TO_PAGE, &listener, [&](BubblingEvent &) { ++jumps; });
    area.click({200, 150});
    QCOMPARE(jumps, 1);
}

void TestGoToMail::mailPerDevice_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("link");

    const QString address = QStringLiteral("ventas@example.com");
    QTest::newRow("android: address first") << Public::OS_ANDROID.get() << false
                                            << QString::fromUtf8(BuildSettings::pluginNativeUtils)
                                            << QVariantList{address, "", "", ""} << QString();
    QTest::newRow("ios: address third") << Public::OS_IOS.get() << false
                                        << QString::fromUtf8(BuildSettings::pluginMailComposer)
                                        << QVariantList{"", "", address, "", ""} << QString();
    QTest::newRow("desktop: mailto with Asunto") << Public::OS_DESKTOP.get() << false << QString() << QVariantList{}
                                                 << "mailto:ventas@example.com?subject=Asunto&body=";
    QTest::newRow("desktop: invisible hot spot") << Public::OS_DESKTOP.get() << true << QString() << QVariantList{}
                                                 << "mailto:ventas@example.com?subject=Asunto&body=";
    QTest::newRow("unknown device: nothing") << "OS_LINUX" << false << QString() << QVariantList{} << QString();
}

void TestGoToMail::mailPerDevice()
{
    QFETCH(QString, os);
    QFETCH(bool, transparent);
    QFETCH(QString, extension);
    QFETCH(QVariantList, args);
    QFETCH(QString, link);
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

    area.click({140, 710});
    if (extension.isEmpty()) {
        QVERIFY(m_ext->calls.isEmpty());
    } else {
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
    for (const QString &type : {QStringLiteral("ITEM_MOUSE_DOWN"), QStringLiteral("ITEM_MOUSE_UP")})
        EventListeners::listen(&area.view, type, &listener, [&](BubblingEvent &e) { seen << e.type(); });
    area.click({140, 710});
    QCOMPARE(m_opener->opened.size(), 1);
    QVERIFY(seen.isEmpty());
}

void TestGoToMail::desktopMailRefusesAddress()
{
    PageArea area;
    auto *mail = new MailSender;
    mail->direccion = QStringLiteral("ventas@example.com?bcc=otro@example.com");
    mail->buttonWidth = 120;
    mail->buttonHeight = 60;
    mail->setParentItem(&area.layer);
    area.show();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no mail to .*ventas@example.com\\?bcc")));
    area.click({60, 30});
    QVERIFY(m_opener->opened.isEmpty());
}

QTEST_MAIN(TestGoToMail)
#include "tst_gotomail.moc"
