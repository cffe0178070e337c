#pragma once

#include "ImageUpload.h"

#include "shell/ScreenContext.h"

#include <QJsonObject>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvex {

class RemoteImage;
class SettingsNotices;

// The school's profile as its heads edit it: name and contacts, state and area, the plan period,
// the logo and the features the school uses.
class SchoolInfoSection : public QWidget {
    Q_OBJECT
public:
    // The feature codes, in the order the checklist shows them.
    static const QStringList &featureCodes();

    SchoolInfoSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent = nullptr);

    // GET /schools/director/school; a failure leaves the empty form.
    QCoro::Task<void> load();
    void showSchool(const QJsonObject &school);
    // What the save sends, from the form as it stands.
    QJsonObject formBody() const;

    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *addressField() const { return m_address; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *mottoField() const { return m_motto; }
    QComboBox *stateChoice() const { return m_state; }
    QComboBox *lgaChoice() const { return m_lga; }
    QLineEdit *planField() const { return m_plan; }
    QList<QCheckBox *> featureBoxes() const { return m_featureBoxes; }
    QStringList features() const { return m_features; }
    RemoteImage *logo() const { return m_logo; }
    QPushButton *browseButton() const { return m_browse; }
    QPushButton *saveLogoButton() const { return m_saveLogo; }
    QPushButton *saveButton() const { return m_save; }
    QString schoolId() const { return m_id; }

public Q_SLOTS:
    void browseLogo();
    void saveLogo();
    void save();

Q_SIGNALS:
    void schoolLoaded();
    void logoFinished();
    void saveFinished();

private:
    QWidget *buildFields();
    QWidget *buildLogo();
    QWidget *buildFeatures();
    void fillAreas(const QString &state, const QString &keep = {});
    void toggleFeature(const QString &code, bool on);
    void showChosenLogo();
    QCoro::Task<void> sendLogo(settings::ChosenImage image);
    QCoro::Task<void> sendSchool(QJsonObject body);

    ScreenContext m_context;
    SettingsNotices &m_notices;
    QString m_id;
    QStringList m_features;
    std::optional<settings::ChosenImage> m_chosenLogo;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_motto = nullptr;
    QComboBox *m_state = nullptr;
    QComboBox *m_lga = nullptr;
    QLineEdit *m_plan = nullptr;
    RemoteImage *m_logo = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_saveLogo = nullptr;
    QList<QCheckBox *> m_featureBoxes;
    QPushButton *m_save = nullptr;
};

} // namespace korvex
