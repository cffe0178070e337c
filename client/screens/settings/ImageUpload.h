#pragma once

#include "data/ApiTypes.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace korvex {

class ApiClient;

namespace settings {

// A picture the user chose for a logo or a profile, read from the disk.
struct ChosenImage {
    QString path;
    QString fileName;
    QString contentType; // image/png, image/jpeg or image/gif
    QByteArray bytes;
    QString refusal; // why the file cannot be sent; empty when it can
};

// The image chooser (JPG, JPEG, PNG, GIF); empty when cancelled. Goes through the kit's file
// dialogs, so tests hand the path without a dialog.
QString chooseImageFile(QWidget *parent, const QString &caption);

// Reads the file and checks that it really is one of the accepted pictures (by its content, not
// only its name), so nothing else is sent to the service as a picture.
ChosenImage readImageFile(const QString &path);

// The address of an uploaded file: body `fileUrl`, else `url` of body `data`, else `fileUrl` of body
// `data`; empty when none.
QString uploadedAddress(const QJsonValue &body);

struct UploadOutcome {
    QString address;               // set on success
    std::optional<ApiError> error; // the upload's failure
};

// POST /upload/single with the picture in the field `file`. An answer without an address is
// neither an address nor an error: the caller says which step failed.
QCoro::Task<UploadOutcome> uploadImage(ApiClient *api, ChosenImage image);

} // namespace settings
} // namespace korvex
