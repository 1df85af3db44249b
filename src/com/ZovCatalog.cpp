/*
 * Builds one catalog's card a single time and afterwards only shows, hides and refills its
 * widgets. Changes of the catalog, of its properties and of the card's state all end in refresh(),
 * so that method has to work when repeated and without a catalog. Pointer events of the covers,
 * overlay options and controls meet in one event filter, which turns them into request types that
 * send() dispatches from the card. Two orientations are at work: the stage's picks which title
 * label shows, the catalog's picks the cover frame. The widgets must exist before any of these
 * paths run, so the constructor builds first.
 */
#include "com/ZovCatalog.h"

#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "components/BitmapImage.h"
#include "components/PictureCache.h"
#include "platform/Folders.h"
#include "platform/Stage.h"

#include <QDir>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Both frames are 150 high, so a catalog that changes orientation alters the cover's width but not
// its height. The wider one also sets the width of the cover column in applyState().
constexpr QSize kFrameH{200, 150};
constexpr QSize kFrameV{113, 150};

// A title that ends in "…" where the card is too narrow for it, instead of
// widening the card; text() keeps the whole title.
class CardTitle : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout make the label narrower than its text. The height stays
    // QLabel's, so that the line is not squeezed.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Takes the place of QLabel's own painting and draws text() as one elided line, so a picture
    // or rich text given to the label would not be drawn.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect r = contentsRect();
        style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(),
                              fontMetrics().elidedText(text(), Qt::ElideRight, r.width()), foregroundRole());
    }
};

// The description in as many whole lines as the card has room for; the last
// line shown ends in "…" when the text goes on.
class CardDescription : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // The whole text is kept apart because the editor itself holds the shortened one. Each fit
    // starts again from m_text, so a card that grows gets back the lines it had lost.
    void setText(const QString &text)
    {
        m_text = text;
        fit();
    }

protected:
    // The number of lines depends on the viewport's width and height, so the text is cut anew at
    // each resize.
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }

private:
    // Lays the text out off screen with the editor's font, wrap mode and inner width, and counts
    // lines until the room is used up. With a viewport 100 high, a margin of 4 and a line spacing
    // of 23 there is room for (100 - 8) / 23 = 4 lines: three are kept as they are, and everything
    // from the start of the fourth is elided into that one line.
    void fit()
    {
        const qreal margin = document()->documentMargin();
        const qreal width = viewport()->width() - 2 * margin;
        const QFontMetricsF metrics(font());
        // The fraction is cut off, so half a line does not count. At least one line is assumed,
        // which keeps the count meaningful while the viewport has no height yet.
        const int room = qMax(1, int((viewport()->height() - 2 * margin) / metrics.lineSpacing()));
        QString shown = m_text;
        // Without a usable width nothing can be wrapped; the whole text is set then, and the next
        // resize fits it.
        if (width > 0) {
            QTextOption wrap;
            wrap.setWrapMode(wordWrapMode());
            int lines = 0;
            // QTextLine counts from the start of its paragraph. This offset turns that into a
            // position in m_text.
            qsizetype paragraphStart = 0;
            const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
            for (const QString &paragraph : paragraphs) {
                QTextLayout layout(paragraph, font());
                layout.setTextOption(wrap);
                layout.beginLayout();
                // A paragraph without text still yields one line here, so blank lines use up room
                // as they do on screen.
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(width);
                    if (++lines < room)
                        continue;
                    // the last line there is room for: the rest of the text elided into it
                    const qsizetype start = paragraphStart + line.textStart();
                    // Each newline is replaced by one space, so that the paragraphs that follow
                    // are measured as part of this single line.
                    const QString rest = m_text.mid(start).replace(QLatin1Char('\n'), QLatin1Char(' '));
                    const QString last = metrics.elidedText(rest, Qt::ElideRight, width);
                    if (last != rest)
                        shown = m_text.left(start) + last;
                    break;
                }
                layout.endLayout();
                // The break above leaves only the loop over lines; this one ends the loop over
                // paragraphs once the room is full.
                if (lines >= room)
                    break;
                // The extra 1 is the newline that split() took out: in "ab\ncd" the second
                // paragraph starts at 2 + 1 = 3.
                paragraphStart += paragraph.size() + 1;
            }
        }
        // Setting the text rebuilds the editor's document, so a resize that changes nothing in the
        // shown text leaves it alone.
        if (toPlainText() != shown)
            setPlainText(shown);
    }

    QString m_text;
};

// A picture that takes the pointer: a control icon or an overlay option.
QWidget *iconWidget(const QString &name, const QString &pictureName, QSize size, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setCursor(Qt::PointingHandCursor);
    w->setFixedSize(size);
    // resizeIcon() finds this picture by its type and loads it again from its source(), so the
    // holder should keep a single BitmapImage.
    auto *image = new BitmapImage(w);
    image->setSmooth(true);
    image->setElementWidth(size.width());
    image->setElementHeight(size.height());
    const QString source = ZovCatalog::picture(pictureName);
    image->setPicture(source, PictureCache::skin(source, size, w->devicePixelRatioF()));
    return w;
}

// Loads the picture again for the new side instead of stretching the one in place. applyState()
// calls this at every state change, hence the early return when the size already fits.
void resizeIcon(QWidget *icon, int side)
{
    if (icon->width() == side && icon->height() == side)
        return;
    icon->setFixedSize(side, side);
    if (auto *image = icon->findChild<BitmapImage *>()) {
        image->setElementWidth(side);
        image->setElementHeight(side);
        image->setPicture(image->source(),
                          PictureCache::skin(image->source(), {side, side}, icon->devicePixelRatioF()));
    }
}

// A skin picture of the card at its own size, shared by every card.
void setSkin(BitmapImage *image, const QString &source, QSize size = {})
{
    image->setPicture(source, PictureCache::skin(source, size, image->devicePixelRatioF()));
}

// Where a cover path points: a file URL, a path in the application folder or a resource.
QString coverSource(const QString &pathContent)
{
    // Must come first: an empty path joined to the application folder would give the folder itself
    // as the cover.
    if (pathContent.isEmpty())
        return {};
    const QUrl url(pathContent);
    if (url.isLocalFile())
        return url.toLocalFile();
    if (pathContent.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(pathContent))
        return pathContent;
    return QDir(platform::Folders::instance().applicationFolder()).filePath(pathContent);
}
} // namespace

// picture("hide") gives ":/components/images/hide.svg".
QString ZovCatalog::picture(const QString &name) { return QStringLiteral(":/components/images/%1.svg").arg(name); }

// The card takes this height once, in build(), so a later change of scaleC does not reach a card
// that already exists. At a scaleC of 1.2 it is 270.
int ZovCatalog::rowHeight() { return qRound(225 * Public::scaleC); }

ZovCatalog::ZovCatalog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZovCatalog"));
    build();
    // the title follows the stage's shape
    platform::Stage *stage = platform::Stage::instance();
    // A square stage counts as portrait, since only a width greater than the height makes it
    // landscape. Without a stage m_portrait keeps its initial false and the landscape title shows.
    if (stage) {
        const QSizeF s = stage->stageSize();
        m_portrait = !(s.width() > s.height());
        m_stage = connect(stage, &platform::Stage::orientationChanging, this,
                          [this](const QString &, const QString &after) { onOrientationChanging(after); });
    }
    setCatalogTitle(m_portrait);
    setCurrentState(Public::currentSize.get() == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get());
    refresh();
}

// The connections go before the members do, so that no signal of the stage or the catalog reaches
// the card while it is being taken apart. Disconnecting m_stage when there was no stage does
// nothing.
ZovCatalog::~ZovCatalog()
{
    disconnect(m_stage);
    for (const auto &c : std::as_const(m_bindings))
        disconnect(c);
}

// Makes both variants of the cover and of the title, whatever the catalog, and leaves the choice
// between them to visibility. The left column stacks the two frames above their two reflections;
// the right one has the titles, the description, the icons and the captions. Hidden widgets take
// no room in these layouts, so the visible variant moves into place by itself.
void ZovCatalog::build()
{
    setFixedHeight(rowHeight());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 8, 8);
    row->setSpacing(16);

    m_column1 = new QWidget(this);
    m_column1->setObjectName(QStringLiteral("column1"));
    auto *covers = new QVBoxLayout(m_column1);
    covers->setContentsMargins(0, 0, 0, 0);
    covers->setSpacing(0);
    // Makes one cover frame and hands its parts back through the reference parameters, so that
    // both orientations go through the same steps and differ only in names, size and icon side.
    auto frame = [this, covers](const QString &name, QSize size, BitmapImage *&cover, QWidget *&options,
                                QWidget *&inWindow, QWidget *&inFullscreen, bool vertical) {
        auto *f = new QWidget(m_column1);
        f->setObjectName(name);
        f->setFixedSize(size);
        f->setCursor(Qt::PointingHandCursor);
        f->setAttribute(Qt::WA_Hover);
        f->installEventFilter(this);
        cover = new BitmapImage(f);
        cover->setObjectName(name + QStringLiteral("Cover"));
        cover->setSmooth(true);
        cover->setElementWidth(size.width());
        cover->setElementHeight(size.height());
        options = new QWidget(f);
        // The object name is also the name of the background picture loaded below, so renaming one
        // changes the other.
        options->setObjectName(vertical ? QStringLiteral("desktopOptionsVertical") : QStringLiteral("desktopOptions"));
        // Placed by hand over the full frame, on top of the cover. As a child of the frame it
        // keeps the pointer inside it: moving from the cover to an option sends the frame no
        // Leave, which would hide the overlay.
        options->setGeometry(QRect(QPoint(0, 0), size));
        auto *back = new BitmapImage(options);
        back->setElementWidth(size.width());
        back->setElementHeight(size.height());
        setSkin(back, picture(options->objectName()), size);
        const QString suffix = vertical ? QStringLiteral("Vertical") : QString();
        const int side = vertical ? 44 : 56;
        inWindow =
            iconWidget(QStringLiteral("inWindow") + suffix, QStringLiteral("inWindow") + suffix, {side, side}, options);
        inFullscreen = iconWidget(QStringLiteral("inFullscreen") + suffix, QStringLiteral("inFullscreen") + suffix,
                                  {side, side}, options);
        auto *optionsRow = new QHBoxLayout(options);
        optionsRow->addStretch(1);
        optionsRow->addWidget(inWindow);
        optionsRow->addWidget(inFullscreen);
        optionsRow->addStretch(1);
        for (QWidget *w : {inWindow, inFullscreen})
            w->installEventFilter(this);
        // Hidden explicitly, so that showing the card does not show the overlay with it; only
        // showOverlay() does.
        options->hide();
        covers->addWidget(f, 0, Qt::AlignHCenter | Qt::AlignTop);
        return f;
    };
    m_frameH = frame(QStringLiteral("imgHor"), kFrameH, m_coverH, m_optionsH, m_inWindowH, m_inFullscreenH, false);
    m_frameV = frame(QStringLiteral("imgVer"), kFrameV, m_coverV, m_optionsV, m_inWindowV, m_inFullscreenV, true);
    m_reflejoAncho = new BitmapImage(m_column1);
    setSkin(m_reflejoAncho, picture(QStringLiteral("reflejoAncho")));
    m_reflejoAngosto = new BitmapImage(m_column1);
    setSkin(m_reflejoAngosto, picture(QStringLiteral("reflejoAngosto")));
    covers->addWidget(m_reflejoAncho, 0, Qt::AlignHCenter);
    covers->addWidget(m_reflejoAngosto, 0, Qt::AlignHCenter);
    covers->addStretch(1);

    m_column2 = new QWidget(this);
    m_column2->setObjectName(QStringLiteral("column2"));
    auto *text = new QVBoxLayout(m_column2);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(6);
    // Both labels stand in the same place and one is visible at a time. They are separate because
    // refresh() gives them different texts. The plain format shows a name that contains markup as
    // it is written.
    for (QLabel **title : {&m_titlePortrait, &m_titleLandscape}) {
        *title = new CardTitle(m_column2);
        (*title)->setTextFormat(Qt::PlainText);
        (*title)->setStyleSheet(QStringLiteral("color: #1f3a5f; font-weight: bold;"));
        text->addWidget(*title);
    }
    m_titlePortrait->setObjectName(QStringLiteral("title_portrait"));
    m_titleLandscape->setObjectName(QStringLiteral("title_landscape"));
    // The member is a QPlainTextEdit because CardDescription is known only here. refresh() casts
    // it back without a check, so no other kind of editor may be put in m_ta1.
    m_ta1 = new CardDescription(m_column2);
    m_ta1->setObjectName(QStringLiteral("ta1"));
    m_ta1->setReadOnly(true);
    m_ta1->setFrameShape(QFrame::NoFrame);
    m_ta1->setFocusPolicy(Qt::NoFocus);
    m_ta1->setStyleSheet(QStringLiteral("background: transparent; color: #444444;"));
    // The text is cut to the lines that fit, so there is nothing to scroll to.
    m_ta1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ta1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // a text to read: the wheel scrolls the list and a right click opens the
    // view's menu over it, as anywhere else on the card
    m_ta1->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->addWidget(m_ta1, 1);

    m_grupoBotones = new QWidget(m_column2);
    m_grupoBotones->setObjectName(QStringLiteral("grupoBotones"));
    auto *buttons = new QHBoxLayout(m_grupoBotones);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_grupoLabels = new QWidget(m_column2);
    m_grupoLabels->setObjectName(QStringLiteral("grupoLabels"));
    auto *labels = new QHBoxLayout(m_grupoLabels);
    labels->setContentsMargins(0, 0, 0, 0);
    // The leading stretch in both rows pushes icons and captions to the right edge.
    buttons->addStretch(1);
    labels->addStretch(1);
    // Makes an icon together with its caption. Both get the event filter, which treats a click on
    // either alike. m_captions receives the captions in the order of the calls below.
    auto control = [&](const QString &name, const QString &pictureName, const QString &caption, QLabel *&label) {
        QWidget *icon = iconWidget(name, pictureName, {35, 35}, m_grupoBotones);
        icon->installEventFilter(this);
        buttons->addWidget(icon);
        label = new QLabel(caption, m_grupoLabels);
        label->setObjectName(name + QStringLiteral("Label"));
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        labels->addWidget(label);
        m_captions << label;
        return icon;
    };
    m_sync = control(QStringLiteral("syncSingleCatalog"), QStringLiteral("download_ORG"), tr("Download"), m_syncLabel);
    m_update =
        control(QStringLiteral("updateSingleCatalog"), QStringLiteral("update_ORG"), tr("Update"), m_updateLabel);
    m_remove =
        control(QStringLiteral("removeSingleCatalog"), QStringLiteral("remove_ORG"), tr("Remove"), m_removeLabel);
    m_hide = control(QStringLiteral("hideSingleCatalog"), QStringLiteral("hide"), tr("Hide"), m_hideLabel);
    text->addWidget(m_grupoBotones);
    text->addWidget(m_grupoLabels);

    // The widths are shared 20 to 80, but the minimum set in applyState() wins on a narrow card.
    // In the small state it is 20 + 200 = 220, a fifth of 1100, so with less than 1100 to share
    // the cover column stays at 220.
    row->addWidget(m_column1, 20);
    row->addWidget(m_column2, 80);
}

void ZovCatalog::setCurrentState(const QString &state)
{
    // Whatever is not MEDIUM becomes SMALL, so m_state has two possible values and the code below
    // needs to test for one of them only.
    m_state = state == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    applyState();
}

void ZovCatalog::applyState()
{
    const bool small = m_state == Public::SMALL.get();
    const int padding = small ? 20 : 0;
    m_column1->layout()->setContentsMargins(padding, 0, 0, 0);
    // as wide for a portrait cover as for a landscape one, so that every
    // card's cover is centred in the same column and its texts line up
    m_column1->setMinimumWidth(padding + kFrameH.width());
    QFont title;
    title.setPixelSize(small ? 22 : 20);
    title.setBold(true);
    m_titlePortrait->setFont(title);
    m_titleLandscape->setFont(title);
    QFont description;
    description.setPixelSize(small ? 20 : 16);
    m_ta1->setFont(description);
    if (small)
        m_ta1->setFixedHeight(100);
    else
        m_ta1->setMaximumHeight(QWIDGETSIZE_MAX);
    m_grupoBotones->layout()->setContentsMargins(0, small ? 20 : 0, small ? 20 : 0, 0);
    for (QWidget *icon : {m_sync, m_update, m_remove, m_hide})
        resizeIcon(icon, small ? 35 : 44);
    // The shortening of the portrait title and the visibility of the captions depend on m_state,
    // so they have to follow it.
    refresh();
}

// The card does not own the catalog; the QPointer turns null when it is deleted elsewhere. Setting
// the same catalog again does nothing and emits nothing.
void ZovCatalog::setCatalog(Catalog *catalog)
{
    if (m_catalog == catalog)
        return;
    // The old catalog's signals go first, otherwise its later changes would go on refreshing a
    // card that shows another one.
    for (const auto &c : std::as_const(m_bindings))
        disconnect(c);
    m_bindings.clear();
    m_catalog = catalog;
    if (catalog) {
        // The type of signal is deduced from the whole list, so a signal added here must have the
        // same signature as the others.
        for (auto signal : {&Catalog::sincronizadoChanged, &Catalog::actualizacionesChanged, &Catalog::nombreChanged,
                            &Catalog::descripcionChanged, &Catalog::pathContentChanged, &Catalog::orientationChanged})
            m_bindings << connect(catalog, signal, this, &ZovCatalog::refresh);
    }
    // The overlay may still be open for the previous catalog, perhaps in the other frame; hiding
    // closes both.
    showOverlay(false);
    refresh();
    // Emitted last, so that a listener finds the card already showing the new catalog.
    emit catalogChanged();
}

// Anything but "H" means the portrait frame, and so does having no catalog. refresh() and
// showOverlay() use the same test; the three have to agree, or the overlay opens in a hidden
// frame.
QWidget *ZovCatalog::coverFrame() const
{
    return m_catalog && m_catalog->orientation() == QLatin1String("H") ? m_frameH : m_frameV;
}

void ZovCatalog::refresh()
{
    // Every read below allows for a null catalog: the card then shows the portrait frame, empty
    // texts and no controls.
    Catalog *c = m_catalog;
    const bool horizontal = c && c->orientation() == QLatin1String("H");
    m_frameH->setVisible(horizontal);
    m_reflejoAncho->setVisible(horizontal);
    m_frameV->setVisible(!horizontal);
    m_reflejoAngosto->setVisible(!horizontal);
    // the cover at the size of its frame, read once and shared; the other frame lets its picture go
    const QString source = c ? coverSource(c->pathContent()) : QString();
    BitmapImage *cover = horizontal ? m_coverH : m_coverV;
    // refresh() runs for any change of the catalog, so the cover is loaded only when its path
    // differs or the image has no picture. A cover that could not be loaded is therefore tried
    // again at the next refresh.
    if (cover->source() != source || !cover->hasPicture())
        cover->setPicture(source, PictureCache::file(source, horizontal ? kFrameH : kFrameV, devicePixelRatioF()));
    BitmapImage *other = horizontal ? m_coverV : m_coverH;
    if (!other->source().isEmpty())
        other->setPicture({}, {});
    const QString name = c ? c->nombre() : QString();
    const bool small = m_state == Public::SMALL.get();
    m_titleLandscape->setText(name);
    // Only the portrait title is shortened here, in a way that depends on the state. The landscape
    // one gets the whole name and leaves the cutting to CardTitle.
    m_titlePortrait->setText(c ? (small ? c->abbreviateName(40) : c->getSizedName(30, QStringLiteral(" "), 2))
                               : QString());
    // If shortening leaves nothing, the whole name is used, so that a named catalog always has a
    // title.
    if (m_titlePortrait->text().isEmpty())
        m_titlePortrait->setText(name);
    static_cast<CardDescription *>(m_ta1)->setText(c ? c->descripcion() : QString());
    // the controls that make sense for the catalog's state
    const bool synced = c && c->sincronizado();
    const bool updates = c && c->actualizaciones();
    // A catalog that is not synchronised offers the download alone. A synchronised one offers
    // removal, and the update too if there is one; pending updates without synchronisation are
    // ignored.
    m_sync->setVisible(c && !synced);
    m_update->setVisible(synced && updates);
    m_remove->setVisible(synced);
    m_hide->setVisible(false);
    // isVisibleTo() tells whether the icon would show if the card did. isVisible() is false as
    // long as the card itself is hidden, and a card filled before being shown would then lose its
    // captions.
    m_syncLabel->setVisible(!small && m_sync->isVisibleTo(this));
    m_updateLabel->setVisible(!small && m_update->isVisibleTo(this));
    m_removeLabel->setVisible(!small && m_remove->isVisibleTo(this));
    m_hideLabel->setVisible(false);
    // The overlay's options play the catalog, so it closes when the catalog stops being
    // synchronised, even with the pointer still over the cover.
    if (!synced)
        showOverlay(false);
}

void ZovCatalog::setCatalogTitle(bool portrait)
{
    m_titlePortrait->setVisible(portrait);
    m_titleLandscape->setVisible(!portrait);
}

void ZovCatalog::onOrientationChanging(const QString &afterTurn)
{
    // the device's default orientation and its upside-down form show the portrait title
    const bool portrait = afterTurn == platform::Stage::TURN_DEFAULT || afterTurn == platform::Stage::TURN_UPSIDE_DOWN;
    // Turning from the default to the upside-down position leaves the portrait title in place, so
    // no signal is emitted for it.
    if (portrait == m_portrait)
        return;
    m_portrait = portrait;
    setCatalogTitle(portrait);
    emit isPortraitOrientedChanged();
}

void ZovCatalog::send(const QString &type)
{
    // The receiver reads the catalog from the card, so a request without one would have no
    // subject.
    if (!m_catalog)
        return;
    BubblingEvent request(type, {}, true, false);
    // Dispatched from the card and not from the widget that was clicked, because the card is what
    // carries the catalog.
    EventListeners::dispatch(this, request);
}

void ZovCatalog::imageClickHandler()
{
    if (!m_catalog)
        return;
    // One tap has two meanings: a synchronised catalog is played, another one is asked to
    // synchronise first.
    send(m_catalog->sincronizado() ? Constants::CATALOG_PLAY_REQUEST : Constants::CATALOG_SYNC_REQUEST);
}

void ZovCatalog::showOverlay(bool show)
{
    const bool horizontal = m_catalog && m_catalog->orientation() == QLatin1String("H");
    QWidget *overlay = horizontal ? m_optionsH : m_optionsV;
    // Both overlays are hidden, since the orientation may have changed after one was opened.
    if (!show) {
        overlay->hide();
        (horizontal ? m_optionsV : m_optionsH)->hide();
        return;
    }
    // Showing is a request that may be refused: entering the cover on another platform, or of a
    // catalog that is not synchronised, opens nothing.
    if (Public::DEVICE_OS.get() != Public::OS_DESKTOP.get() || !m_catalog || !m_catalog->sincronizado())
        return;
    overlay->show();
    overlay->raise();
}

// Sorts the watched widgets into three groups: the cover frames, the overlay options and the
// controls with their captions. Frames and controls act on the release of the left button, options
// on the press.
bool ZovCatalog::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == m_frameH || watched == m_frameV) {
        if (t == QEvent::Enter)
            showOverlay(true);
        else if (t == QEvent::Leave)
            showOverlay(false);
        else if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                 && static_cast<QWidget *>(watched)->rect().contains(
                     static_cast<QMouseEvent *>(event)->position().toPoint()))
            imageClickHandler();
        // Events of the frame are observed, not consumed, so the frame still handles them itself.
        // The rectangle test above drops a release after the pointer was dragged off the cover.
        return false;
    }
    const bool option = watched == m_inWindowH || watched == m_inWindowV || watched == m_inFullscreenH
                        || watched == m_inFullscreenV;
    if (option) {
        auto *w = static_cast<QWidget *>(watched);
        if (t == QEvent::Enter) {
            // The widget owns the effect and deletes it when another one or null is set, so a new
            // one is made at each entry.
            auto *glow = new QGraphicsDropShadowEffect(w);
            glow->setColor(QColor(0xBB, 0xBB, 0xBB));
            glow->setBlurRadius(8);
            glow->setOffset(0, 0);
            w->setGraphicsEffect(glow);
        } else if (t == QEvent::Leave) {
            w->setGraphicsEffect(nullptr);
        } else if (t == QEvent::MouseButtonPress) {
            // at once, on pointer down
            if (watched == m_inFullscreenH || watched == m_inFullscreenV)
                send(Constants::CATALOG_FULLSCREEN_REQUEST);
            // Sent for both kinds of option; for a full-screen one the full-screen request has
            // already gone out before it.
            send(Constants::CATALOG_PLAY_REQUEST);
            return true;
        } else if (t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) {
            // the press has asked already: the release is no cover tap
            return true;
        }
        return false;
    }
    if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // Download and update send the same request; the card does not tell the receiver which of
        // the two was clicked.
        if (watched == m_sync || watched == m_syncLabel || watched == m_update || watched == m_updateLabel)
            send(Constants::CATALOG_SYNC_REQUEST);
        else if (watched == m_remove || watched == m_removeLabel)
            send(Constants::CATALOG_DELETE_REQUEST);
        // the hide control has no action
    }
    return QWidget::eventFilter(watched, event);
}
