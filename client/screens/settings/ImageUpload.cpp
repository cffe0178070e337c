/*
 * Takes a picture from the file chooser to an address on the service. The chosen path goes to
 * readImageFile, which fills a ChosenImage with the bytes and content type or with a refusal, and
 * uploadImage sends that and picks the address out of the answer. uploadImage does not look at the
 * refusal, so the caller has to test it first.
 */
#include "ImageUpload.h"

#include "data/ApiClient.h"
#include "data/Json.h"
#include "kit/FileDialogs.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace korvex::settings {

using namespace Qt::Literals::StringLiterals;

QString chooseImageFile(QWidget *parent, const QString &caption)
{
    return fileDialogs::openFileName({parent, caption, {}, u"Images (*.jpg *.jpeg *.png *.gif)"_s});
}

ChosenImage readImageFile(const QString &path)
{
    ChosenImage image;
    image.path = path;
    image.fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        image.refusal = u"The file %1 could not be read."_s.arg(image.fileName);
        return image;
    }
    image.bytes = file.readAll();
    // The reader sees only the bytes, not the file name, so a text file renamed to "photo.png" is
    // refused.
    QBuffer buffer(&image.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format == "png")
        image.contentType = u"image/png"_s;
    else if (format == "jpeg" || format == "jpg")
        image.contentType = u"image/jpeg"_s;
    else if (format == "gif")
        image.contentType = u"image/gif"_s;
    // The bytes stay filled in after this refusal, so an empty refusal is the only sign that the
    // picture can be sent.
    if (image.contentType.isEmpty() || !reader.canRead())
        image.refusal = u"%1 is not a JPG, JPEG, PNG or GIF picture."_s.arg(image.fileName);
    return image;
}

QString uploadedAddress(const QJsonValue &body)
{
    const QJsonValue direct = json::member(body, u"fileUrl"_s);
    if (direct.isString() && !direct.toString().trimmed().isEmpty())
        return direct.toString().trimmed();
    // The local service wraps the address as `data.fileUrl`; it is read last.
    const QJsonValue data = json::member(body, u"data"_s);
    // A blank or non-string `url` does not end the search; `fileUrl` is tried next.
    for (const QString &key : {u"url"_s, u"fileUrl"_s}) {
        const QJsonValue nested = json::member(data, key);
        if (nested.isString() && !nested.toString().trimmed().isEmpty())
            return nested.toString().trimmed();
    }
    return {};
}

QCoro::Task<UploadOutcome> uploadImage(ApiClient *api, ChosenImage image)
{
    UploadOutcome outcome;
    QString fileName = image.fileName;
    QByteArray bytes = image.bytes;
    QString contentType = image.contentType;
    const ApiResult result = co_await api->upload(std::move(fileName), std::move(bytes), std::move(contentType));
    if (!result)
        outcome.error = result.error();
    else
        outcome.address = uploadedAddress(result.response().data);
    co_return outcome;
}

} // namespace korvex::settings
