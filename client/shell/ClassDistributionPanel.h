#pragma once

#include <QFrame>
#include <QJsonArray>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace korvex {

// "Student Distribution By Class": the first six classes of the overview with a bar each, measured
// against the school's total.
class ClassDistributionPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShown = 6;
    static constexpr int kBarScale = 1000; // bars hold tenths of a percent

    explicit ClassDistributionPanel(QWidget *parent = nullptr);

    void setDistribution(const QJsonArray &classDistribution, double totalStudents);

    // Per shown class: code, "<n> students" and the bar's share in percent.
    struct Row {
        QString classCode;
        QString students;
        double percent = 0;
    };
    QList<Row> rows() const { return m_rows; }
    // The bar's share in percent: n over the total (1 when that is 0 or missing), capped at 100.
    static double share(double students, double total);

Q_SIGNALS:
    void viewClassesRequested();

private:
    QVBoxLayout *m_list;
    QWidget *m_empty;
    QList<QWidget *> m_rowWidgets;
    QList<Row> m_rows;
};

} // namespace korvex
