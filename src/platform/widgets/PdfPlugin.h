#pragma once

#include <QString>
#include <QtPlugin>
#include <memory>

class QWidget;

namespace platform {

// A PDF document shown in a widget, made by the PDF plugin: its pages one
// under the other, fitted to the widget's width. The widget is a hidden
// child of the host; the surface deletes it when it goes.
class PdfSurface {
public:
    virtual ~PdfSurface() = default;
    // null once the host has deleted it
    virtual QWidget *widget() const = 0;
    // False (and nothing shown) for a file that is no readable PDF.
    virtual bool load(const QString &file) = 0;
    // whether a document is open and its pages can be drawn
    virtual bool isReady() const = 0;
    virtual int pageCount() const = 0;
};

// The root object of the PDF plugin. The PDF engine is a large library; the
// player links it only through this plugin, loaded when the first PDF is shown.
class PdfPlugin {
public:
    virtual ~PdfPlugin() = default;
    virtual std::unique_ptr<PdfSurface> createSurface(QWidget *host) = 0;

    static constexpr const char *name = "qzmpdf";
};

// A surface from the PDF plugin; null, with a warning, when the plugin cannot be loaded.
std::unique_ptr<PdfSurface> createPdfSurface(QWidget *host);

} // namespace platform

#define QZM_PDF_PLUGIN_IID "com.qorvane.player.PdfPlugin/1.0"
Q_DECLARE_INTERFACE(platform::PdfPlugin, QZM_PDF_PLUGIN_IID)
