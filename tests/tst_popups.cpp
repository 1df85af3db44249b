// Progress and message popups, the modal veil and the view skin.
#include "com/Constants.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "components/BitmapImage.h"
#include "components/BusyIndicator.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/MessagePopUp.h"
#include "components/ViewBackGroundStyle.h"
#include "platform/Stage.h"
#include "platform/widgets/StageDesktop.h"
#include "support/NavigatorWindow.h"
#include "support/PlayerState.h"
#include "support/Screenshots.h"
#include "support/ThemeFake.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// An owner view with a text field, as a form behind a popup.
struct Owner : QWidget {
    // The field is a child of the view, so Qt deletes it along with the Owner; tests type into it
    // directly to see whether the view still gets input.
    QLineEdit *field = new QLineEdit(this);
    // One entry per event heard, in order of arrival, written as type@objectName of the target;
    // without a target nothing follows the @.
    QStringList heard;
    Owner()
    {
        resize(800, 600);
        field->setGeometry(10, 10, 200, 30);
    }
    void listenFor(const QString &type)
    {
        // The view is also passed as the listening context, so the captured this refers to the
        // same object that owns the list.
        EventListeners::listen(this, type, this, [this](BubblingEvent &e) {
            heard << e.type() + QLatin1Char('@') + (e.target() ? e.target()->objectName() : QString());
            e.accept();
        });
    }
};

// A popup with keys of its own, as the dialog popups handle Enter and Escape.
class KeyPopUp : public PopUpContainer {
public:
    // Holds just the Escape and Return presses that reached the popup itself, in order; other keys
    // are passed to the base class and leave no entry.
    QList<int> keys;
    QPushButton *button = new QPushButton(QStringLiteral("OK"), this);
    KeyPopUp()
    {
        resize(200, 100);
        button->setGeometry(50, 30, 100, 40);
        // Asked for before the popup is shown, so that keysOfAModalPopupStayInIt can check that
        // opening the popup respects a focus choice it has already made.
        button->setFocus();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // A key event arrives accepted, so returning here without calling the base ends its way up
        // the parents. The keypad's Key_Enter is a different code and goes on to the base class.
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return) {
            keys << event->key();
            return;
        }
        PopUpContainer::keyPressEvent(event);
    }
};

// Turns lightness around so that a larger number means darker: white gives 0, black gives 255. The
// point is in image pixels and must lie inside the image.
int darkness(const QImage &image, QPoint at) { return 255 - image.pixelColor(at).lightness(); }

// Accepts only the two popup types of the request test. Whatever is not a DownloadCatalogPopUp is
// cast unchecked to MessagePopUp, so passing a KeyPopUp here would be undefined behaviour.
QPushButton *buttonOf(QWidget *popup)
{
    if (auto *p = qobject_cast<DownloadCatalogPopUp *>(popup))
        return p->cancelButton();
    return static_cast<MessagePopUp *>(popup)->closeButton();
}
} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data supplies the rows for the slot
// of the same name, and init() and cleanup() surround each row.
class TestPopups : public QObject {
    Q_OBJECT
private slots:
    // The previous cleanup() has already emptied the pointer, so a new state is never built while
    // an old one still lives.
    void init() { m_state = std::make_unique<PlayerState>(); }
    // Windows and popups on a test's stack are destroyed when the test function returns, before
    // this runs, so the player state outlives them.
    void cleanup() { m_state.reset(); }

    void alertMode_data();
    void alertMode();
    void countersOnlyWhenAsked();
    void requestBubblesToOwnerAndPopupStays_data();
    void requestBubblesToOwnerAndPopupStays();
    void modalPopupTakesOwnerInput();
    void ownerDeletingOpenPopupFreesInput();
    void layoutPerSizeClass();
    void modalPopupHoldsTheWholeWindow();
    void popupThatIsNotModalLeavesTheWindow();
    void stackedModalsListenToTheTopOnly();
    void overlayLaidOverThePopupsKeepsItsInput();
    void popupOutlivesTheViewThatOpenedIt();
    void keysOfAModalPopupStayInIt();
    void gradientOfThemeColours_data();
    void gradientOfThemeColours();
    void themePictureLiesBetweenGradientAndContent();
    void progressPopupScreenshot();

private:
    std::unique_ptr<PlayerState> m_state;
};

// A null caption means "leave the button text alone", hence the expected "Cancel". The last row
// hides the button and still expects its text to be unchanged.
void TestPopups::alertMode_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("cancelVisible");
    QTest::addColumn<QString>("expectedCaption");
    QTest::newRow("text alone keeps caption") << QString() << true << "Cancel";
    QTest::newRow("new caption") << "OK" << true << "OK";
    QTest::newRow("no button") << QString() << false << "Cancel";
}

// Opens the popup in its progress form first, so the switch to alert mode has visible controls to
// hide, then checks that the switch cannot be undone by the progress setters.
void TestPopups::alertMode()
{
    QFETCH(QString, caption);
    QFETCH(bool, cancelVisible);
    QFETCH(QString, expectedCaption);
    Owner owner;
    owner.show();
    auto *popup = new DownloadCatalogPopUp;
    popup->setTittle(QStringLiteral("Looking for Updates"));
    popup->setCantidadDescargasVisible(true);
    popup->open(&owner);
    QVERIFY(popup->busyIndicator()->isVisible());
    QVERIFY(popup->downloadProgress()->isVisible());
    // Has to be read before setAlertMode(), while the progress controls still take up room; the
    // comparison after the event pass needs this old position.
    const int messageTop = popup->messageLabel()->y();

    popup->setAlertMode(QStringLiteral("Offline Mode!\n\nLoading Catalogs History!"), caption, cancelVisible);
    QVERIFY(popup->isAlertMode());
    QCOMPARE(popup->messageLabel()->text(), QStringLiteral("Offline Mode!\n\nLoading Catalogs History!"));
    QVERIFY(popup->busyIndicator()->isHidden());
    QVERIFY(!popup->busyIndicator()->isSpinning());
    QVERIFY(popup->downloadProgress()->isHidden());
    QVERIFY(popup->downloadedLabel()->isHidden());
    // isVisible() is true only if all ancestors are shown too, which is why the owner is shown at
    // the start. The isHidden() checks above ask about the control's own hidden flag.
    QCOMPARE(popup->cancelButton()->isVisible(), cancelVisible);
    QCOMPARE(popup->botonCancelarVisible(), cancelVisible);
    QCOMPARE(popup->cancelButton()->text(), expectedCaption);
    // the hidden controls leave no gap: the centred column moves down
    QApplication::processEvents();
    QVERIFY(popup->messageLabel()->y() > messageTop);

    // for good: the owner's later writes do not bring progress back
    popup->setTittle(QStringLiteral("other"));
    popup->setCantidadDescargasVisible(true);
    QVERIFY(popup->downloadProgress()->isHidden());
    QCOMPARE(popup->messageLabel()->text(), QStringLiteral("Offline Mode!\n\nLoading Catalogs History!"));
}

void TestPopups::countersOnlyWhenAsked()
{
    Owner owner;
    owner.show();
    auto *popup = new DownloadCatalogPopUp;
    popup->open(&owner);
    // Written while the counters are hidden. The values must be kept rather than dropped: the bar
    // shows this 40 once the counters are switched on below.
    popup->setPorcentajeDescargado(40);
    popup->setTotalArchivosPorDescargar(3);
    QVERIFY(!popup->cantidadDescargasVisible());
    QVERIFY(popup->downloadProgress()->isHidden());
    QVERIFY(popup->downloadedLabel()->isHidden());
    QVERIFY(popup->busyIndicator()->isVisible());

    popup->setCantidadDescargasVisible(true);
    popup->setCantidadDescargasPopUp(5);
    popup->setCantidadDescargadosPopUp(2.5);
    popup->setTotalArchivosDescargados(1);
    QVERIFY(popup->downloadProgress()->isVisible());
    QCOMPARE(popup->downloadProgress()->value(), 40);
    // The label names the file in progress, not the number finished: 1 finished of 3 reads "File 2
    // of 3". Amounts are printed with two decimals, so 5 becomes 5.00.
    QCOMPARE(popup->downloadedLabel()->text(), QStringLiteral("File 2 of 3 - 2.50 of 5.00 MB left"));
}

void TestPopups::requestBubblesToOwnerAndPopupStays_data()
{
    QTest::addColumn<bool>("progress");
    QTest::addColumn<QString>("request");
    QTest::newRow("progress popup") << true << "DOWNLOAD_CANCEL_REQUEST";
    QTest::newRow("message popup") << false << Constants::CLOSE_MESSAGE_REQUEST;
}

// Runs the same check for both popup types: the button only sends a request up to the owner, and
// closing is left to whoever hears it.
void TestPopups::requestBubblesToOwnerAndPopupStays()
{
    QFETCH(bool, progress);
    QFETCH(QString, request);
    Owner owner;
    owner.listenFor(request);
    owner.show();
    // The two branches have unrelated pointer types, so both are cast to the common base to give
    // the conditional expression one type.
    PopUpContainer *popup = progress ? static_cast<PopUpContainer *>(new DownloadCatalogPopUp)
                                     : static_cast<PopUpContainer *>(new MessagePopUp);
    // A QPointer turns null when its object is deleted, which lets the test tell a popup that is
    // still alive from one that is gone.
    QPointer<PopUpContainer> guard(popup);
    popup->open(&owner);

    // Two clicks must give two entries. Had the first click closed or disabled the popup, the
    // second would not be heard.
    QTest::mouseClick(buttonOf(popup), Qt::LeftButton);
    QTest::mouseClick(buttonOf(popup), Qt::LeftButton);
    QCOMPARE(owner.heard, QStringList({request + '@' + popup->objectName(), request + '@' + popup->objectName()}));
    // the popup never closes itself
    QApplication::processEvents();
    QVERIFY(guard);
    QVERIFY(popup->isOpen());
    QVERIFY(popup->isVisible());

    popup->close();
    // Deletion may come only after close() has returned, so the check keeps running the event loop
    // until the guard is null or the wait times out.
    QTRY_VERIFY(!guard);
}

void TestPopups::modalPopupTakesOwnerInput()
{
    Owner owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    owner.field->setFocus();
    QTest::keyClicks(owner.field, QStringLiteral("ab"));

    auto *popup = new MessagePopUp;
    popup->open(&owner);
    // Allows one pixel for integer halves: with the owner 800 wide, the popup's centre may be at x
    // 401 at most.
    QVERIFY(popup->geometry().center().x() - owner.width() / 2 <= 1);
    // QTest sends events straight to the named widget, whatever has the focus or lies on top. The
    // text staying "ab" therefore shows that the events themselves are held back, not merely
    // covered by the veil.
    QTest::keyClicks(owner.field, QStringLiteral("cd"));
    QTest::mouseClick(owner.field, Qt::LeftButton);
    QCOMPARE(owner.field->text(), QStringLiteral("ab"));

    popup->close();
    QTest::keyClicks(owner.field, QStringLiteral("ef"));
    // "cd" is missing for good: input held back while the popup was open is discarded, not
    // delivered after closing.
    QCOMPARE(owner.field->text(), QStringLiteral("abef"));
}

void TestPopups::ownerDeletingOpenPopupFreesInput()
{
    Owner owner;
    owner.show();
    auto *popup = new DownloadCatalogPopUp;
    popup->open(&owner);
    QVERIFY(PopUpLayer::hasModalPopUp(&owner));
    // Deleted without close(), so destruction alone must end the modal hold. The checks below run
    // with no event pass in between, so the release has to be immediate.
    delete popup;
    QVERIFY(!PopUpLayer::hasModalPopUp(&owner));
    QVERIFY(PopUpLayer::of(&owner)->isHidden());
    QTest::keyClicks(owner.field, QStringLiteral("x"));
    QCOMPARE(owner.field->text(), QStringLiteral("x"));
}

void TestPopups::modalPopupHoldsTheWholeWindow()
{
    NavigatorWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QPointer<ProbeView> view;
    // The navigator builds the view by calling the factory; the lambda also stores it in the
    // guarded pointer. The view is used on the next lines, so the factory has to run within
    // pushView().
    w.nav->pushView(QStringLiteral("home"), [&] { return view = new ProbeView(QStringLiteral("home")); });
    QSignalSpy barClicks(w.barButton, &QPushButton::clicked);
    QSignalSpy viewClicks(view->button, &QPushButton::clicked);
    const QPoint onBar = w.barButton->mapTo(&w.window, w.barButton->rect().center());
    // Baseline near the window's top left corner, taken before the popup opens and used twice: for
    // the dimming check and for the check that closing restores the picture.
    const int barBefore = darkness(w.window.grab().toImage(), QPoint(2, 2));

    auto *popup = new MessagePopUp;
    popup->resize(200, 120);
    QSignalSpy outside(popup, &PopUpContainer::mouseDownOutside);
    popup->open(view, true);
    // in the window's layer, above the action bar and the navigator, centred on its owner
    PopUpLayer *layer = PopUpLayer::of(&w.window);
    QVERIFY(layer && layer->isVisible());
    QCOMPARE(popup->parentWidget(), layer);
    // The view's geometry is relative to the navigator, so nav->pos() is added to reach window
    // coordinates, where the popup's centre is compared.
    QCOMPARE(popup->geometry().center(), view->geometry().translated(w.nav->pos()).center());
    // childAt() returns the topmost visible child at a point, so this tells which widget a real
    // mouse press there would hit.
    QCOMPARE(w.window.childAt(onBar), layer->veil());
    // These clicks go directly to the buttons, past the veil, and must still have no effect.
    QTest::mouseClick(w.barButton, Qt::LeftButton);
    QTest::mouseClick(view->button, Qt::LeftButton);
    QCOMPARE(barClicks.count(), 0);
    QCOMPARE(viewClicks.count(), 0);
    // a press on the veil is a press outside the popup
    QTest::mouseClick(layer->veil(), Qt::LeftButton, {}, onBar);
    QCOMPARE(outside.count(), 1);
    QCOMPARE(barClicks.count(), 0);
    // the whole window is dimmed, the action bar included
    QApplication::processEvents();
    const QImage dimmed = w.window.grab().toImage();
    QVERIFY(saveScreenshot(dimmed, QStringLiteral("screenshot-modal-popup.png")));
    // On the 0 to 255 scale the veil must add at least 80. A bar of lightness 200 has darkness 55
    // and must reach 135, that is lightness 120 or less.
    QVERIFY(darkness(dimmed, QPoint(2, 2)) >= barBefore + 80);
    // the popup itself takes its clicks
    bool requested = false;
    EventListeners::listen(popup, Constants::CLOSE_MESSAGE_REQUEST, popup, [&](BubblingEvent &) { requested = true; });
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
    QVERIFY(requested);

    popup->close();
    QVERIFY(!PopUpLayer::hasModalPopUp(&w.window));
    QVERIFY(layer->isHidden());
    QTest::mouseClick(w.barButton, Qt::LeftButton);
    QCOMPARE(barClicks.count(), 1);
    QApplication::processEvents();
    // Exact equality, not a tolerance: closing must leave no trace of the dimming.
    QCOMPARE(darkness(w.window.grab().toImage(), QPoint(2, 2)), barBefore);
}

void TestPopups::popupThatIsNotModalLeavesTheWindow()
{
    NavigatorWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QPointer<ProbeView> view;
    w.nav->pushView(QStringLiteral("home"), [&] { return view = new ProbeView(QStringLiteral("home")); });
    QSignalSpy barClicks(w.barButton, &QPushButton::clicked);
    auto *popup = new KeyPopUp;
    QSignalSpy outside(popup, &PopUpContainer::mouseDownOutside);
    popup->open(view, false);
    PopUpLayer *layer = PopUpLayer::of(&w.window);
    QVERIFY(layer->veil()->isHidden());
    // beside the popup the window takes the press; the popup hears of it
    const QPoint onBar = w.barButton->mapTo(&w.window, w.barButton->rect().center());
    QCOMPARE(w.window.childAt(onBar), w.barButton);
    QTest::mouseClick(w.barButton, Qt::LeftButton);
    QCOMPARE(barClicks.count(), 1);
    // One press counts twice: the bar button gets its click and the popup is told of a press
    // outside. Unlike in the modal case, hearing of it does not consume it.
    QCOMPARE(outside.count(), 1);
    // a press on the popup is none
    QTest::mouseClick(popup->button, Qt::LeftButton);
    QCOMPARE(outside.count(), 1);
    // The button's geometry is in popup coordinates, so the mapping starts from the popup and not
    // from the button.
    const QPoint onPopup = popup->mapTo(&w.window, popup->button->geometry().center());
    QCOMPARE(w.window.childAt(onPopup), popup->button);
    popup->close();
}

void TestPopups::stackedModalsListenToTheTopOnly()
{
    NavigatorWindow w;
    QPointer<ProbeView> view;
    w.nav->pushView(QStringLiteral("home"), [&] { return view = new ProbeView(QStringLiteral("home")); });
    auto *lower = new KeyPopUp;
    auto *upper = new KeyPopUp;
    QSignalSpy lowerClicks(lower->button, &QPushButton::clicked);
    QSignalSpy upperClicks(upper->button, &QPushButton::clicked);
    lower->open(view);
    upper->open(view);
    // Both popups open centred on the same view. They are 100 high, so moving one down by 120
    // leaves a gap of 20, and neither button is covered by the other popup.
    upper->move(upper->pos() + QPoint(0, 120)); // not over the lower one
    PopUpLayer *layer = PopUpLayer::of(&w.window);
    // The list is in opening order, the newest last.
    QCOMPARE(layer->popUps(), (QList<PopUpContainer *>{lower, upper}));
    QCOMPARE(layer->topModalPopUp(), upper);
    // the veil lies between the two
    const QObjectList order = layer->children();
    QVERIFY(order.indexOf(lower) < order.indexOf(layer->veil()));
    QVERIFY(order.indexOf(layer->veil()) < order.indexOf(upper));
    QTest::mouseClick(lower->button, Qt::LeftButton);
    QTest::mouseClick(upper->button, Qt::LeftButton);
    QCOMPARE(lowerClicks.count(), 0);
    QCOMPARE(upperClicks.count(), 1);
    upper->close();
    // Closing the top popup hands the modal role back to the one below at once; its button,
    // ignored before, takes the next click.
    QCOMPARE(layer->topModalPopUp(), lower);
    QTest::mouseClick(lower->button, Qt::LeftButton);
    QCOMPARE(lowerClicks.count(), 1);
    lower->close();
}

void TestPopups::overlayLaidOverThePopupsKeepsItsInput()
{
    NavigatorWindow w;
    QPointer<ProbeView> view;
    w.nav->pushView(QStringLiteral("home"), [&] { return view = new ProbeView(QStringLiteral("home")); });
    auto *popup = new KeyPopUp;
    popup->open(view);
    // a native overlay goes over the whole window at its own rectangle, after the popup opened
    auto *overlay = new QPushButton(QStringLiteral("web"), &w.window);
    // Placed at the left edge, 100 wide and 40 high, as a direct child of the window rather than
    // of the popup layer.
    overlay->setGeometry(0, 250, 100, 40);
    overlay->show();
    overlay->raise();
    QSignalSpy clicks(overlay, &QPushButton::clicked);
    // A modal popup is open, yet the click counts: the hold spares widgets raised above the popup
    // layer after it was opened.
    QTest::mouseClick(overlay, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    // one laid before the popup opened lies below it
    auto *before = new KeyPopUp;
    before->open(view);
    QTest::mouseClick(overlay, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    before->close();
    popup->close();
}

void TestPopups::popupOutlivesTheViewThatOpenedIt()
{
    NavigatorWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Without a transition the covered view does not have to wait for an animation before it can
    // be destroyed.
    w.nav->setTransitionDuration(0);
    QPointer<ProbeView> opener, viewer;
    QPointer<PopUpContainer> building;
    w.nav->pushView(QStringLiteral("first"), [] { return new ProbeView(QStringLiteral("first")); });
    w.nav->pushView(QStringLiteral("opener"), [&] { return opener = new ProbeView(QStringLiteral("opener")); });
    auto *popup = new KeyPopUp;
    building = popup;
    popup->open(opener);
    // the opener is destroyed when the viewer covers it; the popup stays open and on top
    w.nav->pushView(QStringLiteral("viewer"), [&] { return viewer = new ProbeView(QStringLiteral("viewer")); });
    QTRY_VERIFY(!opener);
    QVERIFY(building && popup->isOpen() && popup->isVisible());
    // The popup must forget the destroyed view instead of keeping a dangling pointer; from here on
    // the window takes the owner's place for centring.
    QCOMPARE(popup->owner(), nullptr);
    QCOMPARE(w.window.childAt(popup->mapTo(&w.window, popup->button->geometry().center())), popup->button);
    QSignalSpy viewerClicks(viewer->button, &QPushButton::clicked);
    // The hold covers views that appeared after the popup opened, not just the one that opened it.
    QTest::mouseClick(viewer->button, Qt::LeftButton);
    QCOMPARE(viewerClicks.count(), 0);
    // without its owner it is centred on the window
    w.window.resize(500, 400);
    QTRY_COMPARE(popup->geometry().center(), w.window.rect().center());
    // the viewer closes it, once it is ready
    building->close();
    QTRY_VERIFY(!building);
    QTest::mouseClick(viewer->button, Qt::LeftButton);
    QCOMPARE(viewerClicks.count(), 1);
}

void TestPopups::keysOfAModalPopupStayInIt()
{
    NavigatorWindow w;
    // The stage is given a window that lives on this stack, so it is uninstalled in the last line,
    // before that window is destroyed.
    platform::Stage::install(std::make_unique<platform::StageDesktop>(&w.window));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.nav->setTransitionDuration(0);
    QPointer<ProbeView> first, view;
    // A second view lies below "home", so a back step by the navigator would show as a shorter
    // list of view names.
    w.nav->pushView(QStringLiteral("first"), [&] { return first = new ProbeView(QStringLiteral("first")); });
    w.nav->pushView(QStringLiteral("home"), [&] { return view = new ProbeView(QStringLiteral("home")); });
    auto *popup = new KeyPopUp;
    popup->open(view);
    // the popup's own choice of focus holds
    QTRY_COMPARE(QApplication::focusWidget(), popup->button);
    // the popup's keys are its own ...
    QTest::keyClick(popup->button, Qt::Key_Escape);
    QTest::keyClick(popup->button, Qt::Key_Return);
    QCOMPARE(popup->keys, (QList<int>{Qt::Key_Escape, Qt::Key_Return}));
    // ... and what it leaves, or what is sent past it, reaches neither the view nor the navigator
    QTest::keyClick(popup->button, Qt::Key_Menu);
    // Sent past the popup, once to the covered view and once to the window, to check both ways
    // round it.
    QTest::keyClick(view->button, Qt::Key_Escape);
    QTest::keyClick(&w.window, Qt::Key_Escape);
    QCOMPARE(view->backKeys + view->menuKeys, 0);
    QCOMPARE(w.nav->viewNames(), (QStringList{"first", "home"}));
    popup->close();
    // The counter-check: the same key sent to the same button now arrives, so the zero above was
    // due to the popup and not to a view that ignores Escape.
    QTest::keyClick(view->button, Qt::Key_Escape);
    QCOMPARE(view->backKeys, 1);
    platform::Stage::install(nullptr);
}

// Both popups are built without an owner and never opened, so sizes and fonts must already be set
// by the constructor and change as soon as the state does.
void TestPopups::layoutPerSizeClass()
{
    DownloadCatalogPopUp progress;
    MessagePopUp message;
    // a new popup is in "SMALL"
    QCOMPARE(progress.currentState(), QStringLiteral("SMALL"));
    QCOMPARE(message.currentState(), QStringLiteral("SMALL"));
    QCOMPARE(progress.verticalGroup()->height(), 312);
    QCOMPARE(progress.messageLabel()->font().pixelSize(), 18);
    QCOMPARE(progress.downloadedLabel()->font().pixelSize(), 18);
    QCOMPARE(progress.cancelButton()->height(), 53);
    QCOMPARE(message.firstLabel()->font().pixelSize(), 18);
    QCOMPARE(message.secondLabel()->font().pixelSize(), 18);
    QCOMPARE(message.closeButton()->y(), 111);
    QCOMPARE(message.closeButton()->height(), 53);
    QCOMPARE(message.closeButton()->font().pixelSize(), 16);

    progress.setCurrentState(QStringLiteral("MEDIUM"));
    message.setCurrentState(QStringLiteral("MEDIUM"));
    // MEDIUM is checked only for differing from SMALL, so its exact sizes can be tuned without
    // touching this test, while the SMALL numbers above are fixed.
    QVERIFY(progress.verticalGroup()->height() != 312);
    QVERIFY(progress.messageLabel()->font().pixelSize() != 18);
    QVERIFY(message.closeButton()->y() != 111);
    QVERIFY(message.closeButton()->font().pixelSize() != 16);
}

void TestPopups::gradientOfThemeColours_data()
{
    QTest::addColumn<QList<quint32>>("colors");
    QTest::addColumn<QList<double>>("ratios");
    QTest::newRow("none: plain black") << QList<quint32>{} << QList<double>{0};
    QTest::newRow("one colour: plain") << QList<quint32>{0xFFFFFF} << QList<double>{0};
    // The step is 1/n taken up to the next hundredth: 1/3 gives 0.34, hence 0, 0.34, 0.68, and 1/5
    // gives 0.2. The last colour therefore starts before the end of the gradient.
    QTest::newRow("three colours") << QList<quint32>{0xFF0000, 0x00FF00, 0x0000FF} << QList<double>{0, 0.34, 0.68};
    QTest::newRow("five colours") << QList<quint32>{0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF}
                                  << QList<double>{0, 0.2, 0.4, 0.6, 0.8};
}

void TestPopups::gradientOfThemeColours()
{
    QFETCH(QList<quint32>, colors);
    QFETCH(QList<double>, ratios);
    auto owned = std::make_unique<ThemeFake>();
    // The raw pointer is taken before the move, because Public then owns the theme and the
    // unique_ptr here is empty. The theme is loaded before the skin is built.
    ThemeFake *theme = owned.get();
    theme->colors = colors;
    Public::loadTheme(std::move(owned));
    QWidget host;
    host.resize(200, 300);
    // Declared after host so that it is destroyed first. In the other order the host would delete
    // its child, and the stack would then destroy it again.
    ViewBackGroundStyle skin(&host);
    const auto entries = skin.backgroundGradientEntries();
    QCOMPARE(entries.size(), ratios.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].ratio, ratios[i]);
        QCOMPARE(entries[i].alpha, 1.0);
        // An empty colour list still yields one entry, black; the guard keeps the test from
        // indexing that empty list.
        QCOMPARE(entries[i].color, colors.isEmpty() ? 0u : colors[i]);
    }
    // drawn: the top row shows the first colour, and a plain list is one colour throughout
    const QImage shot = host.grab().toImage();
    const QColor first = QColor::fromRgb(colors.isEmpty() ? 0u : colors.first());
    // Sums the differences of the three channels, so drawn pixels may be slightly off: 255,0,0 and
    // 250,3,0 differ by 8 and count as equal.
    auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 12;
    };
    QVERIFY(near(shot.pixelColor(100, 0), first));
    // Compares two truth values. Row 299 is the last of 300: with at most one colour it must match
    // the top, and with several it must not.
    QCOMPARE(near(shot.pixelColor(100, 299), first), colors.size() <= 1);
    QVERIFY(!skin.picture());
}

void TestPopups::themePictureLiesBetweenGradientAndContent()
{
    QTemporaryDir dir;
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("bg.png"));
    QVERIFY(red.save(file));
    auto owned = std::make_unique<ThemeFake>();
    ThemeFake *theme = owned.get();
    theme->picture = file;
    theme->colors = {0x0000FF};
    // One attribute for the size, one for the opacity and one that the element does not have,
    // which must be passed over without upsetting the others.
    theme->attributes = {{QStringLiteral("width"), 60},
                         {QStringLiteral("alpha"), 0.5},
                         {QStringLiteral("noSuchProperty"), 1}};
    Public::loadTheme(std::move(owned));
    QWidget host;
    host.resize(200, 100);
    ViewBackGroundStyle skin(&host);
    QVERIFY(skin.picture());
    QCOMPARE(skin.picture()->parentWidget(), skin.backgroun());
    // Width is set on its own, with no scaling in proportion: the 20 by 10 picture becomes 60 by
    // 10, not 60 by 30.
    QCOMPARE(skin.picture()->width(), 60);
    QCOMPARE(skin.picture()->height(), 10); // untouched by the attributes
    QCOMPARE(skin.picture()->alpha(), 0.5);
    const QObjectList layers = skin.children();
    // The child order is the drawing order, lowest first. background() and backgroun() are two
    // different layers: the first lies at the bottom, the second holds the picture above it.
    QVERIFY(layers.indexOf(skin.background()) < layers.indexOf(skin.backgroun()));
    QVERIFY(layers.indexOf(skin.backgroun()) < layers.indexOf(skin.contentGroup()));

    // without attributes the element keeps its defaults
    theme->attributes.clear();
    ViewBackGroundStyle plain(&host);
    QCOMPARE(plain.picture()->size(), QSize(20, 10));
    QCOMPARE(plain.picture()->alpha(), 1.0);
}

void TestPopups::progressPopupScreenshot()
{
    Owner owner;
    owner.show();
    auto *popup = new DownloadCatalogPopUp;
    // Unlike in the tests above, everything is set before open(), so the values have to survive
    // until the popup is shown.
    popup->setTittle(QStringLiteral("Downloading catalog"));
    popup->setCantidadDescargasVisible(true);
    popup->setPorcentajeDescargado(62);
    popup->setCantidadDescargasPopUp(4.2);
    popup->setCantidadDescargadosPopUp(1.6);
    popup->setTotalArchivosPorDescargar(12);
    popup->setTotalArchivosDescargados(7);
    popup->open(&owner);
    QApplication::processEvents();
    // Grabs the popup alone, so the veil and the owner are not in the picture and the pixel check
    // below sees only the popup's own drawing.
    const QImage shot = popup->grab().toImage();
    QVERIFY(saveScreenshot(shot, QStringLiteral("screenshot-progress-popup.png")));
    // the alert box is drawn, not left blank
    QVERIFY(shot.pixelColor(8, shot.height() / 2).lightness() < 128);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPopups)
#include "tst_popups.moc"
