// Not a test: renders the sign-in screen with changes of another user waiting on the computer, a
// sign-in under way with its Cancel button, and one whose answer never ended, into
// <dir>/shell/sign-in-waiting.png, sign-in-cancel.png and sign-in-too-slow.png.
#include "DataFixture.h"
#include "HostilePeer.h"
#include "Screenshots.h"

#include "data/DataLayer.h"
#include "data/ManualNetworkMonitor.h"
#include "data/MutationQueue.h"
#include "data/SessionStore.h"
#include "shell/SignInScreen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace korvex;
using namespace korvex::test;
using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    Screenshots shots(argc, argv, u"."_s);

    HostilePeer peer;
    peer.setHandler([](QTcpSocket *s, const HostilePeer::Request &, int) {
        HostilePeer::drip(s, HostilePeer::head(200, "OK", "application/json", 1000000), 500);
    });
    QTemporaryDir dir;
    ManualNetworkMonitor monitor{true};
    DataLayer::Options o;
    o.dataDir = dir.path();
    o.baseUrl = peer.apiBase();
    // Short limits, so that the answer that never ends is given up within the program's run.
    o.apiTimeoutMs = 1500;
    o.plainTimeoutMs = 1500;
    DataLayer layer(nullptr, o, &monitor);
    // Three writes made offline by a director who was then signed out.
    MutationQueue *queue = layer.mutationQueue();
    queue->setOwner(QueueOwner{u"d1"_s, u"director@hilltop.edu.ng"_s, u"Adewale Ogunleye"_s});
    for (int i = 0; i < 3; ++i) {
        MutationDescriptor d;
        d.feature = u"general"_s;
        d.operation = u"CREATE"_s;
        d.method = u"POST"_s;
        d.path = u"/section/create"_s;
        d.payload = QJsonObject{{u"name"_s, u"Section %1"_s.arg(i)}};
        finish(queue->run(d));
    }
    queue->setOwner({});

    SignInScreen screen(layer.sessionStore(), &monitor);
    screen.resize(1024, 640);
    screen.show();
    if (!QTest::qWaitForWindowExposed(&screen))
        return 1;
    QTest::qWait(200);
    bool ok = shots.save(screen.grab(), u"shell/sign-in-waiting.png"_s);
    QTest::keyClicks(screen.emailField(), u"director@hilltop.edu.ng"_s);
    QTest::keyClicks(screen.passwordField(), u"secret-pass"_s);
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    QTest::qWait(400);
    ok = shots.save(screen.grab(), u"shell/sign-in-cancel.png"_s) && ok;
    screen.resize(1280, 840);
    QTest::qWait(100);
    ok = shots.save(screen.grab(), u"shell/sign-in-cancel-1280.png"_s) && ok;
    screen.cancelButton()->click();
    screen.resize(1024, 640);
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    ok = QTest::qWaitFor([&] { return !layer.sessionStore()->state().isLoading; }, 20000) && ok;
    QTest::qWait(100);
    ok = shots.save(screen.grab(), u"shell/sign-in-too-slow.png"_s) && ok;
    screen.resize(1280, 840);
    QTest::qWait(100);
    ok = shots.save(screen.grab(), u"shell/sign-in-too-slow-1280.png"_s) && ok;
    std::printf("%s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
