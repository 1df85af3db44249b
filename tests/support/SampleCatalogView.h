#pragma once

#include "com/Catalog.h"
#include "support/PlayerState.h"

#include <QString>
#include <QWidget>
#include <memory>

class CatalogContentView;
class Page;
class ViewNavigator;

// Puts the sample content files whose paths inside the content folder match
// one of patterns (wildcards, "*" within one folder: "uploads/r201_5*"), or
// all of them, into the product folder under documents, as links to one copy
// per program. The number put; -1 when one could not be.
int putSampleContent(const QString &documents, const QStringList &patterns = {});

// Builds sample catalog <number> from the rows the build wrote into the
// sample fixtures, and puts the sample content files into the product folder
// under documents. Records a test failure (and leaves catalog empty) when the
// sample is missing; check QTest::currentTestFailed() afterwards.
void loadSampleCatalog(std::unique_ptr<Catalog> &catalog, const QString &documents, const QString &number,
                       const QString &name);

// The stored row texts of the body of sample catalog <catalogId>, each
// written again from its attributes; empty when the sample is missing.
QStringList sampleBodyRows(const QString &catalogId);

// Installs a desktop device of 1024 x 768 ("Windows 10" device facts, a
// stage fake) and records that size as the device screen.
void installDesktopDevice();

// Fills catalog with sample catalog <number> (landscape, 1024 x 768) built
// from sampleBodyRows(number).
void buildSampleCatalog(Catalog &catalog, const QString &number, const QString &name);

// Sizes window to 1024 x 768, shows it with a view navigator on a stand-in
// home view and pushes a catalog view of the current catalog, with fades off,
// once settled (check QTest::currentTestFailed() afterwards).
void showCatalogView(QWidget &window, CatalogContentView *&view);

// A desktop window of 1024 x 768 with a view navigator on a stand-in home
// view, ready to open pages of a sample catalog in a real catalog view.
class SampleCatalogView {
public:
    void init();
    void cleanup();

    // Loads sample catalog <number>, opens the catalog view and jumps to the
    // page with id pageId; sets page and view (check
    // QTest::currentTestFailed() afterwards).
    void openPage(const QString &number, const QString &name, const QString &pageId);

    std::unique_ptr<PlayerState> folders;
    std::unique_ptr<Catalog> catalog;
    std::unique_ptr<QWidget> window;
    ViewNavigator *nav = nullptr;
    Page *page = nullptr;
    CatalogContentView *view = nullptr;
};
