#include "platform/widgets/PdfPageView.h"

#include <QPdfPageRenderer>

namespace platform {

PdfPageView::~PdfPageView()
{
    // leaving the threaded mode stops and deletes the renderer's thread
    for (QPdfPageRenderer *renderer : findChildren<QPdfPageRenderer *>(Qt::FindDirectChildrenOnly))
        renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
}

} // namespace platform
