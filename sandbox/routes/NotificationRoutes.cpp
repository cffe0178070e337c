#include "CommunicationAreas.h"

#include "RoleGroups.h"
#include "RouteHelpers.h"
#include "Views.h"
#include "core/Reply.h"
#include "core/Services.h"

#include <QRegularExpression>

namespace korvex::sandbox {

namespace {

// The audiences a caller may publish to. Other types, such as admin-to-schools, can be read and
// listed here but not created.
const QStringList kAudiences = {"school-to-both", "school-to-students", "school-to-teachers", "teacher-to-students"};

// Either the role or the director flag on the staff record is enough.
bool isHead(const ApiContext &ctx)
{
    return roles::kHead.contains(ctx.role()) || ctx.staff.value("isUniversalDirector").toBool();
}

// Heads see every notice; other staff see the live notices addressed to staff, and their own.
bool visibleTo(const ApiContext &ctx, const QJsonObject &n)
{
    if (isHead(ctx))
        return true;
    if (n.value("createdBy").toString() == ctx.staffId())
        return true;
    // Class broadcasts are not in this list, so a teacher does not see those of another teacher.
    // Authors are let through above, even for their inactive notices.
    static const QStringList forStaff = {"school-to-both", "school-to-all", "school-to-teachers", "admin-to-schools"};
    return n.value("status").toString() == "active" && forStaff.contains(n.value("notificationType").toString());
}

// Notices from the platform are never the school's to change; a head manages the rest, a teacher only
// the class broadcasts they issued themselves.
bool mayManage(const ApiContext &ctx, const QJsonObject &n)
{
    const QString type = n.value("notificationType").toString();
    // This must stay ahead of the head test, which would otherwise let heads change platform
    // notices.
    if (type == QLatin1String("admin-to-schools"))
        return false;
    if (isHead(ctx))
        return true;
    return ctx.role() == QLatin1String("teacher") && type == QLatin1String("teacher-to-students") &&
           n.value("createdBy").toString() == ctx.staffId();
}

QString displayName(const QJsonObject &staff)
{
    QStringList parts;
    for (const char *key : {"title", "firstName", "surname"}) {
        // Empty parts are skipped so that a missing title leaves no stray space; the fallback is
        // used only when all three are empty.
        const QString p = staff.value(key).toString().trimmed();
        if (!p.isEmpty())
            parts.append(p);
    }
    return parts.isEmpty() ? QStringLiteral("School Admin") : parts.join(' ');
}

HttpResponse listNotifications(ApiContext &ctx)
{
    Paging paging = Paging::from(ctx);
    // Visibility is applied before paging, so the page counts never include notices hidden from
    // the caller.
    auto all = ownRecords(ctx, "notifications", [&](const QJsonObject &n) { return visibleTo(ctx, n); });
    std::stable_sort(all.begin(), all.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("createdAt").toString() > b.value("createdAt").toString();
    });
    QJsonArray items;
    for (const QJsonObject &n : paging.slice(all))
        items.append(views::notification(ctx.store, n));
    return reply::data(QJsonObject{{"notifications", items}, {"pagination", paging.meta()}}, "Notifications");
}

HttpResponse createNotification(ApiContext &ctx)
{
    const QJsonObject body = ctx.bodyObject();
    const QString header = trimmed(body, "header");
    const QString message = trimmed(body, "message");
    const QString type = trimmed(body, "notificationType");
    if (header.isEmpty() || message.isEmpty())
        return reply::invalid("Headline and message are required");
    if (!kAudiences.contains(type))
        return reply::invalid("Choose a valid audience");
    // The route admits teachers as well as heads, so the limit on a teacher's audience has to be
    // enforced here.
    if (!isHead(ctx) && type != QLatin1String("teacher-to-students"))
        return reply::forbidden("Teachers may only broadcast to a class");
    // The sender's name is stored as text, so a later change to the staff record does not alter
    // notices already published.
    QJsonObject doc{{"header", header},
                    {"message", message},
                    {"notificationType", type},
                    {"status", "active"},
                    {"from", displayName(ctx.staff)}};
    // A class is required for this audience and must be found among the caller's records. For
    // other audiences a class sent along is ignored.
    if (type == QLatin1String("teacher-to-students")) {
        const QString cls = trimmed(body, "targetClass");
        if (ownRecord(ctx, "classes", cls).isEmpty())
            return reply::invalid("A target class is required for class-specific broadcasts.");
        doc.insert("targetClass", cls);
    }
    const QString file = trimmed(body, "file");
    if (!file.isEmpty()) {
        const QUrl url(file);
        // Limiting the scheme keeps out addresses such as file: or javascript:, which would
        // otherwise be handed to readers as a link.
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return reply::invalid("The attachment address must be an http or https address");
        doc.insert("fileUrl", file);
    }
    const QJsonObject saved = ctx.store.insert("notifications", stamped(ctx, doc));
    return reply::created(views::notification(ctx.store, saved), "Notification published");
}

// The notice the caller may change, or the refusal to send.
std::optional<HttpResponse> managed(ApiContext &ctx, QJsonObject *doc)
{
    *doc = ownRecord(ctx, "notifications", ctx.param("id"));
    // A missing notice is reported before permission is considered. On success the output holds
    // the full record, ready to be changed and stored.
    if (doc->isEmpty())
        return reply::notFound("Notification");
    if (!mayManage(ctx, *doc))
        return reply::forbidden("You may not change this notification");
    return std::nullopt;
}

HttpResponse editNotification(ApiContext &ctx)
{
    QJsonObject doc;
    if (auto refused = managed(ctx, &doc))
        return *refused;
    const QJsonObject body = ctx.bodyObject();
    const QString header = trimmed(body, "header");
    const QString message = trimmed(body, "message");
    if (header.isEmpty() || message.isEmpty())
        return reply::invalid("Headline and message are required");
    // Only the two texts change; audience, class, attachment and status stay as published.
    doc.insert("header", header);
    doc.insert("message", message);
    ctx.store.update("notifications", doc);
    return reply::data(views::notification(ctx.store, doc), "Notification updated");
}

HttpResponse switchNotification(ApiContext &ctx)
{
    QJsonObject doc;
    if (auto refused = managed(ctx, &doc))
        return *refused;
    // The new status comes from the query string, not the body. Inactive hides the notice from
    // staff other than heads and its author.
    const QString status = ctx.query("status");
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        return reply::invalid("Status must be active or inactive");
    doc.insert("status", status);
    ctx.store.update("notifications", doc);
    return reply::data(views::notification(ctx.store, doc), "Notification status changed");
}

HttpResponse deleteNotification(ApiContext &ctx)
{
    QJsonObject doc;
    if (auto refused = managed(ctx, &doc))
        return *refused;
    ctx.store.remove("notifications", doc.value("_id").toString());
    // The reply uses the copy fetched before removal, as the store no longer holds the record.
    return reply::data(QJsonObject{{"_id", doc.value("_id")}}, "Notification deleted");
}

// The found flag tells a body without the part from one whose file is empty.
struct FilePart {
    QString fileName;
    QByteArray contentType;
    QByteArray data;
    bool found = false;
};

// The part named "file" of a multipart/form-data body.
FilePart filePart(const HttpRequest &r)
{
    FilePart part;
    const QByteArray type = r.header("Content-Type");
    const int b = type.indexOf("boundary=");
    if (b < 0)
        return part;
    // The 9 is the length of "boundary=". The value may be quoted, and the quotes are not part of
    // the boundary.
    QByteArray boundary = type.mid(b + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = r.body.indexOf(delimiter);
    // At the top of each round pos points at a delimiter. With boundary X, "--X" and its line
    // break take 5 bytes, so the part's headers begin at pos + 5.
    while (pos >= 0) {
        const qsizetype headStart = pos + delimiter.size() + 2; // past CRLF
        // A blank line ends the headers. After the closing delimiter there is normally none, which
        // ends the search.
        const qsizetype headEnd = r.body.indexOf("\r\n\r\n", headStart);
        if (headEnd < 0)
            break;
        // The line break before the next delimiter belongs to the delimiter, so searching for both
        // together keeps it out of the file data. A part with no delimiter after it is cut short
        // and is not returned.
        const qsizetype next = r.body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            break;
        const QByteArray head = r.body.mid(headStart, headEnd - headStart);
        static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
        const QString headText = QString::fromUtf8(head);
        if (name.match(headText).captured(1) == QLatin1String("file")) {
            part.found = true;
            part.fileName = fileName.match(headText).captured(1);
            // Header names ignore case, hence the lowering; 13 is the length of "content-type:".
            // Trimming also removes the carriage return left by splitting at the newline.
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-type:"))
                    part.contentType = line.mid(13).trimmed();
            part.data = r.body.mid(headEnd + 4, next - headEnd - 4);
            return part;
        }
        // Skips the line break so that pos is on the delimiter again, as the loop expects.
        pos = next + 2;
    }
    return part;
}

HttpResponse upload(ApiContext &ctx)
{
    const FilePart part = filePart(ctx.request);
    if (!part.found || part.data.isEmpty())
        return reply::invalid("Choose a file to upload");
    // Some clients send a whole path, so only the last piece is kept and unusual characters become
    // underscores: "C:\docs\my plan.pdf" ends as "my_plan.pdf".
    QString safeName = part.fileName.section('/', -1).section('\\', -1);
    safeName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    // An empty name becomes "file" and ".env" becomes "file.env", so no stored name is empty or
    // begins with a dot.
    if (safeName.isEmpty() || safeName.startsWith('.'))
        safeName.prepend(QStringLiteral("file"));
    // The store holds JSON, which cannot carry raw bytes, so the data is kept as Base64 and
    // decoded again on download.
    const QJsonObject saved = ctx.store.insert(
        "uploads", stamped(ctx, {{"fileName", safeName},
                                 {"contentType", QString::fromLatin1(part.contentType.isEmpty()
                                                                         ? QByteArray("application/octet-stream")
                                                                         : part.contentType)},
                                 {"data", QString::fromLatin1(part.data.toBase64())}}));
    QByteArray host = ctx.request.header("Host");
    if (host.isEmpty())
        host = "127.0.0.1";
    // The path must match the download route. The name needs no escaping, as it has only letters,
    // digits, dots, underscores and hyphens left.
    const QString url = QStringLiteral("http://%1/api/v1/uploads/%2/%3")
                            .arg(QString::fromLatin1(host), saved.value("_id").toString(), safeName);
    return reply::created(QJsonObject{{"fileUrl", url}}, "File uploaded");
}

// Served without a token: the address is what a browser opens.
HttpResponse download(ApiContext &ctx)
{
    const QJsonObject doc = ctx.store.get("uploads", ctx.param("id"));
    if (doc.isEmpty())
        return reply::notFound("File");
    // The name in the address must equal the stored one, and a mismatch gets the same answer as an
    // unknown id.
    if (doc.value("fileName").toString() != ctx.param("name"))
        return reply::notFound("File");
    // The type is the uploader's claim, so the answer must never be read as a page: images and
    // documents keep their type, anything else is a download, and nothing is sniffed.
    static const QStringList kShown{"image/png", "image/jpeg", "image/gif", "image/webp", "application/pdf",
                                    "text/plain"};
    // Parameters and case are dropped before the lookup, so "Text/Plain; charset=utf-8" is
    // compared as "text/plain".
    const QString claimed = doc.value("contentType").toString().section(';', 0, 0).trimmed().toLower();
    HttpResponse r;
    r.body = QByteArray::fromBase64(doc.value("data").toString().toLatin1());
    // Added before the branch so that both kinds of answer carry it.
    r.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    if (kShown.contains(claimed)) {
        r.contentType = claimed.toLatin1();
    } else {
        r.contentType = "application/octet-stream";
        r.headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray("attachment")));
    }
    return r;
}

} // namespace

void addNotificationRoutes(Router &router, Services &)
{
    router.add("GET", "/notification", listNotifications);
    router.add("POST", "/notification", roles::of(roles::Action::PublishNotices), createNotification);
    router.add("PUT", "/notification/:id", roles::of(roles::Action::PublishNotices), editNotification);
    router.add("PATCH", "/notification/:id", roles::of(roles::Action::PublishNotices), switchNotification);
    router.add("DELETE", "/notification/:id", roles::of(roles::Action::PublishNotices), deleteNotification);
    router.add("POST", "/upload/single", upload);
    router.add("GET", "/uploads/:id/:name", download, Access::Public);
}

} // namespace korvex::sandbox
