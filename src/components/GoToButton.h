#pragma once

#include "components/PageComponent.h"

#include <QPointer>
#include <QString>

class IconTapArea;
class IconItem;
class Resource;

// The go-to-page button of a "GOTO" item, whose url_mail holds the idContent
// of the target page. A tap dispatches the bubbling "goToPage" on the button;
// presses and releases are relayed for the long press.
class GoToButton : public PageComponent {
    Q_OBJECT
public:
    static inline const QString GO_TO_PAGE = QStringLiteral("goToPage");
    // the button's own go-to picture
    static inline const QString iconGoTo = QStringLiteral(":/components/images/goto.svg");

    explicit GoToButton(QGraphicsItem *parent = nullptr);

    // Set by the creator before the button is added to its layer.
    QPointer<Resource> resource;
    double buttonX = 0;
    double buttonY = 0;
    double buttonWidth = 0;
    double buttonHeight = 0;
    QString imgSource = iconGoTo;

    // The side of the icon square of a width x height button: the smaller of
    // the two sides at 80 %, each cut to a whole number, at most 45.
    static int iconSide(double width, double height);

    // The tap area at buttonX, buttonY and its icon.
    IconTapArea *buttonContainer() const { return m_buttonContainer; }
    IconItem *img() const;

protected:
    void creationComplete() override;

private:
    IconTapArea *m_buttonContainer;
    int realButtonWidth = 0;
    int realButtonHeight = 0;
};
