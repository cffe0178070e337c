#pragma once

// One students screen in a window of its own, over a signed-in client of the sandbox, with its
// alerts and questions recorded instead of shown.

#include "ScreenSandbox.h"

#include "screens/academic/StudentsScreen.h"

#include "data/SchoolStore.h"
#include "data/SessionStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace korvex::test {

struct StudentsHarness {
    std::unique_ptr<QWidget> window;
    StudentsScreen *screen = nullptr;
    QStringList alerts;
    QStringList questions;
    bool answer = true;

    // Builds the screen and waits for its three lists (students, class arms, sessions).
    bool open(ScreenSandbox &env, bool waitForLists = true)
    {
        window = std::make_unique<QWidget>();
        window->resize(1280, 840);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new StudentsScreen(env.context(), window.get());
        StudentPrompts prompts;
        prompts.alert = [this](QWidget *, const QString &text) { alerts << text; };
        prompts.confirm = [this](QWidget *, const QString &question) {
            questions << question;
            return answer;
        };
        screen->setPrompts(prompts);
        layout->addWidget(screen);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        if (!waitUntil([&] { return !screen->isLoading(); }))
            return false;
        if (waitForLists && !waitUntil([&] { return !screen->arms().isEmpty() && !screen->sessions().isEmpty(); }))
            return false;
        env.settle();
        return true;
    }

    void close()
    {
        window.reset();
        screen = nullptr;
    }
};

inline QString tokenOf(ScreenSandbox &env)
{
    return env.data->sessionStore()->accessToken().value_or(QString());
}

// The service's own list of the school's students.
inline QJsonArray serviceStudents(ScreenSandbox &env)
{
    return env.sandbox.get(QStringLiteral("/student?limit=1000"), tokenOf(env))
        .json.toObject()
        .value("students")
        .toArray();
}

inline QList<QJsonObject> serviceStudentsWhere(ScreenSandbox &env, const QString &key, const QString &value)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : serviceStudents(env)) {
        if (v.toObject().value(key).toString() == value)
            out.append(v.toObject());
    }
    return out;
}

inline double totalStudents(ScreenSandbox &env)
{
    return env.data->schoolStore()
        ->state()
        .dashboardOverview.value("summary")
        .toObject()
        .value("totalStudents")
        .toDouble();
}

inline double activeStudents(ScreenSandbox &env)
{
    return env.data->schoolStore()
        ->state()
        .dashboardOverview.value("summary")
        .toObject()
        .value("activeStudents")
        .toDouble();
}

inline QJsonObject lastBody(const QJsonArray &requests)
{
    return requests.isEmpty() ? QJsonObject() : requests.last().toObject().value("body").toObject();
}

} // namespace korvex::test
