#pragma once

#include "com/util/Observable.h"
#include "components/PopUpContainer.h"

class BusyIndicator;
class QLabel;

// The "Building Content" box of a catalog launch: a busy indicator and a
// message on a transparent background. It has no button; the launching view
// opens it and the viewer closes it.
class BuildingCatalogPopUp : public PopUpContainer {
    Q_OBJECT
    QZM_OBSERVABLE(QString, tittle, setTittle)
    QZM_OBSERVABLE(double, anchoPopUp, setAnchoPopUp)
    QZM_OBSERVABLE(double, altoPopUp, setAltoPopUp)
public:
    explicit BuildingCatalogPopUp(QWidget *parent = nullptr);

    // The busy indicator leaves; the text replaces the message.
    void setAlertMode(const QString &text);
    bool isAlertMode() const { return m_alert; }

    BusyIndicator *busyIndicator() const { return m_busyIndicator; }
    QLabel *messageLabel() const { return m_messageLabel; }
    QWidget *contentGroup() const { return m_group; }

protected:
    void applyState() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layoutGroup();

    QWidget *m_group;
    BusyIndicator *m_busyIndicator;
    QLabel *m_messageLabel;
    QString m_alertText;
    bool m_alert = false;
};
