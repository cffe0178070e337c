#pragma once

#include "KeptDrafts.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace korvex {

class Modal;

// "Unsaved drafts": asked before the user quits or signs out while work set aside unsaved is kept on
// this computer for them. Each draft is listed in words with an "Open" button that goes to it
// instead of leaving. "Keep for later" leaves and keeps them all (each is offered again when its
// day, class or sheet is opened); "Discard drafts" leaves and removes them. The focus starts on
// "Keep for later", so Enter loses nothing; Escape, the close button and a press beside the panel
// stay in the application.
class KeptDraftsQuestion : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Unsaved drafts");
    static inline const QString kKeep = QStringLiteral("Keep for later");
    static inline const QString kDiscard = QStringLiteral("Discard drafts");
    static inline const QString kOpen = QStringLiteral("Open");

    enum class Choice { Stay, Open, Keep, Discard };

    explicit KeptDraftsQuestion(QWidget *owner);

    // going: what the user is about to do, for the text ("quit", "sign out"). answer is called once
    // with the choice and, for Open, the draft chosen.
    void ask(const QList<KeptDraft> &drafts, const QString &going,
             std::function<void(Choice, const KeptDraft &)> answer);
    bool isOpen() const;

    Modal *dialog() const { return m_modal; }
    QPushButton *keepButton() const { return m_keep; }
    QPushButton *discardButton() const { return m_discard; }
    // The "Open" button of each draft listed, in the order given.
    QList<QPushButton *> openButtons() const { return m_openButtons; }
    // The words shown for each draft, in the order given.
    QStringList listedWords() const;

private:
    void build();
    void finish(Choice choice, const KeptDraft &draft = {});

    QPointer<QWidget> m_owner;
    QPointer<Modal> m_modal;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_intro = nullptr;
    QPushButton *m_keep = nullptr;
    QPushButton *m_discard = nullptr;
    QList<QPushButton *> m_openButtons;
    QList<QLabel *> m_words;
    std::function<void(Choice, const KeptDraft &)> m_answer;
};

} // namespace korvex
