#pragma once

#include "ResultsOverviewData.h"

#include <QFrame>
#include <QImage>

class QLabel;

namespace korvex {

// One student's terminal report, laid out the same on screen and on an A4 page: the school block,
// the facts, the subject table, both comments and the reference.
class ReportCard : public QFrame {
    Q_OBJECT
public:
    // `schoolName` is the name to print (the signed-in user's school, else the result's, else "School").
    ReportCard(const StudentResult &result, const QString &schoolName, const QImage &logo = {},
               QWidget *parent = nullptr);

    const StudentResult &result() const { return m_result; }
    void setLogo(const QImage &logo);
    bool hasLogo() const;
    // Shows the stored comments again after they were saved.
    void setResult(const StudentResult &result);

    // The school name a card prints: the user's school name, else the result's, else "School".
    static QString schoolNameFor(const StudentResult &result, const QString &userSchoolName);
    // The logo address of a result, empty when none.
    static QString logoAddressOf(const StudentResult &result);

private:
    void build();

    StudentResult m_result;
    QString m_schoolName;
    QImage m_logoImage;
    QLabel *m_logo = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace korvex
