#pragma once

#include "data/Json.h"

#include <QJsonValue>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace korvex::finance {

// A text field of a service record: a text as it is, a number written out, anything else (missing,
// null, an object) empty, never "undefined" or "null".
inline QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return json::toText(v);
    return {};
}

// Every label under root shows its text as plain text: the error banners of the kit show the service's
// messages, which are outside text.
inline void plainLabelsUnder(QWidget *root)
{
    for (QLabel *label : root->findChildren<QLabel *>(QStringLiteral("errorBannerText")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace korvex::finance
