#include "ErrorText.h"

namespace korvex {

QString errorText(const ApiError &error, const QString &fallback)
{
    if (error.isNetworkFailure())
        return QString::fromUtf8(kOfflineSentence);
    const QString message = error.serviceMessage();
    return message.isEmpty() ? fallback : message;
}

QString errorText(const ApiResult &result, const QString &fallback)
{
    return result.ok() ? QString() : errorText(result.error(), fallback);
}

} // namespace korvex
