#pragma once

#include "ResultsOverviewData.h"

#include <QFrame>
#include <QJsonObject>

#include <qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korvex {

class MutationQueue;

// The comments of one result: the class teacher's, and the head teacher's for those who may write it.
// A save goes through the write queue, so without a connection it waits on this computer.
class CommentsEditor : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 500;

    CommentsEditor(const StudentResult &result, bool canWriteHeadComment, MutationQueue *queue,
                   QWidget *parent = nullptr);

    QPlainTextEdit *teacherEdit() const { return m_teacher; }
    QPlainTextEdit *headEdit() const { return m_head; } // null without the right
    QPushButton *saveButton() const { return m_save; }
    QLabel *messageLabel() const { return m_message; }
    // Shows what is stored now (after a save merged elsewhere).
    void setStored(const StudentResult &result);

    // What a save sends: both texts trimmed for the head roles, else the class teacher's text alone.
    static QJsonObject payloadFor(const QString &teacher, const QString &head, bool canWriteHeadComment);

Q_SIGNALS:
    void commentsSaved(const QString &resultId, const QJsonObject &payload, bool queued);

private:
    void updateSaveButton();
    void save();
    QCoro::Task<void> send(QJsonObject payload);

    QString m_resultId;
    QString m_studentName;
    QString m_storedTeacher, m_storedHead;
    bool m_canWriteHead;
    bool m_busy = false;
    MutationQueue *m_queue;
    QPlainTextEdit *m_teacher;
    QPlainTextEdit *m_head = nullptr;
    QPushButton *m_save;
    QLabel *m_message;
};

} // namespace korvex
