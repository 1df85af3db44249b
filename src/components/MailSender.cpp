#include "components/MailSender.h"

#include "com/Public.h"
#include "components/GoToButton.h"
#include "components/IconTapArea.h"
#include "components/share/AndroidShareHelper.h"
#include "components/share/IOSShareHelper.h"
#include "platform/MailLink.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMailSender, "components.MailSender")

MailSender::MailSender(QGraphicsItem *parent) : PageComponent(parent), m_buttonContainer(new IconTapArea(this))
{
    // only its icon draws: no cached bitmap of an empty rectangle at each paint
    setFlag(QGraphicsItem::ItemHasNoContents);
    connect(m_buttonContainer, &IconTapArea::tapped, this, &MailSender::sendMail);
}

IconItem *MailSender::img() const { return m_buttonContainer->icon(); }

void MailSender::sendMail()
{
    const QString os = Public::DEVICE_OS;
    if (os == Public::OS_ANDROID.get()) {
        AndroidShareHelper::sendSimpleMail(direccion, QString(), QString());
    } else if (os == Public::OS_IOS.get()) {
        IOSShareHelper::sendSimpleMail(direccion, QString(), QString());
    } else if (os == Public::OS_DESKTOP.get()) {
        QString error;
        if (!platform::MailLink::open(direccion, asunto, cuerpo, &error))
            qCWarning(lcMailSender) << "no mail to" << direccion << "-" << error;
    }
}

void MailSender::creationComplete()
{
    realButtonWidth = realButtonHeight = GoToButton::iconSide(buttonWidth, buttonHeight);
    // the face fills the element, which stands at the scaled rectangle
    m_buttonContainer->setSize(buttonWidth, buttonHeight);
    m_buttonContainer->setIconSide(realButtonWidth);
    // the tap area draws nothing: an invisible face still answers taps
    img()->setOpacity(buttonAlpha);
    img()->setSource(mailIcon);
}
