/*
 * Tests the video player's skin, from its state names up to real playback in a catalog popup. The
 * skin turns playback state, media status and flags into one state name, and that name decides the
 * style groups, opacity, colours and the play/pause symbol. The first tests check these mappings
 * from tables, and the next ones apply them to a live skin. The rest load the media engine from
 * its plugin, some playing a clip generated at build time, so they wait for asynchronous states
 * with long timeouts.
 */
#include "com/Page.h"
#include "com/Resource.h"
#include "components/LinkResource.h"
#include "components/PopupResource.h"
#include "components/ResourceButtonFace.h"
#include "components/VideoPlayer.h"
#include "components/VideoPlayerNoFullScreen.h"
#include "platform/widgets/PlayerPlugin.h"
#include "platform/widgets/VideoPlayback.h"
#include "support/SampleCatalogView.h"
#include "views/CatalogContentView.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsView>

#include <QFileInfo>
#include <QFocusEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

class TestVideoSkin : public QObject {
    Q_OBJECT
private slots:
    void skinState_data();
    void skinState();
    void stateGroups_data();
    void stateGroups();
    void toggleSymbol_data();
    void toggleSymbol();
    void disabledIsHalfOpaque_data();
    void disabledIsHalfOpaque();
    void dropShadowFollowsStyleAtLayout();
    void toggleShowsPauseWhilePlaying();
    void playerLetterboxesItsSource();
    void withoutItsPluginNothingPlays();
    void samplePlayerPlaysGeneratedVideo();
    void chromeColourTintsTheBarNotItsParts();
    void focusedPartIsRaised_data();
    void focusedPartIsRaised();
    void muteSilencesAndKeepsTheVolume();
    void popupVideoStopsWhenItsFrameGoes_data();
    void popupVideoStopsWhenItsFrameGoes();
};

namespace {
// Kept as a plain C string because QVERIFY2 takes one as its message; callers convert it for Qt's
// file functions.
const char *const kSampleVideo = QZM_BIN_DIR "/../sample-catalogs/content/uploads/r201_21_video.avi";

// The centre of a widget of a skin shown through a proxy in a graphics view.
QPoint inView(QGraphicsView *view, QGraphicsProxyWidget *proxy, QWidget *part)
{
    // Goes from the part to the skin widget, through the proxy into the scene and from there to
    // the viewport pixels that a simulated click needs.
    const QPointF inSkin = part->mapTo(proxy->widget(), part->rect().center());
    return view->mapFromScene(proxy->mapToScene(inSkin));
}
} // namespace

void TestVideoSkin::skinState_data()
{
    // Enum values travel as int, which needs no metatype registration; skinState casts them back.
    QTest::addColumn<int>("playback");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QString>("state");
    using P = platform::VideoPlaybackState;
    using S = platform::VideoMediaStatus;
    QTest::newRow("no media") << int(P::Stopped) << int(S::NoMedia) << false << true << false << "uninitialized";
    QTest::newRow("loading") << int(P::Stopped) << int(S::Loading) << false << true << false << "loading";
    QTest::newRow("loaded") << int(P::Stopped) << int(S::Loaded) << false << true << false << "ready";
    QTest::newRow("playing") << int(P::Playing) << int(S::Buffered) << false << true << false << "playing";
    QTest::newRow("paused") << int(P::Paused) << int(S::Buffered) << false << true << false << "paused";
    // A stall outranks playing: the player still counts as playing, but the skin shows that it is
    // waiting for data.
    QTest::newRow("stalled") << int(P::Playing) << int(S::Stalled) << false << true << false << "buffering";
    // A video that has ended looks like a loaded one that was not started.
    QTest::newRow("ended") << int(P::Stopped) << int(S::EndOfMedia) << false << true << false << "ready";
    // An invalid medium is an error even when the error flag is not set.
    QTest::newRow("invalid") << int(P::Stopped) << int(S::Invalid) << false << true << false << "playbackError";
    // The error flag outranks both the playing state and the buffered medium.
    QTest::newRow("error") << int(P::Playing) << int(S::Buffered) << true << true << false << "playbackError";
    // Disabled outranks playing as well.
    QTest::newRow("disabled") << int(P::Playing) << int(S::Buffered) << false << false << false << "disabled";
    // Full screen appends AndFullScreen to the name that the other inputs give.
    QTest::newRow("playing, full screen")
        << int(P::Playing) << int(S::Buffered) << false << true << true << "playingAndFullScreen";
    QTest::newRow("disabled, full screen")
        << int(P::Paused) << int(S::Loaded) << false << false << true << "disabledAndFullScreen";
}

void TestVideoSkin::skinState()
{
    QFETCH(int, playback);
    QFETCH(int, status);
    QFETCH(bool, error);
    QFETCH(bool, enabled);
    QFETCH(bool, fullScreen);
    QFETCH(QString, state);
    // The function needs no skin object, so the table can combine inputs freely without a media
    // engine.
    QCOMPARE(VideoPlayerNoFullScreen::stateFor(platform::VideoPlaybackState(playback),
                                               platform::VideoMediaStatus(status), error, enabled, fullScreen),
             state);
}

void TestVideoSkin::stateGroups_data()
{
    QTest::addColumn<QString>("state");
    // Lists are compared element by element, so the order of the groups is part of the
    // expectation. It is not uniform: normalStates comes first in some rows and second in others.
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("uninitialized") << "uninitialized" << QStringList{"normalStates", "uninitializedStates"};
    QTest::newRow("loading") << "loading" << QStringList{"loadingStates", "normalStates"};
    QTest::newRow("ready") << "ready" << QStringList{"normalStates", "readyStates"};
    QTest::newRow("playing") << "playing" << QStringList{"normalStates", "playingStates"};
    QTest::newRow("paused") << "paused" << QStringList{"normalStates", "pausedStates"};
    QTest::newRow("buffering") << "buffering" << QStringList{"bufferingStates", "normalStates"};
    QTest::newRow("playbackError") << "playbackError" << QStringList{"playbackErrorStates", "normalStates"};
    QTest::newRow("disabled") << "disabled" << QStringList{"normalStates", "disabledStates"};
    // In full screen, fullScreenStates takes the place of normalStates; the group of the basic
    // state stays.
    QTest::newRow("uninitializedAndFullScreen")
        << "uninitializedAndFullScreen" << QStringList{"uninitializedStates", "fullScreenStates"};
    QTest::newRow("playbackErrorAndFullScreen")
        << "playbackErrorAndFullScreen" << QStringList{"playbackErrorStates", "fullScreenStates"};
    QTest::newRow("disabledAndFullScreen")
        << "disabledAndFullScreen" << QStringList{"disabledStates", "fullScreenStates"};
    // A name that is not a state gives an empty list.
    QTest::newRow("unknown") << "stopped" << QStringList{};
}

void TestVideoSkin::stateGroups()
{
    QFETCH(QString, state);
    QFETCH(QStringList, groups);
    QCOMPARE(VideoPlayerNoFullScreen::stateGroups(state), groups);
}

void TestVideoSkin::toggleSymbol_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("symbol");
    // Plain "up" belongs to no group, since it is the look the others depart from.
    QTest::newRow("up") << true << false << false << false << "up" << QStringList{} << "play";
    QTest::newRow("over") << true << true << false << false << "over" << QStringList{"overStates"} << "play";
    // Down wins while the pointer is also over the button.
    QTest::newRow("down") << true << true << true << false << "down" << QStringList{"downStates"} << "play";
    // Disabled wins over the pointer as well.
    QTest::newRow("disabled") << false << true << false << false << "disabled" << QStringList{"disabledStates"}
                              << "play";
    // selectedUpStates holds the selected button at rest, in addition to selectedStates.
    QTest::newRow("up, selected") << true << false << false << true << "upAndSelected"
                                  << QStringList{"selectedStates", "selectedUpStates"} << "pause";
    QTest::newRow("over, selected") << true << true << false << true << "overAndSelected"
                                    << QStringList{"selectedStates", "overStates"} << "pause";
    QTest::newRow("down, selected") << true << false << true << true << "downAndSelected"
                                    << QStringList{"selectedStates", "downStates"} << "pause";
    // A disabled button still counts as a resting one, so it keeps selectedUpStates, which the
    // over and down rows lack.
    QTest::newRow("disabled, selected") << false << false << false << true << "disabledAndSelected"
                                        << QStringList{"selectedStates", "selectedUpStates", "disabledStates"}
                                        << "pause";
}

void TestVideoSkin::toggleSymbol()
{
    QFETCH(bool, enabled);
    QFETCH(bool, over);
    QFETCH(bool, down);
    QFETCH(bool, selected);
    QFETCH(QString, state);
    QFETCH(QStringList, groups);
    QFETCH(QString, symbol);
    // The groups and the symbol are derived from the state name alone, so a wrong name here would
    // carry through to both. Selected stands for a running video and gives the pause symbol.
    QCOMPARE(PlayPauseButtonSkin::stateFor(enabled, over, down, selected), state);
    QCOMPARE(PlayPauseButtonSkin::stateGroups(state), groups);
    QCOMPARE(PlayPauseButtonSkin::symbolFor(state), symbol);
}

void TestVideoSkin::disabledIsHalfOpaque_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("alpha");
    // The opacity depends on being disabled, with or without full screen. The other two rows make
    // sure that full screen alone does not dim the skin.
    QTest::newRow("disabled") << "disabled" << 0.5;
    QTest::newRow("disabled, full screen") << "disabledAndFullScreen" << 0.5;
    QTest::newRow("playing") << "playing" << 1.0;
    QTest::newRow("paused, full screen") << "pausedAndFullScreen" << 1.0;
}

void TestVideoSkin::disabledIsHalfOpaque()
{
    QFETCH(QString, state);
    QFETCH(double, alpha);
    VideoPlayerNoFullScreen skin;
    // The state is set directly, with no player attached; the opacity is up to date as soon as the
    // setter returns.
    skin.setCurrentState(state);
    QCOMPARE(skin.currentState(), state);
    QCOMPARE(skin.skinAlpha(), alpha);
}

void TestVideoSkin::dropShadowFollowsStyleAtLayout()
{
    VideoPlayerNoFullScreen skin;
    skin.resize(400, 300);
    skin.setCurrentState(QStringLiteral("ready"));
    QVERIFY(skin.dropShadowShown());
    skin.setDropShadowVisible(false);
    // The setter does not change the shadow at once; the style is applied at the next layout,
    // hence the wait.
    QTRY_VERIFY(!skin.dropShadowShown());
    skin.setDropShadowVisible(true);
    QTRY_VERIFY(skin.dropShadowShown());
    // no drop shadow in the full-screen look, whatever the style says
    skin.setCurrentState(QStringLiteral("readyAndFullScreen"));
    // A change of state takes effect at once, so no wait is needed. The style still asks for a
    // shadow at this point, and the full-screen state overrides it.
    QVERIFY(!skin.dropShadowShown());
    QVERIFY(skin.playerControls->width() <= 755);
}

void TestVideoSkin::toggleShowsPauseWhilePlaying()
{
    VideoPlayerNoFullScreen skin;
    skin.setCurrentState(QStringLiteral("playing"));
    // The skin passes its own state on to the button, whose symbol is read from the button's state
    // name and not from its pixels. "ready" shows play, just as "paused" does.
    QCOMPARE(PlayPauseButtonSkin::symbolFor(skin.playPauseButton->currentState()), QStringLiteral("pause"));
    skin.setCurrentState(QStringLiteral("paused"));
    QCOMPARE(PlayPauseButtonSkin::symbolFor(skin.playPauseButton->currentState()), QStringLiteral("play"));
    skin.setCurrentState(QStringLiteral("ready"));
    QCOMPARE(PlayPauseButtonSkin::symbolFor(skin.playPauseButton->currentState()), QStringLiteral("play"));
}

void TestVideoSkin::playerLetterboxesItsSource()
{
    QGraphicsScene scene;
    auto *player = new VideoPlayer;
    // The file does not have to exist: the test compares the settings passed on to the engine and
    // plays nothing.
    player->setSource(QStringLiteral("file:///nowhere/clip.mp4"));
    player->setSize(400, 300);
    // The scene takes ownership of the player, so the test does not delete it.
    scene.addItem(player);
    // the media engine comes from its plugin
    QVERIFY(player->player()->isAvailable());
    QVERIFY(player->player()->videoItem());
    // As a child of the player, the video item moves and disappears with it.
    QCOMPARE(player->player()->videoItem()->parentItem(), player);
    QCOMPARE(player->player()->source(), QUrl::fromLocalFile(QStringLiteral("/nowhere/clip.mp4")));
    QCOMPARE(player->player()->aspectRatioMode(), Qt::KeepAspectRatio);
    // The video area takes the full width of 400, and keeping the aspect ratio leaves the bars to
    // the engine.
    QCOMPARE(player->player()->videoSize().width(), 400.0);
    QVERIFY(player->skin()->playPauseButton);
}

// Without the media engine's plugin a video stays empty and says why; the
// plugin found again serves the next one.
void TestVideoSkin::withoutItsPluginNothingPlays()
{
    QTemporaryDir empty;
    // Has to be set before the player is created, or the engine would be found in its usual
    // folder.
    platform::setPlayerPluginFolderForTests(empty.path());
    QGraphicsScene scene;
    // Both warnings are expected, and QtTest reports a failure if one of them does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("qzmvideo could not be loaded")));
    QTest::ignoreMessage(QtWarningMsg, "no media engine: the video is not played");
    auto *bare = new VideoPlayer;
    scene.addItem(bare);
    // Put back before the first check, so that a failing check cannot leave the empty folder to
    // later tests. The player made above stays without an engine.
    platform::setPlayerPluginFolderForTests({});
    QVERIFY(!bare->player()->isAvailable());
    QVERIFY(!bare->player()->videoItem());
    bare->setSource(QUrl::fromLocalFile(QString::fromUtf8(kSampleVideo)).toString());
    // The source exists and could be played, so what follows is due to the missing engine. The
    // call is accepted and changes nothing: the status stays NoMedia and the skin shows the state
    // that stateFor gives for it.
    bare->player()->play();
    QCOMPARE(bare->player()->mediaStatus(), platform::VideoMediaStatus::NoMedia);
    QCOMPARE(bare->player()->playbackState(), platform::VideoPlaybackState::Stopped);
    QCOMPARE(bare->skin()->currentState(), QStringLiteral("uninitialized"));

    auto *again = new VideoPlayer;
    scene.addItem(again);
    // The earlier failure is not remembered: a new player looks for the plugin again.
    QVERIFY(again->player()->isAvailable());
}

// The video the sample catalog's group item shows, drawn at build time.
void TestVideoSkin::samplePlayerPlaysGeneratedVideo()
{
    const QString file = QStringLiteral(QZM_BIN_DIR "/../sample-catalogs/content/uploads/r201_21_video.avi");
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    QGraphicsScene scene;
    auto *player = new VideoPlayer;
    player->setSize(420, 300);
    scene.addItem(player);
    // A plain path is accepted as well as the file URLs that other tests pass.
    player->setSource(file);
    platform::VideoPlayback *media = player->player();
    using Status = platform::VideoMediaStatus;
    // Either status means that the clip is ready; which of the two is seen depends on how far the
    // engine has got.
    QTRY_VERIFY_WITH_TIMEOUT(media->mediaStatus() == Status::Loaded || media->mediaStatus() == Status::Buffered, 10000);
    QVERIFY(!media->hasError());
    // Accepts about four seconds, because engines round the length of a clip differently. It may
    // be known later than the status, hence a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(media->duration() > 3500 && media->duration() < 4500, true, 5000);
    QVERIFY(media->hasVideo());
    media->play();
    QTRY_COMPARE_WITH_TIMEOUT(media->playbackState(), platform::VideoPlaybackState::Playing, 5000);
    // The playing state alone could be set without a frame being shown; a moving position proves
    // that the clip is running.
    QTRY_VERIFY_WITH_TIMEOUT(media->position() > 0, 5000);
    QVERIFY(!media->hasError());
}

void TestVideoSkin::chromeColourTintsTheBarNotItsParts()
{
    VideoPlayerNoFullScreen skin;
    skin.resize(400, 300);
    const QColor tint(0x20, 0x60, 0xa0);
    skin.setChromeColor(tint);
    skin.setCurrentState(QStringLiteral("paused"));
    QCOMPARE(skin.chromeColor(), tint);
    QImage bar = skin.playerControls->grab().toImage();
    // The pixel at 1, 1 lies in the corner of the bar, clear of the parts placed on it.
    QCOMPARE(bar.pixelColor(1, 1), tint);
    const QImage button = skin.playPauseButton->grab().toImage();
    // Taken near the left edge at half height, away from the symbol in the middle, so it shows the
    // button's own background.
    QVERIFY(button.pixelColor(3, button.height() / 2) != tint);

    // black in the full-screen look, the tint again after it
    skin.setCurrentState(QStringLiteral("pausedAndFullScreen"));
    // The state decides the effective colour here; the tint set above is overridden but not lost.
    QCOMPARE(skin.chromeColor(), QColor(Qt::black));
    bar = skin.playerControls->grab().toImage();
    QCOMPARE(bar.pixelColor(1, 1), QColor(Qt::black));
    skin.setCurrentState(QStringLiteral("paused"));
    // No second setChromeColor call was made, so the skin must have kept the tint through the
    // full-screen state.
    QCOMPARE(skin.playerControls->grab().toImage().pixelColor(1, 1), tint);
}

void TestVideoSkin::focusedPartIsRaised_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("raised");
    QTest::newRow("play/pause") << QStringLiteral("playPauseButton") << true;
    QTest::newRow("volume") << QStringLiteral("volumeBar") << true;
    QTest::newRow("full screen") << QStringLiteral("fullScreenButton") << true;
    // The scrub bar takes focus without being raised.
    QTest::newRow("scrub bar") << QStringLiteral("scrubBar") << false;
}

void TestVideoSkin::focusedPartIsRaised()
{
    QFETCH(QString, part);
    QFETCH(bool, raised);
    VideoPlayerNoFullScreen skin;
    // Rows name the parts because the widgets do not exist yet when the table is built.
    const QHash<QString, QWidget *> parts{{QStringLiteral("playPauseButton"),
                                           static_cast<QWidget *>(skin.playPauseButton)},
                                          {QStringLiteral("volumeBar"), static_cast<QWidget *>(skin.volumeBar)},
                                          {QStringLiteral("fullScreenButton"),
                                           static_cast<QWidget *>(skin.fullScreenButton)},
                                          {QStringLiteral("scrubBar"), static_cast<QWidget *>(skin.scrubBar)}};
    QWidget *w = parts.value(part);
    // Qt paints sibling widgets in the order of this list, the last on top, so a raised part moves
    // to its end.
    const QObjectList before = skin.playerControls->children();

    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // Sent straight to the part, so the skin need not be shown or its window active.
    QCoreApplication::sendEvent(w, &in);
    // Depth 1 marks the raised part; everything else stays at 0, which the loop below checks.
    QCOMPARE(skin.depthOf(w), raised ? 1 : 0);
    if (raised)
        QCOMPARE(skin.playerControls->children().last(), static_cast<QObject *>(w));
    else
        QCOMPARE(skin.playerControls->children(), before);
    for (QWidget *other : parts)
        if (other != w)
            QCOMPARE(skin.depthOf(other), 0);

    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
    // Losing the focus has to undo both the depth and the place in the list, or parts would pile
    // up in the order they were visited.
    QCOMPARE(skin.depthOf(w), 0);
    QObjectList after = skin.playerControls->children();
    // widgets back in their order (the layout object is not a widget)
    QObjectList widgetsBefore, widgetsAfter;
    // Raising can shift the layout object's place among the children, so widgets are compared with
    // widgets.
    for (QObject *o : before)
        if (o->isWidgetType())
            widgetsBefore << o;
    for (QObject *o : after)
        if (o->isWidgetType())
            widgetsAfter << o;
    QCOMPARE(widgetsAfter, widgetsBefore);
}

void TestVideoSkin::muteSilencesAndKeepsTheVolume()
{
    QGraphicsScene scene;
    auto *host = new QGraphicsRectItem;
    scene.addItem(host);
    // Declared after the scene and before the skin: it is then destroyed after the skin attached
    // to it and while the scene still exists.
    platform::VideoPlayback out(host);
    QVERIFY(out.isAvailable());
    // Set before attach, so the skin has to read the present volume and not just follow later
    // changes.
    out.setVolume(0.6f);
    VideoPlayerNoFullScreen skin;
    skin.resize(400, 300);
    skin.attach(&out);
    skin.show();
    // Visibility, positions and focus are checked below, and these need a window that is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&skin));
    // The bar counts in percent: a volume of 0.6 stands at 60.
    QCOMPARE(skin.volumeBar->value(), 60);
    QVERIFY(skin.muteButton->isVisible());
    QVERIFY(skin.muteButton->geometry().right() < skin.volumeBar->geometry().left());

    QTest::mouseClick(skin.muteButton, Qt::LeftButton);
    QVERIFY(out.isMuted());
    QVERIFY(skin.muteButton->isChecked());
    // Muting is separate from the volume, so the old loudness is there again when the sound
    // returns.
    QCOMPARE(out.volume(), 0.6f);
    // the keyboard reaches it as well: Space gives the sound back
    skin.muteButton->setFocus();
    QTest::keyClick(skin.muteButton, Qt::Key_Space);
    QVERIFY(!out.isMuted());
    QVERIFY(!skin.muteButton->isChecked());
    // muted from elsewhere, the toggle follows
    out.setMuted(true);
    // This change did not come from the button, so the skin must listen to the player to keep the
    // two in step.
    QVERIFY(skin.muteButton->isChecked());
}

void TestVideoSkin::popupVideoStopsWhenItsFrameGoes_data()
{
    QTest::addColumn<QString>("how");
    // Each row names one way for the frame to go; the branches at the end of the test carry it out
    // after the same start.
    QTest::newRow("close picture") << QStringLiteral("close");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("press beside the frame") << QStringLiteral("outside");
    QTest::newRow("page change") << QStringLiteral("page");
    QTest::newRow("catalog left") << QStringLiteral("leave");
}

// Sample page 503 holds a video shown in a popup frame.
void TestVideoSkin::popupVideoStopsWhenItsFrameGoes()
{
    QFETCH(QString, how);
    QVERIFY2(QFileInfo::exists(QString::fromUtf8(kSampleVideo)), kSampleVideo);
    SampleCatalogView h;
    h.init();
    h.openPage(QStringLiteral("201"), QStringLiteral("Colección Primavera"), QStringLiteral("503"));
    // A failed check inside the helper returns from the helper alone, so the test has to stop
    // itself.
    if (QTest::currentTestFailed())
        return;
    // Guarded, because changing the page or leaving the catalog may delete the item while the test
    // still refers to it.
    QPointer<LinkResource> link;
    for (Resource *r : h.page->resourcesArr())
        if (r->idContent() == QLatin1String("610"))
            link = qobject_cast<LinkResource *>(r->displayObject());
    QVERIFY(link && link->popup);
    QVERIFY(link->popup->target && !link->popup->target->childItems().isEmpty());
    // The player is the first child of the popup's content; the cast gives null for another kind
    // of item, which the next line catches.
    auto *video = qobject_cast<VideoPlayer *>(link->popup->target->childItems().constFirst()->toGraphicsObject());
    QVERIFY(video);
    // the sample item streams from the server; this one plays the drawn clip
    video->setSource(QUrl::fromLocalFile(QString::fromUtf8(kSampleVideo)).toString());
    // Guarded for the same reason: the last row expects this object to be gone.
    QPointer<platform::VideoPlayback> media = video->player();

    CatalogPager *pager = h.view->listaScroller();
    QGraphicsObject *face = link->face()->buttonContainer();
    // The click goes to the pager's viewport at the centre of the item's face, so it takes the
    // route of a real one through the scene.
    QTest::mouseClick(pager->viewport(), Qt::LeftButton, {},
                      pager->mapFromScene(face->mapToScene(face->boundingRect().center())));
    QTRY_VERIFY(link->popup->isOpen());
    using Status = platform::VideoMediaStatus;
    QTRY_VERIFY_WITH_TIMEOUT(media->mediaStatus() == Status::Loaded || media->mediaStatus() == Status::Buffered, 10000);
    // the user's play, on the skin in the frame
    QGraphicsView *frameView = link->popup->scene()->views().constFirst();
    // The frame has a scene and a view of its own, in which the skin is shown through a proxy. Its
    // play button therefore has to be reached through frameView and not through the pager.
    auto *proxy = video->skin()->graphicsProxyWidget();
    QVERIFY(proxy);
    QTest::mouseClick(frameView->viewport(), Qt::LeftButton, {},
                      inView(frameView, proxy, video->skin()->playPauseButton));
    // Without this the final check would prove nothing, since a video that never started is
    // stopped as well.
    QTRY_COMPARE_WITH_TIMEOUT(media->playbackState(), platform::VideoPlaybackState::Playing, 5000);

    if (how == QLatin1String("close")) {
        IconItem *close = link->popup->img();
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(frameView->viewport(), Qt::LeftButton, {},
                          frameView->mapFromScene(close->mapToScene(close->boundingRect().center())));
    } else if (how == QLatin1String("escape")) {
        // Key events go to the widget that has the focus in the frame's window, or to the view
        // itself when none has it.
        QTest::keyClick(frameView->window()->focusWidget() ? frameView->window()->focusWidget() : frameView,
                        Qt::Key_Escape);
    } else if (how == QLatin1String("outside")) {
        // the top left corner of the window lies beside the frame
        QTest::mouseClick(h.window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    } else if (how == QLatin1String("page")) {
        // a jump, as the go-to items and the index list make it
        h.view->jumpToIndex(0);
    } else {
        // Leaves the catalog through the handler of its back picture.
        h.view->imgVolver_clickHandler();
    }
    // Some ways delete the item together with its frame, so a null link counts as closed.
    QTRY_VERIFY(!link || !link->popup->isOpen());
    // A player that is gone cannot play on, so either outcome will do here.
    QVERIFY(!media || media->playbackState() == platform::VideoPlaybackState::Stopped);
    // Leaving the catalog must destroy the player, not just stop it; otherwise it would outlive
    // the view it belonged to.
    if (how == QLatin1String("leave"))
        QTRY_VERIFY(!media);
    h.cleanup();
}

QTEST_MAIN(TestVideoSkin)
#include "tst_videoskin.moc"
