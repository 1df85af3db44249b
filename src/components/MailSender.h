#pragma once

#include "components/PageComponent.h"

#include <QString>

class IconTapArea;
class IconItem;

// The mail button of a "MAIL" item: a tap starts a mail to direccion in the
// device's mail program. It relays no presses: a long press on it shares nothing.
class MailSender : public PageComponent {
    Q_OBJECT
public:
    static inline const QString mailIcon = QStringLiteral(":/components/images/mail.svg");

    explicit MailSender(QGraphicsItem *parent = nullptr);

    // Set by the creator before the button is added to its layer; the
    // element itself stands at the scaled rectangle.
    QString direccion;
    QString asunto = QStringLiteral("Asunto"); // desktop only
    QString cuerpo = QStringLiteral("");       // desktop only
    double buttonX = 0;                        // unscaled, in the catalog frame
    double buttonY = 0;
    double buttonWidth = 0; // scaled
    double buttonHeight = 0;
    double buttonAlpha = 1; // 0 for a transparent item

    IconTapArea *buttonContainer() const { return m_buttonContainer; }
    IconItem *img() const;

    // The mail of a tap, by the device kind.
    void sendMail();

protected:
    void creationComplete() override;

private:
    IconTapArea *m_buttonContainer;
    int realButtonWidth = 0;
    int realButtonHeight = 0;
};
