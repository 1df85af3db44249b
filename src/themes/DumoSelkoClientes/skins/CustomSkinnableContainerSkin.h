#pragma once

#include <QWidget>

class QVBoxLayout;
class QGraphicsOpacityEffect;

namespace themes::DumoSelkoClientes {

class TopBar;

// A container with the top-bar graphic under its content group; in the
// "disabled" state the whole skin is drawn at opacity 0.5.
class CustomSkinnableContainerSkin : public QWidget {
    Q_OBJECT
public:
    static inline const QString STATE_NORMAL = QStringLiteral("normal");
    static inline const QString STATE_DISABLED = QStringLiteral("disabled");

    explicit CustomSkinnableContainerSkin(QWidget *parent = nullptr);

    QWidget *contentGroup() const { return m_content; }
    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);
    double skinOpacity() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TopBar *m_background;
    QWidget *m_content;
    QGraphicsOpacityEffect *m_opacity;
    QString m_state = STATE_NORMAL;
};

} // namespace themes::DumoSelkoClientes
