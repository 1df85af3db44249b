#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

// What the header of an SWF movie file says. Nothing of the movie is run.
struct MovieHeader {
    bool valid = false;
    QString error;        // why the file is no movie we can show
    char compression = 0; // 'F' none, 'C' zlib, 'Z' LZMA
    int version = 0;
    quint32 declaredLength = 0; // uncompressed length the header gives
    qint64 fileSize = 0;
    QSizeF frameSize; // pixels; empty when it cannot be read (LZMA)
    double frameRate = 0;
    int frameCount = 0;

    // Reads the header from the first bytes of a file of fileSize bytes.
    static MovieHeader read(const QByteArray &head, qint64 fileSize);
};

// Loads SWF movie files: checks the header and reports size and completion.
// The movie's code is never executed; the display shows a still in its place.
class MovieLoader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts loading; answers later with complete() or ioError().
    virtual void load(const QString &source) = 0;
    // Stops and drops the movie; nothing is reported after it.
    virtual void unloadAndStop() = 0;
    virtual QString source() const = 0;
    virtual bool isLoaded() const = 0;
    virtual MovieHeader header() const = 0;

    // The loader the player uses; tests install a factory of fakes.
    static std::unique_ptr<MovieLoader> create();
    static void setFactory(std::function<std::unique_ptr<MovieLoader>()> factory);

signals:
    void progress(qint64 loaded, qint64 total);
    void complete();
    void ioError(const QString &message);
};

// Reads the file named by a file URL or a path.
class MovieLoaderDesktop : public MovieLoader {
    Q_OBJECT
public:
    using MovieLoader::MovieLoader;
    void load(const QString &source) override;
    void unloadAndStop() override;
    QString source() const override { return m_source; }
    bool isLoaded() const override { return m_loaded; }
    MovieHeader header() const override { return m_header; }

private:
    void readNow(quint64 ticket);

    QString m_source;
    MovieHeader m_header;
    bool m_loaded = false;
    quint64 m_ticket = 0;
};

} // namespace platform
