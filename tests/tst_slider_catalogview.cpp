// The sliders, the gallery and the nested group of the sample catalog shown
// in the catalog view, written as a screenshot; a drag that starts on an item
// that scrolls goes to that item, and the pages hold still until the release.
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Resource.h"
#include "components/GalleryItemRenderer.h"
#include "components/GalleryPresenterContainer.h"
#include "components/GroupContainer.h"
#include "components/HorizontalScroller.h"
#include "components/SliderContainer.h"
#include "support/PointerInput.h"
#include "support/SampleCatalogView.h"
#include "views/CatalogContentView.h"

#include <QSignalSpy>
#include <QTest>

class TestSliderCatalogView : public QObject {
    Q_OBJECT

private slots:
    void init() { m_h.init(); }
    void cleanup() { m_h.cleanup(); }
    void samplePageInTheCatalogView();
    void dragStaysWithTheItem_data();
    void dragStaysWithTheItem();

private:
    SampleCatalogView m_h;
};

void TestSliderCatalogView::samplePageInTheCatalogView()
{
    // the first sample catalog, its content as the build drew it
    m_h.openPage(QStringLiteral("201"), QStringLiteral("Colección Primavera"), QStringLiteral("5191"));
    if (QTest::currentTestFailed())
        return;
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
    QVERIFY(shot.save(QStringLiteral(QZM_BIN_DIR "/../screenshot-catalogview-sliders.png")));
}

void TestSliderCatalogView::dragStaysWithTheItem_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("dx");
    // each drag starts at once on the item's centre and lasts 60 ms
    QTest::newRow("360-degree slider") << "19040" << 120;
    QTest::newRow("swipe row") << "19010" << -200;
    QTest::newRow("gallery pages") << "19020" << -200;
}

void TestSliderCatalogView::dragStaysWithTheItem()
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

QTEST_MAIN(TestSliderCatalogView)
#include "tst_slider_catalogview.moc"
