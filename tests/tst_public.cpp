/*
 * Exercises the static helpers of Public: device classification, frame scaling, layer containers,
 * translation, link preparation, catalog order and sync flags, and backup exclusion through a
 * native extension. Public keeps its results in static fields, so a test usually sets some of them
 * or calls an initialiser and then reads others back. A PlayerState made before each row and
 * dropped after it brackets that shared state. Table-driven tests draw their rows from the
 * function of the same name ending in _data. The backup tests also install a fake extension, read
 * its recorded calls and then uninstall it.
 */
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "components/MultimediaGroup.h"
#include "components/PopupResource.h"
#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"
#include "support/AccountFixture.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cmath>

class TestPublic : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every data row, not just around every function. Tests
    // lean on this: translationLanguageOne() sets the language to 1 and leaves it so.
    void init() { m_state = std::make_unique<PlayerState>(); }
    void cleanup()
    {
        // qDeleteAll frees the objects but keeps their pointers in the list. Without the clear,
        // the cleanup of the next row would delete them a second time.
        qDeleteAll(m_catalogs);
        m_catalogs.clear();
        m_state.reset();
    }

    void classifiesDeviceKind_data();
    void classifiesDeviceKind();
    void sizeClass_data();
    void sizeClass();
    void scaleFactors_data();
    void scaleFactors();
    void unknownDpiGivesFiniteValues();
    void observableFieldsAnnounceChanges();
    void initValuesCoverState_data();
    void initValuesCoverState();

    void calculateDimensions_data();
    void calculateDimensions();
    void calculateDimensionsOnRecordAndEmptyFrame();
    void calculateDimensionsOnPopupFrame();

    void layerHelpers();
    void layerHelpersIgnoreUnknownKey();
    void centerPopup();

    void translation_data();
    void translation();
    void translationLanguageOne();
    void prepareLink_data();
    void prepareLink();

    void sortCatalogArrByName();
    void catalogSyncFlags();

    void backupExclusionGoesThroughPlugin();
    void backupExclusionOnlyInsideDownloads_data();
    void backupExclusionOnlyInsideDownloads();

private:
    // Makes a catalog without a parent and records it for deletion in cleanup, so a test that
    // stops early at a failed check does not leak it. Tests must not delete the result themselves.
    Catalog *catalog(const QString &name, const QString &id = {})
    {
        auto *c = new Catalog;
        c->setNombre(name);
        c->setIdScheduler(id);
        m_catalogs << c;
        return c;
    }
    // Owns the catalogs. Lists handed to Public::catalogsArr hold the same pointers and do not own
    // them.
    QList<Catalog *> m_catalogs;
    std::unique_ptr<PlayerState> m_state;
};

void TestPublic::classifiesDeviceKind_data()
{
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("kind");
    QTest::newRow("windows mixed case") << "Adobe wInDoWs"
                                        << "OS_DESKTOP";
    // The system name is found inside longer text, whatever its case, so "WINDOWS" in brackets
    // decides here.
    QTest::newRow("desktop layer text") << "Debian GNU/Linux 12 desktop (WINDOWS class)"
                                        << "OS_DESKTOP";
    QTest::newRow("android mixed case") << "Android Linux"
                                        << "OS_ANDROID";
    // Two names match. OS_MAC is expected, so iOS takes precedence over Android.
    QTest::newRow("ios and android") << "iOS on ANDROID"
                                     << "OS_MAC";
    // No match gives an empty kind rather than a default platform.
    QTest::newRow("none of the three") << "Plan 9"
                                       << "";
}

void TestPublic::classifiesDeviceKind()
{
    QFETCH(QString, manufacturer);
    QFETCH(QString, kind);
    // The arguments after the text are the density, the reference density, the width and the
    // height. Only the text matters to the kind.
    Public::initSystemValues(manufacturer, 132, 160, 1024, 768);
    QCOMPARE(Public::DEVICE_OS.get(), kind);
}

void TestPublic::sizeClass_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("size");
    // Size class depends on pixels and density together: 960x640 is SMALL at 326 but MEDIUM at
    // 132. Swapping width and height changes nothing.
    QTest::newRow("960x640 at 326") << 960 << 640 << 326 << "SMALL";
    QTest::newRow("640x960 at 326") << 640 << 960 << 326 << "SMALL";
    QTest::newRow("960x640 at 132") << 960 << 640 << 132 << "MEDIUM";
    QTest::newRow("1024x768 at 132") << 1024 << 768 << 132 << "MEDIUM";
    // High density alone is not enough, since 1024x600 stays MEDIUM even at 400.
    QTest::newRow("1024x600 at 400") << 1024 << 600 << 400 << "MEDIUM";
    // Density 0 means unknown and must end in MEDIUM, not in a division by zero.
    QTest::newRow("dpi 0") << 960 << 640 << 0 << "MEDIUM";
}

void TestPublic::sizeClass()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, dpi);
    QFETCH(QString, size);
    Public::initSystemValues(QStringLiteral("iOS"), dpi, 160, x, y);
    QCOMPARE(Public::currentSize.get(), size);
}

void TestPublic::scaleFactors_data()
{
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("scaled");
    // Only Android at 480x320, in either orientation, is scaled. The last two rows change the size
    // or the platform alone, to show that both conditions are needed.
    QTest::newRow("android 480x320") << "Android" << 480 << 320 << true;
    QTest::newRow("android 320x480") << "Android" << 320 << 480 << true;
    QTest::newRow("android 800x480") << "Android" << 800 << 480 << false;
    QTest::newRow("ios 480x320") << "iOS" << 480 << 320 << false;
}

void TestPublic::scaleFactors()
{
    QFETCH(QString, manufacturer);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, scaled);
    // Both densities are 160, so their ratio is 1 and cannot be the cause of a factor other than
    // 1.0.
    Public::initSystemValues(manufacturer, 160, 160, x, y);
    // The four factors differ from each other, so a mix-up between fields would show.
    QCOMPARE(Public::scaleH.get(), scaled ? 0.5 : 1.0);
    QCOMPARE(Public::scaleV.get(), scaled ? 0.8 : 1.0);
    QCOMPARE(Public::scaleI.get(), scaled ? 0.75 : 1.0);
    QCOMPARE(Public::scaleC.get(), scaled ? 0.6 : 1.0);
}

void TestPublic::unknownDpiGivesFiniteValues()
{
    // With density 0 the ratio falls back to 1.0, where a plain 96 / 0 would be infinite.
    Public::initSystemValues(QStringLiteral("WINDOWS"), 0, 96, 1920, 1080);
    QCOMPARE(Public::DPI_RATIO, 1.0);
    QCOMPARE(Public::currentSize.get(), Public::MEDIUM.get());

    // The ratio is reference over actual density: 96 / 192 = 0.5.
    Public::initSystemValues(QStringLiteral("WINDOWS"), 192, 96, 1920, 1080);
    QCOMPARE(Public::DPI_RATIO, 0.5);
}

void TestPublic::observableFieldsAnnounceChanges()
{
    // The spy has to exist before the call, because it records only signals sent after it was
    // connected.
    QSignalSpy spy(Public::notifier(), &ChangeNotifier::propertyChange);
    Public::initSystemValues(QStringLiteral("Android"), 160, 160, 480, 320);
    // One call sends several signals, so the names are gathered from the first signal argument and
    // looked up without regard to order.
    const QStringList names = [&] {
        QStringList n;
        for (const auto &args : spy)
            n << args.at(0).toString();
        return n;
    }();
    QVERIFY(names.contains("DEVICE_OS"));
    QVERIFY(names.contains("currentSize"));
    QVERIFY(names.contains("scaleH"));
    // The signals of the first call must go, or the count below would include them.
    spy.clear();
    // the same values again announce nothing
    Public::initSystemValues(QStringLiteral("Android"), 160, 160, 480, 320);
    QCOMPARE(spy.count(), 0);
}

void TestPublic::initValuesCoverState_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<QString>("state");
    QTest::newRow("landscape") << 1024.0 << 768.0 << "horizontal";
    QTest::newRow("portrait") << 768.0 << 1024.0 << "vertical";
    // Equal sides count as vertical: the state is "horizontal" only when the width exceeds the
    // height.
    QTest::newRow("square") << 768.0 << 768.0 << "vertical";
}

void TestPublic::initValuesCoverState()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(QString, state);
    // The third argument has no influence on the values checked here. The index image stays 185 by
    // 140 for each of the screen sizes in the table.
    Public::initValues(w, h, QStringLiteral("ignored"));
    QCOMPARE(Public::currentStateImageCover.get(), state);
    QCOMPARE(Public::widthDeviceScreen.get(), w);
    QCOMPARE(Public::heightDeviceScreen.get(), h);
    QCOMPARE(Public::widthImageIndex.get(), 185.0);
    QCOMPARE(Public::heightImageIndex.get(), 140.0);
}

void TestPublic::calculateDimensions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("showMode");
    QTest::addColumn<bool>("popupScaled");
    // Popup fields are scaled in the POPUP and GROUPS modes, but not in LAYOUT, and not for MAIL
    // even in POPUP mode. The plain frame is scaled in all four rows.
    QTest::newRow("image in popup mode") << "IMAGE"
                                         << "POPUP" << true;
    QTest::newRow("video in group mode") << "VIDEO"
                                         << "GROUPS" << true;
    QTest::newRow("mail in popup mode") << "MAIL"
                                        << "POPUP" << false;
    QTest::newRow("image in layout mode") << "IMAGE"
                                          << "LAYOUT" << false;
}

void TestPublic::calculateDimensions()
{
    QFETCH(QString, type);
    QFETCH(QString, showMode);
    QFETCH(bool, popupScaled);

    Catalog *cat = catalog(QStringLiteral("c"));
    // Horizontal values scale by 500 / 1000 = 0.5 and vertical ones by 600 / 800 = 0.75. Thus x
    // 100 becomes 50 and y 80 becomes 60. The unequal factors expose a swapped axis.
    cat->setCatalogWidth(1000);
    cat->setCatalogHeight(800);
    Public::catalogCurrent = QPointer<Catalog>(cat);
    Public::widthScreenReference = 500;
    Public::heightScreenReference = 600;

    Resource res;
    res.setType(type);
    res.setShowMode(showMode);
    res.setX(100);
    res.setW(300);
    res.setY(80);
    res.setH(40);
    res.setPopUpX(10);
    res.setPopUpW(200);
    res.setPopUpY(8);
    res.setPopUpH(400);

    QObject target;
    // A value that no scaling here could give. If it is still -1 afterwards, popUpX was not
    // written; popUpHeight is left undefined for the same purpose.
    target.setProperty("popUpX", -1.0);
    Public::calculateDimensions(&res, &target);
    QCOMPARE(target.property("x").toDouble(), 50.0);
    QCOMPARE(target.property("width").toDouble(), 150.0);
    QCOMPARE(target.property("y").toDouble(), 60.0);
    QCOMPARE(target.property("height").toDouble(), 30.0);
    if (popupScaled) {
        QCOMPARE(target.property("popUpX").toDouble(), 5.0);
        QCOMPARE(target.property("popUpWidth").toDouble(), 100.0);
        QCOMPARE(target.property("popUpY").toDouble(), 6.0);
        QCOMPARE(target.property("popUpHeight").toDouble(), 300.0);
    } else {
        QCOMPARE(target.property("popUpX").toDouble(), -1.0);
        QVERIFY(!target.property("popUpHeight").isValid());
    }
}

void TestPublic::calculateDimensionsOnRecordAndEmptyFrame()
{
    Catalog *cat = catalog(QStringLiteral("c"));
    // No catalog width or height is set in this test, so the orientation alone selects the frame.
    cat->setOrientation(QStringLiteral("H"));
    Public::catalogCurrent = QPointer<Catalog>(cat);
    Public::widthScreenReference = 512;
    Public::heightScreenReference = 384;

    Resource res;
    res.setX(1024);
    res.setH(768);
    QVariantMap record;
    Public::calculateDimensions(&res, record);
    // a catalog without a frame uses 1024 x 768 for "H"
    QCOMPARE(record.value("x").toDouble(), 512.0);
    QCOMPARE(record.value("height").toDouble(), 384.0);

    // "V" swaps the fallback frame to 768 x 1024. The record is reused, so x has to be
    // overwritten: 1024 * 512 / 768 is about 682.67, and height becomes 768 * 384 / 1024 = 288.
    cat->setOrientation(QStringLiteral("V"));
    Public::calculateDimensions(&res, record);
    QCOMPARE(record.value("x").toDouble(), 1024.0 * 512 / 768);
    QCOMPARE(record.value("height").toDouble(), 768.0 * 384 / 1024);
    // Also covers entries whose source fields were never set on the resource.
    for (const QVariant &v : std::as_const(record))
        QVERIFY(std::isfinite(v.toDouble()));
}

void TestPublic::calculateDimensionsOnPopupFrame()
{
    Catalog *cat = catalog(QStringLiteral("c"));
    cat->setCatalogWidth(1024);
    cat->setCatalogHeight(768);
    Public::catalogCurrent = QPointer<Catalog>(cat);
    // Both factors are 2 (2048 / 1024 and 1536 / 768), so the 100 x 50 resource becomes 200 x 100.
    Public::widthScreenReference = 2048;
    Public::heightScreenReference = 1536;

    Resource res;
    res.setShowMode(QStringLiteral("POPUP"));
    res.setW(100);
    res.setH(50);
    res.setPopUpX(10);
    res.setPopUpH(300);
    PopupResource popup;
    Public::calculateDimensions(&res, &popup);
    QCOMPARE(popup.width(), 200.0);
    QCOMPARE(popup.height(), 100.0);
    // The bounding rectangle must follow the new size and start at the item's own origin.
    QCOMPARE(popup.boundingRect(), QRectF(0, 0, 200, 100));
    QCOMPARE(popup.popUpX, 20.0);
    QCOMPARE(popup.popUpHeight, 600.0);
}

void TestPublic::layerHelpers()
{
    QGraphicsScene scene;
    auto *group = new MultimediaGroup;
    // The scene takes ownership of the group and, through the parent chain, of whatever is put
    // into its layers.
    scene.addItem(group);
    auto *a = new QGraphicsRectItem;
    auto *b = new QGraphicsRectItem;
    auto *c = new QGraphicsRectItem;
    auto *back = new QGraphicsRectItem;

    Public::addMediaToLayerContainer(group, a);
    Public::addMediaToLayerContainer(group, b);
    // Index 0 inserts c ahead of a and b, giving the order c, a, b. Leaving out the layer key
    // means "0", the same layer as here.
    Public::addMediaToLayerContainer(group, c, QStringLiteral("0"), 0);
    Public::addMediaToLayerContainer(group, back, QStringLiteral("-2"));

    QCOMPARE(a->parentItem(), group->capaMedio);
    QCOMPARE(back->parentItem(), group->capaFondo);
    QCOMPARE(Public::getElementIndexInLayer(group, c), 0.0);
    QCOMPARE(Public::getElementIndexInLayer(group, a), 1.0);
    QCOMPARE(Public::getElementIndexInLayer(group, b), 2.0);
    QCOMPARE(Public::getElementIndexInLayer(group, back, QStringLiteral("-2")), 0.0);
    // The lookup searches only the named layer. back sits in "-2", so the default layer reports
    // -1.
    QCOMPARE(Public::getElementIndexInLayer(group, back), -1.0);
    // the front layer draws over the middle one
    QVERIFY(group->capaAdelante->zValue() >= group->capaMedio->zValue());
    // childItems() is sorted by stacking order, so index 4 also fixes where the front layer is
    // drawn.
    QCOMPARE(group->childItems().indexOf(group->capaAdelante), 4);

    // Removal closes the gap, so b moves from 2 to 1. It takes the item out of the scene without
    // deleting it, which leaves the caller to free a.
    Public::removeElementFromLayer(group, a);
    QCOMPARE(Public::getElementIndexInLayer(group, a), -1.0);
    QCOMPARE(a->scene(), nullptr);
    QCOMPARE(Public::getElementIndexInLayer(group, b), 1.0);
    delete a;
}

void TestPublic::layerHelpersIgnoreUnknownKey()
{
    MultimediaGroup group;
    QGraphicsRectItem item;
    // "3" names no layer, so the item stays without a parent.
    Public::addMediaToLayerContainer(&group, &item, QStringLiteral("3"));
    QCOMPARE(item.parentItem(), nullptr);
    Public::addMediaToLayerContainer(&group, &item, QStringLiteral("1"));
    QCOMPARE(Public::getElementIndexInLayer(&group, &item, QStringLiteral("x")), -1.0);
    // With an unknown key the item must remain in the layer where it was added, here "1".
    Public::removeElementFromLayer(&group, &item, QStringLiteral("x"));
    QCOMPARE(item.parentItem(), group.capaMedioMas);
    // A parent item deletes its children, and this one lives on the stack, so it is detached
    // before the group goes away.
    item.setParentItem(nullptr);
}

void TestPublic::centerPopup()
{
    QWidget popup;
    popup.resize(300, 200);
    Public::centerPopup(&popup, 1024, 768);
    // Half of the free space on each axis: (1024 - 300) / 2 = 362 and (768 - 200) / 2 = 284.
    QCOMPARE(popup.pos(), QPoint(362, 284));
}

void TestPublic::translation_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("spanish");
    QTest::newRow("invalid") << "Invalid Credentials!"
                             << "Datos de Acceso no válidos!";
    QTest::newRow("remember") << "Remember me"
                              << "Recordar datos";
    QTest::newRow("user") << "User"
                          << "Usuario";
    QTest::newRow("password") << "Password"
                              << "Contraseña";
    QTest::newRow("yes") << "YES"
                         << "SI";
    QTest::newRow("no") << "NO"
                        << "NO";
    QTest::newRow("ok") << "OK"
                        << "Aceptar";
    QTest::newRow("connection") << "Connection Error. Catalogs History Not Found."
                                << "Error de Conexión";
    QTest::newRow("cancel") << "Cancel"
                            << "Cancelar";
    // A key without an entry yields an empty string, not the key itself.
    QTest::newRow("not in table") << "Salir"
                                  << "";
    // The table holds "User", and the lookup does not fold case.
    QTest::newRow("case matters") << "user"
                                  << "";
}

void TestPublic::translation()
{
    QFETCH(QString, key);
    QFETCH(QString, spanish);
    // The language is not set here; the state prepared by init must already select Spanish.
    QCOMPARE(Public::getTranslation(key), spanish);
}

void TestPublic::translationLanguageOne()
{
    // Language 1 returns the key unchanged, even for "Anything", which has no table entry.
    Public::idioma = 1;
    QCOMPARE(Public::getTranslation(QStringLiteral("User")), QStringLiteral("User"));
    QCOMPARE(Public::getTranslation(QStringLiteral("Anything")), QStringLiteral("Anything"));
}

void TestPublic::prepareLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("prepared");
    // Every blank gets its own %20, so two in a row are not merged.
    QTest::newRow("two blanks") << "http://h/a  b.jpg"
                                << "http://h/a%20%20b.jpg";
    // Existing escapes stay as they are; encoding "%2B" again would turn it into "%252B".
    // Non-ASCII letters are left alone too.
    QTest::newRow("no blanks") << "http://h/a%2Bb?x=1&y=é"
                               << "http://h/a%2Bb?x=1&y=é";
    QTest::newRow("tab untouched") << "a\tb c"
                                   << "a\tb%20c";
}

void TestPublic::prepareLink()
{
    QFETCH(QString, link);
    QFETCH(QString, prepared);
    QCOMPARE(Public::prepareLink(link), prepared);
}

void TestPublic::sortCatalogArrByName()
{
    Catalog *b = catalog(QStringLiteral("beta"));
    Catalog *a10 = catalog(QStringLiteral("10 catalog"));
    Catalog *a9 = catalog(QStringLiteral("9 catalog"));
    Catalog *alpha = catalog(QStringLiteral("Alpha"));
    Public::catalogsArr = QList<Catalog *>{b, a9, alpha, a10};

    // Created after the assignment above, so that setting the list does not count as an
    // announcement.
    QSignalSpy spy(Public::notifier(), &ChangeNotifier::propertyChange);
    Public::sortCatalogArr();
    // compared as text, not as numbers
    QCOMPARE(Public::catalogsArr.get(), (QList<Catalog *>{a10, a9, alpha, b}));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("catalogsArr"));

    // already sorted: observers still hear of the refresh
    Public::sortCatalogArr();
    // Differs from the fields set by initSystemValues(), which stay silent when nothing changes.
    QCOMPARE(spy.count(), 2);
}

void TestPublic::catalogSyncFlags()
{
    Catalog *one = catalog(QStringLiteral("one"), QStringLiteral("7"));
    // Shares id 7 with the first catalog: the flags must reach every catalog with that id, not
    // just the first found.
    Catalog *twin = catalog(QStringLiteral("twin"), QStringLiteral("7"));
    Catalog *other = catalog(QStringLiteral("other"), QStringLiteral("8"));
    other->setActualizaciones(true);
    one->setActualizaciones(true);
    Public::catalogsArr = QList<Catalog *>{one, twin, other};

    // Marking a catalog as synchronised also clears its pending-updates flag. Catalog 8 keeps its
    // own flag.
    Public::actualizarCatalogoSincronizado(QStringLiteral("7"));
    QVERIFY(one->sincronizado() && twin->sincronizado());
    QVERIFY(!one->actualizaciones());
    QVERIFY(!other->sincronizado());
    QVERIFY(other->actualizaciones());

    // Switching the sync flag off does not bring the updates flag back.
    Public::desactivarCatalogoSincronizado(QStringLiteral("7"));
    QVERIFY(!one->sincronizado() && !twin->sincronizado());
    QVERIFY(!one->actualizaciones());
}

void TestPublic::backupExclusionGoesThroughPlugin()
{
    AccountFixture account(QStringLiteral("ana"), QStringLiteral("pw"));
    auto fake = std::make_unique<platform::NativeExtensionsFake>();
    // install() takes over the fake, so this plain pointer is kept to read its calls. It is not
    // used after install(nullptr).
    auto *ext = fake.get();
    platform::NativeExtensions::install(std::move(fake));

    Public::setFileToNoBackupByFileURL(QStringLiteral("/data/x.jpg"));
    Public::setFilesToNoBackUp({QStringLiteral("a/b.png")});
    QCOMPARE(ext->calls.size(), 2);
    QCOMPARE(ext->calls.at(0).extensionId, QString::fromUtf8(BuildSettings::pluginBackup));
    // A path given directly is passed on as it is, while names in a list are first completed with
    // the download folder.
    QCOMPARE(ext->calls.at(0).args, QVariantList{QStringLiteral("/data/x.jpg")});
    QVERIFY(ext->calls.at(1).args.at(0).toString().endsWith(QStringLiteral("a/b.png")));

    // without the plug-in nothing is called and nothing fails
    Public::resetForTests();
    ext->missing << QString::fromUtf8(BuildSettings::pluginBackup);
    Public::setFileToNoBackUp(QStringLiteral("c.png"));
    QCOMPARE(ext->calls.size(), 2);
    platform::NativeExtensions::install(nullptr);
}

void TestPublic::backupExclusionOnlyInsideDownloads_data()
{
    QTest::addColumn<bool>("loaded"); // settings loaded, so the download folder is known
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("plain") << true << "img/a.jpg" << true;
    QTest::newRow("parent segment") << true << "../a.jpg" << false;
    // Goes into img and then up twice, which ends one level above the download folder.
    QTest::newRow("parent inside") << true << "img/../../a.jpg" << false;
    QTest::newRow("absolute") << true << "/etc/passwd" << false;
    // Refused, although with backslashes read as separators it would lead back to a.jpg inside the
    // folder.
    QTest::newRow("backslash") << true << "img\\..\\a.jpg" << false;
    QTest::newRow("empty") << true << "" << false;
    QTest::newRow("download folder unknown") << false << "img/a.jpg" << false;
}

void TestPublic::backupExclusionOnlyInsideDownloads()
{
    QFETCH(bool, loaded);
    QFETCH(QString, name);
    QFETCH(bool, flagged);
    // Declared outside the branches so that whichever fixture is chosen lives until the end of the
    // test.
    std::unique_ptr<AccountFixture> account;
    std::unique_ptr<TempFolders> folders;
    if (loaded) {
        account = std::make_unique<AccountFixture>(QStringLiteral("ana"), QStringLiteral("pw"));
    } else {
        // Temporary folders without loaded settings: the configuration is reset and therefore
        // knows no download folder.
        folders = std::make_unique<TempFolders>();
        Configuracion::resetForTests();
    }
    auto fake = std::make_unique<platform::NativeExtensionsFake>();
    auto *ext = fake.get();
    platform::NativeExtensions::install(std::move(fake));

    // The second name is valid in every row. It shows that a refused name is skipped without
    // stopping the rest of the list.
    Public::setFilesToNoBackUp({name, QStringLiteral("ok.png")});
    QStringList paths;
    // The calls must be copied out before install(nullptr). Separators are normalised so that the
    // comparisons work on Windows as well.
    for (const auto &call : ext->calls)
        paths << QDir::fromNativeSeparators(call.args.value(0).toString());
    platform::NativeExtensions::install(nullptr);
    if (!loaded) {
        // Names are never resolved against the working folder.
        QVERIFY2(paths.isEmpty(), qPrintable(paths.join(u',')));
        return;
    }

    // The download folder lies in the account's temporary folders, not in
    // the working folder.
    const QString base = QDir(Configuracion::getPathDescargas()).absolutePath() + QLatin1Char('/');
    // The slash at the end of base matters: without it, a sibling folder whose name merely begins
    // alike would pass the startsWith checks.
    QVERIFY(!base.startsWith(QDir::currentPath() + QLatin1Char('/')));
    QCOMPARE(paths.size(), flagged ? 2 : 1);
    for (const QString &path : paths)
        QVERIFY2(path.startsWith(base), qPrintable(path));
    QCOMPARE(paths.last(), base + QStringLiteral("ok.png"));
    if (flagged)
        QCOMPARE(paths.first(), base + name);
}

// QTEST_MAIN is needed because centerPopup() creates a QWidget, which requires an application
// object with widget support. The moc file is included since the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(TestPublic)
#include "tst_public.moc"
