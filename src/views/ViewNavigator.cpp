#include "views/ViewNavigator.h"

#include <QLoggingCategory>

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

NavigatorView *ViewNavigator::pushView(const QString &name)
{
    const Factory f = registry().value(name);
    if (!f) {
        qCWarning(lcViewNavigator) << "no view named" << name;
        return nullptr;
    }
    return pushView(name, f);
}

NavigatorView *ViewNavigator::pushView(const QString &name, Factory factory)
{
    leaveTop();
    m_stack.append({name, std::move(factory), nullptr});
    showTop();
    return activeView();
}

void ViewNavigator::popView()
{
    if (m_stack.size() <= 1)
        return;
    Entry top = m_stack.takeLast();
    if (top.view) {
        top.view->setActive(false);
        removeWidget(top.view);
        top.view->deleteLater();
    }
    showTop();
}

void ViewNavigator::popToFirstView()
{
    if (m_stack.size() <= 1)
        return;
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
