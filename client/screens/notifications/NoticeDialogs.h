#pragma once

#include "NotificationRecords.h"

#include "kit/FormModal.h"
#include "kit/Modal.h"

#include <QJsonArray>
#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvex {

// "Publish Campus Announcement": audience, class (for a class broadcast), headline, message and an
// optional attachment. The screen uploads the file and sends the announcement.
class ComposeNoticeDialog : public FormModal {
    Q_OBJECT
public:
    explicit ComposeNoticeDialog(QWidget *owner);

    void setAudiences(const QList<notices::Audience> &audiences, const QString &initial);
    void setClasses(const QJsonArray &arms);
    // The file chosen by the user (the screen's chooser, or a test).
    void setAttachment(const QString &path);
    QString attachment() const { return m_file; }

    QComboBox *audienceField() const { return m_audience; }
    QComboBox *classField() const { return m_class; }
    QLineEdit *headlineField() const { return m_headline; }
    QPlainTextEdit *messageField() const { return m_message; }
    QPushButton *attachButton() const { return m_attach; }
    QLabel *attachmentLabel() const { return m_fileLabel; }

    void clearAfterSave() override;

Q_SIGNALS:
    // header and message trimmed; targetClass only for a class broadcast; file: a local path or empty.
    void submitted(const QJsonObject &announcement, const QString &file);
    void chooseFileRequested();

protected:
    void submit() override;

private:
    void showClassField();

    QComboBox *m_audience;
    QWidget *m_classRow;
    QComboBox *m_class;
    QLineEdit *m_headline;
    QPlainTextEdit *m_message;
    QPushButton *m_attach;
    QPushButton *m_removeFile;
    QLabel *m_fileLabel;
    QString m_file;
};

// "Edit notice": the headline and message of one notice.
class EditNoticeDialog : public FormModal {
    Q_OBJECT
public:
    explicit EditNoticeDialog(QWidget *owner);
    void setNotice(const QJsonObject &notice);
    QString noticeId() const { return m_id; }
    QLineEdit *headlineField() const { return m_headline; }
    QPlainTextEdit *messageField() const { return m_message; }

Q_SIGNALS:
    void submitted(const QString &id, const QJsonObject &edit);

protected:
    void submit() override;

private:
    void updateSubmit();

    QString m_id;
    QLineEdit *m_headline;
    QPlainTextEdit *m_message;
};

// The whole notice: headline, audience, date and time, issuer, class, the full message with its line
// breaks, the attachment link; and the author's buttons when the user may manage it.
class NoticeDetailsDialog : public Modal {
    Q_OBJECT
public:
    explicit NoticeDetailsDialog(QWidget *owner);
    void setNotice(const QJsonObject &notice, bool manageable);
    QJsonObject notice() const { return m_notice; }

    QLabel *headlineLabel() const { return m_headline; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *viewFileButton() const { return m_viewFile; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *switchButton() const { return m_switch; }
    QPushButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void viewFileRequested(const QString &url);
    void editRequested(const QJsonObject &notice);
    void switchRequested(const QJsonObject &notice);
    void deleteRequested(const QJsonObject &notice);

private:
    QJsonObject m_notice;
    QLabel *m_headline;
    QLabel *m_badge;
    QLabel *m_when;
    QLabel *m_from;
    QLabel *m_class;
    QLabel *m_message;
    QWidget *m_fileBox;
    QPushButton *m_viewFile;
    QPushButton *m_delete;
    QPushButton *m_switch;
    QPushButton *m_edit;
};

} // namespace korvex
