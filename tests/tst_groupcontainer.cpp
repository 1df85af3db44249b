// The nested group of a "PAGE_GRO" item: a page of its own painted into the
// container's layers, told visible by its owners and cleared on removal.
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "components/ComponentFactory.h"
#include "components/GroupButton.h"
#include "components/GroupContainer.h"
#include "components/ImageContainer.h"
#include "components/MultimediaGroup.h"
#include "components/SliderContainer.h"
#include "support/PageFixture.h"
#include "util/MultimediaReadyEvent.h"

#include <QTest>

namespace {
// Replaces the real button and logs the flag of each remove() call in call order. The override
// does not call the base class, so a call leaves nothing but its entry and a test can compare the
// whole history.
class RecordingGroupButton : public GroupButton {
public:
    QList<bool> removes;
    void remove(bool animated) override { removes << animated; }
};

// Appends children to an item, which then owns them.
void addChildren(Resource *parent, const QList<Resource *> &children)
{
    for (Resource *child : children) {
        // The tree is linked by hand in both directions: the parent for the way up, the parent's
        // list for the way down.
        child->setParent(parent);
        parent->resourcesArr().append(child);
    }
}

QStringList idsOf(const QList<Resource *> &list)
{
    QStringList out;
    for (Resource *r : list)
        out << r->idContent();
    return out;
}
} // namespace

class TestGroupContainer : public QObject {
    Q_OBJECT

private slots:
    void nestedPagePaintsIntoItsOwnLayers();
    void removingTheOuterGroupClearsBothLevels();
    void visibleNoticeStartsNestedSliders();
    void closeHTMLGroupResourcesReachesNestedButtons();
};

void TestGroupContainer::nestedPagePaintsIntoItsOwnLayers()
{
    PageFixture fixture; // half scale
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    // The last argument of placed() picks the layer. The checks below expect "1" in capaMedioMas,
    // "-1" in capaMedioMenos, "2" in capaAdelante, and capaMedio when it is left out.
    Resource *outer = PageFixture::placed(QStringLiteral("g1"), QStringLiteral("PAGE_GRO"), QStringLiteral("LAYOUT"),
                                          {200, 100, 600, 400}, QStringLiteral("1"));
    outer->setName(QStringLiteral("Grupo exterior"));
    Resource *img = PageFixture::placed(QStringLiteral("i1"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT"),
                                        {20, 40, 200, 100}, QStringLiteral("-1"));
    img->setOrden(1);
    Resource *inner = PageFixture::placed(QStringLiteral("g2"), QStringLiteral("PAGE_GRO"), QStringLiteral("LAYOUT"),
                                          {300, 0, 200, 200}, QStringLiteral("2"));
    // The children are appended as i1, g2 with the values 1 and 2; after painting the list reads
    // g2, i1, so the higher value comes first.
    inner->setOrden(2);
    Resource *deep = PageFixture::placed(QStringLiteral("i2"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT"),
                                         {10, 10, 100, 100});
    addChildren(inner, {deep});
    addChildren(outer, {img, inner});
    page.addResource(outer);

    int ready = 0;
    QObject context;
    // The listener has to be in place before painting, because the count is compared right after
    // paintResources() without waiting. A failed QCOMPARE leaves only the lambda, so the count is
    // raised before it.
    EventListeners::listen(&group, MultimediaReadyEvent::MULTIMEDIA_READY, &context, [&](BubblingEvent &e) {
        ++ready;
        QCOMPARE(e.target(), &group);
    });
    page.setViewContainer(&group);
    page.paintResources();
    // only the page itself reports, the nested pages do not
    QCOMPARE(ready, 1);

    auto *container = qobject_cast<GroupContainer *>(outer->displayObject());
    QVERIFY(container);
    QCOMPARE(page.groupArray().size(), 1);
    QCOMPARE(container->parentItem(), group.capaMedioMas);
    // The fixture halves the placed corner: 200 / 2 = 100 and 100 / 2 = 50.
    QCOMPARE(container->pos(), QPointF(100, 50));
    Page *nested = container->groupContainer;
    QVERIFY(nested);
    QCOMPARE(nested->nombre(), QStringLiteral("Grupo exterior"));
    QVERIFY(nested->isGroupPage());
    QCOMPARE(nested->viewContainer(), container->mainGroup());
    // the nested page's order stays on the item's own list
    QCOMPARE(idsOf(outer->resourcesArr()), (QStringList{"g2", "i1"}));

    // the children lie in the container's layers, measured from its corner
    auto *image = qobject_cast<ImageContainer *>(img->displayObject());
    QVERIFY(image);
    QCOMPARE(image->parentItem(), container->mainGroup()->capaMedioMenos);
    // The image's corner 20, 40 becomes 10, 20 and is added to the container's own corner, giving
    // 110, 70 in the scene.
    QCOMPARE(image->scenePos(), QPointF(100 + 10, 50 + 20));
    auto *second = qobject_cast<GroupContainer *>(inner->displayObject());
    QVERIFY(second && second->groupContainer);
    QCOMPARE(second->parentItem(), container->mainGroup()->capaAdelante);
    QCOMPARE(nested->groupArray().size(), 1);
    auto *deepImage = qobject_cast<ImageContainer *>(deep->displayObject());
    QVERIFY(deepImage);
    QCOMPARE(deepImage->parentItem(), second->mainGroup()->capaMedio);
    // Both levels add up: 100 from the outer item, 300 / 2 = 150 from the inner one and 10 / 2 = 5
    // from the image make x = 255; y is 50 + 0 + 5 = 55.
    QCOMPARE(deepImage->scenePos(), QPointF(100 + 150 + 5, 50 + 0 + 5));
    page.reset();
}

// Removal is checked in two stages: the links from the resources to their items are gone as soon
// as reset() returns, while the items themselves may be deleted later by the event loop.
void TestGroupContainer::removingTheOuterGroupClearsBothLevels()
{
    PageFixture fixture;
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *outer = PageFixture::resource(QStringLiteral("g1"), QStringLiteral("PAGE_GRO"), QStringLiteral("LAYOUT"));
    Resource *inner = PageFixture::resource(QStringLiteral("g2"), QStringLiteral("PAGE_GRO"), QStringLiteral("LAYOUT"));
    Resource *a = PageFixture::resource(QStringLiteral("a"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT"));
    Resource *b = PageFixture::resource(QStringLiteral("b"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT"));
    addChildren(inner, {b});
    addChildren(outer, {a, inner});
    page.addResource(outer);
    page.setViewContainer(&group);
    page.paintResources();
    // A QPointer turns null when its object is deleted, so the old items can still be asked about
    // after reset().
    QPointer<QObject> outerBox = outer->displayObject(), innerBox = inner->displayObject();
    QPointer<QObject> aShown = a->displayObject(), bShown = b->displayObject();
    QVERIFY(outerBox && innerBox && aShown && bShown);

    page.reset();
    QCOMPARE(outer->displayObject(), nullptr);
    QCOMPARE(inner->displayObject(), nullptr);
    QCOMPARE(a->displayObject(), nullptr);
    QCOMPARE(b->displayObject(), nullptr);
    QTRY_VERIFY(!outerBox && !innerBox && !aShown && !bShown);
    // the resources stay: the page paints again
    page.paintResources();
    QVERIFY(qobject_cast<GroupContainer *>(inner->displayObject()));
    QVERIFY(qobject_cast<ImageContainer *>(b->displayObject()));
    page.reset();
}

// The notice is given once, to the outer page, while the slider sits two groups down in g2 inside
// g1. It therefore has to be handed on through both nested pages.
void TestGroupContainer::visibleNoticeStartsNestedSliders()
{
    PageFixture fixture;
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *outer = PageFixture::resource(QStringLiteral("g1"), QStringLiteral("PAGE_GRO"), QStringLiteral("LAYOUT"));
    Resource *inner = PageFixture::resource(QStringLiteral("g2"), QStringLiteral("PAGE_GRO"), QStringLiteral("LAYOUT"));
    Resource *slider = PageFixture::resource(QStringLiteral("s"), QStringLiteral("PAGE_SLI"), QStringLiteral("LAYOUT"),
                                             0, QStringLiteral("<s sliderType=\"3\"/>"));
    // The two images c0 and c1 are the two items counted at the end.
    for (int i = 0; i < 2; ++i)
        addChildren(slider, {PageFixture::resource(QStringLiteral("c%1").arg(i), QStringLiteral("IMAGE"),
                                                   QStringLiteral("LAYOUT"), i)});
    addChildren(inner, {slider});
    addChildren(outer, {inner});
    page.addResource(outer);
    page.setViewContainer(&group);
    page.paintResources();
    auto *shown = qobject_cast<SliderContainer *>(slider->displayObject());
    QVERIFY(shown);
    // Painting alone must not start the slider; without this check the running state below would
    // not show that the notice caused it.
    QCOMPARE(shown->state(), SliderContainer::STATE_CREATED);
    page.notificarPaginaVisible(true);
    QCOMPARE(shown->state(), SliderContainer::STATE_RUNNING);
    QCOMPARE(shown->cantidadItems(), 2);
    page.reset();
}

void TestGroupContainer::closeHTMLGroupResourcesReachesNestedButtons()
{
    PageFixture fixture;
    QList<RecordingGroupButton *> buttons;
    // The maker must be set before painting, which creates the buttons through it. It captures the
    // list by reference, so the list has to outlive the painting.
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [&buttons](Resource *) {
        buttons << new RecordingGroupButton;
        return buttons.constLast();
    });
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *outer = PageFixture::resource(QStringLiteral("g1"), QStringLiteral("PAGE_GRO"), QStringLiteral("LAYOUT"));
    Resource *web = PageFixture::resource(QStringLiteral("h"), QStringLiteral("HTML"), QStringLiteral("GROUPS"));
    Resource *picture = PageFixture::resource(QStringLiteral("p"), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"));
    addChildren(outer, {web, picture});
    page.addResource(outer);
    page.setViewContainer(&group);
    page.paintResources();
    QCOMPARE(buttons.size(), 2);
    auto *container = qobject_cast<GroupContainer *>(outer->displayObject());
    QVERIFY(container);
    // Finds the log by resource, so the checks do not depend on the order in which the buttons
    // were made.
    const auto removesOf = [&](Resource *r) {
        for (RecordingGroupButton *b : buttons)
            if (b->resource == r)
                return b->removes;
        // An unknown resource gives an empty list as well, so an empty result alone does not prove
        // that a button was spared. The count of two buttons and the last check on the picture
        // close that gap.
        return QList<bool>{};
    };

    container->closeHTMLGroupResources();
    QCOMPARE(removesOf(web), QList<bool>{true});
    QVERIFY(removesOf(picture).isEmpty());
    // the page closes the web content of its nested groups too
    page.removeAllHTMLGroupResources();
    QCOMPARE(removesOf(web).size(), 2);
    // and the container's removal: the web content, then every button without animation
    page.reset();
    // The first two entries come from the two explicit calls above; reset() adds the third,
    // animated, and the fourth, not animated. The picture is no web content and so gets the last
    // one alone.
    QCOMPARE(removesOf(web), (QList<bool>{true, true, true, false}));
    QCOMPARE(removesOf(picture), QList<bool>{false});
}

QTEST_MAIN(TestGroupContainer)
#include "tst_groupcontainer.moc"
