#pragma once

#include <QList>
#include <QObject>
#include <QSizeF>
#include <memory>

class CatalogContentView;
class PageRendererGroup;

// The page slots of the catalog view and the window of built pages around
// the current page. A settle within one page of the last window centre only
// announces the page; from two pages away the window is rebuilt: the centre
// first, then the slots outside the window torn down and the missing ones
// built one at a time in page order, each after the one before has reported
// that it is built. Each rebuild and announcement carries the generation it
// belongs to; a newer settle or a teardown makes older steps drop out.
class CatalogPageWindow : public QObject {
    Q_OBJECT
public:
    explicit CatalogPageWindow(CatalogContentView &view);
    ~CatalogPageWindow() override;

    // One unbuilt slot per page of the open catalog, laid edge to edge in the
    // pager's row; page 1 becomes current.
    void createSlots();
    // Drops a rebuild under way and tears every built slot down.
    void tearDown();
    // Every slot taken out of the row and discarded.
    void discardSlots();
    // Every built slot built again at the page area's new size.
    void relayout();
    // A rebuild or announcement under way drops out.
    void cancel();

    void calcularPaginaActual(double position);
    void procesarCambioPagina(int cantidadScroll);
    void notificarPaginVisible();
    void cambioPaginaForzado();
    // Jumps to the slot index at once and settles with a rebuild.
    void jumpToIndex(int index);

    const QList<PageRendererGroup *> &arrayElementos() const { return m_arrayElementos; }
    // the slot of page n (from 1); nullptr when absent or out of range
    PageRendererGroup *slotAt(int pageNumber) const;
    bool isSlotBuilt(int pageNumber) const;
    int nroPaginaActual() const { return m_nroPaginaActual; }
    int nroPaginaVisible() const { return m_nroPaginaVisible; }
    int nroPaginaCentralCache() const { return m_nroPaginaCentralCache; }

private:
    struct Rebuild;

    void pageWindow(int centreIndex, int &from, int &to) const;
    void advanceRebuild();
    void slotBuilt(PageRendererGroup *slot);
    void scheduleAnnouncement();

    CatalogContentView &m_view;
    QList<PageRendererGroup *> m_arrayElementos;
    int m_nroPaginaActual = 0;
    int m_nroPaginaVisible = 0;
    int m_nroPaginaCentralCache = 0;
    int m_nroPaginaAnterior = 0;
    double m_listaScrollerWidth = 0;
    quint64 m_generation = 0;
    std::unique_ptr<Rebuild> m_rebuild;
    bool m_announcementPending = false;
    // the visible page was built anew in place: its announcement opens what
    // opens by itself, as after a page change
    bool m_rebuiltInPlace = false;
};
