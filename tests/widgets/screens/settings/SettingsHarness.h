#pragma once

#include "ScreenWindow.h"
#include "SignedInSandbox.h"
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
struct SettingsHarness : ScreenWindow<SettingsScreen> {
    std::unique_ptr<RemoteImageLoader> images;

    void open(SignedInSandbox &env, QSize size = kLargeWindow)
    {
        images = std::make_unique<RemoteImageLoader>(env.dir.path() + QStringLiteral("/images"));
        ScreenContext context = env.context();
        context.images = images.get();
        QVERIFY(show(context, size));
    }
};

// Turns the signed-in user into a universal director as far as this client knows: the stored
// profile is rewritten and the session restored from it.
inline bool makeUniversalDirector(SignedInSandbox &env)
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
