// Page 3: the geometry of one sheet on a chosen ellipsoid, its report, the sheet diagram that
// slides over the page, and the panel of the eight neighbouring sheets.
#pragma once

#include <QObject>
#include <QTextEdit>

#include <array>

class QLabel;
class QPushButton;
class QPlainTextEdit;
class QToolButton;

namespace gridvane {

class MainWindow;
class TextInput;
class OptionButton;
class Combo;

// A box of the neighbour panel: read-only, centred; reports clicks and the mouse over it.
class NeighbourBox : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;
signals:
    void clicked();
    void hovered();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
};

class ParametersPage : public QObject {
    Q_OBJECT
public:
    explicit ParametersPage(MainWindow &window);

    void compute();
    void selectEllipsoid();
    void resetEllipsoid();
    void settleEllipsoid();
    void showDiagram();
    void hideDiagram();
    // The neighbour panel.
    void showNeighbours();
    void moveToNeighbour(int cell); // cell 1..9 as the boxes are numbered
    void closeNeighbours();

    TextInput *Text_03_In_TH, *Text1_3_ChangZhou, *Text1_3_BianLv;
    Combo *Combo_03_1;
    QToolButton *Cmd_03_Default;
    OptionButton *Option_03_1, *Option_03_2;
    QPushButton *Cmd_03_计算, *Cmd_03_保存, *Cmd_03_XLTH;
    QPlainTextEdit *Text_03_View01;
    QWidget *Frame_03_TH_View, *Picture_03_1, *Img_03_View_M;
    QToolButton *Cmd_03_View_show, *Cmd_03_View_hide;
    std::array<QToolButton *, 8> directionButtons{};
    std::array<QLabel *, 29> Text_03V{}; // Text_03V_2 .. Text_03V_28 at their numbers
    QWidget *Picture_03_XLTH;
    std::array<NeighbourBox *, 10> Text_03_SLTH{}; // Text_03_SLTH_01 .. 09 at 1..9
    QPushButton *Cmd_03_SLTH_关闭;

    // The ellipsoid values in use (metres, flattening); 0 until first read.
    double axis = 0, flattening = 0;

private:
    void readBoxes();
    void buildDiagram(QWidget *page);
    void buildNeighbourPanel(QWidget *page);
    MainWindow &m_window;
};

} // namespace gridvane
