/*
 * Turns a request into the method, headers and body to send, and turns what comes back into a
 * result. prepare comes before sending; it picks the body encoding and calls encodeMultipart for
 * forms. After the exchange, finish builds a response or an error from the status, headers and
 * bytes, while networkError covers an exchange that gave no response. The functions keep no state
 * between calls.
 */
#include "HttpWire.h"

#include <QRandomGenerator>

namespace korvex::wire {

namespace {

// The comparison is case-sensitive, so the method must already be upper case; prepare sees to
// that.
bool sendsBody(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

bool hasHeader(const RawHeaders &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray makeBoundary()
{
    QByteArray b("----KorvexFormBoundary");
    for (int i = 0; i < 16; ++i)
        b += "0123456789abcdef"[QRandomGenerator::global()->bounded(16)];
    return b;
}

} // namespace

Outgoing prepare(const ApiRequest &request)
{
    Outgoing out;
    out.method = request.method.isEmpty() ? QByteArrayLiteral("GET") : request.method.toUpper().toLatin1();
    // Decided before the headers are copied: a Content-Type from the caller cannot name the
    // boundary made below, and without it the receiver could not split the parts.
    const bool multipart = request.data && std::holds_alternative<MultipartForm>(*request.data);
    for (const auto &[name, value] : request.headers) {
        if (multipart && name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0)
            continue;
        out.headers.append(qMakePair(name.toUtf8(), value.toUtf8()));
    }
    if (!hasHeader(out.headers, "Accept"))
        out.headers.append(qMakePair(QByteArray("Accept"), QByteArray(kAccept)));

    // A GET with data ends here with out.body unset, which is not the same as a body that is set
    // but empty.
    if (!request.data || !sendsBody(out.method))
        return out;
    const RequestBody &body = *request.data;
    if (multipart) {
        const QByteArray boundary = makeBoundary();
        out.body = encodeMultipart(std::get<MultipartForm>(body), boundary);
        out.headers.append(qMakePair(QByteArray("Content-Type"), "multipart/form-data; boundary=" + boundary));
    } else if (const QString *text = std::get_if<QString>(&body)) {
        out.body = text->toUtf8();
    } else {
        const QJsonValue &value = std::get<QJsonValue>(body);
        if (value.isUndefined())
            return out;
        // A JSON string goes out as its bare text, without quotes or a default Content-Type; an
        // object such as {"a":1} is serialised and labelled application/json unless the caller
        // named a type.
        out.body = value.isString() ? value.toString().toUtf8() : json::stringify(value).toUtf8();
        if (!value.isString() && !hasHeader(out.headers, "Content-Type"))
            out.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    return out;
}

QByteArray encodeMultipart(const MultipartForm &form, const QByteArray &boundary)
{
    QByteArray out;
    for (const MultipartPart &part : form.parts) {
        out += "--" + boundary + "\r\n";
        QByteArray disposition = "Content-Disposition: form-data; name=\"" + part.name.toUtf8() + "\"";
        if (!part.fileName.isEmpty()) {
            QByteArray fileName = part.fileName.toUtf8();
            // A quote or line break would end the quoted value or the header line early, so
            // a"b.csv is sent as a%22b.csv.
            fileName.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
            disposition += "; filename=\"" + fileName + "\"";
        }
        out += disposition + "\r\n";
        if (!part.contentType.isEmpty())
            out += "Content-Type: " + part.contentType.toUtf8() + "\r\n";
        out += "\r\n" + part.data + "\r\n";
    }
    // With boundary B each part opens with --B and the body closes with --B--; a form without
    // parts is the closing line alone.
    out += "--" + boundary + "--\r\n";
    return out;
}

ApiResult finish(const ApiRequest &request, int status, const QString &statusText, const RawHeaders &headers,
                 const QByteArray &body)
{
    ApiResponse response;
    const std::optional<QJsonValue> parsed = json::parse(body);
    response.data = parsed ? *parsed : QJsonValue(QString::fromUtf8(body));
    response.status = status;
    response.statusText = statusText;
    response.config = request;
    for (const auto &[name, value] : headers) {
        const QString lower = QString::fromLatin1(name).toLower();
        bool merged = false;
        // Repeated headers are joined at the first one's place: "Vary: a" and "vary: b" become one
        // entry, vary with "a, b".
        for (auto &existing : response.headers) {
            if (existing.first == lower) {
                existing.second += QStringLiteral(", ") + QString::fromUtf8(value);
                merged = true;
                break;
            }
        }
        if (!merged)
            response.headers.append({lower, QString::fromUtf8(value)});
    }
    if (status >= 200 && status <= 299) {
        // This API answers reads in JSON; anything else with a success status is not its answer. A
        // write may be acknowledged in plain words, but never with a web page or broken JSON.
        if (!parsed && !body.trimmed().isEmpty()) {
            // A blank body does not get here, so an empty 204 succeeds with an empty string as
            // data. A text/plain "Saved" is accepted for a POST but not for a GET.
            const QString type = response.header(QStringLiteral("content-type")).toLower();
            const bool read = request.method.isEmpty() || request.method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0;
            if (read || type.contains(QLatin1String("html")) || type.contains(QLatin1String("json")))
                return unreadableAnswer(response);
        }
        return response;
    }
    ApiError error;
    error.message = QStringLiteral("Request failed with status code %1").arg(status);
    // Any status outside 200 to 299 lands here, 3xx included: 304 and 404 give ERR_BAD_REQUEST,
    // 503 gives ERR_BAD_RESPONSE.
    error.code = status >= 500 ? QStringLiteral("ERR_BAD_RESPONSE") : QStringLiteral("ERR_BAD_REQUEST");
    error.config = request;
    error.response = std::move(response);
    return error;
}

ApiError networkError(const ApiRequest &request, const QString &message, const QString &code)
{
    ApiError error;
    error.message = message.isEmpty() ? QStringLiteral("Network Error") : message;
    error.code = code;
    error.config = request;
    return error;
}

} // namespace korvex::wire
