#pragma once

#include "PageTables.h"

#include <QString>

// What one step of a portal walk comes to, decided from its DOM program's answer alone, so that
// "notification or error box" is settled in one place that a test can ask.
struct TStepOutcome
{
    enum class TKind
    {
        Nothing,
        ErrorNotification, // text
        ErrorBox,          // text: the standard report of an error in a handler
        Navigate,          // text: the address to load
        ReadPage,          // page: the tables to read
        ReadFailed,        // the page's tables could not be read at all
    };
    TKind kind = TKind::Nothing;
    QString text;
    TPageTables page;

    static TStepOutcome Nothing() { return {}; }
    static TStepOutcome Notify(const QString& text) { return {TKind::ErrorNotification, text, {}}; }
    static TStepOutcome Box(const QString& text) { return {TKind::ErrorBox, text, {}}; }
    static TStepOutcome Load(const QString& address) { return {TKind::Navigate, address, {}}; }
    static TStepOutcome Read(const TPageTables& page) { return {TKind::ReadPage, {}, page}; }
    static TStepOutcome Unreadable() { return {TKind::ReadFailed, {}, {}}; }
};

// The error box's words for a document that a step cannot work on.
inline const QString NoDocumentText = QStringLiteral("The page could not be read.");
inline const QString NotHtmlText = QStringLiteral("The page is not an HTML document.");
