// The showcase pages of the first sample catalog, opened in a real catalog
// view and used with the mouse: what group overlays and popups hold, the
// overlay settings, close pictures near the frame's edges and the slider
// cases. Each page is written as a screenshot.
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "components/CustomLabel.h"
#include "components/GalleryPresenterContainer.h"
#include "components/GroupButton.h"
#include "components/GroupButtonContainer.h"
#include "components/GroupContainer.h"
#include "components/HTMLControl.h"
#include "components/IconTapArea.h"
#include "components/LinkResource.h"
#include "components/PopupResource.h"
#include "components/ResourceButtonFace.h"
#include "components/SliderContainer.h"
#include "components/SwfContainer.h"
#include "components/VideoPlayer.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "views/CatalogContentView.h"

#include <QDir>
#include <QTest>

class TestSamplePages : public QObject {
    Q_OBJECT

private slots:
    void init() { m_h.init(); }
    void cleanup() { m_h.cleanup(); }
    void groupOverlayMedia_data();
    void groupOverlayMedia();
    void overlaySettings();
    void popupContents();
    void closePictureCorners_data();
    void closePictureCorners();
    void sliderCases();
    void groupVideoLeavesButtonsReachable();

private:
    bool open(const char *pageId);
    GroupButton *button(const char *id) const;
    LinkResource *link(const char *id) const;
    void tap(QGraphicsObject *item);
    void clickWindowAt(const QPoint &point);
    void clickClosePicture(LinkResource *l);
    QPointF centreOf(QGraphicsObject *item) const;
    void screenshot(const QString &name);

    SampleCatalogView m_h;
};

bool TestSamplePages::open(const char *pageId)
{
    m_h.openPage(QStringLiteral("201"), QStringLiteral("Colección Primavera"), QLatin1String(pageId));
    return !QTest::currentTestFailed();
}

GroupButton *TestSamplePages::button(const char *id) const
{
    for (const QPointer<GroupButton> &b : m_h.page->groupButtonsArr())
        if (b && b->resource && b->resource->idContent() == QLatin1String(id))
            return b;
    return nullptr;
}

LinkResource *TestSamplePages::link(const char *id) const
{
    Resource *r = m_h.page->getResource(QLatin1String(id));
    return r ? qobject_cast<LinkResource *>(r->displayObject()) : nullptr;
}

QPointF TestSamplePages::centreOf(QGraphicsObject *item) const
{
    return item->mapToScene(item->boundingRect().center());
}

// A click as the user makes it, on the pager's viewport over item.
void TestSamplePages::tap(QGraphicsObject *item)
{
    CatalogPager *pager = m_h.view->listaScroller();
    QTest::mouseClick(pager->viewport(), Qt::LeftButton, {}, pager->mapFromScene(centreOf(item)));
}

// A click at a point of the window, delivered to the widget the window shows there.
void TestSamplePages::clickWindowAt(const QPoint &point)
{
    QWidget *target = m_h.window->childAt(point);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(m_h.window.get(), point));
}

// Clicks the close picture of the open popup of l.
void TestSamplePages::clickClosePicture(LinkResource *l)
{
    PopupResource *popup = l->popup;
    QTRY_COMPARE(popup->img()->opacity(), 1.0);
    QWidget *frame = popup->frameWindow();
    QVERIFY(frame && frame->parentWidget());
    const QPointF centre(popup->x() + popup->cerrarX() + popup->img()->side() / 2,
                         popup->y() + popup->cerrarY() + popup->img()->side() / 2);
    clickWindowAt(frame->parentWidget()->mapTo(m_h.window.get(), centre.toPoint()));
}

void TestSamplePages::screenshot(const QString &name)
{
    QCoreApplication::processEvents();
    QVERIFY(saveScreenshot(m_h.window.get(), QStringLiteral("samplepage-") + name + QStringLiteral(".png")));
}

void TestSamplePages::groupOverlayMedia_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("media");
    QTest::newRow("web page") << "23010"
                              << "HTMLControl";
    QTest::newRow("movie") << "23020"
                           << "SwfContainer";
    QTest::newRow("slider") << "23030"
                            << "SliderContainer";
    QTest::newRow("gallery") << "23040"
                             << "GalleryPresenterContainer";
    QTest::newRow("nested group") << "23050"
                                  << "GroupContainer";
}

void TestSamplePages::groupOverlayMedia()
{
    QFETCH(QString, id);
    QFETCH(QString, media);
    if (!open("5231"))
        return;
    // a PDF and a slider without children get no button on the page
    QVERIFY(!button("23060"));
    QVERIFY(!button("23070"));

    GroupButton *b = button(qPrintable(id));
    QVERIFY(b);
    tap(b->face()->buttonContainer());
    QTRY_VERIFY(b->multimediaReady());
    auto *overlay = qobject_cast<GroupButtonContainer *>(b->resource->displayObject());
    QVERIFY(overlay && overlay->media);
    QCOMPARE(QString::fromLatin1(overlay->media->metaObject()->className()), media);
    QCOMPARE(QRectF(overlay->pos(), QSizeF(overlay->groupWidth(), overlay->groupHeight())), QRectF(112, 120, 800, 450));
    if (auto *slider = qobject_cast<SliderContainer *>(overlay->media.data()))
        QCOMPARE(slider->cantidadItems(), 3);
    if (auto *gallery = qobject_cast<GalleryPresenterContainer *>(overlay->media.data()))
        QCOMPARE(gallery->pageCount(), 2);
    if (auto *group = qobject_cast<GroupContainer *>(overlay->media.data()))
        QVERIFY(!group->childItems().isEmpty());
    screenshot(QStringLiteral("groups-") + QString(QTest::currentDataTag()).replace(u' ', u'-'));

    // the overlays share a button group: the next one closes this one
    GroupButton *other = button(id == u"23010" ? "23020" : "23010");
    tap(other->face()->buttonContainer());
    QTRY_VERIFY(other->multimediaReady());
    QTRY_VERIFY(!b->resource->displayObject());
}

void TestSamplePages::overlaySettings()
{
    if (!open("5241"))
        return;
    // opened on arrival at the page, without a tap
    GroupButton *opened = button("24010");
    QVERIFY(opened);
    QTRY_VERIFY(opened->multimediaReady());
    screenshot(QStringLiteral("animations"));

    // buttons with no button group close each other
    GroupButton *below = button("24020"), *right = button("24030");
    QVERIFY(below && right);
    tap(below->face()->buttonContainer());
    auto *overlay = qobject_cast<GroupButtonContainer *>(below->resource->displayObject());
    QVERIFY(overlay);
    // moving in from below: the overlay starts under the frame and comes to rest
    QVERIFY(overlay->groupY() >= Public::heightScreenReference - 1);
    QTRY_VERIFY(below->multimediaReady());
    QCOMPARE(overlay->groupY(), 90.0);
    tap(right->face()->buttonContainer());
    QTRY_VERIFY(right->multimediaReady());
    QTRY_VERIFY(!below->resource->displayObject());
    QVERIFY(opened->multimediaReady());

    // a rotation that is not a number turns nothing
    GroupButton *turn = button("24070");
    tap(turn->face()->buttonContainer());
    auto *turning = qobject_cast<GroupButtonContainer *>(turn->resource->displayObject());
    QVERIFY(turning);
    QCOMPARE(turning->rotation(), 0.0);
    QTRY_VERIFY(turn->multimediaReady());
    QCOMPARE(turning->rotation(), 0.0);

    // a hidden close picture: a press elsewhere on the page closes the overlay
    GroupButton *hidden = button("24080");
    tap(hidden->face()->buttonContainer());
    QTRY_VERIFY(hidden->multimediaReady());
    auto *noClose = qobject_cast<GroupButtonContainer *>(hidden->resource->displayObject());
    QVERIFY(noClose && !noClose->cerrarVisible);
    QVERIFY(!noClose->img()->isVisible() || noClose->img()->opacity() == 0.0);
    CatalogPager *pager = m_h.view->listaScroller();
    QTest::mouseClick(pager->viewport(), Qt::LeftButton, {}, QPoint(1000, 420));
    QTRY_VERIFY(!hidden->resource->displayObject());

    // leaving the page closes the overlay that opens on arrival
    const int index = int(m_h.catalog->pagesArr().indexOf(m_h.page));
    m_h.view->jumpToIndex(index - 1);
    QTRY_VERIFY(!opened->resource->displayObject());
}

void TestSamplePages::popupContents()
{
    if (!open("5251"))
        return;
    struct Row {
        const char *id;
        const char *element;
    };
    for (const Row &row :
         {Row{"25010", "GalleryPresenterContainer"}, Row{"25020", "CustomLabel"}, Row{"25030", "VideoPlayer"}}) {
        LinkResource *l = link(row.id);
        QVERIFY2(l, row.id);
        tap(l->face()->buttonContainer());
        QTRY_VERIFY2(l->popup && l->popup->isOpen(), row.id);
        QVERIFY2(l->popup->target && !l->popup->target->childItems().isEmpty(), row.id);
        auto *element = qobject_cast<PageComponent *>(l->popup->target->childItems().constFirst()->toGraphicsObject());
        QVERIFY2(element, row.id);
        QCOMPARE(element->metaObject()->className(), row.element);
        if (auto *label = qobject_cast<CustomLabel *>(element))
            QVERIFY(label->text.startsWith(QStringLiteral("Un texto que se abre")));
        if (auto *video = qobject_cast<VideoPlayer *>(element))
            QVERIFY(video->source().endsWith(QStringLiteral("uploads/r201_25_video.avi")));
        if (auto *gallery = qobject_cast<GalleryPresenterContainer *>(element))
            QCOMPARE(gallery->pageCount(), 2);
        screenshot(QStringLiteral("popup-") + QLatin1String(row.element));
        clickClosePicture(l);
        QTRY_VERIFY2(!l->popup->isOpen(), row.id);
    }
    // a face name that is none of the known faces draws no icon
    LinkResource *unknown = link("25040");
    QVERIFY(unknown);
    IconItem *picture = unknown->face()->img(), *animation = unknown->face()->swf();
    QVERIFY(!picture || !picture->isVisible() || !picture->hasPicture());
    QVERIFY(!animation || !animation->isVisible() || !animation->hasPicture());
}

void TestSamplePages::closePictureCorners_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QPointF>("close");
    // frames of 400 x 300 (360 x 270 in the corner), close picture 50 x 50
    QTest::newRow("right edge: outside the top left") << "26010" << QPointF(-50, -50);
    QTest::newRow("top edge: outside the bottom right") << "26020" << QPointF(400, 300);
    QTest::newRow("corner: outside the bottom left") << "26030" << QPointF(-50, 270);
    QTest::newRow("inside the top right") << "26040" << QPointF(345, 5);
}

void TestSamplePages::closePictureCorners()
{
    QFETCH(QString, id);
    QFETCH(QPointF, close);
    if (!open("5261"))
        return;
    LinkResource *l = link(qPrintable(id));
    QVERIFY(l);
    tap(l->face()->buttonContainer());
    QTRY_VERIFY(l->popup && l->popup->isOpen());
    QCOMPARE(QPointF(l->popup->cerrarX(), l->popup->cerrarY()), close);
    screenshot(QStringLiteral("edges-") + id);
    // the close picture, wherever it sits, closes the popup
    clickClosePicture(l);
    QTRY_VERIFY(!l->popup->isOpen());
}

void TestSamplePages::sliderCases()
{
    if (!open("5271"))
        return;
    auto sliderOf = [this](const char *id) {
        return qobject_cast<SliderContainer *>(m_h.page->getResource(QLatin1String(id))->displayObject());
    };
    SliderContainer *withPopup = sliderOf("27010"), *turn = sliderOf("27020"), *autoplay = sliderOf("27030"),
                    *unknown = sliderOf("27040");
    QVERIFY(withPopup && turn && autoplay && unknown);
    for (SliderContainer *s : {withPopup, turn, autoplay, unknown})
        QTRY_VERIFY(!s->loader());
    // a popup child is no slide; a movie is a slide only of a swipe slider
    QCOMPARE(withPopup->cantidadItems(), 2);
    QCOMPARE(turn->cantidadItems(), 6);
    QCOMPARE(autoplay->cantidadItems(), 2);
    QCOMPARE(unknown->cantidadItems(), 2);
    for (SliderContainer *s : {turn, autoplay})
        for (PageComponent *slide : s->arrayImagenes())
            QVERIFY(!qobject_cast<SwfContainer *>(slide));
    // an unknown kind shows its first picture and nothing moves
    QCOMPARE(unknown->tipoSlider(), QStringLiteral("4"));
    QCOMPARE(unknown->arrayImagenes().constLast()->opacity(), 0.0);
    screenshot(QStringLiteral("sliders"));

    // a go-to whose page does not exist leaves the page in view
    const int visible = m_h.view->nroPaginaVisible();
    auto *goTo = qobject_cast<QGraphicsObject *>(m_h.page->getResource(QStringLiteral("27050"))->displayObject());
    QVERIFY(goTo);
    tap(goTo);
    QCoreApplication::processEvents();
    QVERIFY(!m_h.view->isSettling());
    QCOMPARE(m_h.view->nroPaginaVisible(), visible);
}

void TestSamplePages::groupVideoLeavesButtonsReachable()
{
    if (!open("5211"))
        return;
    GroupButton *video = button("21005"), *mail = button("21004");
    QVERIFY(video && mail);
    tap(video->face()->buttonContainer());
    QTRY_VERIFY(video->multimediaReady());
    auto *overlay = qobject_cast<GroupButtonContainer *>(video->resource->displayObject());
    QVERIFY(overlay);
    // neither button lies under the open overlay or its close picture
    const QRectF covered = overlay->mapRectToScene(overlay->childrenBoundingRect() | overlay->boundingRect());
    for (GroupButton *b : {video, mail}) {
        QGraphicsObject *face = b->face()->buttonContainer();
        QVERIFY(!covered.intersects(face->mapRectToScene(face->boundingRect())));
    }
    screenshot(QStringLiteral("groupvideo"));
}

QTEST_MAIN(TestSamplePages)
#include "tst_samplepages.moc"
