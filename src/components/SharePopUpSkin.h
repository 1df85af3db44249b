#pragma once

#include <QString>
#include <QWidget>

class BitmapImage;

// The window of the share chooser: fills its host and draws the window
// picture under the host's content group. "normal" and "disabled" look alike.
class SharePopUpSkin : public QWidget {
    Q_OBJECT
public:
    static inline const QString BACKGROUND = QStringLiteral(":/components/images/shareWindow.svg");

    explicit SharePopUpSkin(QWidget *parent = nullptr);

    BitmapImage *background() const { return m_background; }
    QWidget *contentGroup() const { return m_contentGroup; }
    QString currentState() const { return isEnabled() ? QStringLiteral("normal") : QStringLiteral("disabled"); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BitmapImage *m_background;
    QWidget *m_contentGroup;
};
