/*
 * Puts a logo, a text and a close button into the content group of a skin and places them by hand.
 * applyState() and layoutControls() use these controls without a check, so the constructor creates
 * them before it sets the size and the state. A click on the button sends a request event, and
 * closing the box is left to whoever handles it.
 */
#include "components/AboutPopUp.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "components/BitmapImage.h"
#include "components/DownloadCatalogPopUpSkin.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

AboutPopUp::AboutPopUp(QWidget *parent) : PopUpContainer(parent), m_skin(new DownloadCatalogPopUpSkin(this))
{
    setObjectName(QStringLiteral("AboutPopUp"));
    QWidget *content = m_skin->contentGroup();
    m_logo = new BitmapImage(content);
    m_logo->setObjectName(QStringLiteral("logoQZMSmall"));
    m_logo->setSmooth(true);
    m_logo->setSource(LOGO);
    m_about = new QLabel(content);
    m_about->setObjectName(QStringLiteral("aboutLabel"));
    m_about->setTextFormat(Qt::PlainText);
    m_about->setAlignment(Qt::AlignCenter);
    m_about->setWordWrap(true);
    m_about->setStyleSheet(QStringLiteral("color: white;"));
    m_about->setText(tr("Qorvane catalog player\nVersion %1").arg(Public::appVersion.get()));
    m_closeButton = new QPushButton(tr("Close"), content);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        BubblingEvent request(Constants::CLOSE_ABOUT_REQUEST, {}, true);
        EventListeners::dispatch(this, request);
    });
    // With the focus on the button, the space bar works as soon as the box is open.
    connect(this, &PopUpContainer::opened, m_closeButton, [this] { m_closeButton->setFocus(); });
    resize(350, 250);
    setCurrentState(QStringLiteral("SMALL"));
}

void AboutPopUp::applyState()
{
    const bool small = currentState() == QLatin1String("SMALL");
    QFont f;
    f.setPixelSize(small ? 18 : 20);
    m_about->setFont(f);
    QFont b;
    b.setPixelSize(small ? 16 : 18);
    m_closeButton->setFont(b);
    layoutControls();
}

void AboutPopUp::layoutControls()
{
    const bool small = currentState() == QLatin1String("SMALL");
    const int w = width();
    const int buttonH = small ? 53 : 48;
    const int buttonW = 140;
    const QSize logo = m_logo->sizeHint().isValid() ? m_logo->sizeHint() : QSize(120, 48);
    m_logo->setGeometry((w - logo.width()) / 2, 16, logo.width(), logo.height());
    const int textTop = 16 + logo.height() + 8;
    const int buttonY = height() - buttonH - 16;
    // The text gets what is left between logo and button. At 350 by 250 in SMALL the button starts
    // at 250 - 53 - 16 = 181, so the text ends at 173; qMax keeps the height from going negative
    // in a low box.
    m_about->setGeometry(10, textTop, w - 20, qMax(0, buttonY - textTop - 8));
    m_closeButton->setGeometry((w - buttonW) / 2, buttonY, buttonW, buttonH);
}

void AboutPopUp::resizeEvent(QResizeEvent *event)
{
    m_skin->setGeometry(rect());
    layoutControls();
    PopUpContainer::resizeEvent(event);
}

void AboutPopUp::keyPressEvent(QKeyEvent *event)
{
    // Escape does what the close button does
    if (event->key() == Qt::Key_Escape) {
        // Going through click() keeps one handler for both ways, and the return keeps the key from
        // the base class.
        m_closeButton->click();
        return;
    }
    PopUpContainer::keyPressEvent(event);
}
