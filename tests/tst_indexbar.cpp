// The catalog view's index bar as a user sees it over a busy page: solid,
// above the page items, with buttons that stand out and chapter names that
// end in an ellipsis when they are cut.
#include "com/Page.h"
#include "com/Public.h"
#include "com/renderer/ImageIndexItemRenderer.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "views/CatalogContentView.h"

#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestIndexBar : public QObject {
    Q_OBJECT
private slots:
    void init() { m_h.init(); }
    void cleanup() { m_h.cleanup(); }

    void solidAboveABusyPage();
    void chapterNames_data();
    void chapterNames();

private:
    SampleCatalogView m_h;
};

void TestIndexBar::solidAboveABusyPage()
{
    // the first page of the general catalog: a frame line, a title, a go-to
    // arrow and its caption down where the bar comes up
    m_h.openPage(u"230"_s, u"Catálogo General"_s, u"23001"_s);
    QVERIFY(!QTest::currentTestFailed());
    CatalogContentView *view = m_h.view;
    view->showBarra();
    QTRY_VERIFY(view->barShowing());
    QApplication::processEvents();
    const QImage shot = m_h.window->grab().toImage();
    QVERIFY(saveScreenshot(shot, QStringLiteral("screenshot-catalogview-indexbar-busy.png")));

    QWidget *strip = view->barraSkin();
    const QPoint stripAt = strip->mapTo(m_h.window.get(), QPoint(0, 0));
    // nothing of the page shows through the strip: right of the catalog's
    // name it is one colour to the edge, over the page's frame line too
    QLabel *label = view->findChild<QLabel *>(u"barLabel"_s);
    QVERIFY(label);
    const int from = label->mapTo(m_h.window.get(), QPoint(0, 0)).x()
                     + label->fontMetrics().horizontalAdvance(label->text()) + 8;
    const int y = stripAt.y() + 3;
    const QColor first = shot.pixelColor(from, y);
    for (int x = from; x < stripAt.x() + strip->width() - 2; ++x)
        QVERIFY2(shot.pixelColor(x, y) == first,
                 qPrintable(u"x %1: %2 / %3"_s.arg(x).arg(shot.pixelColor(x, y).name(), first.name())));
    QVERIFY2(first.lightness() < 60, qPrintable(first.name()));
    // and left of the back button
    QVERIFY(shot.pixelColor(stripAt.x() + 2, y) == first);
    // the list below the strip is as solid between its thumbnails
    QWidget *list = view->listIndex()->viewport();
    const QPoint listAt = list->mapTo(m_h.window.get(), QPoint(0, list->height() - 2));
    QVERIFY2(shot.pixelColor(listAt.x() + list->width() - 3, listAt.y()).lightness() < 60,
             qPrintable(shot.pixelColor(listAt.x() + list->width() - 3, listAt.y()).name()));

    // the back (home) and update buttons are light faces whose dark icons show
    for (QToolButton *b : {view->backButton(), view->updateButton()}) {
        QVERIFY(b->isVisible());
        const QRect r(b->mapTo(m_h.window.get(), QPoint(0, 0)), b->size());
        const QRect inStrip(stripAt, strip->size());
        QVERIFY(inStrip.contains(r));
        int lightest = 0, darkest = 255;
        for (int yy = r.top() + 3; yy < r.bottom() - 3; ++yy)
            for (int xx = r.left() + 3; xx < r.right() - 3; ++xx) {
                const int l = shot.pixelColor(xx, yy).lightness();
                lightest = qMax(lightest, l);
                darkest = qMin(darkest, l);
            }
        QVERIFY2(lightest > 200 && lightest - darkest > 100,
                 qPrintable(u"%1: %2..%3"_s.arg(b->objectName()).arg(darkest).arg(lightest)));
    }
    // the page items lie below the bar
    QVERIFY(view->grupoBarra()->isVisible());
    QWidget *top =
        m_h.window->childAt(view->backButton()->mapTo(m_h.window.get(), view->backButton()->rect().center()));
    QCOMPARE(top, view->backButton());
}

void TestIndexBar::chapterNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short") << u"Portada"_s << false;
    QTest::newRow("longer than the item") << u"Colección de accesorios de verano para toda la familia"_s << true;
}

void TestIndexBar::chapterNames()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    ImageIndexItemRenderer r;
    Page page;
    page.setNumeroPagina(3);
    page.setIniciaCapitulo(true);
    page.setNombreCapitulo(name);
    r.setData(&page);
    const QString shown = r.lblNomCapitulo()->text();
    if (cut) {
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(name.startsWith(shown.chopped(1)));
    } else {
        QCOMPARE(shown, name);
    }
    // the name fits the item's width
    QVERIFY(r.lblNomCapitulo()->fontMetrics().horizontalAdvance(shown) <= 164);
}

QTEST_MAIN(TestIndexBar)
#include "tst_indexbar.moc"
