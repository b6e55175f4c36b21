// The cost of one SaveSettings: FormVersion, Pass, the 36 single values and the two lists, each a read
// of the whole settings file and, when it changes, an atomic rewrite of it.
// Usage: bench_settings [REPETITIONS] [FOLDER]   (the folder defaults to a temporary one beside the
// executable, so on the disk of the build rather than on a tmpfs)

#include "Cipher.h"
#include "SettingsStorage.h"
#include "ValueForms.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Which of the storage's Write methods SaveSettings uses for a value.
enum class TKind
{
    Text,
    Integer,
    YesNo,
    Colour,
    Time,
    List,
};

// The key is added after the section to make the value's path.
struct TValue
{
    const char* key;
    TKind kind;
};

// The stored properties in the order of saving.
constexpr TValue Values[] = {
    {"lblAvg_Caption", TKind::Text},
    {"lblAvgPerDay_Caption", TKind::Text},
    {"lblBal_Caption", TKind::Text},
    {"lblBalAvgPerDay_Caption", TKind::Text},
    {"lblBalBW_Caption", TKind::Text},
    {"lblDayRem_Caption", TKind::Text},
    {"lblDaysRem_Caption", TKind::Text},
    {"lblCharged_Caption", TKind::Text},
    {"lblUsgSumm_Caption", TKind::Text},
    {"gUsed_ForeColor", TKind::Colour},
    {"gUsed_MaxValue", TKind::Integer},
    {"gUsed_Progress", TKind::Integer},
    {"cmboPlan_ItemIndex", TKind::Integer},
    {"cbAutoDetectPlan_Checked", TKind::YesNo},
    {"cbAutoRun_Checked", TKind::YesNo},
    {"cbAutoUpdate_Checked", TKind::YesNo},
    {"cbMinimizeToTray_Checked", TKind::YesNo},
    {"cbEnableConnScheduler_Checked", TKind::YesNo},
    {"cbReconnect_Checked", TKind::YesNo},
    {"dtDisconnect1_Time", TKind::Time},
    {"dtDisconnect2_Time", TKind::Time},
    {"dtReconnect1_Time", TKind::Time},
    {"dtReconnect2_Time", TKind::Time},
    {"cmboConnection_ItemIndex", TKind::Integer},
    {"cmboConnection_Items", TKind::List},
    {"cmboConnection_Text", TKind::Text},
    {"gbRasDial_Visible", TKind::YesNo},
    {"lblExcessChargeVal_Caption", TKind::Text},
    {"lblPlanChargeVal_Caption", TKind::Text},
    {"lblTotalChargeVal_Caption", TKind::Text},
    {"lblStaxAmt_Caption", TKind::Text},
    {"lblTotalAmtInclTax_Caption", TKind::Text},
    {"eUserID_Text", TKind::Text},
    {"eUserID_Items", TKind::List},
    {"cmboAdminURL_Text", TKind::Text},
    {"lblRx_Caption", TKind::Text},
    {"lblTx_Caption", TKind::Text},
    {"lblTotalUsed_Caption", TKind::Text},
};

// `round` changes every value (the worst case: 45 rewrites); a constant round changes nothing, as
// when the window is closed right after an update has saved.
void SaveSettings(TSettingsStorage& storage, int round)
{
    const QString section = QStringLiteral("frmMain\\");
    // FormVersion is always 0, so it never changes between rounds.
    storage.WriteInteger(section + QStringLiteral("FormVersion"), 0);
    // The password carries the round, so it changes whenever the round does.
    storage.WriteBytes(
        section + QStringLiteral("Pass"),
        PasswordToFile(QStringLiteral("pa55word%1").arg(round), QByteArrayLiteral("Ky7#pQ2!xZ9@wL")));
    for (const TValue& value : Values) {
        const QString path = section + QLatin1String(value.key);
        switch (value.kind) {
        case TKind::Text:
            // Differs per key by the code of its fourth character: round 7 and "lblAvg_Caption"
            // ('A', 65) give "7.65 GB".
            storage.WriteString(path, QStringLiteral("%1.%2 GB").arg(round).arg(qsizetype(value.key[3])));
            break;
        case TKind::Integer:
            // Consecutive rounds always differ, also across 999 and 1000.
            storage.WriteInteger(path, round % 1000);
            break;
        case TKind::YesNo:
            // Yes and no, and the two colours below, alternate with the round's parity, so
            // consecutive rounds differ.
            storage.WriteBool(path, round % 2 == 0);
            break;
        case TKind::Colour:
            storage.WriteColor(path, round % 2 == 0 ? QColor(0, 255, 0) : QColor(250, 128, 7));
            break;
        case TKind::Time:
            // A fraction of a day in whole minutes: round 90 gives 90 / 1440 = 0.0625.
            storage.WriteTime(path, (round % 1440) / 1440.0);
            break;
        case TKind::List: {
            QStringList items;
            // Three to five items by round % 3, each naming the round, so a list differs from the
            // previous round's.
            for (int i = 0; i < 3 + round % 3; ++i)
                items.append(QStringLiteral("item-%1-%2").arg(i).arg(round));
            storage.WriteStringList(path, items);
            break;
        }
        }
    }
}

// Milliseconds of one SaveSettings.
struct TFigures
{
    double median;
    double p95;
};

// Changing saves use rounds 1 to repetitions, each unlike the one before; otherwise every save is
// round 0, the values already saved.
TFigures Measure(TSettingsStorage& storage, int repetitions, bool changing)
{
    std::vector<double> ms;
    ms.reserve(std::size_t(repetitions));
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        SaveSettings(storage, changing ? i + 1 : 0);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // The median is the upper middle value for an even count; the 95th percentile is index 190 of
    // 200, and the last for small counts (index 9 of 10).
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least one repetition, so Measure never sorts an empty list; a non-number reads as 0 and
    // becomes 1.
    const int repetitions = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    const QString parent =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QCoreApplication::applicationDirPath();
    // QTemporaryDir fills in the XXXXXX and removes the folder when it goes out of scope.
    QTemporaryDir dir(QDir(parent).filePath(QStringLiteral("settings-bench-XXXXXX")));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(parent));
        return 1;
    }
    TSettingsStorage storage(dir.filePath(QStringLiteral("OTLV/orvane-tallivue.ini")));
    // The first save creates the file, so the size printed is that of a full file and the first
    // measured save rewrites rather than creates it.
    SaveSettings(storage, 0);
    std::printf("SaveSettings, %d repetitions, file of %lld bytes in %s\n", repetitions,
                qint64(QFileInfo(storage.FileName()).size()), qPrintable(dir.path()));

    // Without the flush first, then with it; the setting stays on after the loop.
    for (const bool flush : {false, true}) {
        storage.SetFlushToDisk(flush);
        std::printf("%s\n", flush ? "with fdatasync before each rename:" : "as the program runs (no flush):");
        const TFigures changed = Measure(storage, repetitions, true);
        std::printf("  every value changed: median %.2f ms, 95th percentile %.2f ms\n", changed.median,
                    changed.p95);
        // The first save of this pass does change the file, going from the last changing round
        // back to round 0; only the saves after it change nothing.
        const TFigures same = Measure(storage, repetitions, false);
        std::printf("  nothing changed:     median %.2f ms, 95th percentile %.2f ms\n", same.median,
                    same.p95);
    }
    return 0;
}
