// The progress bar of the long jobs: filled from the left to Value x 100 / Max + Min percent,
// rounded halves to even and drawn at most full. It repaints only when that percentage changes,
// so setting the value after every one of millions of sheets costs next to nothing.
#pragma once

#include <QWidget>

namespace gridvane {

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    void setMin(int v);
    void setMax(int v);
    void setValue(int v);
    int min() const { return m_min; }
    int max() const { return m_max; }
    int value() const { return m_value; }
    // The percentage drawn (0..100).
    int percentage() const { return m_percent; }
    void setShowText(bool on);
    bool showText() const { return m_showText; }
    void setColor(const QColor &c);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void recompute();
    int m_min = 0, m_max = 100, m_value = 0;
    int m_percent = 0;
    bool m_showText = false;
    QColor m_color;
};

} // namespace gridvane
