#pragma once

#include "data/ApiTypes.h"

#include <QString>

namespace korvex {

struct AllPages;

// The sentence shown when a network failure stops an operation that needs the service.
// What a write that must reach the service at once (not through the queue) says when it got no
// answer: in words, and that nothing typed was lost.
inline constexpr const char *kSaveOfflineSentence =
    "Could not save: no connection to the school service. Your changes are still here.";
inline constexpr const char *kOfflineSentence = "You appear to be offline. This needs an internet connection.";
// The sentence shown when the service was reached but its answer did not come in time.
inline constexpr const char *kTooSlowSentence =
    "The service is too slow to answer right now. Please try again in a moment.";

// The message to show for a failure: with an HTTP response, the service's `message` from the body,
// or the fallback when it has none; without a response, what happened: the wait ran out (the
// too-slow sentence), the service sent the request to another address (that failure's own
// sentence), or no network (the offline sentence).
QString errorText(const ApiError &error, const QString &fallback);
QString errorText(const ApiResult &result, const QString &fallback); // empty when the result is a success

// The service's `message`, else the failure's own message (a network error's text), else the fallback.
QString serviceOrOwnMessage(const ApiError &error, const QString &fallback);
// A direct write's failure: kSaveOfflineSentence without an answer, else as serviceOrOwnMessage.
QString saveFailureText(const ApiError &error, const QString &fallback);
// As errorText for a network failure (the offline sentence); otherwise as serviceOrOwnMessage.
QString failureText(const ApiError &error, const QString &fallback);

// Said over a paged list that could not be read to its end: which pages are shown, of how many.
// `what` names the items ("applicants").
QString partialListText(const AllPages &pages, const QString &what);

} // namespace korvex
