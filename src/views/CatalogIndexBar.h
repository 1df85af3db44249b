#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class IndexListDelegate;
class Page;
class QGraphicsOpacityEffect;
class QLabel;
class QListView;
class QPropertyAnimation;
class QStandardItemModel;
class QToolButton;

// The index bar of the catalog view: a strip with the back button, the
// update button and the catalog's name above the list of page thumbnails.
// It is out of sight below the page area until it is shown, fades in at the
// page area's height - 250 and, once faded out, goes out of sight again.
class CatalogIndexBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 250;

    CatalogIndexBar(const QString &catalogName, QWidget *parent);

    QWidget *barraSkin() const { return m_barraSkin; }
    QListView *listIndex() const { return m_listIndex; }
    QToolButton *backButton() const { return m_backButton; }
    QToolButton *updateButton() const { return m_updateButton; }

    // shown or fading in, and still while it fades out
    bool barShowing() const { return m_barShowing; }
    bool isFadingOut() const { return m_fadingOut; }

    // One list item per page, in page order; an empty list clears it.
    void setPages(const QList<Page *> &pages);
    // Selects the item of the slot index and scrolls it into view.
    void selectIndex(int index);
    // the selected slot index, -1 when none
    int selectedIndex() const;

    // Placed over a page area of the given size: in view while it shows,
    // out of sight below it otherwise.
    void place(double areaHeight, int areaWidth);
    // Moved into view and faded in.
    void fadeIn(int duration);
    // Faded out; when the fade ends it is no longer showing, done runs and
    // it goes out of sight.
    void fadeOut(int duration, std::function<void()> done = {});

signals:
    // Faded out and about to go out of sight; the focus, when it is inside
    // the bar, is to be taken elsewhere now. Out of sight, neither the
    // buttons nor the list take the keys.
    void goingOutOfSight();

private:
    void fade(bool in, int duration, std::function<void()> done);

    QWidget *m_barraSkin = nullptr;
    QLabel *m_barLabel = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_updateButton = nullptr;
    QListView *m_listIndex = nullptr;
    QStandardItemModel *m_indexModel = nullptr;
    IndexListDelegate *m_indexDelegate = nullptr;
    QGraphicsOpacityEffect *m_barOpacity = nullptr;
    QPointer<QPropertyAnimation> m_barFade;
    bool m_barShowing = false;
    bool m_fadingOut = false;
};
