/*
 * Loads the look of the application from its embedded resources: the fonts, which also become the
 * default, and the style sheet. The font call needs an existing QGuiApplication.
 */
#include "assets.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace korvex::assets {

int loadFonts()
{
    int loaded = 0;
    QDirIterator it(QStringLiteral(":/fonts"), {QStringLiteral("*.ttf")});
    while (it.hasNext()) {
        // A face that cannot be read gives -1; it is left out of the count and the rest still
        // load.
        if (QFontDatabase::addApplicationFont(it.next()) >= 0)
            ++loaded;
    }
    QFont font(QStringLiteral("Poppins"));
    font.setFamilies({QStringLiteral("Poppins"), QStringLiteral("sans-serif")});
    font.setPointSizeF(9.5);
    font.setStyleHint(QFont::SansSerif);
    QGuiApplication::setFont(font);
    return loaded;
}

QString styleSheet()
{
    QFile file(QStringLiteral(":/style.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace korvex::assets
