#pragma once

#include "GradingSettings.h"

#include "kit/LatestRequest.h"
#include "shell/ScreenContext.h"

#include <QJsonValue>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace korvex {

class ErrorBanner;
class GradeScaleEditor;
class SettingsNotices;

// The school-wide assessment settings: the number of CA columns, branches and ranking method, and
// the grading scale that score sheets and report cards apply. Both saves wait for the settings to
// load, so a save never sends defaults in place of what the school set.
class GradingSection : public QWidget {
    Q_OBJECT
public:
    GradingSection(const ScreenContext &context, SettingsNotices &notices, QWidget *parent = nullptr);

    // Sends this section's load request; the settings screen calls it when it opens.
    void reload();

    // The general settings as the service last answered them; none until they have loaded.
    const std::optional<GeneralSettings> &loadedSettings() const { return m_loaded; }
    GeneralSettings formSettings() const;
    bool isEditing() const { return m_editing; }
    QString loadError() const;

    QPushButton *editButton() const { return m_edit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveSettingsButton() const { return m_saveSettings; }
    QComboBox *caBox() const { return m_ca; }
    QCheckBox *branchesBox() const { return m_hasBranches; }
    QSpinBox *branchCountBox() const { return m_branchCount; }
    QComboBox *rankingBox() const { return m_ranking; }
    GradeScaleEditor *scaleEditor() const { return m_scale; }
    QPushButton *saveScaleButton() const { return m_saveScale; }
    QPushButton *standardScaleButton() const { return m_standard; }

    static constexpr int kSideBySideWidth = 860;

Q_SIGNALS:
    void loaded(bool ok);
    void writeFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildGeneralCard();
    QWidget *buildScaleCard();
    void setEditing(bool editing);
    void cancelEditing();
    void showSettings(const GeneralSettings &s);
    void showValues();
    void updateButtons();
    void orderFocus();
    void saveSettings();
    void saveScale(bool standard);
    QCoro::Task<void> load();
    // One POST of the school settings; `kind` words its notices.
    enum class Save { General, Scale, Standard };
    QCoro::Task<void> send(QJsonObject body, Save kind);

    ScreenContext m_context;
    SettingsNotices &m_notices;
    std::optional<GeneralSettings> m_loaded;
    LatestRequest m_loads;
    bool m_editing = false;
    bool m_saving = false;
    ErrorBanner *m_error;
    QBoxLayout *m_cards = nullptr;
    QPushButton *m_edit;
    QComboBox *m_ca;
    QCheckBox *m_hasBranches;
    QSpinBox *m_branchCount;
    QComboBox *m_ranking;
    QLabel *m_caValue = nullptr;
    QLabel *m_branchValue = nullptr;
    QLabel *m_rankingValue = nullptr;
    QList<QStackedWidget *> m_stacks; // each field's text and input
    QWidget *m_editActions;
    QPushButton *m_cancel;
    QPushButton *m_saveSettings;
    GradeScaleEditor *m_scale;
    QPushButton *m_saveScale;
    QPushButton *m_standard;
};

} // namespace korvex
