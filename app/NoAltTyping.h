#pragma once

#include <QObject>

// Alt with a letter is for the window's shortcuts; in an edit box it would otherwise type the letter.
// Installed as an event filter on the edit boxes.
class TNoAltTyping : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
