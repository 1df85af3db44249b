#pragma once

#include "components/PageComponent.h"

#include <QMarginsF>
#include <QPointer>

class IconItem;
#include "components/PopUpContainer.h"
class QGraphicsScene;
class QWidget;

// The modal popup frame of a "POPUP" item. It is built with its page: until
// the first opening its frame is the item's scaled rectangle and the popUp*
// values are the scaled popup rectangle; the item's component lies at index 0
// of target. Opened, the frame stands in the window-level popup layer, placed
// in stage coordinates (its own x, y, width and height), and closes itself on
// its close picture, a press outside it, a touch that leaves it and Escape.
// Every close ends in closePopUp(), which dispatches "closePopup".
class PopupResource : public PageComponent {
    Q_OBJECT
    Q_PROPERTY(double popUpX MEMBER popUpX)
    Q_PROPERTY(double popUpY MEMBER popUpY)
    Q_PROPERTY(double popUpWidth MEMBER popUpWidth)
    Q_PROPERTY(double popUpHeight MEMBER popUpHeight)
public:
    static inline const QString CLOSE_POPUP = QStringLiteral("closePopup");
    static inline const QString closePicture = QStringLiteral(":/components/images/close.svg");
    static inline const QString framePicture = QStringLiteral(":/components/images/marcoalpha.svg");

    explicit PopupResource(QGraphicsItem *parent = nullptr);
    ~PopupResource() override;

    // the content group
    QPointer<PageComponent> target;
    double popUpX = 0;
    double popUpY = 0;
    double popUpWidth = 0;
    double popUpHeight = 0;
    bool cerrarVisible = false;
    bool marcoVisible = false;

    // Opens the frame modal over the window of over. The first opening
    // completes the frame's creation (frameCreated), every later one reports
    // frameShown. Nothing when it is open already or over is null.
    void open(QWidget *over);
    bool isOpen() const { return m_open; }

    // Places the close button ("1": inside the top right corner) and arms
    // the close on outside input.
    void relocateClose(const QString &inside);
    // Takes the frame off the popup layer and dispatches "closePopup";
    // nothing when it is not open.
    virtual void closePopUp();

    double cerrarX() const { return m_cerrarX; }
    double cerrarY() const { return m_cerrarY; }
    // "SMALL" (the close picture 50 x 50) or "MEDIUM" (the same)
    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);

    // parts; the frame picture is null once dropped
    QGraphicsObject *imgMarco() const { return m_imgMarco; }
    IconItem *img() const { return m_img; }
    // the open frame's window in the popup layer; null while closed
    PopUpContainer *frameWindow() const { return m_window; }
    // the frame's rectangle in stage coordinates
    QRectF frameRect() const { return {x(), y(), width(), height()}; }
    // The room inside the frame that its frame picture's border takes, with a
    // little air; none without the frame picture.
    QMarginsF frameBorder() const;
    bool closesOnOutsideInput() const { return m_armed; }

signals:
    void frameCreated();
    void frameShown();

protected:
    void creationComplete() override;
    void sizeChanged() override;

private:
    friend class PopupFrameWindow;
    void layoutWindow();
    void applyState();
    QRectF closeRect() const;
    void touchMoved(const QPointF &windowPoint);

    QPointer<QGraphicsObject> m_imgMarco;
    IconItem *m_img;
    QPointer<PopUpContainer> m_window;
    QGraphicsScene *m_scene = nullptr;
    QString m_state = QStringLiteral("SMALL");
    double m_cerrarX = 0;
    double m_cerrarY = 0;
    bool m_open = false;
    bool m_armed = false;
};
