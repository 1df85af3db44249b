#include "components/PopUpContainer.h"

#include "com/Public.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcPopUpContainer, "components.PopUpContainer")

PopUpContainer::PopUpContainer(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

PopUpContainer::~PopUpContainer()
{
    // deleted by its owner while open: the veil must not stay behind
    if (m_veil) {
        m_veil->hide();
        m_veil->deleteLater();
    }
}

void PopUpContainer::open(QWidget *owner, bool modal)
{
    if (!owner || m_open)
        return;
    m_owner = owner;
    m_veil = new ModalVeil(owner, modal);
    setParent(m_veil);
    m_open = true;
    m_veil->show();
    m_veil->raise();
    show();
    centerOnOwner();
    setFocus(Qt::PopupFocusReason);
    emit opened();
}

void PopUpContainer::close()
{
    if (!m_open)
        return;
    m_open = false;
    hide();
    if (m_veil) {
        m_veil->hide();
        // the veil takes the popup with it
        m_veil->deleteLater();
    } else {
        deleteLater();
    }
    emit closed();
}

void PopUpContainer::centerOnOwner()
{
    if (m_owner)
        Public::centerPopup(this, m_owner->width(), m_owner->height());
}

void PopUpContainer::setStyle(const QString &name, const QString &value)
{
    if (name == QLatin1String("backgroundColor"))
        m_background = QColor(value);
    else if (name == QLatin1String("backgroundAlpha"))
        m_backgroundAlpha = qBound(0.0, value.toDouble(), 1.0);
    else
        qCDebug(lcPopUpContainer) << "style not known" << name;
    update();
}

QString PopUpContainer::getStyle(const QString &name) const
{
    if (name == QLatin1String("backgroundColor"))
        return m_background.name();
    if (name == QLatin1String("backgroundAlpha"))
        return QString::number(m_backgroundAlpha);
    return {};
}

void PopUpContainer::setCurrentState(const QString &state)
{
    m_state = state == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    applyState();
}

void PopUpContainer::paintEvent(QPaintEvent *)
{
    if (m_backgroundAlpha <= 0)
        return;
    QPainter p(this);
    QColor c = m_background;
    c.setAlphaF(float(m_backgroundAlpha));
    p.fillRect(rect(), c);
}

ModalVeil::ModalVeil(QWidget *owner, bool modal) : QWidget(owner), m_modal(modal)
{
    setGeometry(owner->rect());
    owner->installEventFilter(this);
    if (modal)
        qApp->installEventFilter(this);
    else
        setAttribute(Qt::WA_TransparentForMouseEvents);
}

ModalVeil::~ModalVeil()
{
    // the popups go with the veil
    for (auto *popup : findChildren<PopUpContainer *>(Qt::FindDirectChildrenOnly))
        popup->m_veil = nullptr;
    if (m_modal)
        qApp->removeEventFilter(this);
}

bool ModalVeil::belongsToOwnerOnly(QObject *object) const
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w || w == this || isAncestorOf(w))
        return false;
    return parentWidget() && (w == parentWidget() || parentWidget()->isAncestorOf(w));
}

bool ModalVeil::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        for (auto *popup : findChildren<PopUpContainer *>(Qt::FindDirectChildrenOnly))
            popup->centerOnOwner();
        return false;
    }
    if (!m_modal || !isVisible())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return belongsToOwnerOnly(watched);
    default:
        return false;
    }
}
