/*
 * Builds the bottom bar of the catalog view and moves it in and out of sight. The constructor lays
 * out a button strip above a thumbnail list; setPages fills the list's model, and the selection
 * methods work in that model's row numbers. Visibility rests on three things that change together:
 * position, the opacity effect, and the enabled state with its two flags. The bar starts
 * transparent and disabled, fadeIn positions and enables it before the opacity rises, and fadeOut
 * undoes this only once its animation has ended.
 */
#include "views/CatalogIndexBar.h"

#include "com/Page.h"
#include "com/Public.h"
#include "com/initializer/ITheme.h"
#include "com/renderer/ImageIndexItemRenderer.h"
#include "views/ViewFade.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPropertyAnimation>
#include <QScroller>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

CatalogIndexBar::CatalogIndexBar(const QString &catalogName, QWidget *parent) : QWidget(parent)
{
    // The small size gets the larger controls: a 70 px strip with 50 px icons instead of 50 px
    // with 40 px. The strip height must stay above the button minimum of icon + 6, here 56 or 46.
    const bool small = Public::currentSize.get() == Public::SMALL.get();
    setObjectName(QStringLiteral("grupoBarra"));
    setAttribute(Qt::WA_StyledBackground);
    // opaque: nothing of the page shows through the bar or over its buttons
    setStyleSheet(QStringLiteral("#grupoBarra { background: rgb(24, 24, 24); }"
                                 " #barraSkin { background: rgb(38, 38, 38);"
                                 " border-bottom: 1px solid rgb(70, 70, 70); }"));
    setAutoFillBackground(true);
    // The effect covers the child widgets too, so one opacity value fades the strip and the list
    // together.
    m_barOpacity = new QGraphicsOpacityEffect(this);
    m_barOpacity->setOpacity(0);
    setGraphicsEffect(m_barOpacity);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_barraSkin = new QWidget(this);
    m_barraSkin->setObjectName(QStringLiteral("barraSkin"));
    m_barraSkin->setAttribute(Qt::WA_StyledBackground);
    m_barraSkin->setFixedHeight(small ? 70 : 50);
    auto *strip = new QHBoxLayout(m_barraSkin);
    strip->setContentsMargins(10, 0, 10, 0);
    const int icon = small ? 50 : 40;
    const ITheme *theme = Public::getTheme();
    auto button = [&](const QString &name, const QString &source) {
        auto *b = new QToolButton(m_barraSkin);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setIconSize(QSize(icon, icon));
        b->setMinimumSize(icon + 6, icon + 6);
        // Without a theme or an icon path the button shows its text; otherwise Qt's default
        // icon-only style leaves the text set below undrawn.
        if (!source.isEmpty())
            b->setIcon(QIcon(source));
        else
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // the theme's dark icons on a light face, readable on the dark bar;
        // the glow while pressed
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 2px;"
                                        " background: rgba(255, 255, 255, 225); color: rgb(24, 24, 24); }"
                                        " QToolButton:pressed { background: white; }"));
        return b;
    };
    m_backButton = button(QStringLiteral("backButton"), theme ? theme->getBackHomeIcon() : QString());
    m_backButton->setText(QStringLiteral("Volver"));
    m_backButton->setToolTip(QStringLiteral("Volver"));
    m_updateButton = button(QStringLiteral("updateButton"), theme ? theme->getUpdateCatalogIcon() : QString());
    m_updateButton->setText(QStringLiteral("Actualizar"));
    m_updateButton->setToolTip(QStringLiteral("Actualizar"));
    strip->addWidget(m_backButton);
    strip->addSpacing(small ? 25 : 20);
    strip->addWidget(m_updateButton);
    m_barLabel = new QLabel(catalogName, m_barraSkin);
    m_barLabel->setObjectName(QStringLiteral("barLabel"));
    QFont f = m_barLabel->font();
    f.setPixelSize(small ? 23 : 18);
    m_barLabel->setFont(f);
    m_barLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    strip->addSpacing(20);
    strip->addWidget(m_barLabel, 1);
    column->addWidget(m_barraSkin);

    m_listIndex = new QListView(this);
    m_listIndex->setObjectName(QStringLiteral("listIndex"));
    m_listIndex->setFlow(QListView::LeftToRight);
    m_listIndex->setWrapping(false);
    m_listIndex->setUniformItemSizes(true);
    m_listIndex->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listIndex->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listIndex->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listIndex->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listIndex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listIndex->setFrameStyle(QFrame::NoFrame);
    m_listIndex->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_indexModel = new QStandardItemModel(this);
    m_listIndex->setModel(m_indexModel);
    m_indexDelegate = new IndexListDelegate(this);
    m_listIndex->setItemDelegate(m_indexDelegate);
    QScroller::grabGesture(m_listIndex->viewport(), QScroller::LeftMouseButtonGesture);
    // The list takes the height the strip leaves: 250 - 70 = 180 px on the small size, 200 px
    // otherwise.
    column->addWidget(m_listIndex, 1);
    // out of sight until shown: Tab and Space must not reach its buttons
    setEnabled(false);
}

void CatalogIndexBar::setPages(const QList<Page *> &pages)
{
    // Clearing also drops the selection, so selectedIndex gives -1 until selectIndex is called
    // again.
    m_indexModel->clear();
    for (Page *page : pages) {
        auto *item = new QStandardItem;
        // The item holds a plain pointer and does not own the page, so the list must be refilled
        // or emptied before its pages are destroyed. Readers of this role have to ask for a
        // QObject pointer.
        item->setData(QVariant::fromValue<QObject *>(page), Qt::UserRole);
        m_indexModel->appendRow(item);
    }
}

void CatalogIndexBar::selectIndex(int index)
{
    // An index outside the rows leaves the present selection as it is; with three pages, 0 to 2
    // are accepted.
    if (index < 0 || index >= m_indexModel->rowCount())
        return;
    const QModelIndex i = m_indexModel->index(index, 0);
    m_listIndex->setCurrentIndex(i);
    m_listIndex->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

int CatalogIndexBar::selectedIndex() const
{
    const QModelIndex selected = m_listIndex->currentIndex();
    return selected.isValid() ? selected.row() : -1;
}

void CatalogIndexBar::place(double areaHeight, int areaWidth)
{
    // For an area 800 high the bar sits at y = 550 while showing and at 1050 otherwise. The flag
    // stays true during a fade-out, so a new layout in that time keeps the bar in view.
    setGeometry(0, int(m_barShowing ? areaHeight - HEIGHT : areaHeight + HEIGHT), areaWidth, HEIGHT);
}

void CatalogIndexBar::fade(bool in, int duration, std::function<void()> done)
{
    // Two running animations would both write the same opacity.
    if (m_barFade)
        m_barFade->stop();
    m_barFade = fadeOpacity(m_barOpacity, in ? 1.0 : 0.0, duration, this, std::move(done));
}

void CatalogIndexBar::fadeIn(int duration)
{
    move(0, int(Public::heightScreenReference.get() - HEIGHT));
    raise();
    setEnabled(true);
    m_barShowing = true;
    // A fade-in may arrive during a fade-out, whose flag must not remain set.
    m_fadingOut = false;
    fade(true, duration, {});
}

void CatalogIndexBar::fadeOut(int duration, std::function<void()> done)
{
    // Set before the fade starts, so that the reset in the end callback comes last even if the
    // fade ends at once.
    m_fadingOut = true;
    fade(false, duration, [this, done = std::move(done)] {
        // Both flags change before done runs, so it already finds the bar not showing.
        m_barShowing = false;
        m_fadingOut = false;
        if (done)
            done();
        move(0, int(Public::heightScreenReference.get() + HEIGHT));
        emit goingOutOfSight();
        // Disabling comes after the signal, so that its receivers can still move the focus out of
        // the bar first.
        setEnabled(false);
    });
}
