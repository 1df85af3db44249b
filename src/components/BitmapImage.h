#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A picture element: shows an image file or resource, stretched to its size
// unless scaled; its properties can be set by name from theme attributes.
class BitmapImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource)
    Q_PROPERTY(double width READ elementWidth WRITE setElementWidth)
    Q_PROPERTY(double height READ elementHeight WRITE setElementHeight)
    Q_PROPERTY(double x READ elementX WRITE setElementX)
    Q_PROPERTY(double y READ elementY WRITE setElementY)
    Q_PROPERTY(double scaleX READ scaleX WRITE setScaleX)
    Q_PROPERTY(double scaleY READ scaleY WRITE setScaleY)
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(bool smooth READ smooth WRITE setSmooth)
public:
    explicit BitmapImage(QWidget *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    // Shows a picture made (and shared) elsewhere under the name source.
    void setPicture(const QString &source, const QPixmap &picture);
    bool hasPicture() const { return !m_picture.isNull(); }

    double elementWidth() const { return width(); }
    void setElementWidth(double w);
    double elementHeight() const { return height(); }
    void setElementHeight(double h);
    double elementX() const { return x(); }
    void setElementX(double v) { move(qRound(v), y()); }
    double elementY() const { return y(); }
    void setElementY(double v) { move(x(), qRound(v)); }
    double scaleX() const { return m_scaleX; }
    void setScaleX(double s);
    double scaleY() const { return m_scaleY; }
    void setScaleY(double s);
    double alpha() const { return m_alpha; }
    void setAlpha(double a);
    bool smooth() const { return m_smooth; }
    void setSmooth(bool s);

    // Sets each property named by a key; unknown names are logged and skipped.
    void applyAttributes(const QVariantMap &attributes);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitToPicture();

    QString m_source;
    QPixmap m_picture;
    QSizeF m_base;
    bool m_explicitSize = false;
    double m_scaleX = 1;
    double m_scaleY = 1;
    double m_alpha = 1;
    bool m_smooth = false;
};
