#pragma once

#include <QString>
#include <QWidget>

class QGraphicsOpacityEffect;

// The box of the in-viewer update popup: a plain rectangle as its background
// (shown only while the popup has a "backgroundColor" style), the chrome
// around the content and the content group. States "normal", "disabled"
// (all at half strength), "closed" and "disabledAndClosed" (no chrome); each
// change fades to the new look.
class UpdateCatalogBackGroundStyle : public QWidget {
    Q_OBJECT
public:
    explicit UpdateCatalogBackGroundStyle(QWidget *parent = nullptr);

    QWidget *background() const { return m_background; }
    QWidget *chrome() const { return m_chrome; }
    QWidget *contentGroup() const { return m_contentGroup; }

    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);

    // The fades' length in ms.
    int fadeDuration = 150;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutSkin();

    QWidget *m_background;
    QWidget *m_chrome;
    QWidget *m_contentGroup;
    QGraphicsOpacityEffect *m_opacity;
    QString m_state = QStringLiteral("normal");
};
