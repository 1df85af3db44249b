#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <functional>

#include <QMenu>
class ViewNavigator;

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
    virtual DestructionPolicy destructionPolicy() const { return DestructionPolicy::Auto; }
    ViewNavigator *navigator() const;
    bool isActive() const { return m_active; }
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

    // nullptr for an unknown name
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
    // entries); the menu key opens it too.
    QMenu *openViewMenu();
    QMenu *viewMenu() const { return m_viewMenu; }

    NavigatorView *activeView() const;
    QString activeViewName() const;
    QStringList viewNames() const;
    int length() const { return int(m_stack.size()); }

signals:
    void viewChanged(const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Entry {
        QString name;
        Factory factory;
        QPointer<NavigatorView> view;
    };
    void leaveTop();
    void showTop();
    void slide(const QPixmap &from, Transition transition);
    void fillActionBar(NavigatorView *view);
    QPixmap snapshot() const;
    static QHash<QString, Factory> &registry();

    QList<Entry> m_stack;
    QPointer<QWidget> m_actionBar;
    QPointer<QWidget> m_slide;
    QPointer<QMenu> m_viewMenu;
    QList<QPointer<QWidget>> m_barContent;
    int m_transitionDuration = 300;
    bool m_actionBarVisible = true;
};
