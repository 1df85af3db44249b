#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QGraphicsItem;

// A request that travels up the display tree: handed to the listeners of
// the target, then of each ancestor in turn, until one accepts it.
class BubblingEvent {
public:
    explicit BubblingEvent(const QString &type, const QVariant &payload = {}, bool bubbles = false,
                           bool cancelable = false)
        : m_type(type), m_payload(payload), m_bubbles(bubbles), m_cancelable(cancelable)
    {
    }
    virtual ~BubblingEvent() = default;

    QString type() const { return m_type; }
    QVariant payload() const { return m_payload; }
    void setPayload(const QVariant &p) { m_payload = p; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }
    QObject *target() const { return m_target; }
    QObject *currentTarget() const { return m_currentTarget; }

    // Stops the event at the current element.
    void accept() { m_accepted = true; }
    bool isAccepted() const { return m_accepted; }
    void preventDefault()
    {
        if (m_cancelable)
            m_defaultPrevented = true;
    }
    bool isDefaultPrevented() const { return m_defaultPrevented; }

private:
    friend class EventListeners;
    QString m_type;
    QVariant m_payload;
    bool m_bubbles;
    bool m_cancelable;
    bool m_accepted = false;
    bool m_defaultPrevented = false;
    QPointer<QObject> m_target;
    QPointer<QObject> m_currentTarget;
};

// Listeners registered by type on one element. A listener lives as long as
// its context object; it never keeps the context alive.
class EventListeners {
public:
    using Handler = std::function<void(BubblingEvent &)>;

    static void listen(QObject *element, const QString &type, QObject *context, Handler handler);
    static void unlisten(QObject *element, const QString &type, QObject *context);
    static bool hasListener(QObject *element, const QString &type);

    // Hands the event to the target's listeners and, when it bubbles, to each
    // ancestor's: the QGraphicsItem parent chain and then the scene's first
    // view and its widget parents, or the QObject parent chain. Returns false
    // when a listener prevented the default.
    static bool dispatch(QObject *target, BubblingEvent &event);

    // The next element up from element, or nullptr at the root.
    static QObject *parentOf(QObject *element);
    // Set by the widget library: the parent of a graphics object above its
    // top-level item (the view of its scene).
    static void setGraphicsParentResolver(std::function<QObject *(QObject *)> resolver);

private:
    static bool deliver(QObject *element, BubblingEvent &event);
};
