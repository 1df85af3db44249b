#include "platform/PdfView.h"

#include "platform/WebView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPdfView, "com.platform.PdfView")

namespace platform {

namespace {
PdfView::Factory &factorySlot()
{
    static PdfView::Factory factory;
    return factory;
}

QList<PdfViewFake *> &fakes()
{
    static QList<PdfViewFake *> list;
    return list;
}
} // namespace

bool PdfView::isAllowed(const QUrl &file)
{
    // the web-view rule, local files only
    return file.isLocalFile() && WebView::isAllowed(file);
}

std::unique_ptr<PdfView> PdfView::create()
{
    if (const Factory &f = factorySlot())
        return f();
    return std::make_unique<PdfViewFake>();
}

void PdfView::setFactory(Factory factory) { factorySlot() = std::move(factory); }

PdfViewFake::~PdfViewFake() { fakes().removeAll(this); }

void PdfViewFake::attach()
{
    if (!fakes().contains(this))
        fakes().append(this);
    ++attaches;
    m_attached = true;
}

void PdfViewFake::detach()
{
    ++detaches;
    m_attached = false;
}

bool PdfViewFake::load(const QUrl &file)
{
    if (!isAllowed(file)) {
        qCWarning(lcPdfView) << "file refused" << file.scheme();
        return false;
    }
    loaded.append(file);
    m_location = file;
    return true;
}

int PdfViewFake::attachedCount()
{
    int n = 0;
    for (const PdfViewFake *f : fakes())
        n += f->isAttached() ? 1 : 0;
    return n;
}

QList<PdfViewFake *> PdfViewFake::all() { return fakes(); }

} // namespace platform
