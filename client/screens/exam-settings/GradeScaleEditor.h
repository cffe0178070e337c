#pragma once

#include "kit/Grading.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace korvex {

// The rows of a grading scale: a grade of at most 3 characters shown in capitals, the lowest score
// that earns it (0 to 100) and a remark of at most 40 characters. A scale keeps 2 to 12 rows.
class GradeScaleEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinRows = 2;
    static constexpr int kMaxRows = 12;

    struct Row {
        QLineEdit *grade;
        QLineEdit *score;
        QLineEdit *remark;
        QPushButton *remove;
    };

    // The bands to save, or the sentence that says why the rows cannot be saved.
    struct Reading {
        QList<GradeBand> bands;
        QString error;
    };

    explicit GradeScaleEditor(QWidget *parent = nullptr);

    void setBands(const QList<GradeBand> &bands);
    // Rows with a blank grade are left out; an empty score counts as 0. Refused (the error set, the
    // field in question focused): a score outside 0 to 100, a lowest band above 0, two bands with one
    // minimum, bands not listed from the highest minimum down.
    Reading read() const;

    const QList<Row> &rows() const { return m_rows; }
    // The fields row by row, then the add button: the order Tab walks them.
    QList<QWidget *> focusOrder() const;
    QPushButton *addButton() const { return m_add; }

Q_SIGNALS:
    // Enter in a field: the rows are ready to save.
    void submitRequested();
    // Rows were added, removed or replaced.
    void rowsChanged();

public Q_SLOTS:
    void addRow();
    void removeRow(int index);

private:
    Row makeRow(const GradeBand &band);
    void updateLimits();

    QVBoxLayout *m_rowsLayout;
    QList<Row> m_rows;
    QList<QWidget *> m_rowWidgets;
    QPushButton *m_add;
};

} // namespace korvex
