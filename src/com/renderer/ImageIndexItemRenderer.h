#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class Page;
class QFrame;
class QLabel;

// One item of the catalog view's page index: the page's thumbnail in an
// orange border that shows only while the item is selected, its number and,
// on a page that starts a chapter, the chapter's name. The open catalog's
// orientation chooses the landscape or the portrait thumbnail box.
class ImageIndexItemRenderer : public QWidget {
    Q_OBJECT
public:
    explicit ImageIndexItemRenderer(QWidget *parent = nullptr);

    // Builds the children once (the constructor calls it).
    void setChildren();

    // A page, or nullptr for none (a recycled item without data).
    void setData(Page *page);
    Page *data() const { return m_data; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override { return {185, 195}; }

    QWidget *mainContainer() const { return m_mainContainer; }
    QLabel *lblNomCapitulo() const { return m_lblNomCapitulo; }
    QFrame *imgVerContainer() const { return m_imgVerContainer; }
    QFrame *imgHorContainer() const { return m_imgHorContainer; }
    QLabel *imgVertical() const { return m_imgVertical; }
    QLabel *imgHorizontal() const { return m_imgHorizontal; }
    QWidget *textVerContainer() const { return m_textVerContainer; }
    QWidget *textHorContainer() const { return m_textHorContainer; }
    QLabel *lblNroPaginaV() const { return m_lblNroPaginaV; }
    QLabel *lblNroPaginaH() const { return m_lblNroPaginaH; }
    // the border's alpha (1 selected, 0 not)
    double borderAlpha() const { return m_selected ? 1 : 0; }

private:
    void applyBorder();
    void setPicture(QLabel *image, const QString &source);

    QPointer<Page> m_data;
    bool m_selected = false;
    QString m_source;
    QWidget *m_mainContainer = nullptr;
    QWidget *m_container = nullptr;
    QWidget *m_nomCapContainer = nullptr;
    QLabel *m_lblNomCapitulo = nullptr;
    QFrame *m_imgVerContainer = nullptr;
    QFrame *m_imgHorContainer = nullptr;
    QLabel *m_imgVertical = nullptr;
    QLabel *m_imgHorizontal = nullptr;
    QWidget *m_textVerContainer = nullptr;
    QWidget *m_textHorContainer = nullptr;
    QLabel *m_lblNroPaginaV = nullptr;
    QLabel *m_lblNroPaginaH = nullptr;
};

// Draws the page index list with one renderer that it hands each visible
// item in turn, so that a long catalog costs no widget per page. The item's
// data is the page (Qt::UserRole, a QObject pointer).
class IndexListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit IndexListDelegate(QObject *parent = nullptr);
    ~IndexListDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    ImageIndexItemRenderer *renderer() const { return m_renderer; }

private:
    ImageIndexItemRenderer *m_renderer;
};
