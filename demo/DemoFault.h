#pragma once

// Faults the demo portal can be told to serve, so that the program's failure handling can be
// exercised against a real server.
enum class TDemoFault
{
    None,
    RootWithoutForm,          // root page carries no FORM element at all
    RootWithoutAdminId,       // login form whose user field has another name
    AdminIdIsDiv,             // "adminid" names a DIV, not an INPUT
    UsageFewTables,           // usage page with four tables only
    UsageShortRow,            // figures row of the usage table with only 9 cells
    UsageEmptyFifthTable,     // status table present but without rows
    UsageThousandsSeparators, // volumes written as 1,234,567
    UsageNotHtml,             // usage page served as text/plain
    Slow,                     // usage page answered only after a delay
    WrongLoginAlert,          // a rejected login is also told by the page's alert()
    ExpiredToLogin,           // the page after the login sends the browser back to the login page
    // The old portal's.
    OldLoginWithoutUsername,   // login form whose user field has another name
    OldRecordsWithoutMainform, // records form under another name
    OldResultsFourTables,      // results page without the account table
    OldResultsShortRow,        // usage row of the results with five cells
    OldResultsNotHtml,         // results page served as text/plain
};
