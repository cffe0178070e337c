#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace korvex::answershapes {

// What the answer to a read must hold for the screen that reads it. An answer of another shape
// (a list where the overview's record belongs, a wrapper whose `data` is null, a bare "ok") is not
// this request's answer: it is refused as unreadable, never stored for offline use and never shown
// as zeros or an empty list.
enum class Kind { Record, List };

struct Shape {
    QString pattern; // a path below the API base; "*" stands for one path segment (an id)
    // Where the screen finds what it reads: a member looked up in the payload (the body's `data`
    // when present and truthy) and then in the body as it came. Empty: the payload itself; a record
    // then is the body's `data`, or a bare body with members of its own (not only a message).
    QString where;
    Kind kind = Kind::Record;
};

// Every read whose shape is known, one line per endpoint.
const QList<Shape> &table();

// The shape for a request path (its query, if any, ignored); none for a path the table does not
// name.
std::optional<Shape> shapeFor(const QString &path);

// True when the body holds what the shape says, or when the path has no shape.
bool fits(const QString &path, const QJsonValue &body);

} // namespace korvex::answershapes
