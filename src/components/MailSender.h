#pragma once

#include "components/PageComponent.h"

// The mail button; its own rectangle is the item's scaled rectangle.
class MailSender : public PageComponent {
    Q_OBJECT
public:
    explicit MailSender(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("MailSender"));
    }

    QString direccion;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;
    double buttonAlpha = 1;
};
