#pragma once

#include "components/HorizontalScroller.h"
#include "components/PageComponent.h"
#include "components/PopUpContainer.h"

#include <QList>
#include <QPair>
#include <QPointer>

class BitmapImage;
class GalleryItemRenderer;
class QPropertyAnimation;
class QScrollArea;
class Resource;

// The strip of a gallery: a modal popup that shows one full-size picture
// (Public::galleryWidth x Public::galleryHeight) of a row laid side by side
// without gaps, scrolled sideways by a drag. Letting go snaps to the nearest
// picture, or, after a flick, to the next one in the flick's direction. The
// arrow keys, Page Up/Down, Home/End and the wheel (a notch a picture) step
// through the pictures; the strip itself never takes the focus.
class GalleryStripPopUp : public PopUpContainer {
    Q_OBJECT
public:
    explicit GalleryStripPopUp(QWidget *row, QWidget *parent = nullptr);
    ~GalleryStripPopUp() override;

    int horizontalScrollPosition() const;
    void setHorizontalScrollPosition(int position);
    QScrollArea *scroller() const { return m_area; }
    // Gives the row of pictures back (it outlives the popup).
    QWidget *takeRow();

signals:
    // Escape asks the gallery to close the strip.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int pictureWidth() const;
    int pictureCount() const;
    // the picture in view, or the one a step under way is heading for
    int currentPicture() const;
    // scrolls to picture index (clamped), animated
    void snapTo(int index);

    QScrollArea *m_area;
    QPointer<QPropertyAnimation> m_snap;
    bool m_pressed = false;
    int m_pressX = 0;
    int m_pressValue = 0;
    int m_wheelDelta = 0;
    PointerSpeed m_speed;
};

// The gallery of a "PAGE_GAL" item: its children's pictures as thumbnails in
// pages of rows x columns, paged sideways. A tap on a thumbnail opens the
// modal strip of full-size pictures at the tapped one; a press outside the
// strip closes it, and so does the gallery's removal. The gallery relays no
// press; a press on its pages, when they scroll, dispatches the bubbling
// "SLIDER__TOUCH_BEGIN" and its release "SLIDER__TOUCH_END", so that the
// pages around hold still while the gallery is dragged.
class GalleryPresenterContainer : public PageComponent {
    Q_OBJECT
public:
    explicit GalleryPresenterContainer(QGraphicsItem *parent = nullptr);
    ~GalleryPresenterContainer() override;

    // Set by the creator before the gallery is added.
    QPointer<Resource> resource;

    // The grid of a page: the item's colNumber and rowNumber cut to whole
    // numbers; a value that is missing or below 1 counts as 1.
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int pageCount() const { return m_pageCount; }

    HorizontalScroller *listaScroller() const { return m_listaScroller; }
    // the row of pages
    PageComponent *listaGrupo() const;
    // the pages, left to right, each a stack of rows of thumbnails
    QList<PageComponent *> pages() const;
    QList<GalleryItemRenderer *> galleryItemsArray() const;
    // the row of full-size pictures
    QWidget *contPopUp() const { return m_contPopUp; }
    QList<BitmapImage *> stripPictures() const;
    // the strip while it is open
    GalleryStripPopUp *popUpScroller() const { return m_popUpScroller; }

    // Opens the strip at the thumbnail's picture; nothing without a view.
    void openStrip(GalleryItemRenderer *item);
    void closeStrip();

protected:
    void creationComplete() override;
    void removedFromParent() override;
    void sizeChanged() override;

private:
    void layoutPages();
    void tappedAt(const QPointF &scenePos);
    void pagesPressed();
    void pagesReleased();

    HorizontalScroller *m_listaScroller;
    QList<PageComponent *> m_pages;
    QList<QPointer<GalleryItemRenderer>> m_galleryItemsArray;
    QPointer<QWidget> m_contPopUp;
    QPointer<GalleryStripPopUp> m_popUpScroller;
    int m_columns = 1;
    int m_rows = 1;
    int m_pageCount = 0;
    bool m_dragging = false;
};
