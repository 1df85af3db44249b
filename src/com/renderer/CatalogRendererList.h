#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>

class Catalog;
class CatalogItemRenderer;
class QAbstractItemModel;

// The home list: one row per catalog of the model (the Catalog in the
// model's "catalog" role), each row one CatalogItemRenderer of a fixed
// height. Only the rows in view and a small margin have a renderer; the
// renderers are reused as the list scrolls, each given the catalog of the
// row it stands on. A renderer whose catalog stays in range keeps it through
// scrolls, additions, removals and new orders, so its card is not rebuilt.
// The arrow keys, Page Up/Down and Home/End scroll the list, as the wheel does.
class CatalogRendererList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CatalogRendererList(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    // Rows laid out beyond each edge of the view, in pixels.
    void setMargin(int pixels);
    int margin() const { return m_margin; }

    int count() const;
    Catalog *catalogAt(int row) const;
    // The renderers standing on rows, in row order, and the one of a row
    // (null when the row has none now).
    QList<CatalogItemRenderer *> renderers() const;
    CatalogItemRenderer *rendererAt(int row) const;
    // Every renderer made so far, those kept aside included.
    int rendererCount() const { return int(m_pool.size()); }
    // The rows in view, first and last; -1 when the list is empty.
    int firstVisibleRow() const;
    int lastVisibleRow() const;
    // The row's place in the viewport.
    QRect rowRect(int row) const;
    // Brings the row fully into view.
    void scrollToRow(int row);

    // Scrolls for a navigation key; false for any other key.
    bool scrollByKey(int key);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void modelChanged();
    void updateScrollRange();
    void layoutRows();

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelLinks;
    int m_rowHeight = 225;
    int m_margin = 112;
    // every renderer made, and the row each stands on (-1: kept aside)
    QList<CatalogItemRenderer *> m_pool;
    QList<int> m_rows;
};
