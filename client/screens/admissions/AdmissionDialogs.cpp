/*
 * Builds the dialogs of the admissions screens: opening a cycle, reading an application, declining
 * it, and showing or printing its acceptance letter. The dialogs save nothing themselves; they
 * check input where there is some and emit signals that carry the application or payload for the
 * owner to act on. The three that work on an application keep a copy of the one last passed to
 * show() or ask(), and their buttons and pages read that copy, so one of these calls has to come
 * first. Rules about statuses, decisions and payloads come from the admissions functions, which
 * keeps this code to layout and flow.
 */
#include "AdmissionDialogs.h"

#include "data/Json.h"
#include "kit/Card.h"
#include "kit/DateField.h"
#include "kit/PlainText.h"
#include "kit/PrintHost.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

namespace {
// Text made only of spaces counts as missing. Other text is returned as it came, without trimming.
QString orDash(const QString &text, const QString &dash = u"—"_s)
{
    return text.trimmed().isEmpty() ? dash : text;
}
} // namespace

// ---- new cycle ----------------------------------------------------------------------------------

NewCycleDialog::NewCycleDialog(QWidget *owner)
    : FormModal(owner, u"New Admission Cycle Portal"_s, u"Open Portal Cycle"_s)
{
    setObjectName(u"newCycleDialog"_s);
    m_title = new QLineEdit;
    m_title->setPlaceholderText(u"e.g. 2024/2025 General Admissions"_s);
    m_description = new QPlainTextEdit;
    m_description->setFixedHeight(64);
    // Tab moves on to the next field instead of typing a tab, so the form can be filled in from
    // the keyboard.
    m_description->setTabChangesFocus(true);
    m_session = new QComboBox;
    m_session->setObjectName(u"cycleSession"_s);
    // A cycle admits for one session as a whole: no term to choose.
    m_periods = new PeriodChoices(m_session, nullptr, this);
    m_fee = new QLineEdit;
    m_cap = new QLineEdit;
    m_open = new DateField;
    m_close = new DateField;
    addField(u"Cycle Title *"_s, m_title);
    addField(u"Description *"_s, m_description);
    addField(u"Session *"_s, m_session);
    addField(u"Application Fee (₦)"_s, m_fee);
    addField(u"Max Applications (Optional)"_s, m_cap);
    addField(u"Portal Open Date *"_s, m_open);
    addField(u"Portal Close Date *"_s, m_close);
}

// Pairs the id of a session with the name shown for it. submit() later sends the chosen entry's
// data, not its name.
void NewCycleDialog::setSessions(const QJsonArray &sessions)
{
    PeriodChoices::Choices items;
    for (const QJsonValue &v : sessions)
        items.append({json::toText(v.toObject().value(u"_id"_s)), v.toObject().value(u"session"_s).toString()});
    m_periods->setSessions(items);
}

void NewCycleDialog::clearAfterSave()
{
    m_title->clear();
    m_description->clear();
    m_fee->clear();
    m_cap->clear();
}

// Checks the required fields in the order they appear and stops at the first one missing, so one
// message shows at a time. Fee and cap are not checked here: their text goes to cyclePayload as
// typed, and submitted is emitted only when that returns a payload.
void NewCycleDialog::submit()
{
    // Each required field that is empty takes the focus and says what is missing.
    const auto missing = [this](QWidget *field, const QString &what) {
        setError(what);
        field->setFocus();
    };
    if (m_title->text().trimmed().isEmpty())
        return missing(m_title, u"Enter the cycle title."_s);
    if (m_description->toPlainText().trimmed().isEmpty())
        return missing(m_description, u"Enter a description."_s);
    // With nothing chosen, currentData() is an invalid value and reads as empty text, so this also
    // covers an empty list of sessions.
    if (m_session->currentData().toString().isEmpty())
        return missing(m_session, u"Choose the session."_s);
    if (m_open->isEmpty())
        return missing(m_open, u"Choose the portal open date."_s);
    if (m_close->isEmpty())
        return missing(m_close, u"Choose the portal close date."_s);
    // The values are matched by position, so their order has to follow the fields of the type
    // cyclePayload takes. The dates travel as ISO text, which does not depend on the computer's
    // locale.
    const std::optional<QJsonObject> payload = admissions::cyclePayload(
        {m_title->text(), m_description->toPlainText(), m_session->currentData().toString(), m_fee->text(),
         m_cap->text(), m_open->value().toString(Qt::ISODate), m_close->value().toString(Qt::ISODate)});
    if (payload) {
        // Removes the message of an earlier failed attempt before the payload goes out.
        setError({});
        Q_EMIT submitted(*payload);
    }
}

// ---- dossier ------------------------------------------------------------------------------------

DossierDialog::DossierDialog(QWidget *owner) : Modal(owner)
{
    setObjectName(u"dossierDialog"_s);
    // The heading carries the candidate's name and tracking number from the public form.
    for (const char *name : {"modalTitle", "modalSubtitle"}) {
        if (auto *label = findChild<QLabel *>(QLatin1String(name)))
            label->setTextFormat(Qt::PlainText);
    }
    setWide(true);
    m_approve = addFooterButton(u"Approve Admission"_s, u"primary"_s);
    m_decline = addFooterButton(u"Decline"_s, u"danger"_s);
    m_letter = addFooterButton(u"Acceptance Letter"_s);
    // The three handlers read m_application at the moment of the click, so they act on the record
    // shown last although they are connected only once.
    connect(m_approve, &QPushButton::clicked, this, [this] { Q_EMIT approveRequested(m_application); });
    connect(m_decline, &QPushButton::clicked, this, [this] { Q_EMIT declineRequested(m_application); });
    connect(m_letter, &QPushButton::clicked, this, [this] { Q_EMIT letterRequested(m_application); });
}

// Builds a new body from the record on each call and then sets which buttons are offered. It may
// be called again while the dialog is open, for example after a decision: the body and buttons
// change in place.
void DossierDialog::show(const QJsonObject &a)
{
    m_application = a;
    const QJsonObject child = a.value(u"child"_s).toObject();
    const QJsonObject parent = a.value(u"parent"_s).toObject();
    setTitle(a.value(u"childFullName"_s).toString());
    setSubtitle(a.value(u"trackingId"_s).toString());
    // m_content and m_lines have to be set before the first call of line(), which adds its rows to
    // m_lines.
    m_content = new QWidget;
    m_lines = new QVBoxLayout(m_content);
    // The record's lines start where the heading's name does.
    m_lines->setContentsMargins(24, 16, 24, 16);
    m_lines->setSpacing(6);
    const auto line = [this](const QString &label, const QString &value) {
        auto *row = new QLabel;
        // Applicants typed these into a public form: plain text only.
        setPlainText(row, label + u" "_s + value);
        row->setWordWrap(true);
        m_lines->addWidget(row);
    };
    const QString dob = child.value(u"dateOfBirth"_s).toString();
    line(u"Applied Class:"_s, orDash(child.value(u"classToBeEnrolled"_s).toString()));
    line(u"Gender:"_s, orDash(child.value(u"gender"_s).toString()));
    // Keeps the part before the "T": "2015-04-09T00:00:00.000Z" shows as 2015-04-09, and text
    // without a "T" shows whole. The day is cut from the text and not converted, so the time zone
    // cannot move a birthday.
    line(u"Date of Birth:"_s, dob.isEmpty() ? u"N/A"_s : dob.section(u'T', 0, 0));
    line(u"Payment:"_s, a.value(u"paymentStatus"_s).toString());
    line(u"Previous School:"_s, orDash(child.value(u"previousSchool"_s).toString(), u"N/A"_s));
    line(u"Residential Address:"_s, orDash(child.value(u"address"_s).toString()));
    auto *heading = new QLabel(u"Parent / Guardian Information"_s);
    heading->setProperty("cardTitle", true);
    m_lines->addWidget(heading);
    line(u"Full Name:"_s, a.value(u"parentFullName"_s).toString());
    line(u"Phone:"_s, a.value(u"parentFullPhoneNumber"_s).toString());
    // Email and review notes get a line only when present, unlike the fields above that show a
    // dash or N/A.
    if (!parent.value(u"email"_s).toString().isEmpty())
        line(u"Email:"_s, parent.value(u"email"_s).toString());
    if (!a.value(u"reviewNotes"_s).toString().isEmpty())
        line(u"Review Notes:"_s, a.value(u"reviewNotes"_s).toString());
    // Every decision stays on record, the earlier ones under the last.
    if (const QList<admissions::Decision> decisions = admissions::decisionsOf(a); !decisions.isEmpty()) {
        auto *history = new QLabel(u"Decision History"_s);
        history->setProperty("cardTitle", true);
        m_lines->addWidget(history);
        // Runs from the end of the list to its start, so the last decision comes out on top.
        for (qsizetype i = decisions.size() - 1; i >= 0; --i) {
            auto *row = new QLabel;
            row->setObjectName(u"dossierDecision"_s);
            setPlainText(row, admissions::decisionText(decisions.at(i)));
            row->setWordWrap(true);
            m_lines->addWidget(row);
        }
    }
    const QString status = a.value(u"applicationStatus"_s).toString();
    // Explains why an approved application may have no letter button yet: the decision is still
    // waiting to reach the service.
    if (status == u"approved"_s && admissions::hasWaitingDecision(a))
        line(u"Acceptance Letter:"_s,
             u"offered once the school's service holds this decision (it is sent when the connection is back)."_s);
    setBody(m_content);
    // Only the decision already in force is hidden. A rejected application can still be approved
    // and an approved one declined; with another status both buttons show.
    m_approve->setVisible(status != u"approved");
    m_decline->setVisible(status != u"rejected");
    m_letter->setVisible(admissions::acceptanceHeld(a));
    if (!isOpen())
        open();
}

// Reads the labels back from the body, headings included, one per line. Before the first show()
// there is no body and the result is empty.
QString DossierDialog::text() const
{
    QStringList out;
    if (m_content) {
        for (QLabel *l : m_content->findChildren<QLabel *>())
            out.append(l->text());
    }
    return out.join(u'\n');
}

// ---- decline ------------------------------------------------------------------------------------

DeclineDialog::DeclineDialog(QWidget *owner) : FormModal(owner, u"Decline Application"_s, u"Confirm Rejection"_s)
{
    setObjectName(u"declineDialog"_s);
    m_reason = new QPlainTextEdit;
    m_reason->setPlaceholderText(u"Explain why this application is being declined..."_s);
    m_reason->setFixedHeight(80);
    m_reason->setTabChangesFocus(true);
    addField(u"Reason for rejection *"_s, m_reason);
    // The button follows the text as it is typed. The direct call below sets the starting state,
    // since no change has been signalled yet.
    connect(m_reason, &QPlainTextEdit::textChanged, this, &DeclineDialog::refreshSubmit);
    refreshSubmit();
}

// Opens the dialog for one application. The busy state is cleared before refreshSubmit(), which
// reads it; in the other order the button could stay disabled after an earlier submission.
void DeclineDialog::ask(const QJsonObject &application)
{
    m_application = application;
    setBusy(false);
    refreshSubmit();
    open();
    m_reason->setFocus();
}

void DeclineDialog::refreshSubmit()
{
    // Spaces alone do not count as a reason, and the button stays off while a submission is
    // running.
    submitButton()->setEnabled(!isBusy() && !m_reason->toPlainText().trimmed().isEmpty());
}

void DeclineDialog::submit()
{
    // The reason is checked here as well as on the button, so confirmed never carries an empty
    // one. It is sent without its outer spaces.
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty()) {
        setError(u"Enter the reason for rejection."_s);
        m_reason->setFocus();
        return;
    }
    Q_EMIT confirmed(m_application, reason);
}

// ---- acceptance letter --------------------------------------------------------------------------

AcceptanceLetterDialog::AcceptanceLetterDialog(QWidget *owner) : Modal(owner, u"Acceptance Letter"_s)
{
    setObjectName(u"acceptanceLetterDialog"_s);
    setWide(true);
    QPushButton *closeButton = addFooterButton(u"Close"_s);
    m_print = addFooterButton(u"Print Offer Slip"_s, u"primary"_s);
    connect(closeButton, &QPushButton::clicked, this, &Modal::close);
    connect(m_print, &QPushButton::clicked, this, &AcceptanceLetterDialog::printLetter);
}

// Lays out the letter from m_application and m_schoolName as a new widget without a parent, so the
// caller has to take charge of it. The dialog and both ways of printing use this one layout, which
// keeps paper and screen alike.
QWidget *AcceptanceLetterDialog::buildPage() const
{
    const QJsonObject &a = m_application;
    const QJsonObject child = a.value(u"child"_s).toObject();
    auto *page = new Card;
    page->setObjectName(u"acceptanceLetter"_s);
    page->setMinimumSize(700, 990); // the proportions of an A4 sheet
    QVBoxLayout *column = page->contentLayout();
    column->setContentsMargins(48, 44, 48, 44);
    column->setSpacing(14);
    // Adds one wrapped paragraph. When kind is given, the property of that name is set to true on
    // the label; the label is returned so the caller can adjust it further.
    const auto add = [column](const QString &text, const char *kind = nullptr) {
        QLabel *label = plainLabel(text);
        label->setWordWrap(true);
        if (kind)
            label->setProperty(kind, true);
        column->addWidget(label);
        return label;
    };
    QLabel *school = add(m_schoolName, "pageTitle");
    school->setAlignment(Qt::AlignCenter);
    QFont big = school->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setWeight(QFont::Bold);
    school->setFont(big);
    add(u"Office of the Registrar & Admissions Board"_s)->setAlignment(Qt::AlignCenter);
    add(u"Ref: "_s + a.value(u"trackingId"_s).toString() + u"/OFFER"_s);
    // This is the day the page is built, not the day of the decision. Printing builds the page
    // again, so a letter left open past midnight prints with the new date.
    add(u"Date: "_s + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    add(u"Dear "_s + a.value(u"parentFullName"_s).toString() + u","_s);
    add(u"We are pleased to inform you that your child/ward, "_s + a.value(u"childFullName"_s).toString() +
        u", has been offered provisional admission into "_s + child.value(u"classToBeEnrolled"_s).toString() +
        u" for the upcoming academic cycle."_s);
    add(u"Offer Status: Provisional Admission Confirmed"_s, "cardTitle");
    add(u"To accept this offer, please complete registration and school fee payments via the Korvex portal or "
        "administrative bursary office within 14 days."_s);
    // Takes up the spare height, which pushes the issuer's line to the foot of the sheet.
    column->addStretch();
    add(u"Issued by Registrar Office"_s);
    return page;
}

// Stores both values before building, because buildPage() reads them from the members.
void AcceptanceLetterDialog::show(const QJsonObject &application, const QString &schoolName)
{
    m_application = application;
    m_schoolName = schoolName;
    m_holder = buildPage();
    setBody(m_holder);
    if (!isOpen())
        open();
}

// Reads the page shown in the dialog, not a printed copy, and is empty until show() has run.
QString AcceptanceLetterDialog::letterText() const
{
    QStringList out;
    if (m_holder) {
        for (QLabel *l : m_holder->findChildren<QLabel *>())
            out.append(l->text());
    }
    return out.join(u'\n');
}

bool AcceptanceLetterDialog::printToPdf(const QString &path) const
{
    // Only the letter is printed, on one A4 page, not the window around it.
    std::unique_ptr<QWidget> page(buildPage());
    return PrintHost::printToPdf({page.get()}, path);
}

void AcceptanceLetterDialog::printLetter()
{
    // The printer is prepared before the user is asked, so the print dialog starts from those
    // settings. If the user cancels, no page is built.
    QPrinter printer(QPrinter::HighResolution);
    PrintHost::preparePrinter(printer);
    if (!PrintHost::askToPrint(printer, window()))
        return;
    // A separate page is built for printing, so the one on screen keeps its size and place. It is
    // deleted when the function ends, after rendering.
    std::unique_ptr<QWidget> page(buildPage());
    PrintHost::renderPages({page.get()}, printer);
}

} // namespace korvex
