#pragma once

#include <QString>
#include <QStringList>

// Runs the office suite headless with a private profile, to convert files the way a user's copy would.
class LibreOffice {
public:
    explicit LibreOffice(QString profileDir) : m_profile(std::move(profileDir)) {}
    static QString program();
    // Converts `input` into `outDir` with the given target ("csv:...", "xlsx", "xls:\"MS Excel 97\"");
    // returns the converted file's path, or an empty text with the reason in *error.
    QString convert(const QString &input, const QString &target, const QString &extension, const QString &outDir,
                    QString *error, const QString &inputFilter = {}) const;

private:
    QString m_profile;
};
