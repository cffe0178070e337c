#pragma once

#include <QString>

namespace korvex::sandbox {

class DocumentStore;

// Fills an empty store with the demonstration school. Deterministic: the same password gives the same
// records, identifiers and dates (only the password hashes' salts differ).
class DemoSeed {
public:
    // students: grow the school to this many students (0: the demo school's own 319).
    DemoSeed(DocumentStore &store, QString demoPassword, int students = 0);
    bool run(QString *error);
    static bool isSeeded(const DocumentStore &store);

private:
    bool refreshSeedPasswords(QString *error);
    void seedSchools();
    void seedStaff(struct SeedContext &ctx);

    DocumentStore &m_store;
    QString m_password;
    int m_students = 0;
    QString m_schoolId;
    QString m_branchId;
};

} // namespace korvex::sandbox
