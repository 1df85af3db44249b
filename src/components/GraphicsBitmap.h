#pragma once

#include "components/PageComponent.h"

#include <QImage>

// A picture element of a page: an image file drawn stretched to the
// element's size, smoothed when asked. A picture that cannot be read leaves
// the element empty.
class GraphicsBitmap : public PageComponent {
    Q_OBJECT
public:
    explicit GraphicsBitmap(QGraphicsItem *parent = nullptr);

    QString source() const { return m_source; }
    // A file URL, a resource path (":/..."), an absolute path or a path in
    // the application folder.
    void setSource(const QString &source);
    bool smooth() const { return m_smooth; }
    void setSmooth(bool on);
    bool hasPicture() const { return !m_picture.isNull(); }
    QImage picture() const { return m_picture; }

    // The local file a source names.
    static QString localPath(const QString &source);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QString m_source;
    QImage m_picture;
    bool m_smooth = false;
};
