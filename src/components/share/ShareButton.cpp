/*
 * Implements the shared look and input handling of the share chooser's buttons, and the three
 * concrete buttons that differ only in their faces and in whether they follow the pointer. The
 * face on show is derived from two things, the state string and the widget's enabled flag, and
 * faceSource is the one place that combines them; code that changes either must then refresh the
 * picture. Mouse and keyboard input both end in the clicked signal, and the button itself does
 * nothing more with a press.
 */
#include "components/share/ShareButton.h"

#include "components/BitmapImage.h"
#include "components/share/ShareCancelButton.h"
#include "components/share/ShareSelectButton.h"
#include "components/share/ShareSocialButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
// Turns a bare picture name into a resource path: "shareCancelButton" gives
// ":/components/images/shareCancelButton.svg".
QString face(const char *name)
{
    return QStringLiteral(":/components/images/") + QLatin1String(name) + QStringLiteral(".svg");
}
} // namespace

ShareButton::ShareButton(const QString &up, const QString &down, const QString &disabled, bool tracksPointer,
                         QWidget *parent)
    : QWidget(parent), m_up(up), m_down(down), m_disabled(disabled), m_tracksPointer(tracksPointer),
      m_face(new BitmapImage(this)), m_row(new QWidget(this)), m_label(new QLabel(m_row)), m_detail(new QLabel(m_row)),
      m_focusFrame(new QFrame(this))
{
    m_face->setSmooth(true);
    m_face->setSource(m_up);
    // The face, the row and the focus frame cover the whole button, so they must let the mouse
    // through or the press and release handlers here would not get the events.
    m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(12, 0, 12, 0);
    for (QLabel *l : {m_label, m_detail}) {
        l->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; background: transparent; }"
                                        " QLabel:disabled { color: rgba(255, 255, 255, 90); }"));
        row->addWidget(l);
    }
    m_label->setAlignment(Qt::AlignCenter);
    m_detail->hide();
    // The main label takes all the spare width, which keeps the detail label at its own size on
    // the right.
    row->setStretch(0, 1);
    m_focusFrame->setObjectName(QStringLiteral("focusFrame"));
    m_focusFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_focusFrame->setStyleSheet(
        QStringLiteral("QFrame { border: 2px solid white; border-radius: 8px; background: transparent; }"));
    m_focusFrame->hide();
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by a click, so pressing with the mouse does not bring up the
    // focus frame.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(46);
}

void ShareButton::setTexto(const QString &texto)
{
    // Setting the same text again returns early, so textoChanged is sent only for a real change.
    if (texto == m_texto)
        return;
    m_texto = texto;
    m_label->setText(texto);
    emit textoChanged();
}

void ShareButton::setDetalle(const QString &text)
{
    m_detail->setText(text);
    m_detail->setVisible(!text.isEmpty());
}

void ShareButton::setCurrentState(const QString &state)
{
    m_state = state;
    m_face->setSource(faceSource());
}

QString ShareButton::faceSource() const
{
    // The enabled flag outranks the state. A button in state "down" that gets disabled shows the
    // disabled face, and shows the down face again once enabled, because m_state is kept. An
    // unknown state falls through to the up face.
    if (!isEnabled())
        return m_disabled;
    if (m_state == QLatin1String("down"))
        return m_down;
    if (m_state == QLatin1String("disabled"))
        return m_disabled;
    return m_up;
}

void ShareButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // `enable` is read once, at the first show; changing it later does not alter the state by
    // itself.
    if (!m_created) {
        m_created = true;
        // a state set before the first show (the chooser's mode) stays
        if (!enable)
            setCurrentState(QStringLiteral("disabled"));
    }
}

void ShareButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The children are not in a layout of the button, so their geometry has to be set by hand on
    // every resize.
    m_face->move(0, 0);
    m_face->setElementWidth(width());
    m_face->setElementHeight(height());
    m_row->setGeometry(rect());
    m_focusFrame->setGeometry(rect());
}

void ShareButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // A button that does not track the pointer keeps its state through a press; whoever owns it
    // sets the state.
    if (m_tracksPointer)
        setCurrentState(QStringLiteral("down"));
    event->accept();
}

void ShareButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // The state goes back to "up" before clicked is sent, so a state set by a slot is not
    // overwritten afterwards. Testing for "down" leaves alone a state that was changed during the
    // press.
    if (m_tracksPointer && m_state == QLatin1String("down"))
        setCurrentState(QStringLiteral("up"));
    // A release outside cancels the click: on a button 240 wide and 46 high, letting go at (250,
    // 20) sends nothing.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void ShareButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Only the picture is refreshed. m_state stays as it was, so enabling the button brings back
    // its earlier face.
    m_face->setSource(faceSource());
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void ShareButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is accepted even when it is a repeat, so holding it down neither clicks again
        // nor passes the key on to the parent.
        event->accept();
        if (!event->isAutoRepeat() && isEnabled())
            emit clicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ShareButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_focusFrame->show();
    m_focusFrame->raise();
}

void ShareButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_focusFrame->hide();
}

void ShareButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_tracksPointer && m_state == QLatin1String("down"))
        setCurrentState(QStringLiteral("up"));
}

ShareSocialButton::ShareSocialButton(QWidget *parent)
    : ShareButton(face("shareLargeButton"), face("shareLargeButtonActivate"), face("shareDeactivateButton"), true,
                  parent)
{
}

// The up and disabled faces are the same picture, so only "down" marks the chosen mode. Pointer
// tracking is off, or a release would clear that mark.
ShareSelectButton::ShareSelectButton(QWidget *parent)
    : ShareButton(face("shareDeactivateButton"), face("shareActivateButton"), face("shareDeactivateButton"), false,
                  parent)
{
}

ShareCancelButton::ShareCancelButton(QWidget *parent)
    : ShareButton(face("shareCancelButton"), face("shareCancelButtonActivate"), face("shareCancelButton"), true, parent)
{
}
