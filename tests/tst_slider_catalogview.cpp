// The sliders, the gallery and the nested group of the sample catalog shown
// in the catalog view: the 360-degree drag turns page swiping off and on
// again, and the page is written as a screenshot.
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Resource.h"
#include "components/GalleryPresenterContainer.h"
#include "components/GroupContainer.h"
#include "components/HorizontalScroller.h"
#include "components/SliderContainer.h"
#include "support/SampleCatalogView.h"
#include "views/CatalogContentView.h"

#include <QTest>

class TestSliderCatalogView : public QObject {
    Q_OBJECT

private slots:
    void init() { m_h.init(); }
    void cleanup() { m_h.cleanup(); }
    void samplePageInTheCatalogView();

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
    CatalogContentView *view = m_h.view;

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

    // a drag on the 360-degree slider holds the pages still and turns the slider
    CatalogPager *pager = view->listaScroller();
    QVERIFY(pager->horizontalScrolling());
    const QPoint centre = pager->mapFromScene(turn->mapToScene(turn->boundingRect().center()));
    QTest::mousePress(pager->viewport(), Qt::LeftButton, {}, centre);
    QTRY_VERIFY(!pager->horizontalScrolling());
    for (int dx = 10; dx <= 120; dx += 10)
        QTest::mouseMove(pager->viewport(), centre + QPoint(dx, 0));
    QVERIFY(turn->imagenActual() > 0);
    QTest::mouseRelease(pager->viewport(), Qt::LeftButton, {}, centre + QPoint(120, 0));
    QTRY_VERIFY(pager->horizontalScrolling());
    QCOMPARE(view->nroPaginaVisible(), int(m_h.catalog->pagesArr().indexOf(page)) + 1);

    // a press held on the swipe row, then a drag: the row turns, the pages stay
    auto *swipe = qobject_cast<SliderContainer *>(page->getResource(QStringLiteral("19010"))->displayObject());
    const QPoint onRow = pager->mapFromScene(swipe->mapToScene(swipe->boundingRect().center()));
    QTest::mousePress(pager->viewport(), Qt::LeftButton, {}, onRow);
    QTRY_VERIFY(!pager->horizontalScrolling());
    for (int dx = 20; dx <= 300; dx += 20)
        QTest::mouseMove(pager->viewport(), onRow - QPoint(dx, 0));
    QTest::mouseRelease(pager->viewport(), Qt::LeftButton, {}, onRow - QPoint(300, 0));
    QTRY_COMPARE(swipe->listaScroller()->horizontalScrollPosition(), 460.0);
    QCOMPARE(swipe->imagenActual(), 1);
    QTRY_VERIFY(pager->horizontalScrolling());
    QTest::qWait(300);
    QCOMPARE(view->nroPaginaVisible(), int(m_h.catalog->pagesArr().indexOf(page)) + 1);
}

QTEST_MAIN(TestSliderCatalogView)
#include "tst_slider_catalogview.moc"
