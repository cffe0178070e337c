#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvex::sandbox {

class DocumentStore;

// A small fixed-seed generator, so the demo school is the same on every machine and every run.
class SeedRandom {
public:
    explicit SeedRandom(quint32 seed) : m_state(seed) {}
    quint32 next()
    {
        // mulberry32
        quint32 t = (m_state += 0x6D2B79F5u);
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return t ^ (t >> 14);
    }
    int range(int lo, int hi) { return lo + int(next() % quint32(hi - lo + 1)); } // inclusive
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <typename T> const T &pick(const QList<T> &list) { return list.at(range(0, int(list.size()) - 1)); }

private:
    quint32 m_state;
};

struct SeedArm {
    QString id;
    QString code;
    QString subclass;
    QString sectionId;
    QString sectionName;
    int level = 0; // 1..n within the section, for choosing subjects and ages
};

// What the seed steps share: the identifiers of what earlier steps created.
struct SeedContext {
    SeedContext(DocumentStore &s, QString school) : store(s), schoolId(std::move(school)) {}

    DocumentStore &store;
    QString schoolId;
    QString directorId;
    QString adminId;
    QString financeId;
    QStringList teacherIds;                  // every teacher, the signing-in ones first
    QList<QPair<QString, QString>> sections; // name, id, in creation order (a hash would reorder per run)
    QList<SeedArm> arms;
    QString pastSessionId, currentSessionId;
    QString pastSessionName, currentSessionName;
    QStringList pastTermIds, currentTermIds;       // 1st, 2nd, 3rd
    QHash<QString, QStringList> subjectsBySection; // section id -> subject ids
    QStringList studentIds;
    SeedRandom random{20250908u};

    QString stamp(int dayOffset, int hour = 9) const; // a fixed date-time from 2025-09-01 on
};

void seedAcademic(SeedContext &ctx);
void seedStudents(SeedContext &ctx);
// Adds generated students, spread over every arm, until the school has `total`.
void growStudents(SeedContext &ctx, int total);
void seedAssessment(SeedContext &ctx);
void seedFinance(SeedContext &ctx);
void seedCommunication(SeedContext &ctx);

} // namespace korvex::sandbox
