/*
 * Checks text shortening and line splitting, the delayed call helper and the two ways events
 * travel. The text functions are run from tables of inputs and expected results. ExecuteDelay
 * objects belong to an owner and need a running event loop, which the QTRY macros provide. Events
 * go either through the static bus, by type alone, or through EventListeners, which starts at a
 * target and climbs its parents if the event bubbles.
 */
#include "com/core/BubblingEvent.h"
#include "util/ExecuteDelay.h"
#include "util/StaticEventDispatcher.h"
#include "util/StringUtils.h"

#include "support/Waits.h"
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

#include "components/MultimediaGroup.h"

class TestUtilities : public QObject {
    Q_OBJECT

private slots:
    void abbreviate_data();
    void abbreviate();
    void abbreviateNullText();
    void splitIntoLines_data();
    void splitIntoLines();

    void executeDelayRunsOnceAfterDelay();
    void executeDelayPassesParams();
    void executeDelayDroppedWithOwner();
    void executeRunsFirstAtOnce();

    void busDeliversAndForgetsDeadListeners();
    void bubblesUpObjectChainUntilAccepted();
    void bubblesFromGraphicsItemToView();
    void nonBubblingStaysOnTarget();
};

// 26 different letters, so a result shows exactly which part of the text was kept.
static const QString ALPHABET = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

void TestUtilities::abbreviate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("result");
    // An empty error means that the call succeeds; a row with an error leaves the result
    // unchecked.
    QTest::addColumn<QString>("error");
    // A negative offset counts as the start: 7 letters and 3 dots fill the width of 10.
    QTest::newRow("offset -1") << ALPHABET << -1 << 10 << "ABCDEFG..."
                               << "";
    // Text cut on both sides spends 6 of the 10 characters on dots, which leaves the 4 letters
    // from K, at index 10.
    QTest::newRow("offset 10") << ALPHABET << 10 << 10 << "...KLMN..."
                               << "";
    // From U, at index 20, just 6 letters remain, so the start moves back to T and the last 7
    // letters fill the width.
    QTest::newRow("offset 20") << ALPHABET << 20 << 10 << "...TUVWXYZ"
                               << "";
    QTest::newRow("offset past end") << ALPHABET << 99 << 10 << "...TUVWXYZ"
                                     << "";
    // The offset has to exceed 4 before leading dots appear.
    QTest::newRow("offset 4 counts as start") << ALPHABET << 4 << 10 << "ABCDEFG..."
                                              << "";
    // Dots on both sides take 6 characters, so 7 is the least width that still shows a letter.
    QTest::newRow("offset 10 width 6") << ALPHABET << 10 << 6 << ""
                                       << "Minimum abbreviation width with offset is 7";
    QTest::newRow("width 3") << ALPHABET << 0 << 3 << ""
                             << "Minimum abbreviation width is 4";
    // The width is checked before the length: "ab" would fit into 3 and is still refused.
    QTest::newRow("width 3 short text") << "ab" << 0 << 3 << ""
                                        << "Minimum abbreviation width is 4";
    // A text that fits is returned whole, and an offset far past its end does no harm.
    QTest::newRow("fits") << "ABCD" << 50 << 4 << "ABCD"
                          << "";
    QTest::newRow("exact width") << ALPHABET << 12 << 26 << ALPHABET << "";
}

void TestUtilities::abbreviate()
{
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(QString, result);
    QFETCH(QString, error);
    const StringUtils::Result r = StringUtils::abbreviate(text, offset, width);
    QCOMPARE(r.error, error);
    QCOMPARE(r.ok(), error.isEmpty());
    if (r.ok()) {
        QCOMPARE(r.text, result);
        QVERIFY(r.text.size() <= width);
    }
}

void TestUtilities::abbreviateNullText()
{
    const StringUtils::Result r = StringUtils::abbreviate(QString(), 0, 10);
    QVERIFY(r.ok());
    // Null stays null and is not turned into an empty string or an error.
    QVERIFY(r.text.isNull());
}

void TestUtilities::splitIntoLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxChars");
    // A maxLines of 0 sets no limit.
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("result");
    QTest::newRow("one word") << "Catalogo" << 15 << 0 << "Catalogo";
    // 6 + 1 + 7 = 14 stays below 15 and is joined. The next row makes 7 + 1 + 7 = 15 and breaks,
    // so reaching maxChars is already too long.
    QTest::newRow("6 and 7 share a line") << "abcdef abcdefg" << 15 << 0 << "abcdef abcdefg";
    QTest::newRow("7 and 7 do not") << "abcdefg abcdefg" << 15 << 0 << "abcdefg\nabcdefg";
    // The 16 letters exceed 15, so a break comes before the word even though the line is still
    // empty. The word itself is not cut.
    QTest::newRow("long first word closes an empty line") << "abcdefghijklmnop x" << 15 << 0 << "\nabcdefghijklmnop\nx";
    QTest::newRow("runs of blanks") << "a \t b" << 15 << 0 << "a b";
    // Dots are added to the last permitted line when words are left over, and they may take it
    // past maxChars: "bbbb..." has 7 characters for a limit of 6.
    QTest::newRow("cut at max lines") << "aaaa bbbb cccc dddd" << 6 << 2 << "aaaa\nbbbb...";
    QTest::newRow("last line within max lines") << "aaaa bbbb" << 6 << 2 << "aaaa\nbbbb";
    QTest::newRow("open line beyond max lines") << "aaaa bbbb cccc" << 6 << 2 << "aaaa\nbbbb...";
    QTest::newRow("empty") << "" << 15 << 0 << "";
}

void TestUtilities::splitIntoLines()
{
    QFETCH(QString, text);
    QFETCH(int, maxChars);
    QFETCH(int, maxLines);
    QFETCH(QString, result);
    QCOMPARE(StringUtils::splitIntoLines(text, maxChars, QStringLiteral("\n"), maxLines), result);
}

void TestUtilities::executeDelayRunsOnceAfterDelay()
{
    QObject owner;
    int calls = 0;
    // No delete is needed: the object removes itself after the call, or goes with its owner.
    auto *d = new ExecuteDelay(&owner);
    QElapsedTimer clock;
    clock.start();
    qint64 firedAt = -1;
    d->executeDelay(
        [&] {
            ++calls;
            firedAt = clock.elapsed();
        },
        20);
    QPointer<ExecuteDelay> guard(d);
    // Nothing runs before control returns to the event loop.
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
    // One millisecond of slack for a timer that fires slightly early.
    QVERIFY(firedAt >= 19);
    QTRY_VERIFY(guard.isNull()); // disposes of itself once done
    // Another full interval shows that the call does not repeat.
    QVERIFY(waitPastInterval(20));
    QCOMPARE(calls, 1);
}

void TestUtilities::executeDelayPassesParams()
{
    QObject owner;
    QVariant got;
    auto *d = new ExecuteDelay(&owner);
    d->params = QStringLiteral("payload");
    d->executeDelay([&](const QVariant &v) { got = v; }, 0);
    QTRY_COMPARE(got, QVariant(QStringLiteral("payload")));
}

void TestUtilities::executeDelayDroppedWithOwner()
{
    bool called = false;
    {
        auto owner = std::make_unique<QObject>();
        auto *d = new ExecuteDelay(owner.get());
        // Pending when the scope ends: the owner's death takes the helper along before its 5 ms
        // are over.
        d->executeDelay([&] { called = true; }, 5);
    }
    QVERIFY(waitPastInterval(5));
    QVERIFY(!called);
}

void TestUtilities::executeRunsFirstAtOnce()
{
    QObject owner;
    QStringList order;
    auto *d = new ExecuteDelay(&owner);
    d->delay = 5;
    d->execute([&](const QVariant &) { order << "first"; }, [&](const QVariant &) { order << "second"; });
    // The first function has run before execute returns; the second needs the event loop and the 5
    // ms delay.
    QCOMPARE(order, QStringList{"first"});
    QTRY_COMPARE(order, (QStringList{"first", "second"}));
}

void TestUtilities::busDeliversAndForgetsDeadListeners()
{
    const QString type = QStringLiteral("UPDATES_TIMER_EVENT");
    // The bus is shared by the whole process, so a listener left over from elsewhere would spoil
    // the checks below.
    QVERIFY(!StaticEventDispatcher::hasEventListener(type));
    QVariant got;
    auto listener = std::make_unique<QObject>();
    StaticEventDispatcher::addEventListener(type, listener.get(), [&](BubblingEvent &e) { got = e.payload(); });
    QVERIFY(StaticEventDispatcher::hasEventListener(type));

    BubblingEvent e(type, QStringLiteral("sign"));
    QVERIFY(StaticEventDispatcher::dispatchEvent(e));
    QCOMPARE(got, QVariant(QStringLiteral("sign")));

    listener.reset(); // a weak reference: the owner's death ends it
    QVERIFY(!StaticEventDispatcher::hasEventListener(type));
    // Cleared so that a late delivery of "x" would show.
    got.clear();
    BubblingEvent again(type, QStringLiteral("x"));
    StaticEventDispatcher::dispatchEvent(again);
    QVERIFY(!got.isValid());

    // This owner stays alive, so here the explicit removal alone has to end the listening.
    QObject other;
    StaticEventDispatcher::addEventListener(type, &other, [](BubblingEvent &) {});
    StaticEventDispatcher::removeEventListener(type, &other);
    QVERIFY(!StaticEventDispatcher::hasEventListener(type));
}

void TestUtilities::bubblesUpObjectChainUntilAccepted()
{
    // Parents are declared first so that children are destroyed first; the other way round, a
    // parent would delete an object that lives on the stack.
    QObject root, middle(&root), leaf(&middle);
    QStringList seen;
    EventListeners::listen(&root, "goToPage", &root, [&](BubblingEvent &) { seen << "root"; });
    EventListeners::listen(&middle, "goToPage", &middle, [&](BubblingEvent &e) {
        seen << "middle";
        // The target stays the object the event was sent to, while the current target is the one
        // whose listener is running.
        QCOMPARE(e.target(), &leaf);
        QCOMPARE(e.currentTarget(), &middle);
    });
    // The third argument makes the event bubble. The leaf has no listener, which does not stop the
    // climb.
    BubblingEvent e("goToPage", {}, true);
    EventListeners::dispatch(&leaf, e);
    QCOMPARE(seen, (QStringList{"middle", "root"}));

    seen.clear();
    EventListeners::listen(&middle, "closePopup", &middle, [&](BubblingEvent &ev) {
        seen << "middle";
        // Accepting ends the climb here, so the root's listener is not reached.
        ev.accept();
    });
    EventListeners::listen(&root, "closePopup", &root, [&](BubblingEvent &) { seen << "root"; });
    BubblingEvent stop("closePopup", {}, true);
    EventListeners::dispatch(&leaf, stop);
    QCOMPARE(seen, QStringList{"middle"});
}

void TestUtilities::bubblesFromGraphicsItemToView()
{
    QWidget host;
    QGraphicsScene scene;
    auto *view = new QGraphicsView(&scene, &host);
    auto *group = new MultimediaGroup; // makes graphics objects bubble
    scene.addItem(group);
    auto *item = new QGraphicsRectItem(group->capaMedio); // not an object: skipped
    auto *button = new MultimediaGroup(item);

    QStringList seen;
    EventListeners::listen(group, "NOTIFICATION_EVENT", group, [&](BubblingEvent &) { seen << "group"; });
    EventListeners::listen(view, "NOTIFICATION_EVENT", view, [&](BubblingEvent &) { seen << "view"; });
    EventListeners::listen(&host, "NOTIFICATION_EVENT", &host, [&](BubblingEvent &) { seen << "host"; });
    BubblingEvent e("NOTIFICATION_EVENT", {}, true);
    // The path climbs from the button past the plain item to the group, then leaves the scene for
    // the view and goes on to the view's parent widget.
    EventListeners::dispatch(button, e);
    QCOMPARE(seen, (QStringList{"group", "view", "host"}));
}

void TestUtilities::nonBubblingStaysOnTarget()
{
    QObject root, leaf(&root);
    int rootCalls = 0, leafCalls = 0;
    EventListeners::listen(&root, "PDF_CLOSE", &root, [&](BubblingEvent &) { ++rootCalls; });
    EventListeners::listen(&leaf, "PDF_CLOSE", &leaf, [&](BubblingEvent &e) {
        ++leafCalls;
        e.preventDefault();
    });
    // Does not bubble but can be cancelled, so preventDefault takes effect and dispatch returns
    // false.
    BubblingEvent e("PDF_CLOSE", {}, false, true);
    QVERIFY(!EventListeners::dispatch(&leaf, e)); // default prevented
    QCOMPARE(leafCalls, 1);
    QCOMPARE(rootCalls, 0);
}

QTEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
