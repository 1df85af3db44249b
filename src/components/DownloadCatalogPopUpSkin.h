#pragma once

#include <QString>
#include <QWidget>

class BitmapImage;

// The box of the progress popup: the alert-box picture as its background
// and the content group above it. "normal" and "disabled" look alike.
class DownloadCatalogPopUpSkin : public QWidget {
    Q_OBJECT
public:
    static inline const QString BACKGROUND = QStringLiteral(":/components/images/alertBackground.svg");

    explicit DownloadCatalogPopUpSkin(QWidget *parent = nullptr);

    BitmapImage *background() const { return m_background; }
    QWidget *contentGroup() const { return m_contentGroup; }
    QString currentState() const { return isEnabled() ? QStringLiteral("normal") : QStringLiteral("disabled"); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    BitmapImage *m_background;
    QWidget *m_contentGroup;
};
