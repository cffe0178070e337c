#pragma once

#include <QString>

namespace korvex::sandbox {

class DocumentStore;

// The school's academic and financial records: sections, classes, sessions, terms, subjects,
// students, scores, results, fees, payments, expenses, inventory, notifications, complaints, calendar.
class SeedData {
public:
    SeedData(DocumentStore &store, QString schoolId) : m_store(store), m_schoolId(std::move(schoolId)) {}
    void run();

private:
    DocumentStore &m_store;
    QString m_schoolId;
};

} // namespace korvex::sandbox
