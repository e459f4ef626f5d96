#include "platform/app/Activation.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

struct Hook {
    int id;
    ActivationHook fn;
};

struct State {
    std::vector<Hook> hooks;
    int nextId = 1;
    bool active = false;
    QPointer<QGuiApplication> source;
};

State& state()
{
    static State s;
    return s;
}

// Follows the application's state from the first use on; a new application
// object is followed afresh.
void follow()
{
    State& s = state();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || s.source == app)
        return;
    s.source = app;
    s.active = app->applicationState() == Qt::ApplicationActive;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
        [](Qt::ApplicationState st) { setApplicationActive(st == Qt::ApplicationActive); });
}

}

bool applicationActive()
{
    follow();
    return state().active;
}

int addActivationHook(ActivationHook hook)
{
    follow();
    State& s = state();
    const int id = s.nextId++;
    s.hooks.push_back({ id, std::move(hook) });
    return id;
}

void removeActivationHook(int id)
{
    auto& hooks = state().hooks;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const Hook& h) { return h.id == id; }), hooks.end());
}

void setApplicationActive(bool active)
{
    follow();
    State& s = state();
    if (s.active == active)
        return;
    s.active = active;
    std::vector<int> order;
    order.reserve(s.hooks.size());
    for (const Hook& h : s.hooks)
        order.push_back(h.id);
    for (int id : order) {
        auto it = std::find_if(s.hooks.begin(), s.hooks.end(), [id](const Hook& h) { return h.id == id; });
        if (it == s.hooks.end())
            continue;
        // A copy: the hook may remove itself while it runs.
        ActivationHook fn = it->fn;
        fn(active);
    }
}

}
