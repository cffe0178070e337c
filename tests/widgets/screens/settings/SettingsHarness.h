#pragma once

#include "ScreenSandbox.h"
#include "screens/settings/SettingsScreen.h"

#include "data/SecureStorage.h"
#include "data/SessionStore.h"
#include "kit/RemoteImageLoader.h"

#include <QJsonDocument>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace korvex::test {

// A window holding the settings screen over a signed-in client of the sandbox, with the workspace's
// image loader (device copies in the sandbox's temporary directory).
struct SettingsHarness {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<RemoteImageLoader> images;
    SettingsScreen *screen = nullptr;

    void open(ScreenSandbox &env, QSize size = QSize(1280, 840))
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        images = std::make_unique<RemoteImageLoader>(env.dir.path() + QStringLiteral("/images"));
        ScreenContext context = env.context();
        context.images = images.get();
        screen = new SettingsScreen(context, window.get());
        layout->addWidget(screen);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void close()
    {
        window.reset();
        screen = nullptr;
    }
};

// Runs a task without a result to its end on a local event loop.
inline void awaitDone(QCoro::Task<void> task)
{
    bool done = false;
    QEventLoop loop;
    QObject context;
    QCoro::connect(std::move(task), &context, [&] {
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
}

inline QString tokenOf(ScreenSandbox &env)
{
    return env.data->sessionStore()->accessToken().value_or(QString());
}

// Turns the signed-in user into a universal director as far as this client knows: the stored
// profile is rewritten and the session restored from it.
inline bool makeUniversalDirector(ScreenSandbox &env)
{
    SecureStorage *secure = env.data->secureStorage();
    const std::optional<QString> stored = awaitTask(secure->get(SessionStore::kStaffMemberKey));
    if (!stored)
        return false;
    QJsonObject profile = QJsonDocument::fromJson(stored->toUtf8()).object();
    profile.insert(QStringLiteral("isUniversalDirector"), true);
    const QString text = QString::fromUtf8(QJsonDocument(profile).toJson(QJsonDocument::Compact));
    if (!awaitTask(secure->set(SessionStore::kStaffMemberKey, text)))
        return false;
    awaitDone(env.data->sessionStore()->initAuth());
    const auto &user = env.data->sessionStore()->state().user;
    return user && user->value(QStringLiteral("isUniversalDirector")).toBool();
}

} // namespace korvex::test
