/*
 * Lays out a model's rows as fixed-height widgets in a scroll area, with a pool of renderers
 * instead of one per row. Model signals, resizes and scrolls all end in layoutRows, which reads
 * the scroll bar's value and assigns renderers to the rows near the view. The scroll range follows
 * from row count, row height and viewport height, so it is updated before the layout when one of
 * these changes. m_pool and m_rows are parallel lists, and the renderer queries read the
 * assignment that the last layout left in them.
 */
#include "com/renderer/CatalogRendererList.h"

#include "com/Catalog.h"
#include "com/CatalogList.h"
#include "com/renderer/CatalogItemRenderer.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QKeyEvent>
#include <QScrollBar>

namespace {
constexpr int kSingleStep = 40;
}

CatalogRendererList::CatalogRendererList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kSingleStep);
}

void CatalogRendererList::setModel(QAbstractItemModel *model)
{
    // The links to the previous model are cut first; if that model lives on, its changes would
    // otherwise keep causing layouts here.
    for (const auto &c : std::as_const(m_modelLinks))
        disconnect(c);
    m_modelLinks.clear();
    m_model = model;
    if (model) {
        // single entries, a new list and a new order; a change of an entry's
        // fields reaches its card through the catalog itself
        m_modelLinks = {connect(model, &QAbstractItemModel::rowsInserted, this, &CatalogRendererList::modelChanged),
                        connect(model, &QAbstractItemModel::rowsRemoved, this, &CatalogRendererList::modelChanged),
                        connect(model, &QAbstractItemModel::rowsMoved, this, &CatalogRendererList::modelChanged),
                        connect(model, &QAbstractItemModel::modelReset, this, &CatalogRendererList::modelChanged),
                        connect(model, &QAbstractItemModel::layoutChanged, this, &CatalogRendererList::modelChanged)};
    }
    modelChanged();
}

void CatalogRendererList::setRowHeight(int height)
{
    // At least 1, because the visible-row methods and layoutRows divide by the row height.
    height = qMax(1, height);
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    modelChanged();
}

void CatalogRendererList::setMargin(int pixels)
{
    m_margin = qMax(0, pixels);
    // The margin has no part in the scroll range, so a new layout is enough.
    layoutRows();
}

// m_model is a QPointer, so a destroyed model counts as an empty list.
int CatalogRendererList::count() const { return m_model ? m_model->rowCount() : 0; }

Catalog *CatalogRendererList::catalogAt(int row) const
{
    if (!m_model || row < 0 || row >= count())
        return nullptr;
    return m_model->index(row, 0).data(CatalogList::CatalogRole).value<Catalog *>();
}

QList<CatalogItemRenderer *> CatalogRendererList::renderers() const
{
    QList<QPair<int, CatalogItemRenderer *>> standing;
    for (qsizetype i = 0; i < m_pool.size(); ++i)
        if (m_rows.at(i) >= 0)
            standing.append({m_rows.at(i), m_pool.at(i)});
    // Reuse leaves the pool in no particular row order, so the pairs are sorted by row before the
    // row numbers are dropped.
    std::sort(standing.begin(), standing.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<CatalogItemRenderer *> out;
    for (const auto &s : std::as_const(standing))
        out << s.second;
    return out;
}

CatalogItemRenderer *CatalogRendererList::rendererAt(int row) const
{
    const qsizetype i = m_rows.indexOf(row);
    // A negative row is refused even when it is found, since -1 in m_rows marks the renderers kept
    // aside.
    return i < 0 || row < 0 ? nullptr : m_pool.at(i);
}

int CatalogRendererList::firstVisibleRow() const
{
    const int n = count();
    if (n == 0)
        return -1;
    return qBound(0, verticalScrollBar()->value() / m_rowHeight, n - 1);
}

int CatalogRendererList::lastVisibleRow() const
{
    const int n = count();
    if (n == 0)
        return -1;
    // The last pixel in view, not the one after it: with rows of 225 and a viewport of 450 at
    // value 0, bottom is 449 and the last row 1, where 450 would give row 2.
    const int bottom = verticalScrollBar()->value() + qMax(1, viewport()->height()) - 1;
    return qBound(0, bottom / m_rowHeight, n - 1);
}

QRect CatalogRendererList::rowRect(int row) const
{
    return {0, row * m_rowHeight - verticalScrollBar()->value(), viewport()->width(), m_rowHeight};
}

void CatalogRendererList::scrollToRow(int row)
{
    if (row < 0 || row >= count())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int top = row * m_rowHeight;
    // A row that starts above the view is aligned with the top edge, one that ends below it with
    // the bottom edge; a row already in full view causes no scroll.
    if (top < bar->value())
        bar->setValue(top);
    else if (top + m_rowHeight > bar->value() + viewport()->height())
        bar->setValue(top + m_rowHeight - viewport()->height());
}

bool CatalogRendererList::scrollByKey(int key)
{
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key) {
    case Qt::Key_Up:
        action = QAbstractSlider::SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = QAbstractSlider::SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = QAbstractSlider::SliderToMinimum;
        break;
    case Qt::Key_End:
        action = QAbstractSlider::SliderToMaximum;
        break;
    default:
        return false;
    }
    verticalScrollBar()->triggerAction(action);
    return true;
}

void CatalogRendererList::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out, so navigation keys work with it too. With another modifier,
    // or for another key, the event is ignored and can go on to the parent.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && scrollByKey(event->key()))
        event->accept();
    else
        event->ignore();
}

// The renderers are child widgets placed by hand, so scrolling means giving them new positions
// from the bar's new value.
void CatalogRendererList::scrollContentsBy(int, int) { layoutRows(); }

void CatalogRendererList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

void CatalogRendererList::modelChanged()
{
    // The range comes first, because setRange may clamp the scroll value that layoutRows reads,
    // for example after rows were removed at the end.
    updateScrollRange();
    layoutRows();
}

void CatalogRendererList::updateScrollRange()
{
    const int page = qMax(1, viewport()->height());
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(page);
    // Four rows of 225 in a viewport of 600 give a range of 0 to 300; contents no taller than the
    // viewport give 0 to 0, which leaves nothing to scroll.
    bar->setRange(0, qMax(0, count() * m_rowHeight - page));
}

void CatalogRendererList::layoutRows()
{
    const int n = count();
    const int top = verticalScrollBar()->value();
    // Example with rows of 225, a margin of 112, a viewport of 600 and value 900: first is 788 /
    // 225 = 3 and last is 1612 / 225 = 7, or the final row if the list is shorter. An empty list
    // gives 0 and -1, so the loops below do not run.
    const int first = n ? qMax(0, (top - m_margin) / m_rowHeight) : 0;
    const int last = n ? qMin(n - 1, (top + viewport()->height() + m_margin) / m_rowHeight) : -1;

    // the rows in range, by catalog: a renderer that shows one of them stays with it
    QHash<const QObject *, int> wanted;
    QList<Catalog *> catalogs;
    for (int r = first; r <= last; ++r) {
        Catalog *c = catalogAt(r);
        catalogs << c;
        // A catalog listed twice is entered for its first row; its other row gets a renderer in
        // the second pass.
        if (c && !wanted.contains(c))
            wanted.insert(c, r);
    }
    QList<int> rows(m_pool.size(), -1);
    QList<bool> placed(catalogs.size(), false);
    for (qsizetype i = 0; i < m_pool.size(); ++i) {
        // Null for a renderer kept aside and for one whose catalog was destroyed, so both count as
        // free.
        const QObject *shown = m_pool.at(i)->data();
        const int r = shown ? wanted.value(shown, -1) : -1;
        // placed is counted from first, not from row 0. If two renderers show the same catalog,
        // the first one in the pool keeps the row and the other becomes free.
        if (r >= 0 && !placed.at(r - first)) {
            rows[i] = r;
            placed[r - first] = true;
        }
    }
    // the rows left take the free renderers, then new ones
    qsizetype nextFree = 0;
    for (int r = first; r <= last; ++r) {
        if (placed.at(r - first))
            continue;
        while (nextFree < m_pool.size() && rows.at(nextFree) >= 0)
            ++nextFree;
        if (nextFree == m_pool.size()) {
            m_pool << new CatalogItemRenderer(viewport());
            // Grows along with m_pool, so that both lists keep the same length and index.
            rows << -1;
        }
        m_pool.at(nextFree)->setData(catalogs.at(r - first));
        rows[nextFree] = r;
    }
    const int width = viewport()->width();
    for (qsizetype i = 0; i < m_pool.size(); ++i) {
        CatalogItemRenderer *renderer = m_pool.at(i);
        if (rows.at(i) < 0) {
            // kept aside for later rows, showing nothing
            renderer->hide();
            // Skipped when the renderer has no item, so that repeated layouts do not reset its
            // card each time.
            if (renderer->data())
                renderer->setData(nullptr);
            continue;
        }
        renderer->setGeometry(0, rows.at(i) * m_rowHeight - top, width, m_rowHeight);
        renderer->show();
    }
    m_rows = rows;
}
