/*
 * Keeps a stack of named entries, each with the factory that makes its view, and shows the view of
 * the top entry. A push or pop changes the stack first and then deactivates the view that was on
 * top; showTop() makes the new top's view if it has none, fills the action bar, activates the view
 * and emits viewChanged. Views may push or pop from inside those calls, so leave() and showTop()
 * look entries up again by id instead of trusting a position. Slides are only pictures laid over a
 * switch that has already happened.
 */
#include "views/ViewNavigator.h"

#include "components/PopUpContainer.h"
#include "platform/Stage.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

Q_LOGGING_CATEGORY(lcViewNavigator, "views.ViewNavigator")

ViewNavigator *NavigatorView::navigator() const
{
    // The navigator is found through the parents, so a view made without a parent gets null here
    // until showTop() has added it, which rules out its constructor.
    for (QObject *p = parent(); p; p = p->parent())
        if (auto *n = qobject_cast<ViewNavigator *>(p))
            return n;
    return nullptr;
}

void NavigatorView::setActive(bool active)
{
    if (m_active == active)
        return;
    // The flag changes before the hook runs. A push from inside activate() then comes back with
    // false, passes the test above and deactivates the view properly.
    m_active = active;
    if (active) {
        activate();
        // a view that moved on from its own activation is not announced active
        if (m_active)
            emit viewActivate();
    } else {
        deactivate();
        if (!m_active)
            emit viewDeactivate();
    }
}

ViewNavigator::ViewNavigator(QWidget *parent) : QStackedWidget(parent) { followStage(); }

ViewNavigator::~ViewNavigator()
{
    // views go with the stacked widget's children
    m_stack.clear();
}

QHash<QString, ViewNavigator::Factory> &ViewNavigator::registry()
{
    // Built on first use, so views can register before any navigator exists.
    static QHash<QString, Factory> r;
    return r;
}

// A second registration under a name replaces the first, but entries already pushed keep the
// factory they were pushed with.
void ViewNavigator::registerView(const QString &name, Factory factory) { registry().insert(name, std::move(factory)); }

bool ViewNavigator::isRegistered(const QString &name) { return registry().contains(name); }

void ViewNavigator::resetRegistryForTests() { registry().clear(); }

// Ids count up from 1 and are not reused, so an id still finds its entry after others have moved.
// The 0 that topId() gives for an empty stack finds nothing.
qsizetype ViewNavigator::indexOf(quint64 id) const
{
    for (qsizetype i = 0; i < m_stack.size(); ++i)
        if (m_stack.at(i).id == id)
            return i;
    return -1;
}

void ViewNavigator::setStage(platform::Stage *stage)
{
    // Setting null counts as a choice too: the keys stop, and followStage() no longer looks for
    // the installed stage.
    m_stageChosen = true;
    disconnect(m_stageKeys);
    m_stage = stage;
    if (stage)
        m_stageKeys = connect(stage, &platform::Stage::deviceKeyDown, this, &ViewNavigator::onDeviceKey);
}

void ViewNavigator::followStage()
{
    // the installed stage, unless one was set; it may be installed late
    if (m_stageChosen || (m_stage && m_stage == platform::Stage::instance()))
        return;
    disconnect(m_stageKeys);
    m_stage = platform::Stage::instance();
    if (m_stage)
        m_stageKeys = connect(m_stage, &platform::Stage::deviceKeyDown, this, &ViewNavigator::onDeviceKey);
}

void ViewNavigator::showEvent(QShowEvent *event)
{
    followStage();
    QStackedWidget::showEvent(event);
}

void ViewNavigator::onDeviceKey(platform::DeviceKeyEvent *event)
{
    if (event->isDefaultPrevented())
        return;
    // Any key other than Back is handled as the menu key.
    const bool taken = event->key() == platform::DeviceKeyEvent::Key::Back ? handleBackKey() : handleMenuKey();
    // under a modal popup the key is dropped: it neither reaches the view nor leaves the application
    if (taken || PopUpLayer::hasModalPopUp(this))
        event->preventDefault();
}

bool ViewNavigator::handleBackKey()
{
    if (PopUpLayer::hasModalPopUp(this))
        return false;
    // Noted before the view is asked, because backKeyPressed() may itself pop. With A, B and C
    // stacked, C popping itself and returning false leaves B on top; the ids differ, so B is not
    // popped as well.
    const quint64 id = topId();
    NavigatorView *view = activeView();
    if (view && view->backKeyPressed())
        return true;
    // left by the view: back to the view below, if it is still on top
    if (id == 0 || id != topId() || m_stack.size() <= 1)
        return false;
    popView(Transition::SlideRight);
    return true;
}

bool ViewNavigator::handleMenuKey()
{
    if (PopUpLayer::hasModalPopUp(this))
        return false;
    NavigatorView *view = activeView();
    if (view && view->menuKeyPressed())
        return true;
    return openViewMenu() != nullptr;
}

NavigatorView *ViewNavigator::pushView(const QString &name, Transition transition)
{
    const Factory f = registry().value(name);
    if (!f) {
        qCWarning(lcViewNavigator) << "no view named" << name;
        return nullptr;
    }
    return pushView(name, f, transition);
}

NavigatorView *ViewNavigator::pushView(const QString &name, Factory factory, Transition transition)
{
    followStage();
    // The picture has to be taken before the stack changes, as leave() may remove the old view and
    // showTop() switches the current widget.
    const QPixmap from = transition == Transition::None ? QPixmap() : snapshot();
    const quint64 below = topId();
    // The new entry goes on before the old view is told, so leave() finds that one covered, and a
    // push from its deactivate() lands above this entry.
    m_stack.append({m_nextId++, name, std::move(factory), nullptr});
    leave(below);
    showTop();
    slide(from, transition);
    return activeView();
}

void ViewNavigator::popView(Transition transition)
{
    // The first view stays: with one entry left there is nothing to go back to.
    if (m_stack.size() <= 1)
        return;
    const QPixmap from = transition == Transition::None ? QPixmap() : snapshot();
    // Taken off before deactivate() runs, so a push or pop from there works on the remaining
    // entries.
    const Entry top = m_stack.takeLast();
    if (NavigatorView *view = top.view) {
        view->setActive(false);
        removeWidget(view);
        // Deletion is deferred because the pop may come from the view's own code, which still has
        // to return.
        view->deleteLater();
    }
    showTop();
    slide(from, transition);
}

void ViewNavigator::popToFirstView(Transition transition)
{
    if (m_stack.size() <= 1)
        return;
    const QPixmap from = transition == Transition::None ? QPixmap() : snapshot();
    const QList<Entry> above = m_stack.mid(1);
    m_stack.resize(1);
    // Only the top view needs this, as covered ones were deactivated by leave() or never
    // activated.
    if (NavigatorView *v = above.constLast().view)
        v->setActive(false);
    for (const Entry &e : above)
        if (NavigatorView *v = e.view) {
            removeWidget(v);
            v->deleteLater();
        }
    showTop();
    slide(from, transition);
}

void ViewNavigator::removeView(NavigatorView *view)
{
    // The loop stops short of the top: with three entries it tests 0 and 1. The shown view
    // therefore stays and needs no showTop().
    for (qsizetype i = 0; i + 1 < m_stack.size(); ++i) {
        if (m_stack[i].view != view)
            continue;
        Entry e = m_stack.takeAt(i);
        if (e.view) {
            e.view->setActive(false);
            removeWidget(e.view);
            e.view->deleteLater();
        }
        return;
    }
}

QPixmap ViewNavigator::snapshot() const
{
    QWidget *current = currentWidget();
    // An empty picture makes slide() return without animating.
    if (!current || !isVisible() || m_transitionDuration <= 0)
        return {};
    return current->grab();
}

bool ViewNavigator::isTransitionRunning() const { return !m_slide.isNull(); }

void ViewNavigator::slide(const QPixmap &from, Transition transition)
{
    // An earlier slide goes even when no new one follows, otherwise its pictures would lie over
    // the new view. Its labels and animations are its children and go with it.
    if (m_slide)
        m_slide->deleteLater();
    QWidget *current = currentWidget();
    if (transition == Transition::None || from.isNull() || !current || m_transitionDuration <= 0)
        return;
    // the two views are drawn as pictures over the navigator while they slide
    auto *stage = new QWidget(this);
    stage->setObjectName(QStringLiteral("slide"));
    stage->setGeometry(rect());
    stage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *oldView = new QLabel(stage);
    oldView->setObjectName(QStringLiteral("slideFrom"));
    oldView->setPixmap(from);
    oldView->setGeometry(rect());
    auto *newView = new QLabel(stage);
    newView->setObjectName(QStringLiteral("slideTo"));
    newView->setPixmap(current->grab());
    QPoint away;
    switch (transition) {
    case Transition::SlideLeft:
        away = QPoint(-width(), 0);
        break;
    case Transition::SlideRight:
        away = QPoint(width(), 0);
        break;
    case Transition::SlideUp:
        away = QPoint(0, -height());
        break;
    case Transition::SlideDown:
        away = QPoint(0, height());
        break;
    case Transition::None:
        break;
    }
    // The new view starts on the side opposite to where the old one ends. For SlideLeft at a width
    // of 400, the old picture moves from 0 to -400 and the new one from 400 to 0.
    newView->setGeometry(QRect(-away, size()));
    stage->show();
    stage->raise();
    m_slide = stage;

    auto *group = new QParallelAnimationGroup(stage);
    // No start value is set, so each picture starts from where its label was placed above.
    for (auto [label, end] : {std::pair<QLabel *, QPoint>{oldView, away}, {newView, QPoint(0, 0)}}) {
        auto *a = new QPropertyAnimation(label, "pos", group);
        a->setDuration(m_transitionDuration);
        a->setEndValue(end);
        a->setEasingCurve(QEasingCurve::OutCubic);
        group->addAnimation(a);
    }
    // Deleting the pictures also nulls m_slide, which ends isTransitionRunning().
    connect(group, &QAbstractAnimation::finished, stage, &QObject::deleteLater);
    group->start();
}

void ViewNavigator::fillActionBar(NavigatorView *view)
{
    auto *layout = m_actionBar ? qobject_cast<QBoxLayout *>(m_actionBar->layout()) : nullptr;
    if (!layout)
        return;
    for (const QPointer<QWidget> &w : std::as_const(m_barContent))
        if (w)
            w->deleteLater();
    m_barContent.clear();
    if (QWidget *navigation = view->createNavigationContent(m_actionBar)) {
        layout->addWidget(navigation, 0, Qt::AlignVCenter);
        m_barContent << navigation;
    }
    auto *title = new QLabel(view->viewTitle(), m_actionBar);
    title->setObjectName(QStringLiteral("titleDisplay"));
    title->setAlignment(Qt::AlignCenter);
    // Stretch 1 gives the title the room left over by the navigation and action parts, which have
    // 0.
    layout->addWidget(title, 1);
    m_barContent << title;
    if (QWidget *actions = view->createActionContent(m_actionBar)) {
        layout->addWidget(actions, 0, Qt::AlignVCenter);
        m_barContent << actions;
    }
}

void ViewNavigator::setActionBarVisible(bool visible, bool animate)
{
    m_actionBarVisible = visible;
    QWidget *bar = m_actionBar;
    if (!bar)
        return;
    const int full = bar->sizeHint().height() > 0 ? bar->sizeHint().height() : bar->height();
    if (!animate || m_transitionDuration <= 0 || bar->isVisible() == visible) {
        bar->setMaximumHeight(QWIDGETSIZE_MAX);
        bar->setVisible(visible);
        return;
    }
    // For a bar 48 high, showing runs the limit from 0 to 48 and hiding from 48 to 0. The bar has
    // to be visible both ways, so hiding it waits for the end of the animation.
    bar->setMaximumHeight(visible ? 0 : bar->height());
    bar->setVisible(true);
    auto *a = new QPropertyAnimation(bar, "maximumHeight", bar);
    a->setDuration(m_transitionDuration);
    a->setEndValue(visible ? full : 0);
    connect(a, &QAbstractAnimation::finished, bar, [bar, visible, this] {
        if (m_actionBarVisible != visible)
            return;
        // The limit served the animation only; left in place it would cap a bar whose content
        // grows later.
        bar->setMaximumHeight(QWIDGETSIZE_MAX);
        bar->setVisible(visible);
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

QMenu *ViewNavigator::openViewMenu(std::optional<QPoint> at)
{
    NavigatorView *view = activeView();
    const QList<ViewMenuItem> items = view ? view->viewMenuItems() : QList<ViewMenuItem>{};
    if (m_viewMenu)
        m_viewMenu->deleteLater();
    if (items.isEmpty())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("viewMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ViewMenuItem &item : items) {
        QAction *action = menu->addAction(item.label);
        // The view is the connection's context, so an entry does nothing once the view is
        // destroyed.
        connect(action, &QAction::triggered, view, item.trigger);
    }
    m_viewMenu = menu;
    // popup() returns at once. By default, a 120 x 80 menu in a 400 x 600 navigator opens at (280,
    // 520), mapped to the screen.
    menu->popup(at ? *at
                   : mapToGlobal(QPoint(width() - menu->sizeHint().width(), height() - menu->sizeHint().height())));
    return menu;
}

void ViewNavigator::leave(quint64 id)
{
    const qsizetype at = indexOf(id);
    if (at < 0)
        return;
    const QPointer<NavigatorView> view = m_stack.at(at).view;
    if (!view)
        return;
    view->setActive(false);
    // the deactivation may have pushed or popped: look the entry up again
    const qsizetype now = indexOf(id);
    // The view may be back on top, for instance when its deactivate() popped the entry just
    // pushed; it is then still needed.
    if (now < 0 || !view || now == m_stack.size() - 1)
        return;
    if (view->destructionPolicy() == NavigatorView::DestructionPolicy::Auto) {
        removeWidget(view);
        view->deleteLater();
        // Only the widget goes. The entry keeps its factory, from which showTop() makes a fresh
        // view without the old one's state.
        m_stack[now].view = nullptr;
    }
}

void ViewNavigator::showTop()
{
    if (m_stack.isEmpty())
        return;
    const quint64 id = topId();
    const QString name = m_stack.constLast().name;
    if (!m_stack.constLast().view) {
        // Copied, since the entry may move or vanish while the factory runs.
        const Factory factory = m_stack.constLast().factory;
        QPointer<NavigatorView> made = factory ? factory() : nullptr;
        // the creation may have pushed or popped: look the entry up again
        const qsizetype at = indexOf(id);
        if (!made) {
            if (at >= 0)
                qCWarning(lcViewNavigator) << "view" << name << "was not made";
            return;
        }
        // The entry was popped during the creation, or a nested showTop() has already given it a
        // view; either way this one is surplus.
        if (at < 0 || m_stack.at(at).view) {
            made->deleteLater();
            return;
        }
        made->setObjectName(name);
        addWidget(made);
        m_stack[at].view = made;
        if (at != m_stack.size() - 1) {
            // covered before it was ever shown
            if (made->destructionPolicy() == NavigatorView::DestructionPolicy::Auto) {
                removeWidget(made);
                made->deleteLater();
                m_stack[at].view = nullptr;
            }
            return;
        }
    }
    NavigatorView *view = m_stack.constLast().view;
    // The view is current and the bar filled before activation, so a push from inside activate()
    // replaces both and is not overwritten afterwards.
    setCurrentWidget(view);
    fillActionBar(view);
    view->setActive(true);
    // the activation may have pushed or popped; that call announced its own view
    if (topId() != id || activeView() != view)
        return;
    qCDebug(lcViewNavigator) << "active view" << name;
    emit viewChanged(name);
}

// Null is possible with entries on the stack, while the top view is still being made or when its
// factory gave none. activeViewName() names the entry even then.
NavigatorView *ViewNavigator::activeView() const { return m_stack.isEmpty() ? nullptr : m_stack.last().view.data(); }

QString ViewNavigator::activeViewName() const { return m_stack.isEmpty() ? QString() : m_stack.last().name; }

QStringList ViewNavigator::viewNames() const
{
    QStringList names;
    // The names run from the first view up to the top one and include entries whose view is not
    // alive.
    for (const Entry &e : m_stack)
        names << e.name;
    return names;
}
