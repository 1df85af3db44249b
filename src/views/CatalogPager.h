#pragma once

#include <QGraphicsView>
#include <QList>
#include <QPointF>
#include <QPointer>

class PageComponent;
class QVariantAnimation;

// The pager of the catalog view: a graphics view whose viewport is one page
// wide and whose content (the row of page slots) moves by a real-valued
// scroll position.
//
// A press goes to the page items at once. While paging is on, a press that
// then moves sideways by the drag distance becomes a swipe: the item under it
// loses the press and the row follows the pointer, at most one page either
// way; on release it comes to rest on the page the swipe (or its flick)
// points to. An item that scrolls by itself turns paging off when it is
// pressed, so its drag stays its own until the release.
class CatalogPager : public QGraphicsView {
    Q_OBJECT
public:
    explicit CatalogPager(QWidget *parent = nullptr);
    ~CatalogPager() override;

    // The row of slots; its children are laid edge to edge.
    PageComponent *row() const { return m_row; }

    double scrollPosition() const { return m_position; }
    // Moves the row at once; emits positionChanged when it moved. A swipe or
    // turn under way ends there, without a rest report.
    void setScrollPosition(double position);
    double maxScrollPosition() const;

    // Page width and count, for the scene, the snapping and the range.
    void setPageGeometry(double pageWidth, double pageHeight, int pageCount);
    double pageWidth() const { return m_pageWidth; }
    int pageCount() const { return m_pageCount; }

    // The paging switch: swiping on or off. Turned off during a swipe, the
    // row comes to rest on its nearest page.
    void setHorizontalScrolling(bool on);
    bool horizontalScrolling() const { return m_scrolling; }

    // Turns by whole pages as a swipe does (animated, reported as a user
    // scroll): pages < 0 back, > 0 forward; counted from the page a turn under
    // way is heading for. Nothing while paging is off or at the ends.
    void turnPages(int pages);

    // A user swipe or turn: started, and the pager come to rest.
    bool isUserScrolling() const { return m_userScrolling; }
    // the row follows the pointer
    bool isDragging() const { return m_state == State::Dragging; }

    // The time the row takes to come to rest after a swipe or a turn, in ms.
    int restDuration = 250;
    // A release at this speed or faster (pixels per ms) flicks to the next
    // page in the swipe's direction, however short the swipe.
    static constexpr double flickSpeed = 0.3;

signals:
    void positionChanged(double position);
    void userScrollStarted();
    void cameToRest();
    void layoutCompleted();
    // a press on the pager: before and after the page items have had it
    void pressStarted(const QPoint &pos);
    void pressed(const QPoint &pos);
    void doubleTapped(const QPointF &scenePos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class State { Idle, Pressed, Dragging };

    void moveRow(double position);
    int nearestPage(double position) const;
    void startUserScroll();
    void startDrag();
    void endDrag(qint64 timestamp);
    void settleOn(int page);
    void rested();
    double releaseSpeed(qint64 timestamp) const;

    PageComponent *m_row;
    double m_position = 0;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    int m_pageCount = 0;
    bool m_scrolling = true;
    bool m_userScrolling = false;
    bool m_layoutPending = false;
    bool m_moving = false; // the row is being moved by the pager itself

    State m_state = State::Idle;
    QPoint m_pressPos;
    double m_dragOrigin = 0;
    int m_dragPage = 0;
    struct Sample {
        qint64 time;
        double x;
    };
    QList<Sample> m_samples;

    QPointer<QVariantAnimation> m_rest;
    int m_restPage = 0;
    int m_wheelDelta = 0;
};
