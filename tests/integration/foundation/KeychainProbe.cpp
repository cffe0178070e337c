// Reads, sets or deletes one keychain entry through the host's commands and prints the answer as JSON.
//   korvex-keychain-probe get <key> | set <key> <value> | delete <key>
#include "host/Host.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {
QCoro::Task<int> runCommand(korvex::Host *host, QStringList args)
{
    QJsonObject a;
    a.insert(u"key"_s, args.value(1));
    if (args.value(0) == u"set"_s)
        a.insert(u"value"_s, args.value(2));
    const QString command = u"secure_"_s + args.value(0);
    const korvex::CommandResult r = co_await host->invoke(command, a);
    QJsonObject out;
    out.insert(u"ok"_s, r.ok);
    out.insert(u"value"_s, r.value);
    out.insert(u"error"_s, r.error);
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    co_return r.ok ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    korvex::Host host;
    int status = 1;
    QTimer::singleShot(0, &app, [&] {
        QCoro::connect(runCommand(&host, args), &app, [&](int s) {
            status = s;
            app.quit();
        });
    });
    app.exec();
    return status;
}
