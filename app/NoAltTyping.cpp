/*
 * Swallows key presses with printable text whose only modifier is Alt, ignoring Shift and keypad;
 * every other event passes on.
 */
#include "NoAltTyping.h"

#include <QKeyEvent>

bool TNoAltTyping::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods == Qt::AltModifier && !key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
