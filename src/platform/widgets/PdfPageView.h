#pragma once

#include <QPdfView>

namespace platform {

// A QtPdf view that takes its page renderer's thread with it: QtPdf 6.4
// stops that thread when the view goes but never deletes it.
class PdfPageView : public QPdfView {
public:
    explicit PdfPageView(QWidget *parent = nullptr) : QPdfView(parent) {}
    ~PdfPageView() override;
};

} // namespace platform
