#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace themes {

// A vector picture of a theme stretched over the whole widget; it lets
// presses through to what lies below.
class SvgGraphic : public QWidget {
    Q_OBJECT
public:
    SvgGraphic(const QString &source, QSize viewBox, QWidget *parent = nullptr);
    QSize sizeHint() const override { return m_viewBox; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_renderer;
    QSize m_viewBox;
};

} // namespace themes
