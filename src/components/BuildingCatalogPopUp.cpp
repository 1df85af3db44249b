/*
 * Shows a busy indicator above a message, centred by stretches in a group widget. refresh() alone
 * fills the label: from tittle at first, and from the alert text once setAlertMode() has been
 * called. Changes of anchoPopUp and altoPopUp resize the box, and a resize places the group again.
 */
#include "components/BuildingCatalogPopUp.h"

#include "components/BusyIndicator.h"

#include <QLabel>
#include <QVBoxLayout>

BuildingCatalogPopUp::BuildingCatalogPopUp(QWidget *parent) : PopUpContainer(parent)
{
    setObjectName(QStringLiteral("BuildingCatalogPopUp"));
    setStyle(QStringLiteral("backgroundAlpha"), QStringLiteral("0"));
    m_group = new QWidget(this);
    m_group->setObjectName(QStringLiteral("contentGroup"));
    auto *layout = new QVBoxLayout(m_group);
    layout->setSpacing(12);
    m_busyIndicator = new BusyIndicator(m_group);
    m_busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    m_messageLabel = new QLabel(m_group);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setStyleSheet(QStringLiteral("color: #333333;"));
    layout->addStretch(1);
    layout->addWidget(m_busyIndicator, 0, Qt::AlignHCenter);
    layout->addWidget(m_messageLabel);
    layout->addStretch(1);

    connect(this, &BuildingCatalogPopUp::tittleChanged, this, &BuildingCatalogPopUp::refresh);
    auto fit = [this] {
        // Waits until both sizes are positive, so a box with only one of them set keeps its size.
        if (anchoPopUp() > 0 && altoPopUp() > 0)
            resize(qRound(anchoPopUp()), qRound(altoPopUp()));
    };
    connect(this, &BuildingCatalogPopUp::anchoPopUpChanged, this, fit);
    connect(this, &BuildingCatalogPopUp::altoPopUpChanged, this, fit);
    resize(434, 247);
    setCurrentState(QStringLiteral("SMALL"));
}

void BuildingCatalogPopUp::setAlertMode(const QString &text)
{
    // Nothing sets this back, so later changes of tittle no longer reach the label.
    m_alert = true;
    m_alertText = text;
    m_busyIndicator->hide();
    refresh();
}

void BuildingCatalogPopUp::refresh() { m_messageLabel->setText(m_alert ? m_alertText : tittle()); }

void BuildingCatalogPopUp::applyState()
{
    QFont f;
    f.setPixelSize(currentState() == QLatin1String("SMALL") ? 18 : 22);
    f.setBold(true);
    m_messageLabel->setFont(f);
    layoutGroup();
}

void BuildingCatalogPopUp::layoutGroup()
{
    // In SMALL the group keeps its height whatever the box has. In a box 247 high it starts at
    // (247 - 312) / 2 = -32 and reaches 33 pixels below the box, which leaves its content in the
    // middle.
    const int h = currentState() == QLatin1String("SMALL") ? 312 : height();
    m_group->setGeometry(0, (height() - h) / 2, width(), h);
}

void BuildingCatalogPopUp::resizeEvent(QResizeEvent *event)
{
    layoutGroup();
    PopUpContainer::resizeEvent(event);
}
