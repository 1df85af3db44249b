#include "views/ViewNavigator.h"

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
    for (QObject *p = parent(); p; p = p->parent())
        if (auto *n = qobject_cast<ViewNavigator *>(p))
            return n;
    return nullptr;
}

void NavigatorView::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        activate();
        emit viewActivate();
    } else {
        deactivate();
        emit viewDeactivate();
    }
}

ViewNavigator::ViewNavigator(QWidget *parent) : QStackedWidget(parent) {}

ViewNavigator::~ViewNavigator()
{
    // views go with the stacked widget's children
    m_stack.clear();
}

QHash<QString, ViewNavigator::Factory> &ViewNavigator::registry()
{
    static QHash<QString, Factory> r;
    return r;
}

void ViewNavigator::registerView(const QString &name, Factory factory) { registry().insert(name, std::move(factory)); }

bool ViewNavigator::isRegistered(const QString &name) { return registry().contains(name); }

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
    const QPixmap from = transition == Transition::None ? QPixmap() : snapshot();
    leaveTop();
    m_stack.append({name, std::move(factory), nullptr});
    showTop();
    slide(from, transition);
    return activeView();
}

void ViewNavigator::popView(Transition transition)
{
    if (m_stack.size() <= 1)
        return;
    const QPixmap from = transition == Transition::None ? QPixmap() : snapshot();
    Entry top = m_stack.takeLast();
    if (top.view) {
        top.view->setActive(false);
        removeWidget(top.view);
        top.view->deleteLater();
    }
    showTop();
    slide(from, transition);
}

void ViewNavigator::popToFirstView(Transition transition)
{
    if (m_stack.size() <= 1)
        return;
    const QPixmap from = transition == Transition::None ? QPixmap() : snapshot();
    if (NavigatorView *v = activeView())
        v->setActive(false);
    while (m_stack.size() > 1) {
        Entry e = m_stack.takeLast();
        if (e.view) {
            removeWidget(e.view);
            e.view->deleteLater();
        }
    }
    showTop();
    slide(from, transition);
}

void ViewNavigator::removeView(NavigatorView *view)
{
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
    if (!current || !isVisible() || m_transitionDuration <= 0)
        return {};
    return current->grab();
}

bool ViewNavigator::isTransitionRunning() const { return !m_slide.isNull(); }

void ViewNavigator::slide(const QPixmap &from, Transition transition)
{
    if (m_slide)
        m_slide->deleteLater();
    QWidget *current = currentWidget();
    if (transition == Transition::None || from.isNull() || !current || m_transitionDuration <= 0)
        return;
    // the two views are drawn as pictures over the navigator while they slide
    auto *stage = new QWidget(this);
    stage->setGeometry(rect());
    stage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *oldView = new QLabel(stage);
    oldView->setPixmap(from);
    oldView->setGeometry(rect());
    auto *newView = new QLabel(stage);
    newView->setPixmap(current->grab());
    QPoint away;
    switch (transition) {
    case Transition::SlideLeft: away = QPoint(-width(), 0); break;
    case Transition::SlideRight: away = QPoint(width(), 0); break;
    case Transition::SlideUp: away = QPoint(0, -height()); break;
    case Transition::SlideDown: away = QPoint(0, height()); break;
    case Transition::None: break;
    }
    newView->setGeometry(QRect(-away, size()));
    stage->show();
    stage->raise();
    m_slide = stage;

    auto *group = new QParallelAnimationGroup(stage);
    for (auto [label, end] : {std::pair<QLabel *, QPoint>{oldView, away}, {newView, QPoint(0, 0)}}) {
        auto *a = new QPropertyAnimation(label, "pos", group);
        a->setDuration(m_transitionDuration);
        a->setEndValue(end);
        a->setEasingCurve(QEasingCurve::OutCubic);
        group->addAnimation(a);
    }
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
    bar->setMaximumHeight(visible ? 0 : bar->height());
    bar->setVisible(true);
    auto *a = new QPropertyAnimation(bar, "maximumHeight", bar);
    a->setDuration(m_transitionDuration);
    a->setEndValue(visible ? full : 0);
    connect(a, &QAbstractAnimation::finished, bar, [bar, visible, this] {
        if (m_actionBarVisible != visible)
            return;
        bar->setMaximumHeight(QWIDGETSIZE_MAX);
        bar->setVisible(visible);
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

QMenu *ViewNavigator::openViewMenu()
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
        connect(action, &QAction::triggered, view, item.trigger);
    }
    m_viewMenu = menu;
    menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height() - menu->sizeHint().height())));
    return menu;
}

void ViewNavigator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Menu) {
        openViewMenu();
        return;
    }
    QStackedWidget::keyPressEvent(event);
}

void ViewNavigator::leaveTop()
{
    if (m_stack.isEmpty())
        return;
    Entry &top = m_stack.last();
    if (!top.view)
        return;
    top.view->setActive(false);
    if (top.view->destructionPolicy() == NavigatorView::DestructionPolicy::Auto) {
        removeWidget(top.view);
        top.view->deleteLater();
        top.view = nullptr;
    }
}

void ViewNavigator::showTop()
{
    if (m_stack.isEmpty())
        return;
    Entry &top = m_stack.last();
    if (!top.view) {
        top.view = top.factory();
        if (!top.view)
            return;
        top.view->setObjectName(top.name);
        addWidget(top.view);
    }
    setCurrentWidget(top.view);
    fillActionBar(top.view);
    top.view->setActive(true);
    qCDebug(lcViewNavigator) << "active view" << top.name;
    emit viewChanged(top.name);
}

NavigatorView *ViewNavigator::activeView() const { return m_stack.isEmpty() ? nullptr : m_stack.last().view.data(); }

QString ViewNavigator::activeViewName() const { return m_stack.isEmpty() ? QString() : m_stack.last().name; }

QStringList ViewNavigator::viewNames() const
{
    QStringList names;
    for (const Entry &e : m_stack)
        names << e.name;
    return names;
}
