// The sample catalog shown in the catalog view, each page written as a
// screenshot. Group buttons: a tap opens an overlay in the page; a tap on a
// button of the same button group closes it again; presses reach the
// overlays before the pager's close-outside rule, and Escape closes what
// lies over the page before it leaves the catalog. Sliders, the gallery and
// the nested group: a drag that starts on an item that scrolls goes to that
// item, and the pages hold still until the release.
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Resource.h"
#include "components/GalleryItemRenderer.h"
#include "components/GalleryPresenterContainer.h"
#include "components/GroupButton.h"
#include "components/GroupButtonContainer.h"
#include "components/GroupContainer.h"
#include "components/HorizontalScroller.h"
#include "components/ImageCoverGroup.h"
#include "components/LinkResource.h"
#include "components/PopupResource.h"
#include "components/ResourceButtonFace.h"
#include "components/SliderContainer.h"
#include "components/VideoPlayer.h"
#include "platform/Stage.h"
#include "platform/widgets/StageDesktop.h"
#include "support/PointerInput.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "views/CatalogContentView.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

class TestSampleCatalogView : public QObject {
    Q_OBJECT

private slots:
    void init() { m_h.init(); }
    void cleanup() { m_h.cleanup(); }
    void samplePageInTheCatalogView_data();
    void samplePageInTheCatalogView();
    void pressesOnOverlays_data();
    void pressesOnOverlays();
    void escapeClosesTheTopmostFirst_data();
    void escapeClosesTheTopmostFirst();
    void dragStaysWithTheItem_data();
    void dragStaysWithTheItem();

private:
    GroupButton *buttonOf(const char *id) const;
    void tap(QGraphicsItem *item);
    QPoint onPager(QGraphicsItem *item, QPointF local) const;

    SampleCatalogView m_h;
};

GroupButton *TestSampleCatalogView::buttonOf(const char *id) const
{
    for (const QPointer<GroupButton> &b : m_h.page->groupButtonsArr())
        if (b && b->resource && b->resource->idContent() == QLatin1String(id))
            return b;
    return nullptr;
}

QPoint TestSampleCatalogView::onPager(QGraphicsItem *item, QPointF local) const
{
    return m_h.view->listaScroller()->mapFromScene(item->mapToScene(local));
}

void TestSampleCatalogView::tap(QGraphicsItem *item)
{
    PointerInput pointer(m_h.view->listaScroller()->viewport());
    const QPoint at = onPager(item, item->boundingRect().center());
    pointer.press(at);
    pointer.release(at);
}

void TestSampleCatalogView::samplePageInTheCatalogView_data()
{
    QTest::addColumn<QString>("pageId");
    QTest::newRow("group buttons") << "5211";
    QTest::newRow("sliders, gallery and nested group") << "5191";
}

void TestSampleCatalogView::samplePageInTheCatalogView()
{
    QFETCH(QString, pageId);
    // the first sample catalog, its content as the build drew it
    m_h.openPage(QStringLiteral("201"), QStringLiteral("Colección Primavera"), pageId);
    if (QTest::currentTestFailed())
        return;
    if (pageId == QLatin1String("5211")) {
        GroupButton *down = buttonOf("21001"), *turning = buttonOf("21002");
        QVERIFY(down && turning);
        tap(down->face()->buttonContainer());
        QTRY_VERIFY(down->multimediaReady());
        auto *overlay = qobject_cast<GroupButtonContainer *>(down->resource->displayObject());
        QVERIFY(overlay);
        QCOMPARE(overlay->pos(), QPointF(112, 84));
        QTRY_COMPARE(overlay->img()->opacity(), 1.0);
        const QImage shot = m_h.window->grab().toImage();
        QVERIFY(saveScreenshot(shot, QStringLiteral("screenshot-catalogview-groupbutton.png")));

        // the other button of group "A" opens its overlay and closes this one
        tap(turning->face()->buttonContainer());
        QTRY_VERIFY(turning->multimediaReady());
        QTRY_VERIFY(!down->resource->displayObject());
        QVERIFY(turning->resource->displayObject());

        // the video's overlay holds the desktop player with its skin
        GroupButton *video = buttonOf("21005");
        QVERIFY(video);
        tap(video->face()->buttonContainer());
        QTRY_VERIFY(video->multimediaReady());
        auto *videoOverlay = qobject_cast<GroupButtonContainer *>(video->resource->displayObject());
        QVERIFY(videoOverlay && qobject_cast<VideoPlayer *>(videoOverlay->media.data()));
        QVERIFY(saveScreenshot(m_h.window.get(), QStringLiteral("screenshot-catalogview-groupvideo.png")));
    } else {
        Page *page = m_h.page;

        // the visible page started its sliders
        auto *turn = qobject_cast<SliderContainer *>(page->getResource(QStringLiteral("19040"))->displayObject());
        QVERIFY(turn);
        QTRY_COMPARE(turn->state(), SliderContainer::STATE_RUNNING);
        for (const char *id : {"19010", "19030", "19040"}) {
            auto *slider = qobject_cast<SliderContainer *>(page->getResource(QLatin1String(id))->displayObject());
            QVERIFY(slider);
            QTRY_VERIFY(!slider->loader());
        }
        QVERIFY(qobject_cast<GalleryPresenterContainer *>(page->getResource(QStringLiteral("19020"))->displayObject()));
        QVERIFY(qobject_cast<GroupContainer *>(page->getResource(QStringLiteral("19060"))->displayObject()));
        const QImage shot = m_h.window->grab().toImage();
        QVERIFY(saveScreenshot(shot, QStringLiteral("screenshot-catalogview-sliders.png")));
    }
}

void TestSampleCatalogView::pressesOnOverlays_data()
{
    QTest::addColumn<QString>("presses");
    QTest::addColumn<bool>("keepsB");
    // A is overlay 21001, B overlay 21003 whose item closes on a press
    // outside it; both are open and each press is a tap
    QTest::newRow("inside the close-outside overlay") << "B" << true;
    QTest::newRow("inside another overlay") << "A" << true;
    QTest::newRow("on the page") << "page" << false;
    QTest::newRow("inside another overlay, then on the page") << "A,page" << false;
}

void TestSampleCatalogView::pressesOnOverlays()
{
    QFETCH(QString, presses);
    QFETCH(bool, keepsB);
    m_h.openPage(QStringLiteral("201"), QStringLiteral("Colección Primavera"), QStringLiteral("5211"));
    if (QTest::currentTestFailed())
        return;
    GroupButton *a = buttonOf("21001"), *b = buttonOf("21003");
    QVERIFY(a && b);
    QVERIFY(b->resource->cerrarAfuera() == 1 && a->resource->cerrarAfuera() != 1);
    tap(a->face()->buttonContainer());
    QTRY_VERIFY(a->multimediaReady());
    tap(b->face()->buttonContainer());
    QTRY_VERIFY(b->multimediaReady());

    PointerInput pointer(m_h.view->listaScroller()->viewport());
    for (const QString &where : presses.split(QLatin1Char(','))) {
        QGraphicsItem *on = where == QLatin1String("A") ? static_cast<QGraphicsItem *>(a->groupContainer())
                            : where == QLatin1String("B")
                                ? static_cast<QGraphicsItem *>(b->groupContainer())
                                : static_cast<QGraphicsItem *>(m_h.view->slotAt(m_h.view->nroPaginaVisible()));
        // the middle of an overlay; a free spot right of both on the page
        const QPointF local = where == QLatin1String("page") ? QPointF(950, 300) : on->boundingRect().center();
        const QPoint at = onPager(on, local);
        pointer.press(at);
        pointer.release(at);
    }
    // the press that closes B starts its out-tween at once
    QCOMPARE(b->animandoSalida(), !keepsB);
    QVERIFY(b->resource->displayObject());
    if (!keepsB)
        QTRY_VERIFY(!b->resource->displayObject());
    // A closes only by its own button group or its close picture
    QVERIFY(a->multimediaReady() && !a->animandoSalida());
}

void TestSampleCatalogView::escapeClosesTheTopmostFirst_data()
{
    QTest::addColumn<QString>("pageId");
    QTest::addColumn<QString>("what");
    QTest::newRow("group overlays") << "5211"
                                    << "overlays";
    QTest::newRow("picture popup") << "5201"
                                   << "popup";
    QTest::newRow("gallery strip") << "5191"
                                   << "strip";
}

void TestSampleCatalogView::escapeClosesTheTopmostFirst()
{
    QFETCH(QString, pageId);
    QFETCH(QString, what);
    // the desktop stage of the window: Escape that nothing takes is the back key
    platform::Stage::install(std::make_unique<platform::StageDesktop>(m_h.window.get()));
    m_h.nav->setStage(platform::Stage::instance());
    m_h.openPage(QStringLiteral("201"), QStringLiteral("Colección Primavera"), pageId);
    if (QTest::currentTestFailed())
        return;
    QWindow *window = m_h.window->windowHandle();
    auto escape = [window] { QTest::keyClick(window, Qt::Key_Escape); };

    if (what == QLatin1String("overlays")) {
        GroupButton *a = buttonOf("21001"), *b = buttonOf("21003");
        tap(a->face()->buttonContainer());
        QTRY_VERIFY(a->multimediaReady());
        tap(b->face()->buttonContainer());
        QTRY_VERIFY(b->multimediaReady());
        // A lies in front: the page lays its items by orden from the highest,
        // so A's button, and its overlay just behind it, come after B's
        escape();
        QVERIFY(a->animandoSalida());
        QVERIFY(!b->animandoSalida());
        // one closing already: the next Escape goes to the one behind
        escape();
        QVERIFY(b->animandoSalida());
        QTRY_VERIFY(!a->resource->displayObject() && !b->resource->displayObject());
    } else if (what == QLatin1String("popup")) {
        auto *link = qobject_cast<LinkResource *>(m_h.page->getResource(QStringLiteral("20001"))->displayObject());
        QVERIFY(link && link->popup);
        tap(link->face()->buttonContainer());
        QTRY_VERIFY(link->popup->isOpen());
        escape();
        QTRY_VERIFY(!link->popup->isOpen());
    } else {
        auto *gallery =
            qobject_cast<GalleryPresenterContainer *>(m_h.page->getResource(QStringLiteral("19020"))->displayObject());
        QVERIFY(gallery);
        tap(gallery->galleryItemsArray().at(1));
        QVERIFY(gallery->popUpScroller() && gallery->popUpScroller()->isOpen());
        escape();
        QVERIFY(!gallery->popUpScroller());
    }
    QCOMPARE(m_h.nav->activeViewName(), CatalogContentView::NAME);
    QVERIFY(!m_h.view->isLeaving());
    // with nothing over the page, Escape leaves the catalog
    escape();
    QTRY_COMPARE(m_h.nav->activeViewName(), QStringLiteral("home"));
}

void TestSampleCatalogView::dragStaysWithTheItem_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("dx");
    // each drag starts at once on the item's centre and lasts 60 ms
    QTest::newRow("360-degree slider") << "19040" << 120;
    QTest::newRow("swipe row") << "19010" << -200;
    QTest::newRow("gallery pages") << "19020" << -200;
}

void TestSampleCatalogView::dragStaysWithTheItem()
{
    QFETCH(QString, id);
    QFETCH(int, dx);
    m_h.openPage(QStringLiteral("201"), QStringLiteral("Colección Primavera"), QStringLiteral("5191"));
    if (QTest::currentTestFailed())
        return;
    Page *page = m_h.page;
    CatalogContentView *view = m_h.view;
    const int pageNumber = view->nroPaginaVisible();
    auto *item = qobject_cast<PageComponent *>(page->getResource(id)->displayObject());
    QVERIFY(item);
    if (auto *slider = qobject_cast<SliderContainer *>(item))
        QTRY_VERIFY(slider->state() == SliderContainer::STATE_RUNNING && !slider->loader());

    CatalogPager *pager = view->listaScroller();
    QSignalSpy swiped(pager, &CatalogPager::userScrollStarted);
    PointerInput pointer(pager->viewport());
    const QPoint centre = pager->mapFromScene(item->mapToScene(item->boundingRect().center()));
    pointer.drag(centre, centre + QPoint(dx, 0), 60, false);
    // the pages hold still until the release
    QVERIFY(!pager->horizontalScrolling());
    pointer.release(centre + QPoint(dx, 0));
    QVERIFY(pager->horizontalScrolling());
    QCOMPARE(swiped.size(), 0);
    QCOMPARE(pager->scrollPosition(), (pageNumber - 1) * 1024.0);

    if (id == QLatin1String("19040")) {
        // moves of 20 pixels: the first turns (no step is stored yet), and so
        // do those that cross 25 and 75 pixels from the press
        QCOMPARE(qobject_cast<SliderContainer *>(item)->imagenActual(), 3);
    } else if (id == QLatin1String("19010")) {
        auto *swipe = qobject_cast<SliderContainer *>(item);
        QTRY_COMPARE(swipe->listaScroller()->horizontalScrollPosition(), 460.0);
        QCOMPARE(swipe->imagenActual(), 1);
    } else {
        // the gallery's second page, and on it the seventh picture
        auto *gallery = qobject_cast<GalleryPresenterContainer *>(item);
        QTRY_COMPARE(gallery->listaScroller()->horizontalScrollPosition(), 460.0);
        GalleryItemRenderer *seventh = gallery->galleryItemsArray().at(6);
        const QPoint at = pager->mapFromScene(seventh->mapToScene(seventh->boundingRect().center()));
        QVERIFY(pager->viewport()->rect().contains(at));
        pointer.press(at);
        pointer.release(at);
        QVERIFY(gallery->popUpScroller() && gallery->popUpScroller()->isOpen());
        QCOMPARE(gallery->popUpScroller()->horizontalScrollPosition(), 6 * 720);
    }
    QCOMPARE(view->nroPaginaVisible(), pageNumber);
}

QTEST_MAIN(TestSampleCatalogView)
#include "tst_sample_catalogview.moc"
