/*
 * Picks the one sentence a screen shows for a failed request, from fixed sentences, the service's
 * own message and the caller's fallback. The functions differ in what a network failure yields and
 * in whether the error's own message is tried before the fallback.
 */
#include "ErrorText.h"

#include "data/Paging.h"

namespace korvex {

QString errorText(const ApiError &error, const QString &fallback)
{
    if (error.isNetworkFailure()) {
        // A redirect that counts as a network failure has its own text, so it is tested first;
        // otherwise the timeout or offline sentence would replace it.
        if (error.redirected && !error.message.isEmpty())
            return error.message;
        return QString::fromUtf8(error.timedOut ? kTooSlowSentence : kOfflineSentence);
    }
    const QString message = error.serviceMessage();
    return message.isEmpty() ? fallback : message;
}

QString errorText(const ApiResult &result, const QString &fallback)
{
    return result.ok() ? QString() : errorText(result.error(), fallback);
}

QString serviceOrOwnMessage(const ApiError &error, const QString &fallback)
{
    if (const QString message = error.serviceMessage(); !message.isEmpty())
        return message;
    return error.message.isEmpty() ? fallback : error.message;
}

QString saveFailureText(const ApiError &error, const QString &fallback)
{
    return error.isNetworkFailure() ? QString::fromUtf8(kSaveOfflineSentence) : serviceOrOwnMessage(error, fallback);
}

QString failureText(const ApiError &error, const QString &fallback)
{
    return error.isNetworkFailure() ? errorText(error, fallback) : serviceOrOwnMessage(error, fallback);
}

QString partialListText(const AllPages &pages, const QString &what)
{
    return QStringLiteral("Showing the %1 of %2 of %3 pages; the rest could not be read.")
        .arg(what)
        .arg(pages.pagesRead)
        .arg(pages.totalPages);
}

} // namespace korvex
