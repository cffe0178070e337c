/*
 * Builds a write's description by moving each argument into its field; displaySnapshot stays
 * empty, so a caller that wants one sets it on the result.
 */
#include "MutationDescriptor.h"

namespace korvex {

MutationDescriptor makeWrite(QString feature, QString operation, QString method, QString path,
                             std::optional<QJsonValue> payload, std::optional<QString> entityId)
{
    MutationDescriptor d;
    d.feature = std::move(feature);
    d.operation = std::move(operation);
    d.method = std::move(method);
    d.path = std::move(path);
    d.payload = std::move(payload);
    d.entityId = std::move(entityId);
    return d;
}

} // namespace korvex
