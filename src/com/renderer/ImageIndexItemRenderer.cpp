/*
 * Draws the entries of a page index, each with a thumbnail, a page number and, where a chapter
 * starts, the chapter's name. The renderer widget builds its whole tree once and picks the
 * portrait or landscape half from the current catalog; setData and setSelected then just refill
 * it. IndexListDelegate owns one such renderer, shown off screen, and uses it as a stamp: each
 * paint call loads the item's page and selection into it and renders it into the list's painter.
 * Because all items share this one widget, paint has to set both values every time.
 */
#include "com/renderer/ImageIndexItemRenderer.h"

#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Public.h"
#include "components/GraphicsBitmap.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

namespace {
// Builds a frame with room for a border of 2 pixels around a picture: a box of 94 by 124 holds a
// label of 90 by 120. The label is handed back through the image reference and belongs to the
// frame, which belongs to parent.
QFrame *borderBox(QWidget *parent, int w, int h, QLabel *&image, int iw, int ih)
{
    auto *box = new QFrame(parent);
    box->setFixedSize(w, h);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    image = new QLabel(box);
    image->setFixedSize(iw, ih);
    image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(image, 0, Qt::AlignCenter);
    return box;
}

// The layout is installed on w, which owns it from then on; the caller just adds its widgets.
QHBoxLayout *row(QWidget *w, int indent)
{
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(indent, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
} // namespace

ImageIndexItemRenderer::ImageIndexItemRenderer(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setChildren();
    resize(sizeHint());
}

void ImageIndexItemRenderer::setChildren()
{
    // A second call would build a second tree over the first, so it returns at once.
    if (m_mainContainer)
        return;
    m_mainContainer = new QWidget(this);
    m_mainContainer->setObjectName(QStringLiteral("mainContainer"));
    m_mainContainer->setFixedSize(185, 195);
    auto *outer = new QVBoxLayout(m_mainContainer);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setAlignment(Qt::AlignCenter);

    m_container = new QWidget(m_mainContainer);
    m_container->setObjectName(QStringLiteral("container"));
    // wide enough for the landscape box and its border
    m_container->setFixedWidth(164);
    outer->addWidget(m_container, 1, Qt::AlignHCenter);
    auto *inner = new QVBoxLayout(m_container);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(2);
    inner->setAlignment(Qt::AlignCenter);

    m_nomCapContainer = new QWidget(m_container);
    m_lblNomCapitulo = new QLabel(m_nomCapContainer);
    m_lblNomCapitulo->setObjectName(QStringLiteral("lblNomCapitulo"));
    m_lblNomCapitulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblNomCapitulo->setStyleSheet(QStringLiteral("color: #848484;"));
    row(m_nomCapContainer, 0)->addWidget(m_lblNomCapitulo, 0, Qt::AlignLeft);
    // a hidden chapter name keeps its row, so that all items line up
    QSizePolicy keep = m_lblNomCapitulo->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_lblNomCapitulo->setSizePolicy(keep);
    // Measured once while building, so the row does not follow a later change of the label's font.
    m_nomCapContainer->setFixedHeight(m_lblNomCapitulo->sizeHint().height());
    inner->addWidget(m_nomCapContainer);

    m_imgVerContainer = borderBox(m_container, 94, 124, m_imgVertical, 90, 120);
    m_imgVerContainer->setObjectName(QStringLiteral("imgVerContainer"));
    m_imgHorContainer = borderBox(m_container, 164, 124, m_imgHorizontal, 160, 120);
    m_imgHorContainer->setObjectName(QStringLiteral("imgHorContainer"));
    inner->addWidget(m_imgVerContainer, 0, Qt::AlignHCenter);
    inner->addWidget(m_imgHorContainer, 0, Qt::AlignHCenter);

    m_textVerContainer = new QWidget(m_container);
    m_lblNroPaginaV = new QLabel(m_textVerContainer);
    m_lblNroPaginaV->setObjectName(QStringLiteral("lblNroPaginaV"));
    m_lblNroPaginaV->setAlignment(Qt::AlignLeft);
    row(m_textVerContainer, 33)->addWidget(m_lblNroPaginaV, 1);
    m_lblNroPaginaV->setStyleSheet(QStringLiteral("color: #e8e8e8;"));
    m_textHorContainer = new QWidget(m_container);
    m_lblNroPaginaH = new QLabel(m_textHorContainer);
    m_lblNroPaginaH->setObjectName(QStringLiteral("lblNroPaginaH"));
    m_lblNroPaginaH->setAlignment(Qt::AlignLeft);
    row(m_textHorContainer, 0)->addWidget(m_lblNroPaginaH, 1);
    m_lblNroPaginaH->setStyleSheet(QStringLiteral("color: #e8e8e8;"));
    inner->addWidget(m_textVerContainer);
    inner->addWidget(m_textHorContainer);

    // The orientation is read during construction alone, so an existing renderer does not follow a
    // change of the current catalog. Without a catalog, or with an orientation other than H, the
    // portrait half is shown.
    const Catalog *catalog = Public::catalogCurrent.get();
    const bool horizontal = catalog && catalog->orientation() == QLatin1String("H");
    // hidden widgets take no room in the layout
    m_imgHorContainer->setVisible(horizontal);
    m_textHorContainer->setVisible(horizontal);
    m_imgVerContainer->setVisible(!horizontal);
    m_textVerContainer->setVisible(!horizontal);
    // These two calls need the widgets made above: applyBorder styles both boxes, and setData with
    // null leaves pictures, chapter name and number empty.
    applyBorder();
    setData(nullptr);
    m_mainContainer->show();
}

void ImageIndexItemRenderer::setPicture(QLabel *image, const QString &source)
{
    if (source.isEmpty()) {
        image->clear();
        return;
    }
    // The label's size is part of the key, since the same source is scaled once to fit 90x120 and
    // once to fit 160x120.
    const QString key = QStringLiteral("index:%1:%2x%3").arg(source).arg(image->width()).arg(image->height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        QPixmap picture(GraphicsBitmap::localPath(source));
        if (!picture.isNull())
            // letterbox: the whole picture with its aspect ratio kept
            scaled = picture.scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    // A picture that could not be loaded empties the label, which would otherwise go on showing
    // the page before.
    if (scaled.isNull())
        image->clear();
    else
        image->setPixmap(scaled);
}

void ImageIndexItemRenderer::setData(Page *page)
{
    m_data = page;
    const QString source = page ? page->pathThumb() : QString();
    // The renderer is refilled on each paint, so the pictures are looked up again just when the
    // path differs from the last one. A null page always passes, and its empty source clears both
    // labels.
    if (source != m_source || !page) {
        m_source = source;
        setPicture(m_imgVertical, source);
        setPicture(m_imgHorizontal, source);
    }
    // a name longer than the item ends in an ellipsis
    const QString chapter = page ? page->nombreCapitulo() : QString();
    // Shortened to the width of the container, which is fixed at 164 pixels.
    m_lblNomCapitulo->setText(
        m_lblNomCapitulo->fontMetrics().elidedText(chapter, Qt::ElideRight, m_container->width()));
    m_lblNomCapitulo->setVisible(page && page->iniciaCapitulo());
    const QString number = page ? QString::number(page->numeroPagina()) : QString();
    m_lblNroPaginaV->setText(number);
    m_lblNroPaginaH->setText(number);
}

void ImageIndexItemRenderer::setSelected(bool selected)
{
    // A new style sheet makes Qt restyle the box and its label, so an unchanged state returns
    // early.
    if (m_selected == selected)
        return;
    m_selected = selected;
    applyBorder();
}

void ImageIndexItemRenderer::applyBorder()
{
    // The border keeps its 2 pixels in both states and just its alpha changes between 255 and 0,
    // so the picture does not shift with the selection. The QLabel rule is needed because QLabel
    // derives from QFrame and would otherwise get the border too.
    const QString style = QStringLiteral("QFrame { background: transparent; border: 2px solid rgba(255, 69, 0, %1); }"
                                         " QLabel { border: none; }")
                              .arg(m_selected ? 255 : 0);
    m_imgVerContainer->setStyleSheet(style);
    m_imgHorContainer->setStyleSheet(style);
}

IndexListDelegate::IndexListDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_renderer(new ImageIndexItemRenderer)
{
    // laid out, but never a window of its own; shown off screen it still
    // counts as an open window, which must not keep the program running
    m_renderer->setAttribute(Qt::WA_DontShowOnScreen);
    m_renderer->setAttribute(Qt::WA_QuitOnClose, false);
    m_renderer->show();
}

// The renderer was made without a parent, so no other widget deletes it.
IndexListDelegate::~IndexListDelegate() { delete m_renderer; }

void IndexListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // no hover or selection background: the selection is the border
    auto *page = qobject_cast<Page *>(index.data(Qt::UserRole).value<QObject *>());
    // An index that holds no Page gives null here, and the item is then drawn empty instead of
    // with the page painted before it.
    m_renderer->setData(page);
    m_renderer->setSelected(option.state.testFlag(QStyle::State_Selected));
    // The renderer draws from its own origin, so the painter is moved to the item's corner first;
    // save and restore keep that shift from adding up over the items.
    painter->save();
    painter->translate(option.rect.topLeft());
    // DrawChildren alone leaves out the widget's own background, so what the list has painted
    // there stays visible around the contents.
    m_renderer->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}

QSize IndexListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Neither option nor index is used: the shared renderer gives the size for all items.
    return m_renderer->sizeHint();
}
