#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

// A captioned group of radio buttons, one per item, laid out in columns (filled top to bottom, then
// left to right). ItemIndex is the checked item, -1 for none.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    void SetColumns(int columns);
    int Columns() const { return m_columns; }

    QStringList Items() const { return m_items; }
    void ClearItems();
    void AddItem(const QString& text);
    int Count() const { return m_items.size(); }

    int ItemIndex() const;
    void SetItemIndex(int index);
    QString ItemText(int index) const { return m_items.value(index); }

signals:
    // The user picked an item.
    void Clicked();

private:
    void Relayout();

    QStringList m_items;
    int m_columns = 1;
    QButtonGroup* m_buttons;
    QGridLayout* m_layout;
};
