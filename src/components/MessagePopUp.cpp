/*
 * Builds a message box on a skin widget and keeps its text, fonts and geometry in step with its
 * properties, state and size. A change of a property runs refresh, which copies the values into
 * the labels; applyState picks the fonts and then shares layoutControls with resizeEvent. The box
 * does not hide itself: a click only sends out the close request. Showing and hiding work as a
 * pair through m_returnFocus, which carries the former focus widget from one to the other.
 */
#include "components/MessagePopUp.h"

#include "com/Constants.h"
#include "com/core/BubblingEvent.h"
#include "components/DownloadCatalogPopUpSkin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

MessagePopUp::MessagePopUp(QWidget *parent) : PopUpContainer(parent), m_skin(new DownloadCatalogPopUpSkin(this))
{
    setObjectName(QStringLiteral("MessagePopUp"));
    QWidget *content = m_skin->contentGroup();
    m_first = new QLabel(content);
    m_first->setObjectName(QStringLiteral("firstMessage"));
    m_second = new QLabel(content);
    m_second->setObjectName(QStringLiteral("secondMessage"));
    for (QLabel *l : {m_first, m_second}) {
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);
        l->setStyleSheet(QStringLiteral("color: white;"));
    }
    m_closeButton = new QPushButton(tr("OK"), content);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        BubblingEvent request(Constants::CLOSE_MESSAGE_REQUEST, {}, true);
        EventListeners::dispatch(this, request);
    });
    // focus given to the popup lands on its button
    setFocusProxy(m_closeButton);
    connect(this, &MessagePopUp::firstMessageChanged, this, &MessagePopUp::refresh);
    connect(this, &MessagePopUp::secondMessageChanged, this, &MessagePopUp::refresh);
    connect(this, &MessagePopUp::secondMessageVisibleChanged, this, &MessagePopUp::refresh);
    // Size and state come after the labels and the button exist, because resizeEvent and
    // applyState use them without a null check.
    resize(434, 247);
    setCurrentState(QStringLiteral("SMALL"));
    // The connections report later changes only, so the starting values are copied once here.
    refresh();
}

void MessagePopUp::refresh()
{
    m_first->setText(firstMessage());
    m_second->setText(secondMessage());
    m_second->setVisible(secondMessageVisible());
}

void MessagePopUp::applyState()
{
    const bool small = currentState() == QLatin1String("SMALL");
    QFont lines;
    lines.setPixelSize(small ? 18 : 22);
    lines.setBold(true);
    m_first->setFont(lines);
    lines.setBold(false);
    m_second->setFont(lines);
    QFont button;
    button.setPixelSize(small ? 16 : 20);
    m_closeButton->setFont(button);
    layoutControls();
}

void MessagePopUp::layoutControls()
{
    const bool small = currentState() == QLatin1String("SMALL");
    const int w = width();
    m_first->setGeometry(10, small ? 30 : 36, w - 20, small ? 30 : 36);
    m_second->setGeometry(10, small ? 66 : 78, w - 20, small ? 30 : 36);
    // At 434 wide, SMALL puts the button at x = (434 - 160) / 2 = 137 and y = 111. In another
    // state it stands 40 above the bottom edge: a height of 400 gives y = 400 - 60 - 40 = 300, and
    // one below 100 gives 0.
    const int buttonW = small ? 160 : 200;
    const int buttonH = small ? 53 : 60;
    const int buttonY = small ? 111 : qMax(0, height() - buttonH - 40);
    m_closeButton->setGeometry((w - buttonW) / 2, buttonY, buttonW, buttonH);
}

void MessagePopUp::resizeEvent(QResizeEvent *event)
{
    m_skin->setGeometry(rect());
    layoutControls();
    PopUpContainer::resizeEvent(event);
}

void MessagePopUp::showEvent(QShowEvent *event)
{
    QWidget *current = QApplication::focusWidget();
    // A widget inside the popup is not remembered, since it will be hidden when the focus is to go
    // back.
    if (current && current != m_closeButton && !isAncestorOf(current))
        m_returnFocus = current;
    m_closeButton->setFocus(Qt::PopupFocusReason);
    PopUpContainer::showEvent(event);
}

void MessagePopUp::hideEvent(QHideEvent *event)
{
    PopUpContainer::hideEvent(event);
    // The pointer is null if the widget was deleted meanwhile; a hidden or disabled one is passed
    // over.
    if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    m_returnFocus = nullptr;
}

void MessagePopUp::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        // Auto-repeat is accepted but presses nothing, so a held key sends one request and not a
        // stream.
        if (!event->isAutoRepeat() && m_closeButton->isVisible())
            m_closeButton->click();
        return;
    default:
        PopUpContainer::keyPressEvent(event);
    }
}

bool MessagePopUp::focusNextPrevChild(bool)
{
    // Tab keeps the focus in the popup: the form behind it is not for the keyboard now
    return true;
}
