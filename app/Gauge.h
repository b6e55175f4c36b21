#pragma once

#include <QColor>
#include <QWidget>

// The quota gauge: a horizontal bar on white, filled in ForeColor up to Progress of MaxValue, with
// the percentage written in it. Progress always stays within 0 and MaxValue.
class TGauge : public QWidget
{
    Q_OBJECT
public:
    explicit TGauge(QWidget* parent = nullptr);

    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int value);
    int Progress() const { return m_progress; }
    void SetProgress(int value);
    QColor ForeColor() const { return m_foreColor; }
    void SetForeColor(const QColor& color);

    // Progress as a whole percentage of MaxValue, cut; 0 when the maximum is 0.
    int PercentDone() const;

    QSize sizeHint() const override { return {200, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maxValue = 100;
    int m_progress = 0;
    QColor m_foreColor = QColor(0, 255, 0);
};
