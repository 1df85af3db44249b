#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <optional>

#include <QMenu>
class ViewNavigator;
namespace platform {
class Stage;
class DeviceKeyEvent;
} // namespace platform

// One entry of the view menu: its caption and what it does.
struct ViewMenuItem {
    QString label;
    std::function<void()> trigger;
};

// A view held by the navigator.
class NavigatorView : public QWidget {
    Q_OBJECT
public:
    // Auto: destroyed when another view covers it and made anew when shown again.
    // Never: kept alive under the views pushed over it.
    enum class DestructionPolicy { Auto, Never };

    explicit NavigatorView(QWidget *parent = nullptr) : QWidget(parent) {}
    // Auto unless set otherwise; read each time another view covers this one.
    virtual DestructionPolicy destructionPolicy() const { return m_policy; }
    void setDestructionPolicy(DestructionPolicy policy) { m_policy = policy; }
    ViewNavigator *navigator() const;
    bool isActive() const { return m_active; }

    // The device's back key (Escape on the desktop) and menu key, offered to
    // the active view first. True takes the key, and nothing else happens;
    // false leaves it to the navigator: the back key pops this view when one
    // lies below it, the menu key opens the view menu.
    virtual bool backKeyPressed() { return false; }
    virtual bool menuKeyPressed() { return false; }
    // The entries of the view menu while this view is active; none by default.
    virtual QList<ViewMenuItem> viewMenuItems() const { return {}; }
    // The title and the navigation content the action bar shows for this view.
    virtual QString viewTitle() const { return {}; }
    virtual QWidget *createNavigationContent(QWidget *parent) const
    {
        Q_UNUSED(parent);
        return nullptr;
    }
    // What the action bar shows after the title (the view's action buttons).
    virtual QWidget *createActionContent(QWidget *parent) const
    {
        Q_UNUSED(parent);
        return nullptr;
    }

signals:
    void viewActivate();
    void viewDeactivate();

protected:
    virtual void activate() {}
    virtual void deactivate() {}

private:
    friend class ViewNavigator;
    void setActive(bool active);
    bool m_active = false;
    DestructionPolicy m_policy = DestructionPolicy::Auto;
};

class ViewNavigator : public QStackedWidget {
    Q_OBJECT
public:
    using Factory = std::function<NavigatorView *()>;
    // The way the new view slides in; Right: it enters from the left edge
    // moving towards the right.
    enum class Transition { None, SlideLeft, SlideRight, SlideUp, SlideDown };

    explicit ViewNavigator(QWidget *parent = nullptr);
    ~ViewNavigator() override;

    // Views known by their system names.
    static void registerView(const QString &name, Factory factory);
    static bool isRegistered(const QString &name);
    // Forgets every registered view (tests).
    static void resetRegistryForTests();

    // The view on top once the push is done (the pushed one, unless it pushed
    // or popped from its own creation or activation); nullptr for an unknown
    // name. A view may push or pop from inside its creation, activation or
    // deactivation: the navigator holds nothing of its stack across those calls.
    NavigatorView *pushView(const QString &name, Transition transition = Transition::None);
    NavigatorView *pushView(const QString &name, Factory factory, Transition transition = Transition::None);
    void popView(Transition transition = Transition::None);
    void popToFirstView(Transition transition = Transition::None);
    // Takes a view that is not on top out of the stack and deletes it later.
    void removeView(NavigatorView *view);

    // Slide duration in ms (default 300); 0 switches at once.
    void setTransitionDuration(int ms) { m_transitionDuration = ms; }
    int transitionDuration() const { return m_transitionDuration; }
    // True while a slide is being drawn.
    bool isTransitionRunning() const;

    // The action bar above the views, which the views may hide.
    void setActionBar(QWidget *actionBar) { m_actionBar = actionBar; }
    QWidget *actionBar() const { return m_actionBar; }
    void setActionBarVisible(bool visible, bool animate = true);
    bool isActionBarVisible() const { return m_actionBarVisible; }

    // Opens the active view's menu without blocking (nullptr when it has no
    // entries); the menu key opens it too. It opens at the given point of the
    // screen, or in the navigator's bottom right corner.
    QMenu *openViewMenu(std::optional<QPoint> at = std::nullopt);
    QMenu *viewMenu() const { return m_viewMenu; }

    // The stage whose back and menu keys go to the active view; the installed
    // stage by default.
    void setStage(platform::Stage *stage);
    // Offers the back or menu key to the active view, then acts on it; false
    // when a modal popup holds the window, or the key was left for its
    // default (back on the first view).
    bool handleBackKey();
    bool handleMenuKey();

    NavigatorView *activeView() const;
    QString activeViewName() const;
    QStringList viewNames() const;
    int length() const { return int(m_stack.size()); }

signals:
    void viewChanged(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Entry {
        quint64 id;
        QString name;
        Factory factory;
        QPointer<NavigatorView> view;
    };
    qsizetype indexOf(quint64 id) const;
    quint64 topId() const { return m_stack.isEmpty() ? 0 : m_stack.last().id; }
    void leave(quint64 id);
    void showTop();
    void followStage();
    void onDeviceKey(platform::DeviceKeyEvent *event);
    void slide(const QPixmap &from, Transition transition);
    void fillActionBar(NavigatorView *view);
    QPixmap snapshot() const;
    static QHash<QString, Factory> &registry();

    QList<Entry> m_stack;
    quint64 m_nextId = 1;
    QPointer<platform::Stage> m_stage;
    bool m_stageChosen = false;
    QMetaObject::Connection m_stageKeys;
    QPointer<QWidget> m_actionBar;
    QPointer<QWidget> m_slide;
    QPointer<QMenu> m_viewMenu;
    QList<QPointer<QWidget>> m_barContent;
    int m_transitionDuration = 300;
    bool m_actionBarVisible = true;
};
