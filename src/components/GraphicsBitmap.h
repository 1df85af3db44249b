#pragma once

#include "components/PageComponent.h"

#include <QImage>
#include <QPixmap>
#include <QStringList>

// A picture element of a page: an image file drawn stretched to the
// element's size, smoothed when asked. A picture that cannot be read leaves
// the element empty.
//
// A picture is read at once when its source is set, unless it was asked for
// ahead (decodeAhead): then it is taken as already decoded, or it arrives
// when the decode off the event thread ends (loaded). A source of the scope
// held while wanted (holdWhileWanted) shows its picture only while it is
// asked for ahead: the bitmap lets it go when it is no longer asked for and
// gets it again when it is.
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
    // whether it draws every pixel of its rectangle without letting anything
    // below show through: an opaque picture, shown at full opacity
    bool coversWhole() const;
    // true while its picture is still being decoded ahead
    bool isLoading() const { return m_loading; }
    QImage picture() const { return m_picture.toImage(); }

    // The local file a source names.
    static QString localPath(const QString &source);

    // Decodes the pictures of these sources off the event thread, in the
    // form the screen draws without conversion, so that a bitmap given one
    // of them later shows it without reading it. Pictures asked for before
    // and not named again are let go; an empty list lets all of them go.
    static void decodeAhead(const QStringList &sources);
    // Sources whose pictures are held only while they are asked for ahead;
    // an empty list ends that for all.
    static void holdWhileWanted(const QStringList &sources);
    // Sources asked for ahead whose decode has not ended yet.
    static int decodesUnderWay();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    // the picture decoded ahead has arrived (or failed): loading is over
    void loaded();

private:
    friend class PictureDecoder;
    void takePicture(const QPixmap &picture);
    void letPictureGo();

    QString m_source;
    QString m_path;
    QPixmap m_picture;
    bool m_smooth = false;
    bool m_loading = false;
};
