/*
 * Sends real requests to a sandbox service under different staff tokens and compares both the
 * status code and what a later read returns. initTestCase starts the sandbox, signs four accounts
 * in and finds a class id; Qt Test runs it first, and the tests share that state. A typical test
 * writes with one role, then looks the record up by id, often with another role's token, so that a
 * correct status with a wrong effect is still caught. Records stay in the sandbox between tests
 * unless a test deletes them, so no test here counts on an empty store.
 */
#include "SandboxProcess.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using korvex::test::SandboxProcess;

// Notices, tickets, the calendar and the activity log of the service, with who may change what.
class SandboxCommunicationTest : public QObject {
    Q_OBJECT
private:
    SandboxProcess m_sandbox;
    QString m_director, m_teacher, m_admin, m_nonAcademic;
    // Id of the first class in the first group that /class returns; notices of type
    // teacher-to-students have to name a class, and they use this one.
    QString m_armId;

    // The list as the holder of the token sees it, so one id can be present for one role and
    // absent for another. A missing key in the chain gives an empty array, and limit=100 bounds
    // what the lookups can find.
    QJsonArray notices(const QString &token)
    {
        return m_sandbox.get("/notification?limit=100", token).object().value("data").toObject().value("notifications").toArray();
    }
    // Gives an empty object when the id is not in that role's list; tests call isEmpty() on it to
    // show that a notice is hidden or deleted.
    QJsonObject notice(const QString &id, const QString &token)
    {
        for (const QJsonValue &v : notices(token))
            if (v.toObject().value("_id").toString() == id)
                return v.toObject();
        return {};
    }
    // Answers only the new id, not the status. A response without an _id gives an empty string, so
    // callers check the id before they build a path from it.
    QString publish(const QString &token, const QString &type, const QString &header)
    {
        QJsonObject body{{"header", header}, {"message", "Body"}, {"notificationType", type}};
        if (type == "teacher-to-students")
            body.insert("targetClass", m_armId);
        return m_sandbox.call("POST", "/notification", body, token).payload().toObject().value("_id").toString();
    }
    // Turns the role word of a data row into a token. Whatever is not one of the first three words
    // gets the non-academic token, so a misspelt role would run as that account instead of
    // failing.
    QString tokenFor(const QString &who)
    {
        return who == "director" ? m_director : who == "teacher" ? m_teacher : who == "admin" ? m_admin : m_nonAcademic;
    }
    // Reads the ticket afresh on each call and as the director, whichever role made the change
    // being checked.
    QJsonObject ticket(const QString &id)
    {
        for (const QJsonValue &v : m_sandbox.get("/complain/school", m_director).object().value("data").toArray())
            if (v.toObject().value("_id").toString() == id)
                return v.toObject();
        return {};
    }

private Q_SLOTS:
    // When a check fails here, Qt Test runs none of the test functions, so they can rely on
    // non-empty tokens and a class id.
    void initTestCase()
    {
        QVERIFY(m_sandbox.start());
        m_director = m_sandbox.signIn(SandboxProcess::directorEmail());
        m_teacher = m_sandbox.signIn(SandboxProcess::teacherEmail());
        m_admin = m_sandbox.signIn(SandboxProcess::adminOfficerEmail());
        m_nonAcademic = m_sandbox.signIn(SandboxProcess::nonAcademicEmail());
        QVERIFY(!m_director.isEmpty() && !m_teacher.isEmpty() && !m_admin.isEmpty() && !m_nonAcademic.isEmpty());
        const QJsonArray groups = m_sandbox.get("/class?limit=200", m_director).object().value("data").toArray();
        QVERIFY(!groups.isEmpty());
        m_armId = groups.first().toObject().value("classes").toArray().first().toObject().value("_id").toString();
        QVERIFY(!m_armId.isEmpty());
    }

    // The statuses keep two kinds of refusal apart: 403 when the role may not publish to that
    // audience, 422 when the director, who may publish, names a type the service does not take
    // from a school.
    void publishRights_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("status");
        QTest::newRow("director to the school") << "director" << "school-to-both" << 201;
        QTest::newRow("director to a class") << "director" << "teacher-to-students" << 201;
        QTest::newRow("teacher to a class") << "teacher" << "teacher-to-students" << 201;
        QTest::newRow("teacher to the school") << "teacher" << "school-to-both" << 403;
        QTest::newRow("admin officer") << "admin" << "school-to-students" << 403;
        QTest::newRow("non-academic") << "nonacademic" << "teacher-to-students" << 403;
        QTest::newRow("platform audience") << "director" << "admin-to-schools" << 422;
    }
    void publishRights()
    {
        QFETCH(QString, who);
        QFETCH(QString, type);
        QFETCH(int, status);
        // The spaces around the header belong to the check: the stored copy must come back trimmed
        // to "Test notice".
        QJsonObject body{{"header", "  Test notice  "}, {"message", "Body"}, {"notificationType", type}};
        if (type == "teacher-to-students")
            body.insert("targetClass", m_armId);
        const auto r = m_sandbox.call("POST", "/notification", body, tokenFor(who));
        QCOMPARE(r.status, status);
        if (status == 201) {
            const QJsonObject stored = notice(r.payload().toObject().value("_id").toString(), m_director);
            QCOMPARE(stored.value("header").toString(), QStringLiteral("Test notice"));
            QCOMPARE(stored.value("status").toString(), QStringLiteral("active"));
        }
    }

    // The teacher may publish this type, as the 201 row of publishRights shows, so the 422 here
    // comes down to the absent targetClass.
    void classBroadcastNeedsAClass()
    {
        const auto r = m_sandbox.call("POST", "/notification",
                                      QJsonObject{{"header", "H"}, {"message", "M"}, {"notificationType", "teacher-to-students"}},
                                      m_teacher);
        QCOMPARE(r.status, 422);
    }

    // The service refuses what the desk would not offer: a teacher touching another author's notice, anyone
    // touching a platform notice.
    void manageRights()
    {
        // The two class notices have the same type and class but different authors, so they show
        // that authorship, not the kind of notice, decides what the teacher may edit. The staff
        // notice serves for the status change further down.
        const QString directorsClassNotice = publish(m_director, "teacher-to-students", "Director's class notice");
        const QString teachersNotice = publish(m_teacher, "teacher-to-students", "Teacher's class notice");
        const QString schoolNotice = publish(m_director, "school-to-teachers", "Staff notice");
        QVERIFY(!directorsClassNotice.isEmpty() && !teachersNotice.isEmpty() && !schoolNotice.isEmpty());
        // The director cannot publish admin-to-schools (publishRights expects 422), so this notice
        // has to be in the sandbox's data already; the last match is used.
        QString platformNotice;
        for (const QJsonValue &v : notices(m_director))
            if (v.toObject().value("notificationType").toString() == "admin-to-schools")
                platformNotice = v.toObject().value("_id").toString();
        QVERIFY(!platformNotice.isEmpty());

        // A well-formed edit, so the refusals below come from the caller's rights and not from the
        // content.
        const QJsonObject edit{{"header", "Changed"}, {"message", "New text"}};
        QCOMPARE(m_sandbox.call("PUT", "/notification/" + directorsClassNotice, edit, m_teacher).status, 403);
        QCOMPARE(m_sandbox.call("PUT", "/notification/" + schoolNotice, edit, m_teacher).status, 403);
        QCOMPARE(m_sandbox.call("DELETE", "/notification/" + schoolNotice, {}, m_teacher).status, 403);
        QCOMPARE(m_sandbox.call("PUT", "/notification/" + platformNotice, edit, m_director).status, 403);
        QCOMPARE(m_sandbox.call("PATCH", "/notification/" + platformNotice + "?status=inactive", QJsonObject(), m_director).status, 403);
        QCOMPARE(m_sandbox.call("PUT", "/notification/" + schoolNotice, edit, m_admin).status, 403);
        // Two PUTs and a DELETE on this notice were refused above; the old header shows it is both
        // still there and unchanged.
        QCOMPARE(notice(schoolNotice, m_director).value("header").toString(), QStringLiteral("Staff notice"));

        // The edit that gave 403 on the director's notice succeeds on the teacher's own. Edits are
        // trimmed too: " Changed " is read back as "Changed".
        QCOMPARE(m_sandbox.call("PUT", "/notification/" + teachersNotice, QJsonObject{{"header", " Changed "}, {"message", "New text"}}, m_teacher).status, 200);
        QCOMPARE(notice(teachersNotice, m_teacher).value("header").toString(), QStringLiteral("Changed"));
        // One space is nothing once trimmed, so even the author is refused, with 422 for the
        // content and not 403 for the rights.
        QCOMPARE(m_sandbox.call("PUT", "/notification/" + teachersNotice, QJsonObject{{"header", " "}, {"message", "x"}}, m_teacher).status, 422);

        QCOMPARE(m_sandbox.call("PATCH", "/notification/" + schoolNotice + "?status=inactive", QJsonObject(), m_director).status, 200);
        QCOMPARE(notice(schoolNotice, m_director).value("status").toString(), QStringLiteral("inactive"));
        // A switched-off staff notice is hidden from the staff it addressed.
        QVERIFY(notice(schoolNotice, m_teacher).isEmpty());
        QCOMPARE(m_sandbox.call("PATCH", "/notification/" + schoolNotice + "?status=bogus", QJsonObject(), m_director).status, 422);

        // Deleting differs from switching off: the notice must be gone from the director's list as
        // well, where an inactive one stays.
        QCOMPARE(m_sandbox.call("DELETE", "/notification/" + teachersNotice, {}, m_teacher).status, 200);
        QVERIFY(notice(teachersNotice, m_director).isEmpty());
        QCOMPARE(m_sandbox.call("DELETE", "/notification/" + directorsClassNotice, {}, m_director).status, 200);
    }

    // Follows a file through three stages: an upload that answers its address, a GET of that
    // address, and a notice that carries it. The address from the first stage feeds the other two.
    void attachmentIsUploadedAndServed()
    {
        // The body is multipart, not JSON, so the request goes past m_sandbox.call and has to set
        // the bearer header itself. The manager must outlive both transfers.
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(m_sandbox.apiBaseUrl() + "/upload/single"));
        req.setRawHeader("Authorization", "Bearer " + m_director.toLatin1());
        // Must stay alive until the upload has finished; making it a child of the reply below
        // frees the two together.
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        // The file name holds a parent-directory step, and the address the service answers must
        // not contain "..", as checked after the upload.
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"../term plan.pdf\"");
        part.setHeader(QNetworkRequest::ContentTypeHeader, "application/pdf");
        part.setBody("%PDF-1.4 term plan");
        multi->append(part);
        QNetworkReply *reply = nam.post(req, multi);
        multi->setParent(reply);
        // post returns before the transfer ends and no event loop runs until wait, so the spy
        // cannot miss the signal. wait spins the loop and gives false after 15 seconds.
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(15000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        const QString url = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject().value("fileUrl").toString();
        reply->deleteLater();
        QVERIFY2(url.startsWith(m_sandbox.apiBaseUrl() + "/uploads/"), qPrintable(url));
        QVERIFY(!url.contains(".."));

        // No Authorization header is sent: the address alone must be enough to get the same bytes
        // back.
        QNetworkReply *fetch = nam.get(QNetworkRequest(QUrl(url)));
        QSignalSpy fetched(fetch, &QNetworkReply::finished);
        QVERIFY(fetched.wait(15000));
        QCOMPARE(fetch->readAll(), QByteArray("%PDF-1.4 term plan"));
        fetch->deleteLater();

        // The address goes in under the key file but is read back as fileUrl.
        const auto r = m_sandbox.call("POST", "/notification",
                                      QJsonObject{{"header", "Term plan"}, {"message", "Attached."}, {"notificationType", "school-to-both"}, {"file", url}},
                                      m_director);
        QCOMPARE(r.status, 201);
        QCOMPARE(notice(r.payload().toObject().value("_id").toString(), m_director).value("fileUrl").toString(), url);
        const auto bad = m_sandbox.call("POST", "/notification",
                                        QJsonObject{{"header", "x"}, {"message", "y"}, {"notificationType", "school-to-both"}, {"file", "file:///etc/passwd"}},
                                        m_director);
        QCOMPARE(bad.status, 422);
    }

    // The type of an upload is the uploader's claim: images and documents are served as such, anything
    // else (a page, a drawing that can carry script) only as a download, never sniffed; the address
    // must name the file it was given.
    void uploadsAreServedSafely_data()
    {
        QTest::addColumn<QByteArray>("claimed");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("download");
        QTest::newRow("png") << QByteArray("image/png") << QByteArray("image/png") << false;
        QTest::newRow("pdf") << QByteArray("application/pdf") << QByteArray("application/pdf") << false;
        QTest::newRow("html") << QByteArray("text/html") << QByteArray("application/octet-stream") << true;
        QTest::newRow("svg") << QByteArray("image/svg+xml") << QByteArray("application/octet-stream") << true;
        // An empty claim means the part is sent with no Content-Type header at all, not with an
        // empty one; it must be served like the html and svg rows.
        QTest::newRow("none") << QByteArray() << QByteArray("application/octet-stream") << true;
    }
    void uploadsAreServedSafely()
    {
        QFETCH(QByteArray, claimed);
        QFETCH(QByteArray, served);
        QFETCH(bool, download);
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(m_sandbox.apiBaseUrl() + "/upload/single"));
        req.setRawHeader("Authorization", "Bearer " + m_director.toLatin1());
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"notice.bin\"");
        if (!claimed.isEmpty())
            part.setHeader(QNetworkRequest::ContentTypeHeader, claimed);
        // Every row sends this same script text, even the ones claimed as png or pdf, so the
        // served type has to follow from the claim and not from the content.
        part.setBody("<script>alert(1)</script>");
        multi->append(part);
        QNetworkReply *reply = nam.post(req, multi);
        multi->setParent(reply);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(15000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        const QString url =
            QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject().value("fileUrl").toString();
        reply->deleteLater();

        QNetworkReply *fetch = nam.get(QNetworkRequest(QUrl(url)));
        QSignalSpy fetched(fetch, &QNetworkReply::finished);
        QVERIFY(fetched.wait(15000));
        QCOMPARE(fetch->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(fetch->rawHeader("Content-Type"), served);
        QCOMPARE(fetch->rawHeader("X-Content-Type-Options"), QByteArray("nosniff"));
        // Compares two booleans, so an inline file must lack the attachment prefix just as a
        // download must have it: both sides are false for png and true for svg.
        QCOMPARE(fetch->rawHeader("Content-Disposition").startsWith("attachment"), download);
        QCOMPARE(fetch->readAll(), QByteArray("<script>alert(1)</script>"));
        fetch->deleteLater();

        // section('/', 0, -2) drops the last segment: a/b/notice.bin becomes a/b, and the request
        // goes to a/b/other.html. The 404 shows that the last segment counts; if it were ignored,
        // a file could be fetched under a name of the caller's choosing.
        QNetworkReply *renamed = nam.get(QNetworkRequest(QUrl(url.section('/', 0, -2) + "/other.html")));
        QSignalSpy renamedDone(renamed, &QNetworkReply::finished);
        QVERIFY(renamedDone.wait(15000));
        QCOMPARE(renamed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        renamed->deleteLater();
    }

    // One ticket is filed, answered and resolved, and the steps depend on that order: the reply
    // count of 1 holds because the ticket is new.
    void ticketLifecycle()
    {
        const auto filed = m_sandbox.call("POST", "/complain/staff-to-school",
                                          QJsonObject{{"subject", " Broken window "}, {"message", "In SSS1 B."}}, m_teacher);
        QCOMPARE(filed.status, 201);
        const QString id = filed.payload().toObject().value("_id").toString();
        // The body sent above has no complainType; the service has to derive it from the path the
        // ticket was filed under.
        QCOMPARE(ticket(id).value("complainType").toString(), QStringLiteral("staff-to-school"));
        QCOMPARE(ticket(id).value("subject").toString(), QStringLiteral("Broken window"));
        QCOMPARE(ticket(id).value("senderId").toObject().value("firstName").toString(), QStringLiteral("Emeka"));
        QCOMPARE(m_sandbox.call("POST", "/complain/school-to-admin", QJsonObject{{"subject", ""}, {"message", "x"}}, m_teacher).status, 422);

        // The response carries the updated ticket under complaint, at its top level; the list is
        // then read again to show that the reply was stored.
        const auto replied = m_sandbox.call("POST", "/complain/school/" + id + "/reply", QJsonObject{{"message", "We will fix it."}}, m_director);
        QCOMPARE(replied.status, 201);
        QCOMPARE(replied.object().value("complaint").toObject().value("replies").toArray().size(), 1);
        QCOMPARE(ticket(id).value("replies").toArray().first().toObject().value("message").toString(), QStringLiteral("We will fix it."));
        QCOMPARE(m_sandbox.call("POST", "/complain/school/" + id + "/reply", QJsonObject{{"message", "  "}}, m_director).status, 422);

        QCOMPARE(m_sandbox.call("PATCH", "/complain/school/" + id + "/resolve", {}, m_teacher).status, 200);
        QCOMPARE(ticket(id).value("status").toString(), QStringLiteral("resolved"));
        // Staff outside management see only their own tickets.
        QCOMPARE(m_sandbox.call("PATCH", "/complain/school/" + id + "/resolve", {}, m_nonAcademic).status, 404);
        // Finance is refused the whole list with 403, while the non-academic account gets 404 for
        // one ticket outside its view.
        const QString finance = m_sandbox.signIn(SandboxProcess::financeEmail());
        QVERIFY(!finance.isEmpty());
        QCOMPARE(m_sandbox.get("/complain/school", finance).status, 403);
    }

    void calendarLimits_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // Base for the rows: the others copy it and change a single key, so a refusal can be put
        // down to that key. A null endDate stands for an event of one day.
        const QJsonObject ok{{"title", "Prize day"}, {"description", ""}, {"category", "event"}, {"startDate", "2026-07-10"}, {"endDate", QJsonValue::Null}};
        QTest::newRow("one day") << ok << 201;
        QJsonObject sameDay = ok;
        sameDay["endDate"] = "2026-07-10";
        QTest::newRow("ends the same day") << sameDay << 201;
        QJsonObject before = ok;
        // One day before the start of 10 July; together with the row above, this fixes the limit
        // at an end equal to the start.
        before["endDate"] = "2026-07-09";
        QTest::newRow("ends before it starts") << before << 422;
        QJsonObject longTitle = ok;
        // With the row of 120 below, this pins the limit: 120 characters are accepted, 121 are
        // not.
        longTitle["title"] = QString(121, 'x');
        QTest::newRow("title of 121") << longTitle << 422;
        QJsonObject title120 = ok;
        title120["title"] = QString(120, 'x');
        QTest::newRow("title of 120") << title120 << 201;
        QJsonObject longDetails = ok;
        longDetails["description"] = QString(501, 'x');
        QTest::newRow("details of 501") << longDetails << 422;
        QJsonObject noStart = ok;
        noStart["startDate"] = "";
        QTest::newRow("no start") << noStart << 422;
        QJsonObject badType = ok;
        badType["category"] = "party";
        QTest::newRow("unknown type") << badType << 422;
    }
    void calendarLimits()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const auto r = m_sandbox.call("POST", "/calendar", body, m_admin);
        QCOMPARE(r.status, status);
        if (status != 201)
            return;
        const QString id = r.payload().toObject().value("_id").toString();
        QJsonObject stored;
        // Read with the non-academic token, so an event made by the admin officer must be visible
        // to staff who did not make it.
        for (const QJsonValue &v : m_sandbox.get("/calendar", m_nonAcademic).object().value("data").toArray())
            if (v.toObject().value("_id").toString() == id)
                stored = v.toObject();
        QCOMPARE(stored.value("startDate").toString(), body.value("startDate").toString());
        // Compared as QJsonValue because toString() would turn null, a missing key and an empty
        // string into the same text; a null end has to come back as null.
        QCOMPARE(stored.value("endDate"), body.value("endDate"));
        QCOMPARE(m_sandbox.call("DELETE", "/calendar/" + id, {}, m_admin).status, 200);
    }

    void calendarWritesNeedManagement()
    {
        const QJsonObject ok{{"title", "Prize day"}, {"category", "event"}, {"startDate", "2026-07-10"}, {"endDate", QJsonValue::Null}};
        QCOMPARE(m_sandbox.call("POST", "/calendar", ok, m_teacher).status, 403);
        const QString id = m_sandbox.call("POST", "/calendar", ok, m_director).payload().toObject().value("_id").toString();
        QJsonObject edited = ok;
        edited["title"] = "Speech and prize day";
        edited["endDate"] = "2026-07-11";
        QCOMPARE(m_sandbox.call("PUT", "/calendar/" + id, edited, m_director).status, 200);
        QCOMPARE(m_sandbox.call("DELETE", "/calendar/" + id, {}, m_teacher).status, 403);
        bool found = false;
        for (const QJsonValue &v : m_sandbox.get("/calendar", m_teacher).object().value("data").toArray())
            if (v.toObject().value("_id").toString() == id) {
                // The comparisons run only on a match; without this flag a missing event would let
                // the test pass.
                found = true;
                QCOMPARE(v.toObject().value("title").toString(), QStringLiteral("Speech and prize day"));
                QCOMPARE(v.toObject().value("endDate").toString(), QStringLiteral("2026-07-11"));
            }
        QVERIFY(found);
    }

    // The log holds the write made just before, with its author, and the service filters and pages it.
    void activityLogRecordsWritesAndSignIns()
    {
        // Has to be the last write before the log is read: the newest entry comes first, and
        // another one in between would take its place.
        const auto made = m_sandbox.call("POST", "/calendar",
                                         QJsonObject{{"title", "Audit check"}, {"category", "other"}, {"startDate", "2026-08-01"}, {"endDate", QJsonValue::Null}},
                                         m_admin);
        QCOMPARE(made.status, 201);
        auto page = m_sandbox.get("/activity-logs/school?page=1&limit=5", m_director).payload().toObject();
        const QJsonArray first = page.value("activities").toArray();
        QCOMPARE(first.size(), 5);
        const QJsonObject latest = first.first().toObject();
        QCOMPARE(latest.value("module").toString(), QStringLiteral("calendar"));
        QCOMPARE(latest.value("action").toString(), QStringLiteral("CREATE"));
        QCOMPARE(latest.value("status").toString(), QStringLiteral("success"));
        QCOMPARE(latest.value("userId").toObject().value("staffType").toString(), QStringLiteral("admin-officer"));
        QVERIFY(latest.value("details").toString().contains("/calendar"));
        // Kept for the count further down. More than five entries also means that page 2 at
        // limit=5 is not empty.
        const int total = page.value("totalActivities").toInt();
        QVERIFY(total > 5);

        QVERIFY(m_sandbox.signIn(SandboxProcess::adminOfficerEmail(), "not-the-password").isEmpty());
        const QJsonArray failedAuth = m_sandbox.get("/activity-logs/school?limit=100&module=auth&status=failed", m_director)
                                          .payload().toObject().value("activities").toArray();
        QVERIFY(!failedAuth.isEmpty());
        QCOMPARE(failedAuth.first().toObject().value("action").toString(), QStringLiteral("LOGIN"));
        for (const QJsonValue &v : failedAuth) {
            QCOMPARE(v.toObject().value("module").toString(), QStringLiteral("auth"));
            QCOMPARE(v.toObject().value("status").toString(), QStringLiteral("failed"));
        }
        // Searches the raw response, not chosen fields, so the password tried above may not turn
        // up anywhere in it. This has to follow the failed sign-in, or there would be nothing to
        // look for.
        const auto log = m_sandbox.get("/activity-logs/school?limit=1000", m_director);
        QVERIFY(!QString::fromUtf8(log.body).contains("not-the-password"));

        const QJsonObject second = m_sandbox.get("/activity-logs/school?page=2&limit=5", m_director).payload().toObject();
        // Only the failed sign-in was added since total was read; the GET requests in between must
        // not be logged. If total was 40, 41 is expected now.
        QCOMPARE(second.value("totalActivities").toInt(), total + 1);
        // The new entry moved the others down by one, so the one that was fifth now opens page 2
        // at place six and still differs from the old first.
        QVERIFY(second.value("activities").toArray().first().toObject().value("_id") != first.first().toObject().value("_id"));
        QCOMPARE(m_sandbox.get("/activity-logs/school", m_teacher).status, 403);
    }
};

QTEST_GUILESS_MAIN(SandboxCommunicationTest)
#include "SandboxCommunicationTest.moc"
