/*
 * Keeps a captioned radio-button group whose buttons, texts and grid cells are tied together by
 * index. Each added button gets an id equal to its position in m_items, so checkedId and
 * button(index) map straight to items. Relayout re-places every button whenever items are added or
 * the column count changes.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_buttons(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setVerticalSpacing(0);
    connect(m_buttons, &QButtonGroup::buttonClicked, this, &TRadioGroup::Clicked);
}

void TRadioGroup::SetColumns(int columns)
{
    // Zero or negative counts become one, which keeps the division in Relayout defined.
    m_columns = std::max(columns, 1);
    Relayout();
}

void TRadioGroup::ClearItems()
{
    for (QAbstractButton* button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    m_items.clear();
}

void TRadioGroup::AddItem(const QString& text)
{
    auto* button = new QRadioButton(text, this);
    // Buttons are named after the group, followed by Item0, Item1 and so on, so each one can be
    // found by its index.
    button->setObjectName(objectName() + QStringLiteral("Item%1").arg(m_items.size()));
    m_buttons->addButton(button, static_cast<int>(m_items.size()));
    m_items.append(text);
    Relayout();
}

int TRadioGroup::ItemIndex() const
{
    // Gives -1 when no button is checked.
    return m_buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // Nothing selected: an exclusive group cannot uncheck its last button directly.
    if (QAbstractButton* checked = m_buttons->checkedButton()) {
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
}

void TRadioGroup::Relayout()
{
    const QList<QAbstractButton*> buttons = m_buttons->buttons();
    for (QAbstractButton* button : buttons)
        m_layout->removeWidget(button);
    const int count = static_cast<int>(m_items.size());
    // This is the number of rows per column, rounded up. With 7 items in 3 columns it is 3, so
    // items 0–2 fill column 0, items 3–5 fill column 1, and item 6 sits alone in column 2.
    const int perColumn = std::max(1, (count + m_columns - 1) / m_columns);
    for (int i = 0; i < count; ++i)
        m_layout->addWidget(m_buttons->button(i), i % perColumn, i / perColumn);
}
