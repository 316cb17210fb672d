#pragma once

#include <QColor>
#include <QPalette>

// A palette whose text is `colour`, as a "color" style sheet shows it on a label, without
// loading Qt's style sheet machinery (which a style sheet set at start would load every run).
inline QPalette textColourPalette(const QColor& colour)
{
    QPalette palette;
    for (const QPalette::ColorRole role :
        { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(role, colour);
    return palette;
}
