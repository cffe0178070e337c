#pragma once

// One students screen in a window of its own, over a signed-in client of the sandbox, with its
// alerts and questions recorded instead of shown.

#include "ScreenWindow.h"
#include "SignedInSandbox.h"

#include "screens/students/StudentTableView.h"
#include "screens/students/StudentsScreen.h"

#include "data/SchoolStore.h"
#include "data/SessionStore.h"

#include <QApplication>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace korvex::test {

struct StudentsHarness : ScreenWindow<StudentsScreen> {
    QStringList alerts;
    QStringList questions;
    bool answer = true;

    // Builds the screen and waits for its three lists (students, class arms, sessions).
    bool open(SignedInSandbox &env, bool waitForLists = true)
    {
        makeWindow();
        screen = new StudentsScreen(env.context(), window.get());
        StudentPrompts prompts;
        prompts.alert = [this](QWidget *, const QString &text) { alerts << text; };
        prompts.confirm = [this](QWidget *, const QString &question) {
            questions << question;
            return answer;
        };
        screen->setPrompts(prompts);
        window->layout()->addWidget(screen);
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
};

// Where a row's action is drawn, in the table's viewport, with the page scrolled so that it is in view.
inline QPoint rowActionPoint(StudentsScreen *screen, int row, int action)
{
    StudentTableView *table = screen->table();
    const QRect rect = table->actionRect(row, action);
    if (rect.isEmpty())
        return {};
    if (auto *frame = screen->findChild<QScrollArea *>(QStringLiteral("pageFrame")); frame && frame->widget()) {
        const QPoint at = table->viewport()->mapTo(frame->widget(), rect.center());
        frame->ensureVisible(at.x(), at.y(), 0, rect.height());
    }
    return rect.center();
}

// Clicks a row's action as the pointer would: on the icon the delegate draws.
inline bool clickRowAction(StudentsScreen *screen, int row, int action)
{
    const QPoint at = rowActionPoint(screen, row, action);
    if (at.isNull())
        return false;
    QWidget *viewport = screen->table()->viewport();
    QTest::mouseMove(viewport, at);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    return true;
}

// The tooltip shown for a row's action when the pointer rests on it.
inline QString rowActionTooltip(StudentsScreen *screen, int row, int action)
{
    const QPoint at = rowActionPoint(screen, row, action);
    QWidget *viewport = screen->table()->viewport();
    QTest::mouseMove(viewport, at);
    QToolTip::hideText();
    // A tip fades out after a moment; the next one is read once the last is gone.
    if (!waitUntil([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the last tooltip stayed)");
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The service's own list of the school's students.
inline QJsonArray serviceStudents(SignedInSandbox &env)
{
    return env.sandbox.get(QStringLiteral("/student?limit=1000"), env.token())
        .json.toObject()
        .value("students")
        .toArray();
}

inline QList<QJsonObject> serviceStudentsWhere(SignedInSandbox &env, const QString &key, const QString &value)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : serviceStudents(env)) {
        if (v.toObject().value(key).toString() == value)
            out.append(v.toObject());
    }
    return out;
}

inline double totalStudents(SignedInSandbox &env)
{
    return env.data->schoolStore()
        ->state()
        .dashboardOverview.value("summary")
        .toObject()
        .value("totalStudents")
        .toDouble();
}

inline double activeStudents(SignedInSandbox &env)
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
