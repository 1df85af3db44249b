#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class PopUpLayer;

// A popup opened over its owner without a nested event loop. Every popup of a
// window lies in that window's popup layer, above the navigator and the action
// bar. A modal popup dims the whole window and takes its input while it is
// open. The popup never closes itself; its owner (or whoever holds it later)
// calls close(). It outlives its owner: a view may open a popup that the view
// pushed over it closes.
class PopUpContainer : public QWidget {
    Q_OBJECT
public:
    explicit PopUpContainer(QWidget *parent = nullptr);
    ~PopUpContainer() override;

    // Shows the popup in the popup layer of owner's window, above every popup
    // open there, and centres it on the owner. Nothing when it is open already.
    void open(QWidget *owner, bool modal = true);
    // Hides the popup and takes it off the layer; it is deleted later.
    // Nothing when it is not open.
    void close();
    bool isOpen() const { return m_open; }
    bool isModal() const { return m_modal; }
    // The view that opened it; null once that view is gone.
    QWidget *owner() const { return m_owner; }

    // Centres the popup on its owner, or on the window once the owner is gone.
    void centerOnOwner();

    // "backgroundColor" ("#rrggbb") and "backgroundAlpha" ("0".."1") of the
    // popup's own background below its skin; "backgroundColor" reads "" until set.
    void setStyle(const QString &name, const QString &value);
    QString getStyle(const QString &name) const;

    // Layout state: "SMALL" or "MEDIUM".
    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);

signals:
    void opened();
    void closed();
    // A press in the popup's window outside the popup while it is the top
    // popup there (on a modal popup's veil, or anywhere else for a popup that
    // is not modal). The press itself is not taken from what lies below a
    // popup that is not modal.
    void mouseDownOutside();

protected:
    virtual void applyState() {}
    void paintEvent(QPaintEvent *event) override;

private:
    friend class PopUpLayer;
    QPointer<QWidget> m_owner;
    QPointer<PopUpLayer> m_layer;
    QColor m_background = Qt::white;
    bool m_backgroundSet = false;
    double m_backgroundAlpha = 0;
    QString m_state = QStringLiteral("SMALL");
    bool m_open = false;
    bool m_modal = false;
    // centred by centerOnOwner and not placed otherwise since: centred again
    // when the window changes size
    bool m_keepCentred = false;
    bool m_centring = false;
    // its parts that the layer shows outside its rectangle
    QList<QPointer<QWidget>> m_outside;
};

// The window-level layer of popups: one per top-level window, made on the
// first open and lying over the whole window. While a modal popup is open the
// layer's veil dims the window below the top modal popup, and nothing of the
// window but that popup, the popups above it and widgets laid over the layer
// later (native overlays) gets mouse, wheel, touch or key input. Key presses
// that the popups leave stop at the layer, so they never reach the view below.
// Escape typed into a native overlay (a web page or a PDF a popup shows) goes
// to the top modal popup, as if it had the focus.
class PopUpLayer : public QWidget {
    Q_OBJECT
public:
    // The layer of window (its top-level widget), made when asked to.
    static PopUpLayer *of(QWidget *window, bool create = false);
    // True when a modal popup is open in the window of widget.
    static bool hasModalPopUp(const QWidget *widget);
    ~PopUpLayer() override;

    // Open popups, bottom to top.
    QList<PopUpContainer *> popUps() const;
    PopUpContainer *topModalPopUp() const;
    QWidget *veil() const { return m_veil; }
    // Shows widget, a part of popup that lies outside the popup's rectangle
    // (a close image beside a native view), in the layer right above the
    // popup, with the popup's input. The layer owns it and deletes it once
    // the popup is gone. The caller places and shows it.
    void showOutside(PopUpContainer *popup, QWidget *widget);
    // Alpha of the veil's black, 0..1.
    static constexpr double veilAlpha = 0.4;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    friend class PopUpContainer;
    explicit PopUpLayer(QWidget *window);
    void add(PopUpContainer *popup);
    void remove(PopUpContainer *popup);
    void restack();
    bool allowsInput(QObject *receiver) const;
    // A widget of the window laid over the layer after the popups opened (a
    // native overlay), or one inside such a widget.
    bool isOverlay(const QWidget *w) const;
    // Escape in a native overlay that a modal popup shows: the popup's own key.
    bool escapeToTopPopUp(QObject *receiver, QEvent *event);
    // The popup that inLayer is (or shows outside of); null for others.
    const PopUpContainer *popUpOf(const QWidget *inLayer) const;
    bool pressHitsOutside(QObject *receiver, QEvent *event);

    QList<QPointer<PopUpContainer>> m_popUps;
    QWidget *m_veil = nullptr;
    bool m_filtering = false;
};
