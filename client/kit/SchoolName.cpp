/*
 * Takes the first school name that is not blank, trying the session's user before the school
 * store.
 */
#include "SchoolName.h"

#include "data/SchoolStore.h"
#include "data/SessionStore.h"

namespace korvex {

using namespace Qt::Literals::StringLiterals;

QString schoolNameFor(const SessionStore *session, const SchoolStore *school)
{
    // Either pointer may be null. A missing school object or a name that is not text reads as
    // empty, so the next source is tried.
    if (session && session->state().user) {
        const QString name = session->state().user->value(u"school"_s).toObject().value(u"schoolName"_s).toString();
        if (!name.trimmed().isEmpty())
            return name.trimmed();
    }
    if (school) {
        const QString name = school->state().school.toObject().value(u"schoolName"_s).toString();
        if (!name.trimmed().isEmpty())
            return name.trimmed();
    }
    return {};
}

} // namespace korvex
