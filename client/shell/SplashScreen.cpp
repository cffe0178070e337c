/*
 * Lays out the waiting screen once, in the constructor: logo, dots and text in one centred column,
 * all owned by the widget.
 */
#include "SplashScreen.h"

#include "BouncingDots.h"

#include <QLabel>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace korvex {

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    // A QWidget subclass does not paint a style sheet's background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    auto *logo = new QSvgWidget(QStringLiteral(":/logo-loader.svg"), this);
    logo->setFixedSize(96, 96);
    auto *dots = new BouncingDots(this);
    dots->setObjectName(QStringLiteral("splashDots"));
    dots->setFixedSize(64, 28);
    auto *text = new QLabel(QStringLiteral("Unlocking Secure Session..."), this);
    text->setObjectName(QStringLiteral("splashText"));
    text->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    // Equal stretches above and below keep the column centred at any height.
    layout->addStretch(1);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(dots, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace korvex
