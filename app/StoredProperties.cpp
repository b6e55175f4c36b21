/*
 * Moves the window's stored properties between the controls and the settings file, one table entry
 * at a time. Free helpers read or set a control's value according to its Qt class, FileText
 * renders a value as the file's text, and Merged combines lists. Restore fills m_texts and m_lists
 * with what it read. Save compares against those records so that only values this program changed
 * are written, then records what it wrote. Restore has to run first for that comparison to mean
 * anything.
 */
#include "StoredProperties.h"

#include "Gauge.h"
#include "RegionalSettings.h"
#include "SettingsStorage.h"
#include "ValueForms.h"

#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QWidget>

namespace {

QString Name(const char* text)
{
    return QString::fromLatin1(text);
}

QString TextOf(const QWidget* control)
{
    // Only labels and combo boxes carry text; any other control reads as empty.
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return {};
}

void SetTextOf(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(text);
}

int IntegerOf(const QWidget* control, const QString& property)
{
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentIndex();
    if (auto* gauge = qobject_cast<const TGauge*>(control))
        return property == QLatin1String("MaxValue") ? gauge->MaxValue() : gauge->Progress();
    return 0;
}

void SetIntegerOf(QWidget* control, const QString& property, int value)
{
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // An index outside the list leaves it without a selection.
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
    } else if (auto* gauge = qobject_cast<TGauge*>(control)) {
        if (property == QLatin1String("MaxValue"))
            gauge->SetMaxValue(value);
        else
            gauge->SetProgress(value);
    }
}

bool YesNoOf(const QWidget* control)
{
    if (auto* box = qobject_cast<const QCheckBox*>(control))
        return box->isChecked();
    // "Visible" is the control's own flag, whether or not its window is on screen.
    return !control->isHidden();
}

void SetYesNoOf(QWidget* control, bool value)
{
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(value); // runs the click handler when the state changes
    else
        control->setHidden(!value);
}

QStringList ItemsOf(const QWidget* control)
{
    QStringList items;
    if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
    }
    return items;
}

void SetItemsOf(QWidget* control, const QStringList& items)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo)
        return;
    // Replacing the list must not take the typed text with it.
    const QString text = combo->currentText();
    // The blocker keeps clear and addItems from emitting the combo's change signals while the list
    // is swapped.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(items);
    // addItems can select the first item; setting -1 clears that selection so the saved text is
    // put back untouched.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace

QString StoredPropertyPath(const TStoredProperty& property)
{
    return QStringLiteral("frmMain\\") + Name(property.control) + QLatin1Char('_') + Name(property.property);
}

namespace {

// The property as the file holds it, unescaped.
QString FileText(const TStoredProperty& property, const QWidget* control)
{
    switch (property.kind) {
    case TPropertyKind::Text:
        return TextOf(control);
    case TPropertyKind::Integer:
        return QString::number(IntegerOf(control, Name(property.property)));
    case TPropertyKind::YesNo:
        return YesNoOf(control) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TPropertyKind::Colour:
        // In the table only the gauge has the Colour kind, so this cast holds for it.
        return ColorToString(static_cast<const TGauge*>(control)->ForeColor());
    case TPropertyKind::TimeOfDay:
        // The picker's full date and time are stored as a day count. Restore later keeps only its
        // fraction.
        return EncodeExtended80(DateTimeToDays(static_cast<const QDateTimeEdit*>(control)->dateTime()));
    case TPropertyKind::TextList:
        // Lists never pass through FileText, because Save and Restore handle them separately.
        break;
    }
    return {};
}

// The file's list with this program's changes since `synced`: its removals taken out, its additions
// put at the end.
QStringList Merged(const QStringList& inFile, const QStringList& synced, const QStringList& now)
{
    QStringList merged;
    for (const QString& item : inFile) {
        // An item stays if this program still has it or never saw it, so only items this program
        // dropped since the sync are removed. For example, a file with {a,b,c}, synced {a,b} and
        // now {a,d} keeps a and c, then appends d, giving {a,c,d}.
        if (now.contains(item) || !synced.contains(item))
            merged.append(item);
    }
    for (const QString& item : now) {
        // The second check stops an item that is both new here and already in the file from
        // appearing twice.
        if (!synced.contains(item) && !merged.contains(item))
            merged.append(item);
    }
    return merged;
}

} // namespace

void TStoredPropertySync::Save(const QWidget& form, TSettingsStorage& storage, const QString& onlyPath)
{
    storage.Batch([&] {
        for (const TStoredProperty& property : StoredProperties) {
            const QWidget* control = form.findChild<const QWidget*>(Name(property.control));
            const QString path = StoredPropertyPath(property);
            // A missing control, or a path other than onlyPath, is skipped and its synced record
            // is left untouched.
            if (!control || (!onlyPath.isEmpty() && path != onlyPath))
                continue;
            if (property.kind == TPropertyKind::TextList) {
                const QStringList now = ItemsOf(control);
                const std::optional<QStringList> inFile = storage.ReadStringList(path);
                // Before anything was read, nothing is known to have gone: the file's items stay.
                const auto synced = m_lists.constFind(path);
                // With no list in the file, the current items are written as they are. Otherwise a
                // merge is written only when this program's list differs from the last sync or was
                // never synced. An unchanged list leaves other programs' edits in the file alone.
                if (!inFile)
                    storage.WriteStringList(path, now);
                else if (synced == m_lists.cend() || now != *synced)
                    storage.WriteStringList(path, Merged(*inFile, m_lists.value(path), now));
                // What was just compared or written becomes the new synced list, even when nothing
                // was written.
                m_lists.insert(path, now);
                continue;
            }
            const QString text = FileText(property, control);
            const auto synced = m_texts.constFind(path);
            // A value is written when it differs from the last sync, was never synced, or its key
            // has gone from the file. Otherwise a newer value written by another program stays.
            if (synced == m_texts.cend() || *synced != text || !storage.ValueExists(path))
                storage.WriteString(path, text);
            m_texts.insert(path, text);
        }
    });
}

void TStoredPropertySync::Restore(QWidget& form, TSettingsStorage& storage, const TRegionalSettings& rs)
{
    for (const TStoredProperty& property : StoredProperties) {
        // Properties are applied in table order, so a check box's click handler sees only the
        // properties restored before it.
        QWidget* control = form.findChild<QWidget*>(Name(property.control));
        if (!control)
            continue;
        const QString path = StoredPropertyPath(property);
        if (property.kind == TPropertyKind::TextList) {
            const std::optional<QStringList> items = storage.ReadStringList(path);
            if (items)
                SetItemsOf(control, *items);
            // Without a stored list, the control's own items count as synced, so a later Save
            // writes a merge only once they change.
            m_lists.insert(path, items.value_or(ItemsOf(control)));
            continue;
        }
        const std::optional<QString> raw = storage.ReadRaw(path);
        if (!raw) {
            // Nothing to keep apart from: what the program holds counts as in step with the file.
            m_texts.insert(path, FileText(property, control));
            continue;
        }
        // The file's text is recorded even when it does not convert below. The control then keeps
        // its own value, and Save, finding that value's text different, writes it over the file's
        // text.
        m_texts.insert(path, *raw);
        switch (property.kind) {
        case TPropertyKind::Text:
            SetTextOf(control, *raw); // already the text, unescaped: no second read of the file
            break;
        case TPropertyKind::Integer:
            if (const std::optional<int> value = StringToInt(*raw))
                SetIntegerOf(control, Name(property.property), *value);
            break;
        case TPropertyKind::YesNo:
            if (const std::optional<bool> value = StringToBool(*raw))
                SetYesNoOf(control, *value);
            break;
        case TPropertyKind::Colour:
            if (const std::optional<QColor> value = StringToColor(*raw))
                static_cast<TGauge*>(control)->SetForeColor(*value);
            break;
        case TPropertyKind::TimeOfDay:
            if (const std::optional<double> days = ReadTimeValue(*raw, rs.DecimalSeparator)) {
                // Only the time of day is taken over; the picker keeps its date. Before the zero date
                // the fraction still counts forward from midnight.
                auto* picker = static_cast<QDateTimeEdit*>(control);
                // Both -1.25 and 2.25 reduce to a fraction of 0.25 before conversion.
                const QTime time = DaysToDateTime(std::fabs(*days - std::trunc(*days))).time();
                picker->setDateTime(QDateTime(picker->date(), time));
            }
            break;
        case TPropertyKind::TextList:
            break;
        }
    }
}
