// The group buttons of the sample catalog shown in the catalog view: a tap
// opens an overlay in the page, written as a screenshot; a tap on a button of
// the same button group closes it again.
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Resource.h"
#include "components/GroupButton.h"
#include "components/GroupButtonContainer.h"
#include "components/ResourceButtonFace.h"
#include "components/VideoPlayer.h"
#include "support/SampleCatalogView.h"
#include "views/CatalogContentView.h"

#include <QTest>

class TestGroupButtonCatalogView : public QObject {
    Q_OBJECT

private slots:
    void init() { m_h.init(); }
    void cleanup() { m_h.cleanup(); }
    void samplePageInTheCatalogView();

private:
    SampleCatalogView m_h;
};

void TestGroupButtonCatalogView::samplePageInTheCatalogView()
{
    // the first sample catalog, its content as the build drew it
    m_h.openPage(QStringLiteral("201"), QStringLiteral("Colección Primavera"), QStringLiteral("5211"));
    if (QTest::currentTestFailed())
        return;
    Page *page = m_h.page;
    CatalogContentView *view = m_h.view;

    auto buttonOf = [page](const char *id) -> GroupButton * {
        for (const QPointer<GroupButton> &b : page->groupButtonsArr())
            if (b && b->resource && b->resource->idContent() == QLatin1String(id))
                return b;
        return nullptr;
    };
    GroupButton *down = buttonOf("21001"), *turning = buttonOf("21002");
    QVERIFY(down && turning);
    CatalogPager *pager = view->listaScroller();
    auto tap = [pager](GroupButton *b) {
        QGraphicsObject *face = b->face()->buttonContainer();
        QTest::mouseClick(pager->viewport(), Qt::LeftButton, {},
                          pager->mapFromScene(face->mapToScene(face->boundingRect().center())));
    };
    tap(down);
    QTRY_VERIFY(down->multimediaReady());
    auto *overlay = qobject_cast<GroupButtonContainer *>(down->resource->displayObject());
    QVERIFY(overlay);
    QCOMPARE(overlay->pos(), QPointF(112, 84));
    QTRY_COMPARE(overlay->img()->opacity(), 1.0);
    const QImage shot = m_h.window->grab().toImage();
    QVERIFY(shot.save(QStringLiteral(QZM_BIN_DIR "/../screenshot-catalogview-groupbutton.png")));

    // the other button of group "A" opens its overlay and closes this one
    tap(turning);
    QTRY_VERIFY(turning->multimediaReady());
    QTRY_VERIFY(!down->resource->displayObject());
    QVERIFY(turning->resource->displayObject());

    // the video's overlay holds the desktop player with its skin
    GroupButton *video = buttonOf("21005");
    QVERIFY(video);
    tap(video);
    QTRY_VERIFY(video->multimediaReady());
    auto *videoOverlay = qobject_cast<GroupButtonContainer *>(video->resource->displayObject());
    QVERIFY(videoOverlay && qobject_cast<VideoPlayer *>(videoOverlay->media.data()));
    QVERIFY(m_h.window->grab().toImage().save(QStringLiteral(QZM_BIN_DIR "/../screenshot-catalogview-groupvideo.png")));
}

QTEST_MAIN(TestGroupButtonCatalogView)
#include "tst_groupbutton_catalogview.moc"
