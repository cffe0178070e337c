/*
 * Puts text into labels literally, or escapes it for labels that use markup.
 */
#include "PlainText.h"

#include <QLabel>

namespace korvex {

using namespace Qt::Literals::StringLiterals;

void setPlainText(QLabel *label, const QString &text)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setPlainText(label, text);
    return label;
}

QString escapeForRichText(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    // Escaping comes first, or the added tags would be escaped too. The pair is replaced before
    // its single characters, so "\r\n" gives one break, not two.
    escaped.replace(u"\r\n"_s, u"<br>"_s);
    escaped.replace(u'\n', u"<br>"_s);
    escaped.replace(u'\r', u"<br>"_s);
    return escaped;
}

} // namespace korvex
